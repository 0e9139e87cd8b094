#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

/// When a scheduled job runs: a time of day, on one weekday or one day of the month, or daily
/// when neither is given.
struct CalendarInterval {
    /// 0-59.
    int minute = 0;
    /// 0-23.
    int hour = 0;
    /// 0 or 7 Sunday, 1 Monday ... 6 Saturday.
    std::optional<int> weekday;
    /// 1-31.
    std::optional<int> day;
};

/// One job: a program run at calendar times.
struct TimerJob {
    /// The base name of its units: letters, digits, "-" and "_" only.
    QString name;
    /// A line of text for the unit's description.
    QString description;
    /// The program (an absolute path) and its arguments.
    QStringList command;
    CalendarInterval when;
};

/// Jobs at calendar times on systemd's per-user service manager: each job is a service and a
/// timer unit in the user's unit folder, started and stopped with `systemctl --user`, which runs
/// as a program with an argument list (never through a shell). A timer is persistent: a time
/// missed while the computer was off is caught up after the next start.
class Scheduler {
public:
    /// $XDG_CONFIG_HOME/systemd/user, where the user's own units live.
    static QString unitFolder();

    /// Whether `name` may name a job (and so a file in the unit folder).
    static bool isJobName(const QString& name);

    /// The timer's OnCalendar value: "Wed *-*-* 07:30:00", "*-*-15 07:30:00" or "*-*-* 07:30:00"
    /// (systemd.time(7), "Calendar Events"). The interval must be in range.
    static QString onCalendar(const CalendarInterval& when);

    /// The text of the job's service unit; an error when a piece of the command holds a control
    /// character or the program is not an absolute path.
    static Result<QString> serviceText(const TimerJob& job);
    /// The text of the job's timer unit.
    static QString timerText(const TimerJob& job);

    /// Writes both units, makes the service manager read them and starts the timer (enabled, so
    /// it is started again at the next login). A failed `systemctl` call is an error that says
    /// which call and what it answered.
    static Result<void> load(const TimerJob& job);

    /// Stops and disables the job's timer and removes both units; nothing when the timer unit is
    /// not there. A failed `systemctl` call is an error; the unit files are removed even then,
    /// so the job cannot come back at the next login.
    static Result<void> unload(const QString& name);

    /// Whether a per-user service manager answers `systemctl --user`.
    static bool isAvailable();
};
