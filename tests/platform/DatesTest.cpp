/*
 * Checks the conversions between date texts, numbers and QDateTime: local stamps, HTTP dates, an
 * English day-month-year form, seconds from the 2001 reference date and the locale's medium style.
 * Most tests compare instants, so a UTC and a local value for the same moment count as equal.
 */
#include "platform/Dates.h"

#include <QLocale>

#include <gtest/gtest.h>

// Site ids and other stamps use the local time with fixed digits.
TEST(Dates, FormatsLocalStamps)
{
    // Without a time zone argument QDateTime is in local time, so the expected digits hold in
    // whatever zone the test runs.
    const QDateTime local(QDate(2024, 1, 5), QTime(9, 4, 2));
    EXPECT_EQ(Dates::siteId(local), "20240105-090402");
    // A UTC value is converted to local time before it is formatted, so the same moment gives the
    // same id.
    EXPECT_EQ(Dates::siteId(local.toUTC()), "20240105-090402");
    EXPECT_EQ(Dates::formatLocal(local, "%Y%m%d%H%M"), "202401050904");
    // %e pads the day with a space, which makes two spaces before the 5. An unknown code such as
    // %Q stays in the text as it is.
    EXPECT_EQ(Dates::formatLocal(local, "%a %e %b %y %I%p 100%% %Q"), "Fri  5 Jan 24 09AM 100% %Q");
}

// The three HTTP date forms read as the same instant; anything else is invalid.
TEST(Dates, ReadsHttpDates)
{
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    // The two-digit year 94 reads as 1994, the form without a zone is taken as UTC, and spaces
    // around the text are ignored.
    const char* valid[] = {
        "Sun, 06 Nov 1994 08:49:37 GMT",
        "Sunday, 06-Nov-94 08:49:37 GMT",
        "Sun Nov  6 08:49:37 1994",
        "  Sun, 06 Nov 1994 08:49:37 GMT ",
    };
    for (const char* text : valid)
        EXPECT_EQ(Dates::parseHttpDate(QByteArray(text)), expected) << text;

    const char* invalid[] = {
        "",
        "Sun, 06 Nov 1994 08:49:37 PST",
        "Sun, 31 Feb 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 25:49:37 GMT",
        "Sun, 6 Nov 1994 08:49:37 GMT",
        "Sun, 06 Foo 1994 08:49:37 GMT",
        "120",
        "1994-11-06T08:49:37Z",
    };
    for (const char* text : invalid)
        EXPECT_FALSE(Dates::parseHttpDate(QString::fromLatin1(text)).isValid()) << text;

    EXPECT_EQ(Dates::formatHttpDate(expected), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(Dates::parseHttpDate(Dates::formatHttpDate(expected.toLocalTime())), expected);
}

// "dd MMM yyyy HH:mm" reads English month names whatever the user's locale is.
TEST(Dates, ReadsDayMonthYearTimeInEnglishUnderAnyLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime date = Dates::parseDayMonthYearTime("05 Mar 2024 14:07");
    // The default locale is shared by the whole process, so it is restored right after the one
    // call that needs German.
    QLocale::setDefault(saved);

    EXPECT_EQ(date, QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    EXPECT_EQ(Dates::formatDayMonthYearTime(date), "05 Mar 2024 14:07");
    EXPECT_FALSE(Dates::parseDayMonthYearTime("05 Mär 2024 14:07").isValid());
    EXPECT_FALSE(Dates::parseDayMonthYearTime("31 Apr 2024 14:07").isValid());
    EXPECT_FALSE(Dates::parseDayMonthYearTime("05 Mar 2024").isValid());
}

// Stored dates are seconds from 2001-01-01 UTC.
TEST(Dates, ConvertsSecondsSinceReferenceDate)
{
    EXPECT_EQ(Dates::referenceDate(), QDateTime::fromSecsSinceEpoch(978307200, Qt::UTC));
    const QDateTime date(QDate(2024, 1, 31), QTime(15, 45, 2, 500), Qt::UTC);
    // From 2001-01-01 to 2024-01-31 is 8430 days, or 728352000 seconds, and 15:45:02.5 adds
    // 56702.5.
    EXPECT_DOUBLE_EQ(Dates::secondsSinceReferenceDate(date), 728408702.5);
    EXPECT_EQ(Dates::fromSecondsSinceReferenceDate(728408702.5), date);
    EXPECT_EQ(Dates::fromSecondsSinceReferenceDate(-1.0), Dates::referenceDate().addSecs(-1));
}

// The locale's medium style reads back to the same second; the lenient reader takes the forms
// servers send.
TEST(Dates, MediumStyleAndLenientReading)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = Dates::formatMediumDateTime(now);
    ASSERT_FALSE(text.isEmpty());
    // The text carries no milliseconds while `now` does, so whole seconds are compared.
    EXPECT_EQ(Dates::parseMediumDateTime(text).toSecsSinceEpoch(), now.toSecsSinceEpoch()) << text.toStdString();
    EXPECT_FALSE(Dates::parseMediumDateTime("yesterday").isValid());
    QString plainSpaces = text;
    // Locale formats may put no-break spaces (U+202F, U+00A0) in the text. A text with plain
    // spaces must read the same.
    plainSpaces.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    EXPECT_EQ(Dates::parseMediumDateTime(plainSpaces).toSecsSinceEpoch(), now.toSecsSinceEpoch())
        << plainSpaces.toStdString();

    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    EXPECT_EQ(Dates::parseLenient("Sun, 06 Nov 1994 08:49:37 GMT"), expected);
    // 09:49:37 at one hour ahead of UTC is 08:49:37 UTC.
    EXPECT_EQ(Dates::parseLenient("Sun, 06 Nov 1994 09:49:37 +0100"), expected);
    EXPECT_EQ(Dates::parseLenient("1994-11-06T08:49:37Z"), expected);
    EXPECT_EQ(Dates::parseLenient("1994-11-06").date(), QDate(1994, 11, 6));
    EXPECT_FALSE(Dates::parseLenient("soon").isValid());
}
