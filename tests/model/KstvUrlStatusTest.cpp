/*
 * Checks the status side of KstvUrl: which text is shown, which groups and colour a record falls
 * into, and how redirect hops change its target and actual URL. Statuses and hops are stored on
 * the record, while ModelSettings is passed in on reading, so one record can give different
 * answers under different settings. Redirects enter one by one through addRedirWithStatusReason or
 * as a whole table through setRedirTable, and either way the record ends up with a target and a
 * slash flag. The byte formatting of CommonFunctions is tested at the end.
 */
#include "ModelTestSupport.h"

#include "model/CommonFunctions.h"
#include "model/KstvUrl.h"
#include "model/ModelSettings.h"

#include <gtest/gtest.h>

using ModelTest::DefaultsScope;
using ModelTest::FakeOwner;

namespace {

// One row of the table below: the fields before shown set up the record and the settings, and
// those from shown on are the answers expected.
struct StatusCase {
    const char* name;
    const char* status; // null: nothing stored after creation
    const char* hopStatus; // null: no redirect
    bool blacklisted;
    bool flagBlacklisted;
    bool dontReportRedirects;
    const char* shown;
    bool good;
    bool errorPage;
    // Holds the direct answer of shouldBeMemberOfBadCollection, which is true for "200 OK" and
    // false for "500 Internal Server Error".
    bool notBad;
    bool exempt;
    // Also decides the last check of the loop: shouldBeMemberOfDubiusCollection has to be true
    // exactly when this is 2.
    int colour;
};

}

// Every view, filter and count sorts records by these answers, read from the shown status.
TEST(KstvUrlStatus, CategoriesAndColourClasses)
{
    // The categories overlap: "999 x" and "302 Found" are both good links and error pages. "200
    // OK" has colour 0 by itself, and 2 when the record is blacklisted with flagBlacklisted on or
    // when a redirect is reported. For a final "302 Found" the redirect setting works the other
    // way round: 2 when redirects are not reported, 0 when they are.
    const StatusCase cases[] = {
        { "new record", nullptr, nullptr, false, false, false, "", false, false, true, false, 0 },
        { "not checked", "Not checked", nullptr, false, false, false, "Not checked", false, false, true, true, 0 },
        { "robots", "Disallowed by robots.txt", nullptr, false, false, false, "Disallowed by robots.txt", false, false,
            true, true, 0 },
        { "999", "999 x", nullptr, false, false, false, "999 x", true, true, true, false, 2 },
        { "system error", "The request timed out.", nullptr, false, false, false, "The request timed out.", false,
            false, false, false, 4 },
        { "missing url", "missing link url", nullptr, false, false, false, "missing link url", false, false, false,
            true, 3 },
        { "viewer", "ZEVO zref", nullptr, false, false, false, "ZEVO zref", false, false, false, true, 4 },
        { "directory", "file is directory", nullptr, false, false, false, "file is directory", false, false, true,
            false, 0 },
        { "no file", "file doesnt exist", nullptr, false, false, false, "file doesnt exist", false, false, false, false,
            4 },
        { "ok", "200 OK", nullptr, false, false, false, "200 OK", true, false, true, false, 0 },
        { "continue", "100 Continue", nullptr, false, false, false, "100 Continue", true, false, true, false, 0 },
        { "server error", "500 Internal Server Error", nullptr, false, false, false, "500 Internal Server Error", false,
            true, false, false, 4 },
        { "blacklisted 404 flagged", "404 Not Found", nullptr, true, true, false, "404 Not Found", false, true, false,
            false, 3 },
        { "blacklisted 200 flagged", "200 OK", nullptr, true, true, false, "200 OK", true, false, true, false, 2 },
        { "blacklisted 200 unflagged", "200 OK", nullptr, true, false, false, "200 OK", true, false, true, false, 0 },
        { "redirect reported", "200 OK", "301 Moved Permanently", false, false, false, "200 OK < 301 Moved Permanently",
            true, false, true, false, 2 },
        { "redirect not reported", "200 OK", "301 Moved Permanently", false, false, true, "200 OK", true, false, true,
            false, 0 },
        { "3xx final not reported", "302 Found", nullptr, false, false, true, "302 Found", true, true, false, false,
            2 },
        { "3xx final reported", "302 Found", nullptr, false, false, false, "302 Found", true, true, false, false, 0 },
    };
    for (const StatusCase& c : cases) {
        // Settings, owner and record are made anew for each row, so no status or hop carries over
        // from the row before.
        DefaultsScope scope;
        scope.set([&c](ModelSettings& values) {
            values.flagBlacklisted = c.flagBlacklisted;
            values.dontReportRedirects = c.dontReportRedirects;
        });
        FakeOwner owner;
        KstvUrl record;
        record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/a"), false);
        record.setIsBlacklisted(c.blacklisted);
        // The hop brings its own status and the row's status follows as the final one, which gives
        // "200 OK < 301 Moved Permanently" when redirects are reported.
        if (c.hopStatus)
            record.addRedirWithStatusReason(QStringLiteral("http://a.com/b"), QString::fromUtf8(c.hopStatus), 0);
        if (c.status)
            record.setStatusText(QString::fromUtf8(c.status));
        EXPECT_EQ(record.getStatus(scope.values()), QString::fromUtf8(c.shown)) << c.name;
        // This call and the next take no settings, so rows that differ in settings alone expect
        // the same two answers.
        EXPECT_EQ(record.isGoodLink(), c.good) << c.name;
        EXPECT_EQ(record.isErrorPage(), c.errorPage) << c.name;
        EXPECT_EQ(record.shouldBeMemberOfBadCollection(scope.values()), c.notBad) << c.name;
        EXPECT_EQ(record.isExempt(scope.values()), c.exempt) << c.name;
        EXPECT_EQ(CommonFunctions::getColourForKstvUrl(record, scope.values()), c.colour) << c.name;
        EXPECT_EQ(record.shouldBeMemberOfDubiusCollection(scope.values()), c.colour == 2) << c.name;
    }
}

// The shown status follows the setting at each call, and a new status or hop replaces the cached
// combination.
TEST(KstvUrlStatus, ShownStatusFollowsTheSettingAndTheTable)
{
    DefaultsScope scope;
    FakeOwner owner;
    KstvUrl record;
    // Each status is stored before the hop it leads to, as for a page that answers 301, then 302,
    // then 200.
    record.setStatusText(QStringLiteral("301 Moved Permanently"));
    record.addRedirWithStatusReason(QStringLiteral("http://a.com/b"), QStringLiteral("301 Moved Permanently"), 0);
    record.setStatusText(QStringLiteral("302 Found"));
    record.addRedirWithStatusReason(QStringLiteral("http://a.com/c"), QStringLiteral("302 Found"), 0);
    record.setStatusText(QStringLiteral("200 OK"));
    // The final status is joined with that of the first hop alone; the 302 in between counts as a
    // hop but is not shown.
    EXPECT_EQ(record.getStatus(scope.values()), "200 OK < 301 Moved Permanently");
    EXPECT_EQ(record.getInitialStatus(), "301 Moved Permanently");
    EXPECT_EQ(record.getFinalStatus(), "200 OK");
    EXPECT_EQ(record.getRedirectCount(), 2);
    // Nothing on the record changes here, so the shorter text has to come from the setting passed
    // to the next read.
    scope.set([](ModelSettings& values) { values.dontReportRedirects = true; });
    EXPECT_EQ(record.getStatus(scope.values()), "200 OK");
    scope.set([](ModelSettings& values) { values.dontReportRedirects = false; });
    record.setStatusText(QStringLiteral("404 Not Found"));
    EXPECT_EQ(record.getStatus(scope.values()), "404 Not Found < 301 Moved Permanently");
    // A null status is ignored, so the 404 stays.
    record.setStatusText(QString());
    EXPECT_EQ(record.getFinalStatus(), "404 Not Found");
}

// A hop without a status still moves the target and the actual URL but is not recorded; the
// scan's slash rule applies to targets and the actual URL puts the slash back.
TEST(KstvUrlStatus, RedirectHops)
{
    FakeOwner owner;
    owner.ignoreSlash = true;
    KstvUrl record;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/a"), false, owner.rules());
    ModelTest::LogCapture log;
    record.addRedirWithStatusReason(QStringLiteral("http://a.com/b"), QString(), 0, owner.rules());
    EXPECT_TRUE(log.text().contains(QStringLiteral("** addRedir: has a nil object. Redirection was not added")));
    EXPECT_EQ(record.getRedir(), "http://a.com/b");
    EXPECT_EQ(record.getActualLinkUrl(), "http://a.com/b");
    EXPECT_EQ(record.getRedirectCount(), 0);
    EXPECT_FALSE(record.hasRedirTable());

    record.addRedirWithStatusReason(
        QStringLiteral("http://a.com/c/"), QStringLiteral("301 Moved"), KstvRedirectHop::RefreshHeader, owner.rules());
    EXPECT_EQ(record.getRedir(), "http://a.com/c");
    EXPECT_EQ(record.getActualLinkUrl(), "http://a.com/c/");
    // Unlike getActualLinkUrl, this accessor leaves the slash off.
    EXPECT_EQ(record.getActualurl(), "http://a.com/c");
    ASSERT_EQ(record.getRedirectCount(), 1);
    // The hop keeps the trimmed target, true for the removed slash, the status, and 2 for the kind
    // passed in as RefreshHeader.
    EXPECT_EQ(record.getRedirTable().first(), (KstvRedirectHop { "http://a.com/c", true, "301 Moved", 2 }));
    EXPECT_TRUE(record.lastRedirectWasMeta());

    // Clearing keeps the actual URL until the link URL or a redirect is set again.
    record.clearRedir();
    EXPECT_EQ(record.getRedir(), "");
    EXPECT_EQ(record.getRedirectCount(), 0);
    EXPECT_EQ(record.getActualurl(), "http://a.com/c");
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/a"), false);
    EXPECT_EQ(record.getActualLinkUrl(), "http://a.com/a");
}

// A scan file's table restores the target and its slash flag; an empty table changes nothing.
TEST(KstvUrlStatus, RestoredRedirectTable)
{
    FakeOwner owner;
    KstvUrl record;
    record.setLinkUrlTrimQuery(QStringLiteral("http://a.com/a"), false);
    record.setRedirTable(QVariantList());
    EXPECT_FALSE(record.hasRedirTable());
    // The middle entry is a text instead of a map and is skipped, so three entries give two hops.
    const QVariantList hops {
        KstvRedirectHop { "http://a.com/b", false, "301 Moved", 0 }.toVariantMap(),
        QStringLiteral("not a hop"),
        KstvRedirectHop { "http://a.com/c", true, "302 Found", 1 }.toVariantMap(),
    };
    record.setRedirTable(hops);
    EXPECT_EQ(record.getRedirectCount(), 2);
    // Target and slash flag come from the last hop; the first one has another URL and no flag.
    EXPECT_EQ(record.getRedir(), "http://a.com/c");
    EXPECT_TRUE(record.hasHadRedirSlashTrimmed());
    // Called without arguments, it works out the actual URL again from the restored target and
    // adds the slash that the flag records.
    record.setActualLinkUrl();
    EXPECT_EQ(record.getActualLinkUrl(), "http://a.com/c/");
    EXPECT_EQ(KstvRedirectHop::toVariantList(record.getRedirTable()).size(), 2);
}

// Each unit starts exactly at its boundary.
TEST(CommonFunctions, FormatBytesAtUnitBoundaries)
{
    struct Case {
        double kilobytes;
        const char* text;
    };
    // The input is in kilobytes and the result is cut to whole units, not rounded: 1023.999 stays
    // "1023kb", and 1536, which is 1.5 Mb, shows "1Mb". A value below 1 is turned into bytes, so
    // 0.5 becomes "512b". No unit follows Gb, so the last row shows 5 times 1024 as "5120Gb".
    const Case cases[] = {
        { 0, "0b" },
        { 0.5, "512b" },
        { 1023.0 / 1024.0, "1023b" },
        { 1, "1kb" },
        { 2, "2kb" },
        { 1023.999, "1023kb" },
        { 1024, "1Mb" },
        { 1536, "1Mb" },
        { 1048575, "1023Mb" },
        { 1048576, "1Gb" },
        { 2097152, "2Gb" },
        { 5.0 * 1048576 * 1024, "5120Gb" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonFunctions::formatBytes(c.kilobytes), c.text) << c.kilobytes;
}
