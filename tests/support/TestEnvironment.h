#pragma once

#include "app/Messages.h"

#include <functional>
#include <memory>
#include <QDateTime>
#include <QList>
#include <QTemporaryDir>
#include <QUrl>

class QTimer;

namespace db {
class MemoryCredentialStore;
}

// Everything a test replaces: the application folder (a fresh temporary folder), the message
// boxes (recorded, never shown), the clock (fixed when asked), the shell's open action
// (recorded) and the credential store (in memory). Restores the real services on destruction.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString folder() const;
    QString dataFolder() const;
    QString settingsFile() const;

    // Writes set.ini (creating program_files) with exactly these bytes.
    void writeSettings(const QByteArray &content) const;
    QByteArray settings() const;

    void setNow(const QDateTime &now);
    QDateTime now() const { return m_now; }

    QList<app::Message> messages;
    // Runs when a message is recorded (for example to look at the screen at that moment).
    std::function<void(const app::Message &)> onMessage;
    QList<QUrl> openedUrls;
    db::MemoryCredentialStore &credentials() { return *m_credentials; }

private:
    QTemporaryDir m_dir;
    QDateTime m_now;
    std::unique_ptr<db::MemoryCredentialStore> m_credentials;
};

// Types text into a widget one character at a time, Cyrillic included.
void typeText(QWidget *widget, const QString &text);

// Deletes every top-level window left by a test, as the end of the program would.
void closeAllWindows();

// One tick of an active timer now, through its own timeout signal: what the event loop does once
// the interval has passed, without the test waiting for it. Fails the test for a stopped timer,
// which would never tick.
void tick(QTimer *timer);
