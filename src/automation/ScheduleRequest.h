#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QString>
#include <QVariantMap>

/// The schedule kind, as the stored column of the kind control.
enum class ScheduleKind {
    None = 0,
    Weekly = 1,
    Monthly = 2,
};

/// A site's schedule as its settings hold it (texts of the form's fields), and the calendar
/// interval it asks for.
class ScheduleRequest {
public:
    /// The stored column of the kind control; a value other than 0, 1 and 2 asks for the time
    /// of day alone.
    int kind = 0;
    QString hours;
    QString minutes;
    /// The title of the chosen weekday item ("Wednesday").
    QString weekday = QStringLiteral("Monday");
    QString day;

    /// The schedule keys of a site settings dictionary, with the fallbacks of absent keys.
    static ScheduleRequest fromSettings(const QVariantMap& site);

    bool isNone() const { return kind == int(ScheduleKind::None); }

    /// The interval: minute and hour, plus the weekday for a weekly or the day for a monthly
    /// schedule. Each number is the leading integer of its field (0 when the field does not
    /// begin with one). An error (InvalidInput) that says which field when the minute is not
    /// 0-59, the hour not 0-23, the day not 1-31 or the weekday title is no day name.
    Result<CalendarInterval> interval() const;

    /// The weekday number of a stored day key: 1 "Monday" to 6 "Saturday", 0 "Sunday"; -1 for
    /// any other text. Translated names are for display only and never stored.
    static int weekdayNumber(const QString& title);

    /// The stored day key of a weekday number (0 and 7 "Sunday"); "" for any other number.
    static QString weekdayName(int number);

    /// The whole number a text begins with, after leading white space and an optional sign;
    /// 0 when there is none.
    static qint64 leadingInteger(const QString& text);
};
