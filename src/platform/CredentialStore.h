#pragma once

#include "platform/Result.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

/// Secrets (site passwords) kept outside every settings file, keyed by an owner id (a site id)
/// and a key ("ftppassword"). Values never reach a log line.
///
/// The store talks to a backend: the desktop keyring (Secret Service) when the session has one,
/// else a file only the user may read (mode 0600) in the configuration folder, so passwords
/// survive a restart and reach a scheduled scan (one warning is logged when that happens).
/// Tests inject the in-memory backend directly.
class CredentialStore {
public:
    /// Where the secrets actually live.
    class Backend {
    public:
        virtual ~Backend() = default;
        /// The secret, nothing when there is none; an error when the backend cannot answer.
        virtual Result<std::optional<QString>> read(const QString& account) = 0;
        virtual Result<void> write(const QString& account, const QString& secret) = 0;
        /// Removing an entry that does not exist succeeds.
        virtual Result<void> remove(const QString& account) = 0;
        /// Whether secrets survive the process (false for the in-memory fallback).
        virtual bool isPersistent() const = 0;
        /// The file the secrets are kept in when it is a file of ours; "" for a keyring.
        virtual QString filePath() const { return {}; }
    };

    /// A map in memory; thread-safe.
    class MemoryBackend final : public Backend {
    public:
        Result<std::optional<QString>> read(const QString& account) override;
        Result<void> write(const QString& account, const QString& secret) override;
        Result<void> remove(const QString& account) override;
        bool isPersistent() const override { return false; }
        int count() const;

    private:
        mutable std::mutex m_mutex;
        QHash<QString, QString> m_secrets;
    };

    /// A file of account and secret pairs, readable by the user only; read once, written whole
    /// and atomically on each change; thread-safe.
    class FileBackend final : public Backend {
    public:
        explicit FileBackend(QString path);
        Result<std::optional<QString>> read(const QString& account) override;
        Result<void> write(const QString& account, const QString& secret) override;
        Result<void> remove(const QString& account) override;
        bool isPersistent() const override { return true; }
        QString filePath() const override { return m_path; }

        /// Where the application keeps it: the configuration folder.
        static QString defaultPath();

    private:
        Result<void> load();
        Result<void> store(const QHash<QString, QString>& secrets);

        QString m_path;
        std::mutex m_mutex;
        bool m_loaded = false;
        QHash<QString, QString> m_secrets;
    };

    /// Uses `backend`; null picks the keyring when the session has one, else the file.
    explicit CredentialStore(std::unique_ptr<Backend> backend = nullptr);
    ~CredentialStore();

    /// The process-wide store.
    static CredentialStore& shared();
    /// Replaces the shared store's backend (tests, or a later choice of keyring).
    static void setSharedBackend(std::unique_ptr<Backend> backend);

    /// The secret of `key` for `ownerId`; "" when there is none or it cannot be read.
    QString password(const QString& ownerId, const QString& key);
    /// As `password`, but an error when the store could not answer (a locked keyring, an unlock
    /// the person cancelled), so a caller can tell "no password" from "unknown".
    Result<QString> readPassword(const QString& ownerId, const QString& key);
    /// Whether an entry exists.
    bool hasPassword(const QString& ownerId, const QString& key);
    /// Stores the secret; an empty secret removes the entry instead, so no empty entries linger.
    Result<void> setPassword(const QString& ownerId, const QString& key, const QString& secret);
    Result<void> removePassword(const QString& ownerId, const QString& key);

    /// Copies every listed key of one owner to another (entries the source lacks are removed
    /// from the target).
    Result<void> copyPasswords(const QString& fromOwnerId, const QString& toOwnerId, const QStringList& keys);
    /// Removes every listed key of the owner.
    Result<void> removePasswords(const QString& ownerId, const QStringList& keys);

    bool isPersistent() const;
    /// The file passwords are kept in when no keyring answers; "" while a keyring keeps them.
    QString plainFilePath();

    /// The keyring service name entries are filed under.
    static QString serviceName();
    /// The account text of one entry: owner id and key, joined so neither can be mistaken for
    /// the other.
    static QString accountFor(const QString& ownerId, const QString& key);

private:
    Backend& backend();
    /// Switches to the file after the keyring failed in a way that says it is not there at all.
    void fallBackToFile(const QString& reason);

    std::optional<std::optional<QString>> cached(const QString& account);
    void remember(const QString& account, std::optional<QString> secret);

    std::unique_ptr<Backend> m_backend;
    std::mutex m_switchMutex;
    // Answers already read or written, so showing a site again does not wait on the keyring
    // (each keyring call spins a local event loop).
    std::mutex m_cacheMutex;
    QHash<QString, std::optional<QString>> m_cache;
};
