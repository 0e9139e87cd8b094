/*
 * Turns the schedule texts of a site's settings into a checked calendar interval. `fromSettings`
 * copies the texts and parses only the kind; `interval` later parses the others with
 * `leadingInteger` and stops at the first field out of range. Weekdays go through `weekdayNumber`
 * and its inverse `weekdayName`, which share one list of stored keys.
 */
#include "automation/ScheduleRequest.h"

#include "sites/KstvSiteKeys.h"

namespace {

// Quotes the field as it was typed, not the number read from it, so the person can recognise the
// entry.
Error outOfRange(const QString& field, const QString& text, int lowest, int highest)
{
    return makeError(ErrorKind::InvalidInput,
        QStringLiteral("The schedule cannot be made: the %1 “%2” is not between %3 and %4")
            .arg(field, text)
            .arg(lowest)
            .arg(highest));
}

} // namespace

ScheduleRequest ScheduleRequest::fromSettings(const QVariantMap& site)
{
    ScheduleRequest request;
    request.kind = int(leadingInteger(site.value(QStringLiteral("scheduleCalendarIntervalMatrix")).toString()));
    request.hours = site.value(QStringLiteral("scheduleCalendarIntervalHours")).toString();
    request.minutes = site.value(QStringLiteral("scheduleCalendarIntervalMinutes")).toString();
    // Assigned only when the key is present, so an absent key keeps the default "Monday". A key
    // that is present but empty replaces it and is refused later for a weekly schedule.
    if (site.contains(QStringLiteral("scheduleCalendarIntervalWeekday")))
        request.weekday = site.value(QStringLiteral("scheduleCalendarIntervalWeekday")).toString();
    request.day = site.value(QStringLiteral("scheduleCalendarIntervalDay")).toString();
    return request;
}

qint64 ScheduleRequest::leadingInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(end) == QLatin1Char('-') || trimmed.at(end) == QLatin1Char('+')))
        ++end;
    const qsizetype digitsStart = end;
    // Eighteen digits always fit a `qint64`, so the conversion below cannot overflow. `isDigit`
    // also accepts digits of other scripts, hence the ASCII test.
    while (
        end < trimmed.size() && end - digitsStart < 18 && trimmed.at(end).isDigit() && trimmed.at(end).unicode() < 0x80)
        ++end;
    if (end == digitsStart)
        return 0;
    // " 12abc" gives 12 and "-5" gives -5, which the range checks then refuse.
    return trimmed.left(end).toLongLong();
}

// The form stores its weekday items' keys, Monday first; the calendar counts from Sunday (0).
int ScheduleRequest::weekdayNumber(const QString& title)
{
    const qsizetype index = KstvSiteKeys::weekdays().indexOf(title.trimmed());
    // Monday has index 0 and gives 1; Sunday has index 6 and gives 7 % 7 = 0. Without the test, an
    // unknown title (-1) would also come out as 0, a Sunday.
    return index < 0 ? -1 : int((index + 1) % 7);
}

QString ScheduleRequest::weekdayName(int number)
{
    if (number < 0 || number > 7)
        return {};
    // Adding 6 steps back one day without going negative: 1 gives index 0 (Monday), while 0 and 7
    // both give index 6 (Sunday).
    return KstvSiteKeys::weekdays().at((number + 6) % 7);
}

Result<CalendarInterval> ScheduleRequest::interval() const
{
    CalendarInterval when;
    const qint64 minute = leadingInteger(minutes);
    if (minute < 0 || minute > 59)
        return outOfRange(QStringLiteral("minute"), minutes, 0, 59);
    const qint64 hour = leadingInteger(hours);
    if (hour < 0 || hour > 23)
        return outOfRange(QStringLiteral("hour"), hours, 0, 23);
    // Narrowed only after the range checks, so a huge number cannot wrap round into a valid one.
    when.minute = int(minute);
    when.hour = int(hour);
    // Kind None is not refused here and would give a plain time of day, so callers test `isNone()`
    // first.
    if (kind == int(ScheduleKind::Weekly)) {
        const int number = weekdayNumber(weekday);
        if (number < 0)
            return makeError(ErrorKind::InvalidInput,
                QStringLiteral("The schedule cannot be made: “%1” is not a day of the week").arg(weekday));
        when.weekday = number;
    } else if (kind == int(ScheduleKind::Monthly)) {
        const qint64 dayOfMonth = leadingInteger(day);
        if (dayOfMonth < 1 || dayOfMonth > 31)
            return outOfRange(QStringLiteral("day of the month"), day, 1, 31);
        when.day = int(dayOfMonth);
    }
    return when;
}
