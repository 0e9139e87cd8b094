#include "platform/CredentialStore.h"

#include "platform/Log.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <qt6keychain/keychain.h>

namespace {

// The Secret Service through QtKeychain. Jobs are asynchronous; each call waits for its job in a
// local event loop so callers get a plain answer. The insecure plain-file fallback of QtKeychain
// stays off: a password never lands in a plain file.
class KeychainBackend final : public CredentialStore::Backend {
public:
    Result<std::optional<QString>> read(const QString& account) override
    {
        QKeychain::ReadPasswordJob job(CredentialStore::serviceName());
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(account);
        run(job);
        if (job.error() == QKeychain::EntryNotFound)
            return std::optional<QString> {};
        if (job.error() != QKeychain::NoError)
            return mapError(job);
        return std::optional<QString>(job.textData());
    }

    Result<void> write(const QString& account, const QString& secret) override
    {
        QKeychain::WritePasswordJob job(CredentialStore::serviceName());
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(account);
        job.setTextData(secret);
        run(job);
        if (job.error() != QKeychain::NoError)
            return mapError(job);
        return {};
    }

    Result<void> remove(const QString& account) override
    {
        QKeychain::DeletePasswordJob job(CredentialStore::serviceName());
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(account);
        run(job);
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            return mapError(job);
        return {};
    }

    bool isPersistent() const override { return true; }

private:
    static void run(QKeychain::Job& job)
    {
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    static Error mapError(const QKeychain::Job& job)
    {
        switch (job.error()) {
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            return makeError(ErrorKind::Unsupported, job.errorString());
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
            return makeError(ErrorKind::Cancelled, job.errorString());
        default:
            return makeError(ErrorKind::Io, job.errorString());
        }
    }
};

// Without a session bus there is no Secret Service to ask, and asking could start a bus daemon.
bool sessionHasKeyring()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

void warnAboutMemory(const QString& reason)
{
    Log::line(0,
        QStringLiteral("no keyring available (%1): site passwords are kept in memory for this session only")
            .arg(reason));
}

std::unique_ptr<CredentialStore::Backend> chooseBackend()
{
    if (sessionHasKeyring())
        return std::make_unique<KeychainBackend>();
    warnAboutMemory(QStringLiteral("no session bus"));
    return std::make_unique<CredentialStore::MemoryBackend>();
}

bool meansNoKeyring(const Error& error) { return error.kind == ErrorKind::Unsupported; }

}

Result<std::optional<QString>> CredentialStore::MemoryBackend::read(const QString& account)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_secrets.constFind(account);
    if (found == m_secrets.constEnd())
        return std::optional<QString> {};
    return std::optional<QString>(*found);
}

Result<void> CredentialStore::MemoryBackend::write(const QString& account, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    m_secrets.insert(account, secret);
    return {};
}

Result<void> CredentialStore::MemoryBackend::remove(const QString& account)
{
    std::lock_guard lock(m_mutex);
    m_secrets.remove(account);
    return {};
}

int CredentialStore::MemoryBackend::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_secrets.size());
}

CredentialStore::CredentialStore(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend))
{
}

CredentialStore::~CredentialStore() = default;

CredentialStore& CredentialStore::shared()
{
    static CredentialStore store;
    return store;
}

void CredentialStore::setSharedBackend(std::unique_ptr<Backend> backend)
{
    CredentialStore& store = shared();
    {
        std::lock_guard lock(store.m_switchMutex);
        store.m_backend = std::move(backend);
    }
    std::lock_guard lock(store.m_cacheMutex);
    store.m_cache.clear();
}

std::optional<std::optional<QString>> CredentialStore::cached(const QString& account)
{
    std::lock_guard lock(m_cacheMutex);
    const auto found = m_cache.constFind(account);
    if (found == m_cache.constEnd())
        return std::nullopt;
    return *found;
}

void CredentialStore::remember(const QString& account, std::optional<QString> secret)
{
    std::lock_guard lock(m_cacheMutex);
    m_cache.insert(account, std::move(secret));
}

QString CredentialStore::serviceName() { return QStringLiteral("Tarvelin site passwords"); }

QString CredentialStore::accountFor(const QString& ownerId, const QString& key)
{
    // The owner id's length first, so no pair of id and key can spell another pair's account.
    return QStringLiteral("%1:%2/%3").arg(ownerId.size()).arg(ownerId, key);
}

CredentialStore::Backend& CredentialStore::backend()
{
    std::lock_guard lock(m_switchMutex);
    if (!m_backend)
        m_backend = chooseBackend();
    return *m_backend;
}

void CredentialStore::fallBackToMemory(const QString& reason)
{
    std::lock_guard lock(m_switchMutex);
    if (m_backend && !m_backend->isPersistent())
        return;
    warnAboutMemory(reason);
    m_backend = std::make_unique<MemoryBackend>();
}

bool CredentialStore::isPersistent() const { return m_backend && m_backend->isPersistent(); }

QString CredentialStore::password(const QString& ownerId, const QString& key)
{
    if (ownerId.isEmpty())
        return {};
    const QString account = accountFor(ownerId, key);
    if (const auto known = cached(account))
        return known->value_or(QString());
    auto answer = backend().read(account);
    if (!answer.ok() && meansNoKeyring(answer.error())) {
        fallBackToMemory(answer.error().message);
        answer = backend().read(account);
    }
    if (!answer.ok()) {
        Log::line(1, QStringLiteral("unable to read a password from the keyring: %1").arg(answer.error().message));
        return {};
    }
    remember(account, answer.value());
    return answer.value().value_or(QString());
}

bool CredentialStore::hasPassword(const QString& ownerId, const QString& key)
{
    if (ownerId.isEmpty())
        return false;
    if (const auto known = cached(accountFor(ownerId, key)))
        return known->has_value();
    const auto answer = backend().read(accountFor(ownerId, key));
    return answer.ok() && answer.value().has_value();
}

Result<void> CredentialStore::setPassword(const QString& ownerId, const QString& key, const QString& secret)
{
    if (ownerId.isEmpty())
        return makeError(ErrorKind::InvalidInput, QStringLiteral("a password needs a site id"));
    if (secret.isEmpty())
        return removePassword(ownerId, key);
    if (const auto known = cached(accountFor(ownerId, key)); known && *known == secret)
        return {};
    auto done = backend().write(accountFor(ownerId, key), secret);
    if (!done.ok() && meansNoKeyring(done.error())) {
        fallBackToMemory(done.error().message);
        done = backend().write(accountFor(ownerId, key), secret);
    }
    if (!done.ok()) {
        Log::line(0, QStringLiteral("unable to store a password in the keyring: %1").arg(done.error().message));
        return done;
    }
    remember(accountFor(ownerId, key), secret);
    return done;
}

Result<void> CredentialStore::removePassword(const QString& ownerId, const QString& key)
{
    if (ownerId.isEmpty())
        return {};
    if (const auto known = cached(accountFor(ownerId, key)); known && !known->has_value())
        return {};
    auto done = backend().remove(accountFor(ownerId, key));
    if (!done.ok() && meansNoKeyring(done.error())) {
        fallBackToMemory(done.error().message);
        done = backend().remove(accountFor(ownerId, key));
    }
    if (done.ok())
        remember(accountFor(ownerId, key), std::nullopt);
    return done;
}

Result<void> CredentialStore::copyPasswords(
    const QString& fromOwnerId, const QString& toOwnerId, const QStringList& keys)
{
    for (const QString& key : keys) {
        const Result<void> done = setPassword(toOwnerId, key, password(fromOwnerId, key));
        if (!done.ok())
            return done;
    }
    return {};
}

Result<void> CredentialStore::removePasswords(const QString& ownerId, const QStringList& keys)
{
    Result<void> outcome;
    for (const QString& key : keys) {
        Result<void> done = removePassword(ownerId, key);
        if (!done.ok())
            outcome = std::move(done);
    }
    return outcome;
}
