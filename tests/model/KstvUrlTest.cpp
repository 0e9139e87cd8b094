#include "ModelTestSupport.h"

#include "model/CommonFunctions.h"
#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

using ModelTest::DefaultsScope;
using ModelTest::FakeOwner;

// A record made for a scan starts as an internal HTML page with nothing measured.
TEST(KstvUrl, NewRecordHasScanDefaults)
{
    KstvUrl record;
    EXPECT_EQ(record.getLinkUrl(), "");
    EXPECT_EQ(record.getActualLinkUrl(), "");
    EXPECT_EQ(record.getStatus(ModelSettings {}), "");
    EXPECT_TRUE(record.getIsHTML());
    EXPECT_TRUE(record.isInternal());
    EXPECT_EQ(record.getWordCount(), -1);
    EXPECT_EQ(record.getDistanceFromHome(), 0);
    EXPECT_TRUE(record.getInboundInstances().isEmpty());
    EXPECT_TRUE(record.getOutboundInstances().isEmpty());
    EXPECT_FALSE(record.hasHadSlashTrimmed());
}

// The page tools' bare record has no defaults and no occurrence lists, yet takes a link URL and a
// status without an owner.
TEST(KstvUrl, PlainRecordWorksWithoutOwner)
{
    KstvScanStore store;
    KstvUrl* record = store.createPlainUrl();
    EXPECT_FALSE(record->getIsHTML());
    EXPECT_FALSE(record->isInternal());
    EXPECT_EQ(record->getWordCount(), 0);
    record->setLinkUrlTrimQuery(QStringLiteral("http://a.com/dir/#x"), true);
    EXPECT_EQ(record->getLinkUrl(), "http://a.com/dir/");
    EXPECT_FALSE(record->hasHadSlashTrimmed());
    record->setStatusText(QStringLiteral("200 OK"));
    EXPECT_EQ(record->getStatus(ModelSettings {}), "200 OK");
    KstvUrl* target = store.createPlainUrl();
    store.addInstance(record, target, QStringLiteral("x"), {}, {}, {});
    EXPECT_TRUE(record->getOutboundInstances().isEmpty());
    EXPECT_TRUE(target->getInboundInstances().isEmpty());
    EXPECT_EQ(KstvUrl::removeSessionIdFrom(QStringLiteral("/p?sid=1&a=2"), QString()), "/p?sid=1&a=2");
}

// The link URL loses its fragment, an internal query when asked and a final slash when the owner
// ignores slashes; the key answered is the stored text and the actual URL gets the slash back.
TEST(KstvUrl, LinkUrlNormalisation)
{
    struct Case {
        const char* input;
        bool ignoreSlash;
        bool trimQuery;
        bool internal;
        const char* link;
        const char* actual;
    };
    const Case cases[] = {
        { "http://a.com/dir/", true, false, true, "http://a.com/dir", "http://a.com/dir/" },
        { "http://a.com/dir/", false, false, true, "http://a.com/dir/", "http://a.com/dir/" },
        { "http://a.com/dir/#top", true, false, true, "http://a.com/dir", "http://a.com/dir/" },
        { "http://a.com/p.html#top", false, false, true, "http://a.com/p.html", "http://a.com/p.html" },
        { "http://a.com/#!/state?x=1", false, true, true, "http://a.com/#!/state?x=1", "http://a.com/#!/state?x=1" },
        { "http://a.com/p?q=&#38;x#frag", false, false, true, "http://a.com/p?q=&#38;x", "http://a.com/p?q=&#38;x" },
        { "http://a.com/p?q=&#38;x", false, false, true, "http://a.com/p?q=&#38;x", "http://a.com/p?q=&#38;x" },
        { "http://a.com/p?x=1", false, true, true, "http://a.com/p", "http://a.com/p" },
        { "http://a.com/p?x=1", false, true, false, "http://a.com/p?x=1", "http://a.com/p?x=1" },
        { "http://a.com/p?x=1#f", false, false, true, "http://a.com/p?x=1", "http://a.com/p?x=1" },
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        owner.ignoreSlash = c.ignoreSlash;
        KstvUrl record;
        record.setIsInternal(c.internal);
        const QString key = record.setLinkUrlTrimQuery(QString::fromUtf8(c.input), c.trimQuery, owner.rules());
        EXPECT_EQ(record.getLinkUrl(), c.link) << c.input;
        EXPECT_EQ(record.getActualLinkUrl(), c.actual) << c.input;
        EXPECT_EQ(key, c.link) << c.input;
    }
}

// A bare fragment normalises to nothing, which is neither registered nor a change of flags; an
// absent text changes nothing at all.
TEST(KstvUrl, EmptyAndAbsentLinkUrls)
{
    FakeOwner owner;
    KstvUrl record;
    EXPECT_EQ(record.setLinkUrlTrimQuery(QStringLiteral("#top"), false, owner.rules()), "");
    EXPECT_EQ(record.getLinkUrl(), "");
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/"), false);
    record.setLinkUrlTrimQuery(QString(), false);
    EXPECT_EQ(record.getLinkUrl(), "http://a.com/");
    EXPECT_EQ(record.getLinkUrlForTesting(), "http://a.com/");
}

// Links through a search engine's redirector are stored as the URL they wrap; a wrapped URL whose
// escapes do not decode keeps the link as found.
TEST(KstvUrl, SearchEngineLinksAreUnwrapped)
{
    struct Case {
        const char* input;
        const char* link;
    };
    const Case cases[] = {
        { "https://www.google.com/url?q=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1&sa=U&ved=x",
            "https://example.com/a?b=1" },
        { "https://www.google.co.uk/url?q=http://example.com/%C3%A4", "http://example.com/ä" },
        { "https://www.google.com/url?q=http%3A%2F%2Fexample.com%2F%FF&sa=U",
            "https://www.google.com/url?q=http%3A%2F%2Fexample.com%2F%FF&sa=U" },
        { "https://example.com/url?q=http%3A%2F%2Fother.com", "https://example.com/url?q=http%3A%2F%2Fother.com" },
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        KstvUrl record;
        record.setLinkUrlTrimQuery(QString::fromUtf8(c.input), false);
        EXPECT_EQ(record.getLinkUrl(), QString::fromUtf8(c.link)) << c.input;
    }
}

// A candidate names the record exactly, after the slash and fragment rules, or after display
// decoding ignoring case; one that matches only after "///" is folded marks the record, which
// then shows as a warning.
TEST(KstvUrl, UrlComparisonAndTripleSlashFolding)
{
    DefaultsScope scope;
    struct Case {
        const char* candidate;
        bool ignoreSlash;
        bool equal;
        bool recursion;
    };
    const Case cases[] = {
        { "http://a.com/p", false, true, false },
        { "http://a.com/p#frag", false, true, false },
        { "http://a.com/p/", true, true, false },
        { "http://a.com/p/", false, false, false },
        { "HTTP://A.COM/p", false, true, false },
        { "http://a.com/%70", false, true, false },
        { "http://a.com/q", false, false, false },
        { "", false, false, false },
        { "http:///a.com/p", false, true, true },
        { "http:///a.com/q", false, false, false },
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        KstvUrl record;
        record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/p"), false);
        EXPECT_EQ(record.isEqualToUrlTrimmedIgnoreTrailingSlash(QString::fromUtf8(c.candidate), false, c.ignoreSlash),
            c.equal)
            << c.candidate;
        EXPECT_EQ(record.getRecursion(), c.recursion) << c.candidate;
        record.setStatusText(QStringLiteral("200 OK"));
        EXPECT_EQ(CommonFunctions::getColourForKstvUrl(record, ModelSettings {}), c.recursion ? 2 : 0) << c.candidate;
    }
}

// A redirect target also names the record.
TEST(KstvUrl, UrlComparisonAcceptsTheRedirectTarget)
{
    FakeOwner owner;
    KstvUrl record;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/old"), false);
    record.addRedirWithStatusReason(QStringLiteral("http://a.com/New"), QStringLiteral("301 Moved"), 0);
    EXPECT_TRUE(record.isEqualToUrlTrimmedIgnoreTrailingSlash(QStringLiteral("http://a.com/New"), false, false));
    EXPECT_TRUE(record.isEqualToUrlTrimmedIgnoreTrailingSlash(QStringLiteral("http://a.com/new"), false, false));
    record.setCanonical(QStringLiteral("http://a.com/New/"));
    EXPECT_FALSE(record.canonicalMatchesUrl());
    // A link URL set under the slash rule compares canonicals under it too.
    owner.ignoreSlash = true;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/old"), false, owner.rules());
    EXPECT_TRUE(record.canonicalMatchesUrl());
}

// The distance only goes down once set; 0 counts as not set.
TEST(KstvUrl, DistanceRule)
{
    struct Case {
        int held;
        int offered;
        int kept;
    };
    const Case cases[] = { { 2, 3, 2 }, { 2, 1, 1 }, { 0, 5, 5 }, { 2, 2, 2 }, { 3, 0, 0 } };
    for (const Case& c : cases) {
        FakeOwner owner;
        KstvUrl record;
        record.setDistanceFromHome(c.held);
        record.setDistanceFromHome(c.offered);
        EXPECT_EQ(record.getDistanceFromHome(), c.kept) << c.held << " then " << c.offered;
    }

    ModelTest::LogCapture log;
    FakeOwner owner;
    KstvUrl record;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/far"), false);
    record.setDistanceFromHome(1);
    record.setDistanceFromHome(2);
    EXPECT_TRUE(log.text().contains(
        QStringLiteral("*** attempt to set http://a.com/far to distance to a number higher than we already have")));
}

// The session parameter goes with its value and one separator, so URLs that differ only by a
// session id meet in the duplicate lookup.
TEST(KstvUrl, SessionIdRemoval)
{
    struct Case {
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        { "/p?sid=1&a=2", "/p?a=2" },
        { "/p?sid=1&a=2&b=3", "/p?a=2&b=3" },
        { "/p?a=2&sid=1", "/p?a=2" },
        { "/p?a=2&sid=1&b=3", "/p?a=2&b=3" },
        { "/p?sid=1", "/p" },
        { "/p?a=2", "/p?a=2" },
        { "/p?xsid=1", "/p?xsid=1" },
    };
    FakeOwner owner;
    KstvUrl record;
    for (const Case& c : cases)
        EXPECT_EQ(KstvUrl::removeSessionIdFrom(QString::fromUtf8(c.input), owner.sessionParameter), c.output)
            << c.input;
}

// Sizes keep bytes and kilobytes apart: below 2 kB the sort value is exact.
TEST(KstvUrl, SizesInBytesAndKilobytes)
{
    FakeOwner owner;
    KstvUrl record;
    record.setFileSize(1500);
    EXPECT_EQ(record.getFileSizeInBytes(), 1500);
    EXPECT_EQ(record.getFileSizeInKBytes(), 1);
    EXPECT_DOUBLE_EQ(record.getFilesize(), 1500.0 / 1024.0);
    record.setFileSize(5000);
    EXPECT_DOUBLE_EQ(record.getFilesize(), 4.0);
    record.setFileSize(0);
    record.setFileSizeCompressed(3100);
    EXPECT_EQ(record.getFileSizeCompressedInBytes(), 3);
    EXPECT_EQ(record.getFileSizeInKBytes(), 3);
    EXPECT_DOUBLE_EQ(record.getFilesize(), 3.0);
}

// The timestamp text of a sent request reads back as the same second.
TEST(KstvUrl, TimestampRoundTrip)
{
    FakeOwner owner;
    KstvUrl record;
    const QDateTime when(QDate(2026, 12, 31), QTime(23, 59, 58));
    record.setSentRequest(when);
    EXPECT_EQ(record.getTimestamp(), when) << record.getTimestampText().toStdString();
    record.setTimestamp(QString());
    EXPECT_EQ(record.getTimestamp(), when);
    record.setTimestamp(QStringLiteral("not a date"));
    EXPECT_FALSE(record.getTimestamp().isValid());
}

// A request sent now keeps a count of milliseconds and formats its timestamp only when read: the
// text is the local time of the send, as a QDateTime stamped at that moment would give, and it
// outlives the sent time and gives way to a loaded text.
TEST(KstvUrl, TimestampOfARequestSentNow)
{
    FakeOwner owner;
    KstvUrl record;
    EXPECT_FALSE(record.hasSentRequest());
    EXPECT_EQ(record.getTimestampText(), QStringLiteral(""));

    record.setSentRequest();
    ASSERT_TRUE(record.hasSentRequest());
    const QDateTime sent = record.getSentRequest();
    EXPECT_LE(std::abs(sent.msecsTo(QDateTime::currentDateTime())), 60 * 1000);
    const QString text = KstvUrl::formatTimestamp(sent);
    EXPECT_EQ(record.getTimestampText(), text);
    EXPECT_EQ(record.getTimestamp(), KstvUrl::parseTimestamp(text));

    record.releaseAll();
    EXPECT_FALSE(record.hasSentRequest());
    EXPECT_EQ(record.getTimestampText(), text);

    record.setSentRequest();
    record.setTimestamp(QStringLiteral("loaded"));
    EXPECT_TRUE(record.hasSentRequest());
    EXPECT_EQ(record.getTimestampText(), QStringLiteral("loaded"));
}

// Questions about the actual URL's path.
TEST(KstvUrl, PathQuestions)
{
    struct Case {
        const char* url;
        bool xml;
        bool pdf;
        int depth;
    };
    const Case cases[] = {
        { "http://a.com/sitemap.xml", true, false, 1 },
        { "http://a.com/s.XML", true, false, 1 },
        { "http://a.com/feed.Xml", false, false, 1 },
        { "http://a.com/feed.Xml?page=2", true, false, 1 },
        { "http://a.com/docs/a.PDF", false, true, 2 },
        { "http://a.com/a/b/c.html", false, false, 3 },
        { "http://a.com/", false, false, 0 },
        { "http://a.com", false, false, 0 },
        // The extension is read from the decoded path of the last segment.
        { "http://a.com/report%2Epdf", false, true, 1 },
        { "http://a.com/docs/a.pdf/", false, true, 2 },
        { "http://a.com/.pdf", false, false, 1 },
        { "http://a.com/page?file=a.pdf", false, false, 1 },
    };
    for (const Case& c : cases) {
        FakeOwner owner;
        KstvUrl record;
        record.setLinkUrlTrimQuery(QString::fromUtf8(c.url), false);
        EXPECT_EQ(record.isXML(), c.xml) << c.url;
        EXPECT_EQ(record.getIsPDF(), c.pdf) << c.url;
        EXPECT_EQ(record.getDirectoryDepth(), c.depth) << c.url;
    }
}

// The answers follow the record's URL as it changes, and each record gets its own, however the
// questions about several records interleave.
TEST(KstvUrl, PathQuestionsFollowTheUrl)
{
    FakeOwner owner;
    KstvUrl pdf;
    KstvUrl xml;
    pdf.setLinkUrlTrimQuery(QStringLiteral("http://a.com/a.pdf"), false);
    xml.setLinkUrlTrimQuery(QStringLiteral("http://a.com/b.xml"), false);
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(pdf.getIsPDF());
        EXPECT_FALSE(xml.getIsPDF());
        EXPECT_FALSE(pdf.isXML());
        EXPECT_TRUE(xml.isXML());
    }
    pdf.setLinkUrlTrimQuery(QStringLiteral("http://a.com/c.xml"), false);
    EXPECT_FALSE(pdf.getIsPDF());
    EXPECT_TRUE(pdf.isXML());
}

// A page listed by the XML sitemap that started the scan is its son; the sitemap itself is not.
TEST(KstvUrl, SonOfXmlFollowsTheScan)
{
    FakeOwner owner;
    KstvUrl page;
    page.setLinkUrlTrimQuery(QStringLiteral("http://a.com/p"), false);
    EXPECT_FALSE(page.isSonOfXML(owner.rules()));
    owner.startedFromXml = true;
    EXPECT_TRUE(page.isSonOfXML(owner.rules()));
    KstvUrl sitemap;
    sitemap.setLinkUrlTrimQuery(QStringLiteral("http://a.com/sitemap.xml"), false);
    EXPECT_FALSE(sitemap.isSonOfXML(owner.rules()));
}

// Links resolve against their page even when one of them is not well formed.
TEST(KstvUrl, LinkResolution)
{
    FakeOwner owner;
    KstvUrl record;
    const QString base = QStringLiteral("http://a.com/d/p.html");
    struct Case {
        const char* link;
        const char* resolved;
    };
    const Case cases[] = {
        { "../x", "http://a.com/x" },
        { "./ä.html", "http://a.com/d/%C3%A4.html" },
        { "a b.html", "http://a.com/d/a%20b.html" },
    };
    for (const Case& c : cases) {
        const std::optional<Url> url
            = KstvUrl::makeNSURLFromStringRelativeToStrUrl(QString::fromUtf8(c.link), base, owner.rules());
        ASSERT_TRUE(url.has_value()) << c.link;
        EXPECT_EQ(url->absoluteString(), c.resolved) << c.link;
    }
    // Without a character set in the rules the last-resort attempts are skipped.
    EXPECT_FALSE(
        KstvUrl::makeNSURLFromStringRelativeToStrUrl(QStringLiteral("a b.html"), base, KstvUrlRules()).has_value());
}

// The record's search matches the link URL, redirect target and status, ignoring case; an empty
// text matches nothing.
TEST(KstvUrl, SearchText)
{
    FakeOwner owner;
    KstvUrl record;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/Page"), false);
    record.setStatusText(QStringLiteral("404 Not Found"));
    EXPECT_TRUE(record.contains(QStringLiteral("page")));
    EXPECT_TRUE(record.contains(QStringLiteral("not found")));
    EXPECT_FALSE(record.contains(QStringLiteral("elsewhere")));
    EXPECT_FALSE(record.contains(QString()));
    record.addRedirWithStatusReason(QStringLiteral("http://b.com/elsewhere"), QStringLiteral("301 Moved"), 0);
    EXPECT_TRUE(record.contains(QStringLiteral("ELSEWHERE")));
    EXPECT_TRUE(record.directoryTooHigh() == false);
    EXPECT_TRUE(record.linkContainsOneOfTheseTerms({ QStringLiteral("nomatch"), QStringLiteral("a.com/p") }));
    EXPECT_FALSE(record.linkContainsOneOfTheseTerms({}));
}
