/*
 * Fills KstvUrl records through their setters and checks what comes back when a column is asked
 * for by its key. One key can be read along three paths: getFieldByName gives display text,
 * getFieldAsNumberByName a number and getSortValueByName a typed QVariant, and the tests pin where
 * these differ for one stored value. Setters and reads alternate within a test, so the order of
 * the lines matters: a later status or size changes what the same key shows. URL shortening and
 * HTML links are checked here as well.
 */
#include "ModelTestSupport.h"

#include "model/KstvUrl.h"

#include <gtest/gtest.h>

#include <utility>

using ModelTest::DefaultsScope;
using ModelTest::FakeOwner;

// Keys are matched exactly: a key not listed, or one that differs only in letter case, gives the
// empty text and the number 0.
TEST(KstvUrlColumns, UnknownAndWrongCaseKeys)
{
    DefaultsScope scope;
    FakeOwner owner;
    KstvUrl record;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/p"), false);
    record.setStatusText(QStringLiteral("200 OK"));
    EXPECT_EQ(record.getFieldByName(QStringLiteral("linkUrl"), ModelSettings {}), "http://a.com/p");
    // The lower-case spelling answers because it is a key of its own, not because case is ignored:
    // "LinkUrl" below finds nothing.
    EXPECT_EQ(record.getFieldByName(QStringLiteral("linkurl"), ModelSettings {}), "http://a.com/p");
    // The record has a link URL and a status by now, so a lookup that ignored case would return
    // their texts for "LinkUrl" or "Status" and fail here.
    for (const char* key : { "LinkUrl", "STATUS", "Status", "bogus", "" }) {
        const QString text = record.getFieldByName(QString::fromUtf8(key), ModelSettings {});
        EXPECT_TRUE(text.isEmpty() && !text.isNull()) << key;
        EXPECT_EQ(record.getFieldAsNumberByName(QString::fromUtf8(key)), 0) << key;
    }
    EXPECT_EQ(record.getFieldAsNumberByName(QStringLiteral("Filesize")), 0);
}

// Texts of a record that was never fetched or parsed.
TEST(KstvUrlColumns, TextsOfAnUnmeasuredRecord)
{
    DefaultsScope scope;
    FakeOwner owner;
    KstvUrl record;
    struct Case {
        const char* key;
        const char* text;
    };
    // Unmeasured does not look the same in every column: linkcount shows "0", while wordcount,
    // imageqty and the times stay blank. The zero sizes differ in spacing too, "0 kb" for
    // imageweight and "0kb" for filesizeCompressed.
    const Case cases[] = {
        { "wordcount", "" },
        { "linkcount", "0" },
        { "nofollow", "NO" },
        { "responsetime", "" },
        { "responseTime", "" },
        { "loadTime", "" },
        { "imageqty", "" },
        { "imageweight", "0 kb" },
        { "distance", "0" },
        { "onpagecount", "0" },
        { "filesize", "" },
        { "filesizeCompressed", "0kb" },
        { "lastModified", "" },
        { "crawlstatus", "0" },
        { "spelling", "0" },
        { "searchterms", "" },
        { "numberofredirectstohere", "0" },
    };
    for (const Case& c : cases) {
        const QString text = record.getFieldByName(QString::fromUtf8(c.key), ModelSettings {});
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.key;
        // QString compares a null text equal to an empty one, so the line above cannot tell them
        // apart and null needs its own check.
        EXPECT_FALSE(text.isNull()) << c.key;
    }
    // A page that was not flagged has no value here rather than "NO".
    EXPECT_TRUE(record.getFieldByName(QStringLiteral("keywordStuffed"), ModelSettings {}).isNull());
    record.setKeywordStuffed(true);
    EXPECT_EQ(record.getFieldByName(QStringLiteral("keywordStuffed"), ModelSettings {}), "YES");
    // As a number the unmeasured word count is -1, although its text is blank, which keeps it
    // distinct from a count of 0.
    EXPECT_EQ(record.getFieldAsNumberByName(QStringLiteral("wordcount")), -1);
}

// The "crawlstatus" column shows each step as the number it always had.
TEST(KstvUrlColumns, CrawlStepTexts)
{
    DefaultsScope scope;
    KstvUrl record;
    using S = CrawlStep;
    // The numbers have gaps, from -14 to -6 and from 12 to 20, so a text cannot be worked out from
    // a step's place in this list.
    const std::pair<CrawlStep, const char*> cases[] = {
        { S::None, "0" },
        { S::ResponseStarted, "-20" },
        { S::ResponseFlagsSet, "-19" },
        { S::HeadAnswered, "-18" },
        { S::BodyOfNoUse, "-17" },
        { S::ExternalPageCancelled, "-16" },
        { S::NotInStartingSitemap, "-15" },
        { S::CollectingBody, "-14" },
        { S::BodyPieceArrived, "-6" },
        { S::HeadBodyPieceDropped, "-5" },
        { S::FinishStarted, "-4" },
        { S::MetaRefreshExamined, "-3" },
        { S::Counted, "-2" },
        { S::ImageNotRead, "-1" },
        { S::TreatmentStarted, "1" },
        { S::UrlValid, "2" },
        { S::NotRedirectedToKnown, "3" },
        { S::WithinDomains, "4" },
        { S::NotSinglePageExcluded, "5" },
        { S::NotBlacklisted, "6" },
        { S::NofollowPassed, "7" },
        { S::ParsedType, "8" },
        { S::CopyingPageData, "9" },
        { S::LinksAboutToBeRead, "10" },
        { S::NoContent, "11" },
        { S::LinkWalkConsidered, "12" },
        { S::LinkWalkRuns, "20" },
    };
    for (const auto& [step, text] : cases) {
        record.setcrawlStatus(step);
        EXPECT_EQ(record.getFieldByName(QStringLiteral("crawlstatus"), ModelSettings {}), QString::fromLatin1(text))
            << text;
    }
}

// Measured values and their texts.
TEST(KstvUrlColumns, MeasuredValues)
{
    DefaultsScope scope;
    FakeOwner owner;
    KstvUrl record;
    record.setResponseTimeInterval(0.25);
    record.setLoadTimeInterval(1.5);
    // The value is 2^32 + 5 and the text expected below is "5": the column shows what the low 32
    // bits of the count hold.
    record.setWordCount(0x100000005LL);
    record.setDistanceFromHome(4);
    EXPECT_EQ(record.getFieldByName(QStringLiteral("responsetime"), ModelSettings {}), "0.25");
    EXPECT_EQ(record.getFieldByName(QStringLiteral("loadTime"), ModelSettings {}), "1.5");
    EXPECT_EQ(record.getFieldByName(QStringLiteral("wordcount"), ModelSettings {}), "5");
    EXPECT_EQ(record.getFieldByName(QStringLiteral("distanceFromHome"), ModelSettings {}), "4");
    EXPECT_EQ(record.getFieldAsNumberByName(QStringLiteral("distancefromhome")), 4);
    EXPECT_EQ(record.getFieldAsNumberByName(QStringLiteral("responsetime")), 0.25);
    EXPECT_EQ(record.getFieldAsNumberByName(QStringLiteral("loadtime")), 1.5);
}

// Only a good record shows a size; a transferred size alone is marked with "?".
TEST(KstvUrlColumns, SizeTexts)
{
    DefaultsScope scope;
    FakeOwner owner;
    KstvUrl record;
    // Sizes are set in bytes and shown in kilobytes, so 3072 becomes 3. No status is stored yet,
    // which is why the next check finds the column blank although this size is known.
    record.setFileSizeCompressed(3 * 1024);
    EXPECT_EQ(record.getFieldByName(QStringLiteral("filesize"), ModelSettings {}), "");
    record.setStatusText(QStringLiteral("200 OK"));
    EXPECT_EQ(record.getFieldByName(QStringLiteral("filesize"), ModelSettings {}), "?3kb");
    EXPECT_EQ(record.getFieldAsNumberByName(QStringLiteral("filesize")), 3);
    // Once the full size is set it replaces the transferred one in this column. 10245 bytes are 10
    // kilobytes and 5 bytes, and both text and number give the whole 10.
    record.setFileSize(10 * 1024 + 5);
    EXPECT_EQ(record.getFieldByName(QStringLiteral("filesize"), ModelSettings {}), "10kb");
    EXPECT_EQ(record.getFieldByName(QStringLiteral("filesizeCompressed"), ModelSettings {}), "3kb");
    EXPECT_EQ(record.getFieldAsNumberByName(QStringLiteral("filesize")), 10);
    // No size is changed here, yet the column goes blank again, so whether a size shows depends on
    // the status at the time of reading.
    record.setStatusText(QStringLiteral("404 Not Found"));
    EXPECT_EQ(record.getFieldByName(QStringLiteral("filesize"), ModelSettings {}), "");
}

// Last-Modified shows the server's calendar day; a text that is no date shows nothing.
TEST(KstvUrlColumns, LastModifiedDates)
{
    struct Case {
        const char* header;
        const char* text;
        bool isNull;
    };
    // The rows cover several date forms, among them a two-digit year and a numeric offset. The
    // first and fourth lie one second before and after midnight, so converting to a local time
    // zone could move the day: one hour further east, 31 December would become 1 January.
    const Case cases[] = {
        { "Wed, 31 Dec 2025 23:59:59 GMT", "2025-12-31", false },
        { "Sunday, 06-Nov-94 08:49:37 GMT", "1994-11-06", false },
        { "Sun Nov  6 08:49:37 1994", "1994-11-06", false },
        { "Mon, 1 Jan 2024 00:00:01 +0000", "2024-01-01", false },
        { "yesterday", "", true },
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        KstvUrl record;
        record.setTargetLastModified(QString::fromUtf8(c.header));
        const QString text = record.getLastModified();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.header;
        EXPECT_EQ(text.isNull(), c.isNull) << c.header;
        EXPECT_EQ(record.getFieldByName(QStringLiteral("lastmodified"), ModelSettings {}), QString::fromUtf8(c.text))
            << c.header;
    }
}

// Long URLs keep their head and tail around "..."; 50 characters are left alone.
TEST(KstvUrlColumns, ShorteningAndHtmlLinks)
{
    // The prefix has 13 characters and 37 more make exactly 50. The assertion below guards that
    // sum, since the next checks depend on it.
    const QString fifty = QStringLiteral("http://a.com/") + QString(37, QLatin1Char('x'));
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_EQ(KstvUrl::truncateURLByAddingElipsisInMiddle(fifty), fifty);
    const QString fiftyOne = fifty + QLatin1Char('y');
    const QString shortened = KstvUrl::truncateURLByAddingElipsisInMiddle(fiftyOne);
    EXPECT_EQ(shortened.size(), 53);
    // 23 characters from the front, 3 dots and 27 from the end make 53, so a text of 51 loses its
    // 24th character and still grows by two.
    EXPECT_EQ(shortened, fiftyOne.left(23) + QStringLiteral("...") + fiftyOne.right(27));

    FakeOwner owner;
    KstvUrl record;
    // The query carries an ampersand, quotes and angle brackets, which must be escaped both in the
    // href and in the visible text; a raw quote would end the attribute early.
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/?a=1&b=\"<2>\""), false);
    EXPECT_EQ(record.getFieldByName(QStringLiteral("linkUrlHtml"), ModelSettings {}),
        "<a href=\"http://a.com/?a=1&amp;b=&quot;&lt;2&gt;&quot;\" "
        "target=\"_blank\">http://a.com/?a=1&amp;b=&quot;&lt;2&gt;&quot;</a>");
    EXPECT_EQ(record.getLinkRedirHTML(), "<a href=\"\" target=\"_blank\"></a>");
}

// Sort values are typed, so numeric columns order 2 before 10 and the time stamp sorts as a date.
TEST(KstvUrlColumns, SortValues)
{
    DefaultsScope scope;
    FakeOwner owner;
    KstvUrl near;
    KstvUrl far;
    near.setDistanceFromHome(2);
    far.setDistanceFromHome(10);
    const QVariant a = near.getSortValueByName(QStringLiteral("distancefromhome"), ModelSettings {});
    const QVariant b = far.getSortValueByName(QStringLiteral("distancefromhome"), ModelSettings {});
    // As texts, "10" would sort before "2"; the order holds because both variants carry numbers.
    EXPECT_EQ(QVariant::compare(a, b), QPartialOrdering::Less);
    EXPECT_TRUE(KstvDataObject::isNumber(QStringLiteral("distancefromhome")));

    near.setLinkUrlTrimQuery(QStringLiteral("http://a.com/dir/"), false);
    EXPECT_EQ(near.getSortValueByName(QStringLiteral("actualurl"), ModelSettings {}),
        QVariant(QStringLiteral("http://a.com/dir/")));
    // The record alone has no sort value for this column, and an invalid QVariant says so instead
    // of a 0.
    EXPECT_FALSE(near.getSortValueByName(QStringLiteral("numberOfRedirectsToHere"), ModelSettings {}).isValid());
    near.setSentRequest(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(near.getSortValueByName(QStringLiteral("timestamp"), ModelSettings {}).toDateTime(),
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(near.getSortValueByName(QStringLiteral("internal"), ModelSettings {}), QVariant(true));
    // A key without its own accessor sorts by its number or text.
    EXPECT_EQ(near.getSortValueByName(QStringLiteral("totalocurrences"), ModelSettings {}), QVariant(0.0));
    EXPECT_EQ(near.getSortValueByName(QStringLiteral("h1"), ModelSettings {}), QVariant(QStringLiteral("")));
}
