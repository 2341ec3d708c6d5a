/*
 * Finds Qt's Russian texts, trying a copy in the data folder before the toolkit's own. Only one
 * translator stays installed: a repeated call replaces the previous one, but only after the new
 * one has loaded.
 */
#include "app/Translations.h"

#include "app/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace app {

namespace {

std::unique_ptr<QTranslator> russianToolkitTexts()
{
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    const QString own = Paths::dataFile(QStringLiteral("qtbase_ru.qm"));
    if (QFileInfo::exists(own) && translator->load(own))
        return translator;
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return translator;
    return nullptr;
}

} // namespace

bool loadToolkitTranslation()
{
    static QTranslator *installed = nullptr;
    std::unique_ptr<QTranslator> translator = russianToolkitTexts();
    if (!translator)
        return false;
    // The old translator is removed only once a replacement has loaded, so a failed reload keeps
    // the texts already shown.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installed = translator.release();
    return QCoreApplication::installTranslator(installed);
}

} // namespace app
