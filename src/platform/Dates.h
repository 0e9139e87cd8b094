#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

/// Date formats the system reads and writes. Every format here is fixed English (C locale),
/// whatever the user's locale is.
namespace Dates {

/// 2001-01-01 00:00:00 UTC, the origin of stored dates.
QDateTime referenceDate();
double secondsSinceReferenceDate(const QDateTime& date);
QDateTime fromSecondsSinceReferenceDate(double seconds);

/// strftime-style formatting in local time with C-locale names (%Y %m %d %H %M %S %y %b %B %a %A
/// %e %I %p %j %Z %z %%); unknown conversions are copied as written.
QString formatLocal(const QDateTime& date, const QString& pattern);

/// A site id: local time as "%Y%m%d-%H%M%S", e.g. "20240131-154502".
QString siteId(const QDateTime& date = QDateTime::currentDateTime());

/// RFC 9110 section 5.6.7 (formerly RFC 7231 7.1.1.1) IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT".
QString formatHttpDate(const QDateTime& date);
/// Reads IMF-fixdate and the two obsolete forms (RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT" and
/// asctime "Sun Nov  6 08:49:37 1994"); invalid on anything else.
QDateTime parseHttpDate(const QString& text);
QDateTime parseHttpDate(const QByteArray& text);

/// "dd MMM yyyy HH:mm" with English month abbreviations, in local time; invalid on mismatch.
QDateTime parseDayMonthYearTime(const QString& text);
QString formatDayMonthYearTime(const QDateTime& date);

/// The user's locale's medium date style and medium time style (e.g. "Jan 31, 2024, 3:45:02 PM"
/// in US English), as shown for the time a request was sent.
QString formatMediumDateTime(const QDateTime& date);
/// Reads text made by `formatMediumDateTime` back; invalid when it does not read.
QDateTime parseMediumDateTime(const QString& text);

/// A forgiving reader for dates sent by servers: the HTTP forms, RFC 2822 with other zones,
/// ISO 8601 and a plain "yyyy-MM-dd"; invalid when none fits.
QDateTime parseLenient(const QString& text);

}
