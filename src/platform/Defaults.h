#pragma once

#include "platform/Result.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <shared_mutex>

/// User defaults: values the user (or the program on the user's behalf) stored, over fallbacks
/// registered at start-up. Reads are O(1) and safe from any thread.
///
/// Typed reads convert like this:
/// - `boolean`: a bool as is; a number is true when non-zero; a text is true when, after leading
///   white space, an optional sign and leading zeros, it starts with "Y", "y", "T", "t" or a digit
///   1-9 (so "YES", "true", "1" are true; "NO", "0", "" are false).
/// - `integer` / `real`: numbers as is (an integer read truncates); bool as 0/1; a text reads its
///   leading number ("200000" -> 200000, "12abc" -> 12, "x" -> 0).
/// - `string`: a text as is; a number or bool as its decimal form; anything else "".
/// - `date`, `array`, `dictionary`: the value when it has that type, else an empty one.
/// A key with neither a stored nor a registered value reads as invalid / false / 0 / "".
///
/// Persistence: an XML property list (a dictionary) at `path()`. `save()` writes atomically under a
/// lock file and merges per key with what another process wrote meanwhile: keys this instance
/// changed since its last load or save win, every other key takes the file's value.
class Defaults : public QObject {
    Q_OBJECT
public:
    /// An instance persisted at `path`; an empty path keeps everything in memory.
    /// Loads the file when it exists.
    explicit Defaults(const QString& path = {}, QObject* parent = nullptr);
    ~Defaults() override;

    /// The process-wide instance, persisted at `defaultPath()` and saved shortly after each change.
    static Defaults& shared();

    /// XDG config folder + "/tarvelin/defaults.plist".
    static QString defaultPath();

    QString path() const { return m_path; }

    /// The stored value, else the registered one, else an invalid QVariant.
    QVariant object(const QString& key) const;
    QString string(const QString& key) const;
    bool boolean(const QString& key) const;
    qint64 integer(const QString& key) const;
    double real(const QString& key) const;
    QDateTime date(const QString& key) const;
    QVariantList array(const QString& key) const;
    QVariantMap dictionary(const QString& key) const;
    QStringList stringArray(const QString& key) const;

    /// Stores a value (an invalid QVariant removes the stored value).
    void set(const QString& key, const QVariant& value);
    /// Removes the stored value; a registered fallback shows through again.
    void remove(const QString& key);

    /// Adds fallbacks; never touches stored values. A later registration of a key replaces the
    /// earlier fallback.
    void registerDefaults(const QVariantMap& fallbacks);
    QVariantMap registeredDefaults() const;

    /// Whether the user (or the program) stored a value for the key.
    bool hasStoredValue(const QString& key) const;
    /// Whether the key reads as anything at all: stored or registered.
    bool hasValueForKey(const QString& key) const;
    /// The stored values only.
    QVariantMap storedValues() const;

    /// Writes the stored values to `path()` (merging with another process's writes, see above).
    Result<void> save();
    /// Re-reads the file, keeping values this instance changed and has not yet saved.
    Result<void> reload();

    /// Calls `callback` on `context`'s thread whenever what `key` reads changes, until `context` is
    /// destroyed or the connection is broken.
    QMetaObject::Connection observe(const QString& key, QObject* context, std::function<void()> callback);

    /// When on, a change schedules a `save()` on a later pass of the main event loop.
    void setAutoSave(bool on);

Q_SIGNALS:
    /// Emitted on the thread that made the change, after it is visible to reads, for `set`,
    /// `remove`, a registration that changes what the key reads, and keys a reload or merge changed.
    void changed(const QString& key);

private:
    QVariant lookup(const QString& key) const;
    // Takes the file's value for every key not changed here; the caller holds the write lock.
    // Answers the keys whose effective value changed.
    QStringList adoptFileValuesLocked(const QVariantMap& fromFile);
    void scheduleSave();
    Result<QVariantMap> readFile() const;

    QString m_path;
    mutable std::shared_mutex m_mutex;
    QHash<QString, QVariant> m_stored;
    QHash<QString, QVariant> m_registered;
    // Keys changed since the last load or save, each with a change counter so a save can tell
    // whether the key changed again while the file was being written.
    QHash<QString, quint64> m_dirty;
    quint64 m_changeCounter = 0;
    std::atomic<bool> m_autoSave = false;
    std::atomic<bool> m_saveScheduled = false;
};
