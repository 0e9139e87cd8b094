/*
 * Converts dates to and from the text of HTTP headers, local date strings, and seconds counted
 * from the start of 2001 in UTC. Parsers report failure by returning an invalid QDateTime, and
 * parseHttpDate and parseLenient use that to move from one format to the next. HTTP dates rest on
 * fixed English name tables and exact digit counts, so the user's locale has no part in them; they
 * are read and written in UTC, while formatLocal works in local time. The medium format follows
 * the system locale and time zone through ICU, with a fixed C-locale pattern when no formatter
 * opens. No state is kept between calls.
 */
#include "platform/Dates.h"

#include <QLocale>
#include <QTimeZone>

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <array>
#include <cmath>
#include <memory>

namespace Dates {

namespace {

    constexpr std::array<const char*, 12> monthNames { "January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December" };
    // Monday comes first to match QDate::dayOfWeek(), which counts from 1 for Monday; code that
    // indexes this table subtracts 1, so the order must not change.
    constexpr std::array<const char*, 7> dayNames { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
        "Sunday" };

    QString abbreviation(const char* name) { return QString::fromLatin1(name, 3); }

    // 1-12 for an English month abbreviation (any case), 0 otherwise.
    int monthFromAbbreviation(QStringView text)
    {
        for (int i = 0; i < 12; ++i) {
            // The whole text must equal the three letters: "Nov" and "NOV" give 11, while
            // "November" and "Sept" give 0.
            if (text.compare(abbreviation(monthNames[size_t(i)]), Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        return 0;
    }

    // 1-7 (Monday first) for an English day name, full or abbreviated, 0 otherwise.
    int dayFromName(QStringView text, bool full)
    {
        for (int i = 0; i < 7; ++i) {
            const QString name = full ? QString::fromLatin1(dayNames[size_t(i)]) : abbreviation(dayNames[size_t(i)]);
            if (text.compare(name, Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        return 0;
    }

    // A run of exactly `count` ASCII digits, or -1.
    int digits(QStringView text, qsizetype count)
    {
        // The exact length keeps "6" from passing where two digits are due. Callers ask for at
        // most four digits, so the sum below cannot overflow an int.
        if (text.size() != count)
            return -1;
        int value = 0;
        for (QChar c : text) {
            // Compared with the ASCII range rather than QChar::isDigit(), which also accepts the
            // digits of other scripts. Signs and spaces are refused here too.
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c.unicode() - u'0');
        }
        return value;
    }

    // Reads "HH:MM:SS" with two digits in each field. Anything else gives an invalid QTime, which
    // utcDateTime then turns into an invalid date, so the parsers pass the result on without
    // checking it.
    QTime timeOfDay(QStringView text)
    {
        const auto parts = text.split(u':');
        if (parts.size() != 3)
            return {};
        const int hour = digits(parts[0], 2);
        const int minute = digits(parts[1], 2);
        // Leap second 60 is allowed on the wire; Qt has no such second, so it reads as 59.
        const int second = digits(parts[2], 2);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
            return {};
        return QTime(hour, minute, std::min(second, 59));
    }

    // The last gate of the three HTTP parsers: they check the shape of the fields, and this
    // refuses impossible days such as 31 February.
    QDateTime utcDateTime(int year, int month, int day, QTime time)
    {
        const QDate date(year, month, day);
        if (!date.isValid() || !time.isValid())
            return {};
        return QDateTime(date, time, Qt::UTC);
    }

    // RFC 9110 5.6.7: IMF-fixdate = day-name "," SP date1 SP time-of-day SP GMT
    // with date1 = day SP month SP year ("06 Nov 1994").
    QDateTime parseImfFixdate(const QStringList& words)
    {
        if (words.size() != 6 || !words[0].endsWith(u',') || words[5] != u"GMT")
            return {};
        // The day name has to be a known one, but it is not compared with the weekday of the date.
        // It is matched in any case, unlike "GMT" above.
        if (!dayFromName(QStringView(words[0]).chopped(1), false))
            return {};
        const int day = digits(words[1], 2);
        const int month = monthFromAbbreviation(words[2]);
        const int year = digits(words[3], 4);
        if (day < 0 || !month || year < 0)
            return {};
        return utcDateTime(year, month, day, timeOfDay(words[4]));
    }

    // rfc850-date = day-name-l "," SP date2 SP time-of-day SP GMT, date2 = day "-" month "-" 2DIGIT.
    // A two-digit year that looks more than 50 years ahead is in the past century (RFC 9110 5.6.7).
    QDateTime parseRfc850(const QStringList& words)
    {
        if (words.size() != 4 || !words[0].endsWith(u',') || words[3] != u"GMT")
            return {};
        if (!dayFromName(QStringView(words[0]).chopped(1), true))
            return {};
        const auto parts = QStringView(words[1]).split(u'-');
        if (parts.size() != 3)
            return {};
        const int day = digits(parts[0], 2);
        const int month = monthFromAbbreviation(parts[1]);
        const int shortYear = digits(parts[2], 2);
        if (day < 0 || !month || shortYear < 0)
            return {};
        const int thisYear = QDate::currentDate().year();
        // The short year is first put in the current century. With 2025 as this year, "94" becomes
        // 2094, which is past 2075, so it is moved back to 1994; "30" stays 2030, and "75" stays
        // 2075 because only a year beyond the limit moves.
        int year = (thisYear / 100) * 100 + shortYear;
        if (year > thisYear + 50)
            year -= 100;
        return utcDateTime(year, month, day, timeOfDay(words[2]));
    }

    // asctime-date = day-name SP date3 SP time-of-day SP year, date3 = month SP ( 2DIGIT / ( SP DIGIT )).
    QDateTime parseAsctime(const QStringList& words)
    {
        if (words.size() != 5 || !dayFromName(words[0], false))
            return {};
        const int month = monthFromAbbreviation(words[1]);
        // A one-digit day is padded with a second space on the wire, and parseHttpDate drops empty
        // parts when it splits, so "Nov  6" arrives here as the single character "6".
        const int day = words[2].size() == 1 ? digits(words[2], 1) : digits(words[2], 2);
        const int year = digits(words[4], 4);
        if (!month || day < 1 || year < 0)
            return {};
        return utcDateTime(year, month, day, timeOfDay(words[3]));
    }

    QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

    struct UDateFormatClose {
        void operator()(UDateFormat* format) const { udat_close(format); }
    };
    using DateFormatPtr = std::unique_ptr<UDateFormat, UDateFormatClose>;

    // Opens a formatter that the caller owns and that is closed with the pointer; null when ICU
    // refuses. As each call gets its own, the leniency set in parseMediumDateTime cannot leak into
    // another call.
    DateFormatPtr mediumFormat()
    {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray locale = QLocale::system().name().toLatin1();
        const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
        // ICU takes the zone as UTF-16 with an explicit length. QString and UChar both use 16-bit
        // units, so the cast needs no copy. The null pattern goes with the two style arguments,
        // which choose the layout.
        UDateFormat* format = udat_open(UDAT_MEDIUM, UDAT_MEDIUM, locale.constData(),
            reinterpret_cast<const UChar*>(zone.utf16()), int32_t(zone.size()), nullptr, 0, &status);
        if (U_FAILURE(status))
            return nullptr;
        return DateFormatPtr(format);
    }

}

// The zero point of the two conversions below. Moving it would shift the meaning of every number
// already produced by them.
QDateTime referenceDate() { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC); }

// Dates before 2001 give negative values, and milliseconds survive as the fraction: 1500 ms after
// the reference is 1.5.
double secondsSinceReferenceDate(const QDateTime& date) { return double(referenceDate().msecsTo(date)) / 1000.0; }

QDateTime fromSecondsSinceReferenceDate(double seconds)
{
    // Infinity and NaN have no integer value to round to, so they become an invalid date before
    // llround sees them.
    if (!std::isfinite(seconds))
        return {};
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// Expands strftime-like conversions, written out by hand so that month, day and AM/PM names stay
// English in any locale. The date is converted to local time once, and all fields come from that
// one value.
QString formatLocal(const QDateTime& date, const QString& pattern)
{
    const QDateTime local = date.toLocalTime();
    const QDate day = local.date();
    const QTime time = local.time();
    QString out;
    out.reserve(pattern.size() * 2);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A lone "%" at the end of the pattern has no conversion to read, so it is copied as it
        // stands; this test also keeps the ++i below inside the string.
        if (c != u'%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        const QChar conversion = pattern[++i];
        switch (conversion.unicode()) {
        case u'Y':
            out += QString::number(day.year());
            break;
        case u'y':
            out += twoDigits(day.year() % 100);
            break;
        case u'm':
            out += twoDigits(day.month());
            break;
        case u'd':
            out += twoDigits(day.day());
            break;
        case u'e':
            out += QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char(' '));
            break;
        case u'j':
            out += QStringLiteral("%1").arg(day.dayOfYear(), 3, 10, QLatin1Char('0'));
            break;
        case u'H':
            out += twoDigits(time.hour());
            break;
        case u'I':
            // The 12-hour clock has no hour 0: 0 and 12 both show as "12", and 13 shows as "01".
            out += twoDigits(time.hour() % 12 == 0 ? 12 : time.hour() % 12);
            break;
        case u'M':
            out += twoDigits(time.minute());
            break;
        case u'S':
            out += twoDigits(time.second());
            break;
        case u'p':
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case u'b':
            out += abbreviation(monthNames[size_t(day.month() - 1)]);
            break;
        case u'B':
            out += QString::fromLatin1(monthNames[size_t(day.month() - 1)]);
            break;
        case u'a':
            out += abbreviation(dayNames[size_t(day.dayOfWeek() - 1)]);
            break;
        case u'A':
            out += QString::fromLatin1(dayNames[size_t(day.dayOfWeek() - 1)]);
            break;
        case u'Z':
            out += local.timeZoneAbbreviation();
            break;
        case u'z': {
            // The offset is split into sign and size, so hours and minutes are both taken from a
            // positive number: -12600 seconds is -210 minutes and prints as "-0330".
            const int offset = local.offsetFromUtc() / 60;
            out += offset < 0 ? u'-' : u'+';
            out += twoDigits(std::abs(offset) / 60) + twoDigits(std::abs(offset) % 60);
            break;
        }
        case u'%':
            out += u'%';
            break;
        default:
            // An unknown conversion is kept along with its "%", so "%Q" comes out as "%Q".
            out += c;
            out += conversion;
            break;
        }
    }
    return out;
}

// 5 March 2024, 07:08:09 local time gives "20240305-070809". Two dates within the same second give
// the same text.
QString siteId(const QDateTime& date) { return formatLocal(date, QStringLiteral("%Y%m%d-%H%M%S")); }

// Writes the form parseImfFixdate reads. The conversion to UTC must come before the fields are
// taken, since the text ends in a literal "GMT".
QString formatHttpDate(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 GMT")
        .arg(abbreviation(dayNames[size_t(day.dayOfWeek() - 1)]), twoDigits(day.day()),
            abbreviation(monthNames[size_t(day.month() - 1)]),
            QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0')), twoDigits(time.hour()),
            twoDigits(time.minute()), twoDigits(time.second()));
}

QDateTime parseHttpDate(const QString& text)
{
    const QStringList words = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    // The three formats split into six, four and five words, so a text can match only one of them
    // and the order of the attempts does not affect the result.
    QDateTime date = parseImfFixdate(words);
    if (!date.isValid())
        date = parseRfc850(words);
    if (!date.isValid())
        date = parseAsctime(words);
    return date;
}

QDateTime parseHttpDate(const QByteArray& text) { return parseHttpDate(QString::fromLatin1(text)); }

QDateTime parseDayMonthYearTime(const QString& text)
{
    // QDateTime::fromString reads month names in the C locale, so the user's locale never matters.
    const QStringList words = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 4)
        return {};
    // Accepts "5" as well as "05". A word that is not a number makes toInt() return 0, which the
    // range check below refuses.
    const int day = words[0].size() <= 2 ? words[0].toInt() : -1;
    const int month = monthFromAbbreviation(words[1]);
    const int year = digits(words[2], 4);
    const auto clock = QStringView(words[3]).split(u':');
    if (day < 1 || !month || year < 0 || clock.size() != 2)
        return {};
    const int hour = digits(clock[0], 2);
    const int minute = digits(clock[1], 2);
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid() || hour < 0 || minute < 0)
        return {};
    // Built in local time, the counterpart of formatDayMonthYearTime, whose text carries no
    // seconds and no zone.
    return QDateTime(date, time);
}

QString formatDayMonthYearTime(const QDateTime& date) { return formatLocal(date, QStringLiteral("%d %b %Y %H:%M")); }

QString formatMediumDateTime(const QDateTime& date)
{
    const DateFormatPtr format = mediumFormat();
    if (!format)
        return QLocale::c().toString(date.toLocalTime(), QStringLiteral("MMM d, yyyy, h:mm:ss AP"));
    UErrorCode status = U_ZERO_ERROR;
    std::array<UChar, 128> buffer {};
    // UDate counts milliseconds since 1970, as Qt does. A text longer than the buffer sets a
    // failing status and so yields an empty string, not a cut one.
    const int32_t length = udat_format(
        format.get(), UDate(date.toMSecsSinceEpoch()), buffer.data(), int32_t(buffer.size()), nullptr, &status);
    if (U_FAILURE(status) || length <= 0)
        return {};
    return QString(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(length));
}

QDateTime parseMediumDateTime(const QString& text)
{
    const DateFormatPtr format = mediumFormat();
    if (!format) {
        return QLocale::c().toDateTime(text, QStringLiteral("MMM d, yyyy, h:mm:ss AP"));
    }
    // Texts written by other versions of the date library may use a plain space where this one
    // writes a narrow no-break space (before "AM"/"PM"), so a strict reading is followed by a
    // lenient one.
    for (const bool lenient : { false, true }) {
        udat_setLenient(format.get(), lenient);
        // Reset for each attempt, because ICU functions do nothing when handed a status that
        // already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        int32_t position = 0;
        const UDate when = udat_parse(
            format.get(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), &position, &status);
        // The parse may stop early and still succeed; requiring the position to reach the end
        // refuses texts with something left over.
        if (U_SUCCESS(status) && position == int32_t(text.size()))
            return QDateTime::fromMSecsSinceEpoch(qint64(when)).toLocalTime();
    }
    return {};
}

// Tries the strict HTTP forms first, then broader ones: a date ending in "+0000" instead of "GMT"
// fails the first and is left to the RFC 2822 reading. HTTP dates come back in UTC, a bare day as
// local midnight.
QDateTime parseLenient(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDateTime date = parseHttpDate(trimmed);
    if (date.isValid())
        return date;
    date = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (date.isValid())
        return date;
    date = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (date.isValid())
        return date;
    const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return QDateTime(day, QTime(0, 0));
    return {};
}

}
