#include "db/KeychainCredentialStore.h"

#include <memory>
#include <QEventLoop>
#include <qt6keychain/keychain.h>
#include <QTimer>

namespace db {

namespace {

const QString kUnavailable = QStringLiteral("Хранилище паролей операционной системы недоступно: %1");
const QString kDenied = QStringLiteral("Хранилище паролей операционной системы отказало в доступе: %1");
const QString kNoAnswer = QStringLiteral("Хранилище паролей операционной системы не ответило за %1 с.");

// A name no entry is ever written under: reading it shows whether the store answers at all.
const QString kProbeKey = QStringLiteral("availability probe");

// Starts the job and waits for it at most timeoutMs. A job that has not finished by then cannot be
// cancelled; it is left to delete itself whenever the backend answers, and the caller must let go of it.
bool finishes(QKeychain::Job *job, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    timer.start(timeoutMs);
    // Some backends report at once from start(), before the loop runs.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        job->setAutoDelete(true);
    return finished;
}

QString reasonOf(const QKeychain::Job &job)
{
    const QString detail = job.errorString().isEmpty() ? QStringLiteral("код ошибки %1").arg(int(job.error()))
                                                       : job.errorString();
    switch (job.error()) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return kDenied.arg(detail);
    default:
        return kUnavailable.arg(detail);
    }
}

template <typename JobType> std::unique_ptr<JobType> newJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<JobType>(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

CredentialStore::ReadResult KeychainCredentialStore::read(const CredentialKey &key)
{
    auto job = newJob<QKeychain::ReadPasswordJob>(m_service, credentialKeyText(key));
    if (!finishes(job.get(), m_timeoutMs)) {
        job.release();
        return {Status::Failed, {}, kNoAnswer.arg(QString::number(m_timeoutMs / 1000.0))};
    }
    switch (job->error()) {
    case QKeychain::NoError:
        return {Status::Found, job->textData(), {}};
    case QKeychain::EntryNotFound:
        return {Status::NotFound, {}, {}};
    default:
        return {Status::Failed, {}, reasonOf(*job)};
    }
}

QString KeychainCredentialStore::write(const CredentialKey &key, const QString &password)
{
    auto job = newJob<QKeychain::WritePasswordJob>(m_service, credentialKeyText(key));
    job->setTextData(password);
    QString reason;
    bool refusedByOperator = false;
    if (!finishes(job.get(), m_timeoutMs)) {
        job.release();
        reason = kNoAnswer.arg(QString::number(m_timeoutMs / 1000.0));
    } else if (job->error() != QKeychain::NoError) {
        reason = reasonOf(*job);
        refusedByOperator = job->error() == QKeychain::AccessDeniedByUser;
    }
    // A store that reads but cannot keep a password (a keyring without its collection, say) is of
    // no use to the check box; a refusal by the operator says nothing about the store.
    if (!reason.isEmpty() && !refusedByOperator)
        m_unavailableReason = reason;
    return reason;
}

QString KeychainCredentialStore::remove(const CredentialKey &key)
{
    auto job = newJob<QKeychain::DeletePasswordJob>(m_service, credentialKeyText(key));
    if (!finishes(job.get(), m_timeoutMs)) {
        job.release();
        return kNoAnswer.arg(QString::number(m_timeoutMs / 1000.0));
    }
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        return {};
    return reasonOf(*job);
}

QString KeychainCredentialStore::unavailableReason()
{
    if (!m_unavailableReason) {
        const ReadResult probe = read({kProbeKey, {}, {}});
        m_unavailableReason = probe.status == Status::Failed ? probe.error : QString();
    }
    return *m_unavailableReason;
}

} // namespace db
