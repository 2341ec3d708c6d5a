/*
 * Implements the test environment. The constructor points the application folder at a fresh
 * temporary folder and installs recording replacements for messages, the shell opener and the
 * credential store. The destructor closes the windows, then removes each replacement before the
 * members are destroyed. Free helpers type text, close windows and fire a timer once.
 */
#include "support/TestEnvironment.h"

#include "support/TestDatabase.h"

#include "app/Clock.h"
#include "app/Paths.h"
#include "app/Shell.h"
#include "db/CredentialStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

TestEnvironment::TestEnvironment()
    : m_credentials(std::make_unique<db::MemoryCredentialStore>())
{
    Q_ASSERT(m_dir.isValid());
    app::Paths::setApplicationFolder(m_dir.path());
    // The presenter captures this, so it has to be removed before the environment goes, as the
    // destructor does.
    app::Messages::setPresenter([this](const app::Message &message) {
        messages << message;
        if (onMessage)
            onMessage(message);
    });
    app::Shell::setOpener([this](const QUrl &url) {
        openedUrls << url;
        return true;
    });
    db::CredentialStore::setInstance(m_credentials.get());
}

TestEnvironment::~TestEnvironment()
{
    // Windows are deleted before the services are reset, so anything they do on the way out still
    // reaches the test's replacements.
    closeAllWindows();
    db::CredentialStore::setInstance(nullptr);
    app::Shell::setOpener({});
    app::Messages::setPresenter({});
    app::Clock::setSource({});
    // Returns the servers of the SQL Server path to the system clock, matching the Clock reset
    // above.
    setTestServersNow(QDateTime());
    app::Paths::setApplicationFolder(QString());
}

QString TestEnvironment::folder() const
{
    return m_dir.path();
}

QString TestEnvironment::dataFolder() const
{
    return app::Paths::dataFolder();
}

QString TestEnvironment::settingsFile() const
{
    return app::Paths::settingsFile();
}

void TestEnvironment::writeSettings(const QByteArray &content) const
{
    // Creates the data folder first. A failed open or a short write ends the process.
    QDir().mkpath(dataFolder());
    QFile file(settingsFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write the test settings file");
}

QByteArray TestEnvironment::settings() const
{
    QFile file(settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestEnvironment::setNow(const QDateTime &now)
{
    m_now = now;
    // The source reads m_now each time it is asked.
    app::Clock::setSource([this] { return m_now; });
    setTestServersNow(now); // GETDATE() on the SQL Server path
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void closeAllWindows()
{
    // Deleting one window may delete others; hold them by guarded pointers.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget> &window : windows) {
        // Only windows still alive and without a parent are deleted; a child is left to its parent
        // to delete.
        if (window && !window->parentWidget())
            delete window.data();
    }
    QApplication::processEvents();
}

void tick(QTimer *timer)
{
    QVERIFY(timer);
    QVERIFY2(timer->isActive(), qPrintable(timer->objectName() + QStringLiteral(" is stopped")));
    // timeout() is a private signal: only the meta-object may raise it from outside the timer.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}
