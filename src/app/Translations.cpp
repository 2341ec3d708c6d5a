#include "app/Translations.h"

#include "app/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTranslator>
#include <memory>

namespace app {

bool loadToolkitTranslation()
{
    static QTranslator *installed = nullptr;
    const QString file = Paths::dataFile(QStringLiteral("qtbase_ru.qm"));
    if (!QFileInfo::exists(file))
        return false;
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(file))
        return false;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installed = translator.release();
    return QCoreApplication::installTranslator(installed);
}

} // namespace app
