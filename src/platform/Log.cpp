/*
 * Stamps lines with the time and writes them to standard error and a log file when their level
 * passes the verbosity gate. The settings and the open file sit in one process-wide state. A line
 * first asks the gate, which reads an atomic cache and locks only when that is unknown, then is
 * written under the mutex. That mutex is not recursive, so code holding it must not log.
 */
#include "platform/Log.h"

#include "platform/AppPaths.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <mutex>

namespace {

const QString verbosityKey = QStringLiteral("verbosity");
// Marks an empty cache. It lies outside the -1000 to 1000 that readings are clamped to, so no
// stored preference can be mistaken for it.
constexpr int unknownVerbosity = std::numeric_limits<int>::min();

// Everything the log needs, guarded by one mutex except the cached verbosity, which hot paths read
// without locking.
struct LogState {
    std::mutex mutex;
    QPointer<Defaults> defaults;
    bool usesShared = true;
    QMetaObject::Connection connection;
    std::atomic<int> verbosity = unknownVerbosity;
    QString filePath;
    // Tells "no path set yet" from a path deliberately set empty, which means no file.
    bool filePathChosen = false;
    QFile file;
    bool standardError = true;
};

LogState& state()
{
    // Never deleted, so lines logged while static objects are being destroyed still find a live
    // state.
    static LogState* instance = new LogState;
    return *instance;
}

// Follows changes of "verbosity" by dropping the cached value; the next read fetches it again.
void watch(LogState& log, Defaults* defaults)
{
    QObject::disconnect(log.connection);
    log.defaults = defaults;
    log.verbosity = unknownVerbosity;
    if (!defaults)
        return;
    LogState* target = &log;
    // The direct connection clears the cache on the changing thread before the signal returns. It
    // touches only the atomic, so it needs no lock.
    log.connection = QObject::connect(
        defaults, &Defaults::changed, defaults,
        [target](const QString& key) {
            if (key == verbosityKey)
                target->verbosity = unknownVerbosity;
        },
        Qt::DirectConnection);
}

void write(LogState& log, const QString& text)
{
    const QByteArray line
        = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + text.toUtf8() + '\n';
    std::lock_guard lock(log.mutex);
    if (log.standardError) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
    if (!log.filePathChosen) {
        log.filePath = AppPaths::dataFolder() + QStringLiteral("/Tarvelin.log");
        log.filePathChosen = true;
    }
    if (log.filePath.isEmpty())
        return;
    // A failure below leaves the file closed, so the next line tries again.
    if (!log.file.isOpen() || log.file.fileName() != log.filePath) {
        log.file.close();
        log.file.setFileName(log.filePath);
        if (!AppPaths::ensureFolder(QFileInfo(log.filePath).absolutePath()))
            return;
        if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
    }
    log.file.write(line);
    log.file.flush();
}

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    int level = 0;
    switch (type) {
    case QtDebugMsg:
        level = 2;
        break;
    case QtInfoMsg:
        level = 1;
        break;
    case QtWarningMsg:
    case QtCriticalMsg:
    case QtFatalMsg:
        level = 0;
        break;
    }
    Log::line(level, message);
}

}

int Log::verbosity()
{
    LogState& log = state();
    int cached = log.verbosity.load(std::memory_order_relaxed);
    if (cached != unknownVerbosity)
        return cached;
    Defaults* defaults = nullptr;
    {
        std::lock_guard lock(log.mutex);
        // The shared defaults are attached on first need. When a chosen object has been destroyed,
        // usesShared is false and the verbosity reads as 0 instead.
        if (log.usesShared && !log.defaults)
            watch(log, &Defaults::shared());
        defaults = log.defaults.data();
    }
    cached = defaults ? int(std::clamp<qint64>(defaults->integer(verbosityKey), -1000, 1000)) : 0;
    // A change that arrives between the read and the store leaves the cache unknown again, so
    // only store when nothing has invalidated it meanwhile.
    int expected = unknownVerbosity;
    log.verbosity.compare_exchange_strong(expected, cached);
    return cached;
}

// Level 0 and below pass without touching the cache, even when the verbosity is negative.
bool Log::enabled(int level) { return level <= 0 || verbosity() >= level; }

void Log::line(int level, const QString& text)
{
    if (!enabled(level))
        return;
    write(state(), text);
}

void Log::format(int level, const char* format, ...)
{
    // The gate comes before formatting, so a suppressed line costs no text building.
    if (!enabled(level))
        return;
    va_list arguments;
    va_start(arguments, format);
    const QString text = QString::vasprintf(format, arguments);
    va_end(arguments);
    write(state(), text);
}

void Log::setDefaults(Defaults* defaults)
{
    LogState& log = state();
    std::lock_guard lock(log.mutex);
    // Null only detaches here; the next uncached verbosity read attaches the shared defaults
    // again.
    log.usesShared = defaults == nullptr;
    watch(log, defaults);
}

void Log::setFilePath(const QString& path)
{
    LogState& log = state();
    std::lock_guard lock(log.mutex);
    log.filePath = path;
    log.filePathChosen = true;
    // The next written line opens the new path.
    log.file.close();
}

QString Log::filePath()
{
    LogState& log = state();
    std::lock_guard lock(log.mutex);
    return log.filePathChosen ? log.filePath : AppPaths::dataFolder() + QStringLiteral("/Tarvelin.log");
}

void Log::setStandardErrorEnabled(bool on)
{
    LogState& log = state();
    std::lock_guard lock(log.mutex);
    log.standardError = on;
}

void Log::installMessageHandler() { qInstallMessageHandler(messageHandler); }
