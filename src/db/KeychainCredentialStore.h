#pragma once

#include "db/CredentialStore.h"

#include <optional>

namespace db {

// The operating system's credential store through QtKeychain: Secret Service on Linux, Credential
// Manager on Windows. Each call waits for its answer in a local event loop that holds back user
// input, at most the time-out, so the caller sees a synchronous store.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("Velmora"),
                                     int timeoutMs = 10000);

    ReadResult read(const CredentialKey &key) override;
    QString write(const CredentialKey &key, const QString &password) override;
    QString remove(const CredentialKey &key) override;
    // Asks the store once (a read of an entry that never exists) and keeps the answer for the
    // life of the object; a later failed write replaces it, since that store cannot keep passwords.
    QString unavailableReason() override;

private:
    QString m_service;
    int m_timeoutMs;
    std::optional<QString> m_unavailableReason;
};

} // namespace db
