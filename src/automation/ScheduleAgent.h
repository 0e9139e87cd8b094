#pragma once

#include "platform/Scheduler.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

/// The record of one scheduled scan, laid out as the property list the schedule tool lists:
/// `Label` (text), `ProgramArguments` (our program, then the absolute path of the scheduled
/// settings copy) and `StartCalendarInterval` (`Minute`, `Hour`, and `Weekday` for a weekly or
/// `Day` for a monthly schedule).
class ScheduleAgent {
public:
    static inline const QString labelPrefix = QStringLiteral("com.quillanbrook.Tarvelin.");

    QString label;
    QStringList programArguments;
    /// Absent in a record that has no `StartCalendarInterval`.
    std::optional<CalendarInterval> interval;

    /// The record of a site's schedule.
    static ScheduleAgent forSite(
        const QString& siteId, const QString& program, const QString& settingsCopyPath, const CalendarInterval& when);

    QVariantMap toPropertyList() const;
    /// The record a property list holds; nothing when it has no text `Label`. Numbers read as
    /// integers whatever their stored type.
    static std::optional<ScheduleAgent> fromPropertyList(const QVariantMap& dictionary);

    /// `ProgramArguments`[1], "" when there are fewer than two.
    QString settingsCopyPath() const;
    /// The site id the label carries; for a label of another form, the label itself.
    QString siteId() const;
};
