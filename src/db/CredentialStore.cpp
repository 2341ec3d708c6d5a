/*
 * Builds entry names from keys, chooses the process-wide store and implements the in-memory store.
 * instance() returns the store given to setInstance, or else a KeychainCredentialStore created on
 * first use. The in-memory store keeps passwords in a hash keyed by credentialKeyText. While an
 * unavailable reason is set, every call answers with that reason and touches no entry.
 */
#include "db/CredentialStore.h"

#include "db/KeychainCredentialStore.h"

namespace db {

namespace {

CredentialStore *g_override = nullptr;

QString encodedPart(QString part)
{
    // '%' must be encoded first, or the '%' of "%40" would be encoded again: "a@b" becomes
    // "a%40b", while a literal "a%40b" becomes "a%2540b".
    return part.replace(u'%', QStringLiteral("%25"))
        .replace(u'@', QStringLiteral("%40"))
        .replace(u'/', QStringLiteral("%2F"));
}

} // namespace

QString credentialKeyText(const CredentialKey &key)
{
    return encodedPart(key.login) + u'@' + encodedPart(key.server) + u'/' + encodedPart(key.database);
}

CredentialStore::~CredentialStore() = default;

CredentialStore &CredentialStore::instance()
{
    if (g_override)
        return *g_override;
    // Built only on the first call that finds no override, and kept until the program ends.
    static KeychainCredentialStore keychain;
    return keychain;
}

void CredentialStore::setInstance(CredentialStore *store)
{
    g_override = store;
}

CredentialStore::ReadResult MemoryCredentialStore::read(const CredentialKey &key)
{
    // Checked before the lookup, so an unavailable store reports Failed even for keys it holds.
    if (!m_unavailableReason.isEmpty())
        return {Status::Failed, {}, m_unavailableReason};
    const auto found = m_entries.constFind(credentialKeyText(key));
    if (found == m_entries.cend())
        return {Status::NotFound, {}, {}};
    return {Status::Found, *found, {}};
}

QString MemoryCredentialStore::write(const CredentialKey &key, const QString &password)
{
    if (m_unavailableReason.isEmpty())
        m_entries.insert(credentialKeyText(key), password);
    return m_unavailableReason;
}

QString MemoryCredentialStore::remove(const CredentialKey &key)
{
    if (m_unavailableReason.isEmpty())
        m_entries.remove(credentialKeyText(key));
    return m_unavailableReason;
}

QString MemoryCredentialStore::unavailableReason()
{
    return m_unavailableReason;
}

void MemoryCredentialStore::setUnavailable(const QString &reason)
{
    m_unavailableReason = reason;
}

} // namespace db
