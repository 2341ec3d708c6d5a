#pragma once

#include <QHash>
#include <QString>

namespace db {

// Whose password an entry holds: one entry per server, database and login.
struct CredentialKey {
    QString server, database, login;
};

// The entry name for a key, "login@server/database", with '%', '@' and '/' inside the parts
// percent-encoded so that different keys never share a name.
QString credentialKeyText(const CredentialKey &key);

// Where "Запомнить пароль" keeps the password: the operating system's credential store by default,
// an in-memory store in tests. Calls are synchronous.
class CredentialStore
{
public:
    virtual ~CredentialStore();

    enum class Status { Found, NotFound, Failed };
    struct ReadResult {
        Status status;
        QString password;
        QString error; // why, when Failed
    };

    virtual ReadResult read(const CredentialKey &key) = 0;
    // Empty on success, otherwise the reason, readable by the operator.
    virtual QString write(const CredentialKey &key, const QString &password) = 0;
    // Empty on success (a missing entry counts as success), otherwise the reason.
    virtual QString remove(const CredentialKey &key) = 0;
    // Empty when the store answers; otherwise why it cannot be used (the hint of the check box).
    virtual QString unavailableReason() = 0;

    static CredentialStore &instance();
    // For tests: the store to use from now on, not owned; nullptr restores the default.
    static void setInstance(CredentialStore *store);
};

// A store that keeps entries in memory, for tests; setUnavailable makes it answer like a missing
// or broken credential store.
class MemoryCredentialStore : public CredentialStore
{
public:
    ReadResult read(const CredentialKey &key) override;
    QString write(const CredentialKey &key, const QString &password) override;
    QString remove(const CredentialKey &key) override;
    QString unavailableReason() override;

    // An empty reason makes the store available again; entries are kept either way.
    void setUnavailable(const QString &reason);
    qsizetype count() const { return m_entries.size(); }

private:
    QHash<QString, QString> m_entries;
    QString m_unavailableReason;
};

} // namespace db
