/*
 * Installs and removes scheduled jobs as pairs of systemd user units: a service with the command
 * and a timer with the schedule. load() builds and writes both files, then has systemctl reread
 * and enable them; unload() disables the timer before deleting the files. No job list is held in
 * memory, the unit files on disk are the state. Each systemctl run is waited for, so these calls
 * block.
 */
#include "platform/Scheduler.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

constexpr int systemctlMilliseconds = 30'000;

QString serviceFileName(const QString& name) { return name + QStringLiteral(".service"); }
QString timerFileName(const QString& name) { return name + QStringLiteral(".timer"); }

bool holdsControlCharacter(const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() == 0x7f)
            return true;
    }
    return false;
}

// systemd.service(5) "Command lines" and systemd.unit(5) "Specifiers": a quoted argument takes
// C-style escapes, "%" starts a specifier and "$" a variable, so each is doubled or escaped.
QString quotedArgument(const QString& argument)
{
    QString quoted = argument;
    // Backslashes come first; done later, the one put before a quote would be doubled as well. The
    // argument a"b\c becomes "a\"b\\c".
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    quoted.replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A description is free text up to the line end; only specifiers need escaping.
QString descriptionText(const QString& description)
{
    QString text = description;
    // A line break would end the Description line and make the rest a line of its own, so control
    // characters turn into spaces.
    text.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral(" "));
    return text.replace(QLatin1Char('%'), QLatin1String("%%"));
}

Result<void> systemctl(const QStringList& arguments)
{
    const QStringList all = QStringList { QStringLiteral("--user") } + arguments;
    const ProcessOutcome outcome = Process::run(QStringLiteral("systemctl"), all, systemctlMilliseconds);
    Log::line(2,
        QStringLiteral("systemctl %1: %2")
            .arg(all.join(QLatin1Char(' ')), outcome.ok() ? QStringLiteral("done") : outcome.failureText()));
    if (outcome.ok())
        return {};
    // A systemctl that did not start is reported as Unsupported; a nonzero exit or a timeout is
    // Io.
    return makeError(outcome.started ? ErrorKind::Io : ErrorKind::Unsupported,
        QStringLiteral("“systemctl %1” failed: %2").arg(all.join(QLatin1Char(' ')), outcome.failureText()));
}

Result<void> writeUnit(const QString& path, const QString& text)
{
    return AppPaths::writeFileAtomically(path, text.toUtf8());
}

} // namespace

QString Scheduler::unitFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset, as the XDG base directory rules ask.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/systemd/user");
}

// The name becomes part of a file path and a systemctl argument, so load() and unload() ask this
// before using it. "a/b" and the empty name are refused.
bool Scheduler::isJobName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,200}$"));
    return pattern.match(name).hasMatch();
}

QString Scheduler::onCalendar(const CalendarInterval& when)
{
    static const char* const dayNames[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    const QString time
        = QStringLiteral("%1:%2:00").arg(when.hour, 2, 10, QLatin1Char('0')).arg(when.minute, 2, 10, QLatin1Char('0'));
    // A weekday wins over a day, and both 0 and 7 mean Sunday. Weekday 1 at 9:05 gives "Mon *-*-*
    // 09:05:00", day 3 alone "*-*-03 09:05:00", and neither gives the daily "*-*-* 09:05:00". The
    // range test keeps the array index valid.
    if (when.weekday && *when.weekday >= 0 && *when.weekday <= 7)
        return QStringLiteral("%1 *-*-* %2").arg(QLatin1String(dayNames[*when.weekday]), time);
    if (when.day)
        return QStringLiteral("*-*-%1 %2").arg(*when.day, 2, 10, QLatin1Char('0')).arg(time);
    return QStringLiteral("*-*-* %1").arg(time);
}

Result<QString> Scheduler::serviceText(const TimerJob& job)
{
    if (job.command.isEmpty() || !QDir::isAbsolutePath(job.command.first()))
        return makeError(ErrorKind::InvalidInput, QStringLiteral("The scheduled program is not an absolute path"));
    QStringList pieces;
    // The application may still be running from the last time when the timer fires again; a
    // running service is not started a second time, so the program runs in a transient unit of
    // its own and this service ends at once.
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("systemd-run"));
    // The options form one unquoted piece because quotes would make them a single argument. "--"
    // ends them, so a later "-x" goes to the job's program. Without systemd-run the command runs
    // directly in the service.
    if (!launcher.isEmpty())
        pieces << quotedArgument(launcher) << QStringLiteral("--user --collect --quiet --");
    for (const QString& argument : job.command) {
        if (holdsControlCharacter(argument))
            return makeError(
                ErrorKind::InvalidInput, QStringLiteral("A path of the schedule holds a control character"));
        pieces << quotedArgument(argument);
    }
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=%2\n")
        .arg(descriptionText(job.description), pieces.join(QLatin1Char(' ')));
}

QString Scheduler::timerText(const TimerJob& job)
{
    // The timer names no unit, so systemd starts the service with the same base name; both file
    // names must therefore come from job.name. Persistent=true catches up on a run missed while
    // the timer was inactive, and "enable" reads WantedBy to link the timer.
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%2\n"
                          "Persistent=true\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(descriptionText(job.description), onCalendar(job.when));
}

Result<void> Scheduler::load(const TimerJob& job)
{
    if (!isJobName(job.name))
        return makeError(ErrorKind::InvalidInput, QStringLiteral("“%1” cannot name a scheduled job").arg(job.name));
    // Built before anything is written, so a rejected command leaves no files behind.
    const Result<QString> service = serviceText(job);
    if (!service.ok())
        return service.error();
    const Result<QString> folder = AppPaths::ensureFolder(unitFolder());
    if (!folder.ok())
        return folder.error();
    const QDir units(folder.value());
    for (const auto& [file, text] : { std::pair { serviceFileName(job.name), service.value() },
             std::pair { timerFileName(job.name), timerText(job) } }) {
        const Result<void> written = writeUnit(units.filePath(file), text);
        if (!written.ok())
            return written.error();
    }
    // systemd must reread its units first, or "enable --now" could act on an older definition.
    const Result<void> reloaded = systemctl({ QStringLiteral("daemon-reload") });
    if (!reloaded.ok())
        return reloaded;
    return systemctl({ QStringLiteral("enable"), QStringLiteral("--now"), timerFileName(job.name) });
}

Result<void> Scheduler::unload(const QString& name)
{
    if (!isJobName(name))
        return makeError(ErrorKind::InvalidInput, QStringLiteral("“%1” cannot name a scheduled job").arg(name));
    const QDir units(unitFolder());
    // Without a timer file the call succeeds at once, so unloading a job twice is no error.
    if (!QFileInfo::exists(units.filePath(timerFileName(name))))
        return {};
    // Disabling reads the [Install] section of the unit file, so it comes before the deletion. Its
    // failure does not stop the deletion and is returned afterwards, ahead of a removal error.
    const Result<void> disabled
        = systemctl({ QStringLiteral("disable"), QStringLiteral("--now"), timerFileName(name) });
    bool removed = true;
    for (const QString& file : { timerFileName(name), serviceFileName(name) }) {
        if (QFileInfo::exists(units.filePath(file)) && !QFile::remove(units.filePath(file)))
            removed = false;
    }
    if (!disabled.ok())
        return disabled;
    if (!removed)
        return makeError(
            ErrorKind::Io, QStringLiteral("The units of “%1” could not be removed from %2").arg(name, units.path()));
    return systemctl({ QStringLiteral("daemon-reload") });
}

// Printing the environment takes an answer from the user's service manager, so this tells more
// than whether systemctl is installed.
bool Scheduler::isAvailable()
{
    return Process::run(QStringLiteral("systemctl"), { QStringLiteral("--user"), QStringLiteral("show-environment") },
        systemctlMilliseconds)
        .ok();
}
