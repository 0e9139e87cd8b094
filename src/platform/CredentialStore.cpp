/*
 * Keeps one secret per owner id and key behind an exchangeable backend: the system keyring, a JSON
 * file or plain memory. A request first consults a cache, then the backend, which is chosen on
 * first use. If the backend reports that no keyring service exists, the store switches to the file
 * and repeats the request once; other errors go back to the caller. Successful reads, writes and
 * removals made through the password methods refresh the cache. One mutex guards the choice of
 * backend and another the cache, and they are not held together.
 */
#include "platform/CredentialStore.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <qt6keychain/keychain.h>

namespace {

// The Secret Service through QtKeychain. Jobs are asynchronous; each call waits for its job in a
// local event loop so callers get a plain answer. The insecure plain-file fallback of QtKeychain
// stays off: a password never lands in a plain file.
class KeychainBackend final : public CredentialStore::Backend {
public:
    Result<std::optional<QString>> read(const QString& account) override
    {
        // The job lives on the stack, so auto-delete must be off: QtKeychain jobs otherwise delete
        // themselves once finished. The same holds for the write and delete jobs below.
        QKeychain::ReadPasswordJob job(CredentialStore::serviceName());
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(account);
        run(job);
        // A missing entry is a normal answer, an empty optional, which callers can tell apart from
        // a stored secret and from a failure.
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
        // An entry that is already gone counts as removed, so removing twice succeeds.
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            return mapError(job);
        return {};
    }

    bool isPersistent() const override { return true; }

private:
    static void run(QKeychain::Job& job)
    {
        QEventLoop loop;
        // Connected before the start, so the finished signal cannot be missed; without it the loop
        // would not end.
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        // User input waits until the job is done, but timers and queued calls still run in this
        // loop, so other code of this thread can run in the middle of a password call.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    static Error mapError(const QKeychain::Job& job)
    {
        // The kind decides what happens next. Unsupported makes the store fall back to the file; a
        // refused access becomes Cancelled and other failures Io, and neither moves passwords out
        // of the keyring.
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
    // Systems with a user bus place its socket at this path even when the environment variable is
    // unset. Only its existence is tested, not whether a keyring answers on it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

void warnAboutFile(const QString& reason, const QString& path)
{
    Log::line(0,
        QStringLiteral("no keyring available (%1): site passwords are kept in %2, readable by this user only")
            .arg(reason, path));
}

// Finding a bus is only a first guess: if the keyring then proves to be unavailable,
// fallBackToFile replaces this backend at the first failing call.
std::unique_ptr<CredentialStore::Backend> chooseBackend()
{
    if (sessionHasKeyring())
        return std::make_unique<KeychainBackend>();
    const QString path = CredentialStore::FileBackend::defaultPath();
    warnAboutFile(QStringLiteral("no session bus"), path);
    return std::make_unique<CredentialStore::FileBackend>(path);
}

// The single test for switching to the file. Widening it to other kinds would write secrets to
// disk after a mere refusal or a passing error.
bool meansNoKeyring(const Error& error) { return error.kind == ErrorKind::Unsupported; }

}

Result<std::optional<QString>> CredentialStore::MemoryBackend::read(const QString& account)
{
    std::lock_guard lock(m_mutex);
    // The iterator is only valid while the lock is held, so the secret is copied into the answer
    // before returning.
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

CredentialStore::FileBackend::FileBackend(QString path)
    : m_path(std::move(path))
{
}

QString CredentialStore::FileBackend::defaultPath()
{
    return QDir(AppPaths::configFolder()).filePath(QStringLiteral("site-passwords.json"));
}

// Fills m_secrets from the file on first use and does nothing afterwards. It takes no lock itself,
// so callers must hold m_mutex.
Result<void> CredentialStore::FileBackend::load()
{
    if (m_loaded)
        return {};
    QFile file(m_path);
    // No file yet means no passwords yet, which is a valid loaded state; store creates the file on
    // the first write.
    if (!file.exists()) {
        m_loaded = true;
        return {};
    }
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorKind::Io, QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString()));
    QJsonParseError parseError {};
    // After an error m_loaded stays false, so the next call tries again. Write and remove also
    // stop at that error, which keeps them from overwriting a file that could not be read.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A damaged file is not replaced by an empty one: the person may still mend it.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return makeError(ErrorKind::Io, QStringLiteral("%1 is not a password file").arg(m_path));
    const QJsonObject entries = document.object();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        m_secrets.insert(entry.key(), entry.value().toString());
    m_loaded = true;
    return {};
}

// Saves the given map as the whole file and leaves m_secrets alone; the caller takes the map over
// once this has succeeded.
Result<void> CredentialStore::FileBackend::store(const QHash<QString, QString>& secrets)
{
    QJsonObject entries;
    for (auto entry = secrets.constBegin(); entry != secrets.constEnd(); ++entry)
        entries.insert(entry.key(), entry.value());
    const QByteArray bytes = QJsonDocument(entries).toJson(QJsonDocument::Indented);

    const QString folder = QFileInfo(m_path).absolutePath();
    if (Result<QString> made = AppPaths::ensureFolder(folder); !made)
        return made.error();
    // The temporary file is made with mode 0600 and renamed over the old one, so the secrets are
    // never readable by others, not even for a moment, and a crash leaves the old file whole.
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".site-passwords-XXXXXX")));
    if (!temporary.open())
        return makeError(ErrorKind::Io, QStringLiteral("cannot write in %1: %2").arg(folder, temporary.errorString()));
    // flush hands Qt's buffer to the system and fsync pushes it to the disk. Both must come before
    // the rename, or a crash could leave the final name pointing at incomplete content.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return makeError(ErrorKind::Io, QStringLiteral("cannot write %1").arg(temporary.fileName()));
    (void)::fchmod(temporary.handle(), S_IRUSR | S_IWUSR);
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0)
        return makeError(ErrorKind::Io, QStringLiteral("cannot replace %1").arg(m_path));
    // The temporary name is gone after the rename, so there is nothing left to remove. On the
    // earlier error returns auto-removal is still on and deletes the unfinished file.
    temporary.setAutoRemove(false);
    return {};
}

Result<std::optional<QString>> CredentialStore::FileBackend::read(const QString& account)
{
    std::lock_guard lock(m_mutex);
    if (Result<void> loaded = load(); !loaded)
        return loaded.error();
    const auto found = m_secrets.constFind(account);
    if (found == m_secrets.constEnd())
        return std::optional<QString> {};
    return std::optional<QString>(*found);
}

Result<void> CredentialStore::FileBackend::write(const QString& account, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    if (Result<void> loaded = load(); !loaded)
        return loaded;
    // The change is made on a copy and taken over only after it has been saved, so a failed save
    // leaves memory and file in agreement.
    QHash<QString, QString> changed = m_secrets;
    changed.insert(account, secret);
    if (Result<void> stored = store(changed); !stored)
        return stored;
    m_secrets = std::move(changed);
    return {};
}

Result<void> CredentialStore::FileBackend::remove(const QString& account)
{
    std::lock_guard lock(m_mutex);
    if (Result<void> loaded = load(); !loaded)
        return loaded;
    // An unknown account succeeds without rewriting the file.
    if (!m_secrets.contains(account))
        return {};
    QHash<QString, QString> changed = m_secrets;
    changed.remove(account);
    if (Result<void> stored = store(changed); !stored)
        return stored;
    m_secrets = std::move(changed);
    return {};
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

// Passing null is allowed: the next call that needs a backend then chooses the default one again.
void CredentialStore::setSharedBackend(std::unique_ptr<Backend> backend)
{
    CredentialStore& store = shared();
    {
        std::lock_guard lock(store.m_switchMutex);
        store.m_backend = std::move(backend);
    }
    // The cached answers came from the previous backend and would hide what the new one holds.
    std::lock_guard lock(store.m_cacheMutex);
    store.m_cache.clear();
}

// The two optionals answer two questions. The outer one is empty when the account has not been
// looked up; the inner one is empty when it is known to have no password, which spares asking the
// backend again.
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

// Keyring entries are found by this name together with the account, so changing it would leave
// existing entries unfound.
QString CredentialStore::serviceName() { return QStringLiteral("Tarvelin site passwords"); }

// Owner "ab" with key "c/d" gives "2:ab/c/d", while owner "ab/c" with key "d" gives "4:ab/c/d". Id
// and key go in through one arg call, so a "%3" inside an id is not replaced. Stored entries
// depend on this format.
QString CredentialStore::accountFor(const QString& ownerId, const QString& key)
{
    // The owner id's length first, so no pair of id and key can spell another pair's account.
    return QStringLiteral("%1:%2/%3").arg(ownerId.size()).arg(ownerId, key);
}

// The lock covers only the choice of backend. It is released before the caller starts a read or
// write, so the keyring's event loop does not run under it.
CredentialStore::Backend& CredentialStore::backend()
{
    std::lock_guard lock(m_switchMutex);
    if (!m_backend)
        m_backend = chooseBackend();
    return *m_backend;
}

void CredentialStore::fallBackToFile(const QString& reason)
{
    std::lock_guard lock(m_switchMutex);
    // A backend that already has a file path stays, so a second call failing at the same time does
    // not discard the file backend that the first one installed.
    if (m_backend && !m_backend->filePath().isEmpty())
        return;
    const QString path = FileBackend::defaultPath();
    warnAboutFile(reason, path);
    m_backend = std::make_unique<FileBackend>(path);
}

bool CredentialStore::isPersistent() const { return m_backend && m_backend->isPersistent(); }

// Asking for the path chooses a backend if none has been chosen yet.
QString CredentialStore::plainFilePath() { return backend().filePath(); }

// For callers that need no reason: a failure and a missing password both give an empty string.
// readPassword tells the failure apart.
QString CredentialStore::password(const QString& ownerId, const QString& key)
{
    return readPassword(ownerId, key).valueOr(QString());
}

Result<QString> CredentialStore::readPassword(const QString& ownerId, const QString& key)
{
    if (ownerId.isEmpty())
        return QString();
    const QString account = accountFor(ownerId, key);
    // A known absence is answered here too, as an empty string.
    if (const auto known = cached(account))
        return known->value_or(QString());
    auto answer = backend().read(account);
    if (!answer.ok() && meansNoKeyring(answer.error())) {
        fallBackToFile(answer.error().message);
        answer = backend().read(account);
    }
    // A failure is not cached, so the next call asks the backend again.
    if (!answer.ok()) {
        Log::line(1, QStringLiteral("unable to read a password from the keyring: %1").arg(answer.error().message));
        return answer.error();
    }
    // The optional is cached as it is, so a missing password is remembered as missing and not as
    // an empty secret.
    remember(account, answer.value());
    return answer.value().value_or(QString());
}

bool CredentialStore::hasPassword(const QString& ownerId, const QString& key)
{
    if (ownerId.isEmpty())
        return false;
    if (const auto known = cached(accountFor(ownerId, key)))
        return known->has_value();
    // A failed read answers false, the same as no password, and the result is not cached.
    const auto answer = backend().read(accountFor(ownerId, key));
    return answer.ok() && answer.value().has_value();
}

Result<void> CredentialStore::setPassword(const QString& ownerId, const QString& key, const QString& secret)
{
    if (ownerId.isEmpty())
        return makeError(ErrorKind::InvalidInput, QStringLiteral("a password needs a site id"));
    // An empty secret means no password, so it removes the entry and an empty string is not
    // written.
    if (secret.isEmpty())
        return removePassword(ownerId, key);
    // An unchanged secret is not written again. An account cached as having none compares unequal
    // to every secret, so the write goes ahead.
    if (const auto known = cached(accountFor(ownerId, key)); known && *known == secret)
        return {};
    auto done = backend().write(accountFor(ownerId, key), secret);
    if (!done.ok() && meansNoKeyring(done.error())) {
        fallBackToFile(done.error().message);
        done = backend().write(accountFor(ownerId, key), secret);
    }
    if (!done.ok()) {
        Log::line(0, QStringLiteral("unable to store a password in the keyring: %1").arg(done.error().message));
        return done;
    }
    // Cached only after the backend has accepted it, so the cache does not claim a secret that was
    // not stored.
    remember(accountFor(ownerId, key), secret);
    return done;
}

Result<void> CredentialStore::removePassword(const QString& ownerId, const QString& key)
{
    if (ownerId.isEmpty())
        return {};
    // Only a known absence ends the call early; an account not in the cache still goes to the
    // backend.
    if (const auto known = cached(accountFor(ownerId, key)); known && !known->has_value())
        return {};
    auto done = backend().remove(accountFor(ownerId, key));
    if (!done.ok() && meansNoKeyring(done.error())) {
        fallBackToFile(done.error().message);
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
        // A key without a password reads as empty, and setPassword then removes it from the
        // target, so the target ends up matching the source for these keys. The first failure
        // stops the loop, and keys copied before it stay copied.
        const Result<QString> secret = readPassword(fromOwnerId, key);
        if (!secret.ok())
            return secret.error();
        const Result<void> done = setPassword(toOwnerId, key, secret.value());
        if (!done.ok())
            return done;
    }
    return {};
}

Result<void> CredentialStore::removePasswords(const QString& ownerId, const QStringList& keys)
{
    // Goes through the remaining keys after a failure, so as many passwords as possible are
    // removed; with several failures the last error is answered.
    Result<void> outcome;
    for (const QString& key : keys) {
        Result<void> done = removePassword(ownerId, key);
        if (!done.ok())
            outcome = std::move(done);
    }
    return outcome;
}
