/*
 * Keeps key/value settings in two layers, stored values over registered fallbacks, and persists
 * the stored layer as a property list. Typed reads go through object(), which copies the effective
 * value under a shared lock, and the free functions above the class then convert it. A change
 * updates the stored values and a dirty map in one step under the write lock, then queues a
 * delayed save. save() and reload() both finish in adoptFileValuesLocked(), which takes over file
 * values for keys that are not dirty. The mutex is not recursive, so signals and calls to save()
 * happen only after it has been released.
 */
#include "platform/Defaults.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>

#include <cmath>
#include <limits>
#include <mutex>

namespace {

// Bool is left out on purpose: the converters handle it in a branch of their own.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// These types also pass isNumber(), so callers must test this first. Otherwise a fraction would go
// through QVariant's integer conversion, which rounds instead of truncating.
bool isFloatingPoint(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

qsizetype skipSpace(QStringView text, qsizetype i)
{
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// Leading white space, an optional sign, leading zeros, then "Y", "y", "T", "t" or a digit 1-9.
bool textAsBool(QStringView text)
{
    qsizetype i = skipSpace(text, 0);
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    // The text "007" reaches 7 and is true, while "-0" runs out of characters and is false. "0.5"
    // stops at the point and is false, although the number 0.5 reads as true.
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// The leading decimal number of the text in the C locale ("12abc" -> 12); 0 when there is none.
double textAsReal(QStringView text)
{
    const qsizetype start = skipSpace(text, 0);
    qsizetype i = start;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype mantissaStart = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit())
            ++i;
    }
    // Without a digit there is no number: this catches an empty mantissa and a lone point. "5."
    // and ".5" both pass.
    if (i == mantissaStart || (i == mantissaStart + 1 && text[mantissaStart] == u'.'))
        return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is taken only when a digit follows it, so "12e" and "12e+" still read as 12
        // instead of failing the conversion as a whole.
        qsizetype exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        if (exponent < text.size() && text[exponent].isDigit()) {
            while (exponent < text.size() && text[exponent].isDigit())
                ++exponent;
            i = exponent;
        }
    }
    bool ok = false;
    // The slice starts at the sign, after the white space. A number too large for a double, such
    // as "1e999", clears ok and so reads as 0.
    const double value = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    return ok ? value : 0;
}

// Truncates toward zero and saturates at the ends of the range, because casting NaN or an
// out-of-range double to an integer is undefined in C++.
qint64 clampToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // The bound is 2^63, one more than the largest qint64. That maximum has no exact double, so
    // the comparison must include equality.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// The leading integer of the text ("3.9" -> 3, "200000" -> 200000); 0 when there is none.
qint64 textAsInteger(QStringView text)
{
    qsizetype i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a further 7 gives exactly the maximum, while an 8 saturates. For negative
        // text, saturating on that 8 gives the exact minimum.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool variantAsBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Must come before the integer test: 0.4 is non-zero and true, but would round to 0 as an
    // integer.
    if (isFloatingPoint(value))
        return value.toDouble() != 0;
    if (isNumber(value))
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    if (value.typeId() == QMetaType::QString)
        return textAsBool(value.toString());
    return false;
}

qint64 variantAsInteger(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Truncates, so 3.7 reads as 3; QVariant's own conversion would give 4.
    if (isFloatingPoint(value))
        return clampToInteger(value.toDouble());
    if (isNumber(value))
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString)
        return textAsInteger(value.toString());
    return 0;
}

double variantAsReal(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString)
        return textAsReal(value.toString());
    return 0;
}

QString variantAsString(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 prints as
    // "0.3". Reading such text back may therefore not give the identical double.
    if (isFloatingPoint(value))
        return QString::number(value.toDouble(), 'g', 15);
    if (isNumber(value))
        return value.toString();
    return {};
}

QVariantMap toMap(const QHash<QString, QVariant>& hash)
{
    QVariantMap map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

}

// Loaded values are not marked dirty, so they do not count as changes to save. A file that cannot
// be read leaves the store empty and reports nothing here; reload() is the call that returns the
// error.
Defaults::Defaults(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
    if (m_path.isEmpty())
        return;
    Result<QVariantMap> stored = readFile();
    if (!stored)
        return;
    const QVariantMap& values = stored.value();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_stored.insert(it.key(), it.value());
}

Defaults::~Defaults()
{
    bool unsaved = false;
    {
        // The lock covers only this check and is released before save(), which locks the same
        // mutex itself.
        std::shared_lock lock(m_mutex);
        unsaved = !m_dirty.isEmpty();
    }
    if (m_autoSave && unsaved && !m_path.isEmpty())
        (void)save();
}

namespace {

// Runs while the application object is being destroyed, when no caller is left to take an error,
// so a failure goes to the log.
void saveShared()
{
    Defaults& defaults = Defaults::shared();
    if (Result<void> saved = defaults.save(); !saved)
        Log::line(0, QStringLiteral("settings not saved: ") + saved.error().message);
}

}

Defaults& Defaults::shared()
{
    // Initialisation of a local static is thread-safe, so concurrent first calls get the same
    // instance and the exit routine is registered once.
    static Defaults* instance = [] {
        // Never destroyed: other statics may still read settings while the process ends. Changes
        // still waiting for the delayed save are written when the application object goes away.
        auto* defaults = new Defaults(defaultPath());
        defaults->setAutoSave(true);
        qAddPostRoutine([] { saveShared(); });
        return defaults;
    }();
    return *instance;
}

QString Defaults::defaultPath() { return AppPaths::configFolder() + QStringLiteral("/defaults.plist"); }

// Takes no lock: the caller must hold m_mutex, shared or exclusive. Locking here would deadlock
// set() and remove(), which call it under the write lock.
QVariant Defaults::lookup(const QString& key) const
{
    const auto stored = m_stored.constFind(key);
    if (stored != m_stored.cend())
        return stored.value();
    return m_registered.value(key);
}

QVariant Defaults::object(const QString& key) const
{
    std::shared_lock lock(m_mutex);
    return lookup(key);
}

QString Defaults::string(const QString& key) const { return variantAsString(object(key)); }

bool Defaults::boolean(const QString& key) const { return variantAsBool(object(key)); }

qint64 Defaults::integer(const QString& key) const { return variantAsInteger(object(key)); }

double Defaults::real(const QString& key) const { return variantAsReal(object(key)); }

// No conversion is tried: a date kept as text reads as an invalid QDateTime.
QDateTime Defaults::date(const QString& key) const
{
    const QVariant value = object(key);
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QVariantList Defaults::array(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return {};
}

QVariantMap Defaults::dictionary(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash)
        return value.toMap();
    return {};
}

// All or nothing: a single item that is not a string, as in ["a", 3], makes the whole result empty
// rather than shorter.
QStringList Defaults::stringArray(const QString& key) const
{
    QStringList strings;
    for (const QVariant& item : array(key)) {
        if (item.typeId() != QMetaType::QString)
            return {};
        strings.append(item.toString());
    }
    return strings;
}

void Defaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    bool differs = false;
    {
        std::unique_lock lock(m_mutex);
        // Compares with the effective value before the insert. Storing a value equal to the
        // registered fallback is thus still recorded and saved, but emits no signal.
        differs = lookup(key) != value;
        m_stored.insert(key, value);
        m_dirty.insert(key, ++m_changeCounter);
    }
    scheduleSave();
    // Emitted outside the lock, because a directly connected slot may read or set values on this
    // same thread.
    if (differs)
        Q_EMIT changed(key);
}

void Defaults::remove(const QString& key)
{
    bool differs = false;
    {
        std::unique_lock lock(m_mutex);
        if (!m_stored.contains(key))
            return;
        const QVariant before = lookup(key);
        m_stored.remove(key);
        // The key stays in the dirty map although it is gone from the stored values. That pair of
        // facts tells save() to delete it from the file.
        m_dirty.insert(key, ++m_changeCounter);
        // Removing a stored 5 over a registered 5 changes nothing for readers, so no signal
        // follows.
        differs = lookup(key) != before;
    }
    scheduleSave();
    if (differs)
        Q_EMIT changed(key);
}

// Fallbacks are never marked dirty, so registering them does not cause a write. A key with a
// stored value emits nothing, since the stored value still hides the fallback.
void Defaults::registerDefaults(const QVariantMap& fallbacks)
{
    QStringList changedKeys;
    {
        std::unique_lock lock(m_mutex);
        for (auto it = fallbacks.cbegin(); it != fallbacks.cend(); ++it) {
            const QVariant before = lookup(it.key());
            m_registered.insert(it.key(), it.value());
            if (!m_stored.contains(it.key()) && before != it.value())
                changedKeys.append(it.key());
        }
    }
    for (const QString& key : changedKeys)
        Q_EMIT changed(key);
}

QVariantMap Defaults::registeredDefaults() const
{
    std::shared_lock lock(m_mutex);
    return toMap(m_registered);
}

bool Defaults::hasStoredValue(const QString& key) const
{
    std::shared_lock lock(m_mutex);
    return m_stored.contains(key);
}

bool Defaults::hasValueForKey(const QString& key) const
{
    std::shared_lock lock(m_mutex);
    return m_stored.contains(key) || m_registered.contains(key);
}

QVariantMap Defaults::storedValues() const
{
    std::shared_lock lock(m_mutex);
    return toMap(m_stored);
}

// A missing file counts as an empty dictionary, not an error, so a first run starts clean. A file
// whose root is something else is an error.
Result<QVariantMap> Defaults::readFile() const
{
    if (!QFileInfo::exists(m_path))
        return QVariantMap();
    Result<QVariant> value = PropertyList::readFile(m_path);
    if (!value)
        return value.error();
    if (value.value().typeId() != QMetaType::QVariantMap)
        return makeError(ErrorKind::InvalidInput, QStringLiteral("%1 does not hold a dictionary").arg(m_path));
    return value.value().toMap();
}

// Order matters: take the file lock, read the file, lay the dirty keys over it, write, then clear
// the dirty marks. Any failure returns before the marks are cleared, so a later save tries the
// same changes again. It can block the calling thread for up to ten seconds while waiting for the
// lock file.
Result<void> Defaults::save()
{
    if (m_path.isEmpty())
        return {};
    bool unchanged = false;
    {
        std::shared_lock lock(m_mutex);
        unchanged = m_dirty.isEmpty();
    }
    // Nothing of ours to write: only take up what another process may have written.
    if (unchanged && QFileInfo::exists(m_path))
        return reload();
    if (Result<QString> folder = AppPaths::ensureFolder(QFileInfo(m_path).absolutePath()); !folder)
        return folder.error();

    // The lock file keeps two processes from each reading the file, merging and overwriting the
    // other's keys; the write itself is atomic so readers never see half a file.
    QLockFile fileLock(m_path + QStringLiteral(".lock"));
    fileLock.setStaleLockTime(30000);
    if (!fileLock.tryLock(10000))
        return makeError(ErrorKind::Io, QStringLiteral("settings file %1 is locked by another process").arg(m_path));

    // A file that no longer reads (damaged by hand, say) is replaced by this process's values.
    QVariantMap merged = readFile().valueOr(QVariantMap());
    QHash<QString, quint64> savedChanges;
    {
        std::shared_lock lock(m_mutex);
        // Copied under the same lock as the values merged below, so each counter belongs to the
        // value that is written.
        savedChanges = m_dirty;
        for (auto it = m_dirty.cbegin(); it != m_dirty.cend(); ++it) {
            const auto stored = m_stored.constFind(it.key());
            // Dirty but not stored means removed here, so the key must leave the file too.
            if (stored == m_stored.cend())
                merged.remove(it.key());
            else
                merged.insert(it.key(), stored.value());
        }
    }
    // m_mutex is not held during the write, so other threads can go on reading and changing
    // settings.
    if (Result<void> written = PropertyList::writeFile(m_path, merged, PropertyList::Format::Xml); !written)
        return written.error();

    // Adopt the other process's keys; a key changed here while the file was written stays as it is
    // now and remains to be saved.
    QStringList changedKeys;
    {
        std::unique_lock lock(m_mutex);
        for (auto it = savedChanges.cbegin(); it != savedChanges.cend(); ++it) {
            // If a key was saved at counter 7 and set again during the write, it now has 9 and
            // stays dirty. A key no longer in the map gives 0, which matches no change because
            // counters start at 1.
            if (m_dirty.value(it.key()) == it.value())
                m_dirty.remove(it.key());
        }
        changedKeys = adoptFileValuesLocked(merged);
    }
    for (const QString& key : changedKeys)
        Q_EMIT changed(key);
    return {};
}

QStringList Defaults::adoptFileValuesLocked(const QVariantMap& fromFile)
{
    QStringList changedKeys;
    // The union of both key sets is needed: stored keys absent from the file were deleted there
    // and must be dropped here. It is also a separate copy, so the loop can modify m_stored.
    QSet<QString> keys(fromFile.keyBegin(), fromFile.keyEnd());
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it)
        keys.insert(it.key());
    for (const QString& key : keys) {
        if (m_dirty.contains(key))
            continue;
        const QVariant before = lookup(key);
        const auto value = fromFile.constFind(key);
        if (value == fromFile.cend())
            m_stored.remove(key);
        else
            m_stored.insert(key, value.value());
        // Compares effective values, so a key dropped from the file counts as changed only if its
        // fallback reads differently.
        if (lookup(key) != before)
            changedKeys.append(key);
    }
    return changedKeys;
}

// The file is read before the write lock is taken, so readers do not wait for the disk. On an
// error the values in memory stay as they were.
Result<void> Defaults::reload()
{
    if (m_path.isEmpty())
        return {};
    Result<QVariantMap> fromFile = readFile();
    if (!fromFile)
        return fromFile.error();
    const QVariantMap& values = fromFile.value();
    QStringList changedKeys;
    {
        std::unique_lock lock(m_mutex);
        changedKeys = adoptFileValuesLocked(values);
    }
    for (const QString& key : changedKeys)
        Q_EMIT changed(key);
    return {};
}

QMetaObject::Connection Defaults::observe(const QString& key, QObject* context, std::function<void()> callback)
{
    // The signal fires for every key, so the filter is here. With a context on another thread the
    // call is queued, and the callback may then read a value newer than the change that triggered
    // it.
    return connect(this, &Defaults::changed, context, [key, callback = std::move(callback)](const QString& changedKey) {
        if (changedKey == key)
            callback();
    });
}

// Switching it on does not queue a save for changes already waiting, and switching it off does not
// cancel one already queued.
void Defaults::setAutoSave(bool on) { m_autoSave = on; }

void Defaults::scheduleSave()
{
    // The exchange comes last so that the flag is raised only when a save is really queued. Raised
    // while auto-save is off, it would block later scheduling.
    if (!m_autoSave || m_path.isEmpty() || m_saveScheduled.exchange(true))
        return;
    // Changes usually come in bursts (a whole settings form); one write a moment later covers them.
    MainQueue::performAfterDelay(
        0.5,
        [this] {
            // Cleared before saving, so a change made during the write can queue another save
            // instead of being left waiting.
            m_saveScheduled = false;
            // The message names the file and the reason, never a value.
            if (Result<void> saved = save(); !saved)
                Log::line(0, QStringLiteral("settings not saved: ") + saved.error().message);
        },
        this);
}

#include "moc_Defaults.cpp"
