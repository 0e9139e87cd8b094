/*
 * Checks how the hub recognises an address it already holds, and the counts kept beside that
 * lookup. Records are filed under a key, and weHaveThisOneAlready() reduces a candidate to a key
 * by the settings last read, then looks for it. Each change to the form or the defaults therefore
 * needs a readSettings() before it counts. The last tests cover registering by link URL, redirect
 * counts and the links limit.
 */
#include "CrawlFixture.h"

#include "model/KstvUrlLookups.h"

// The duplicate lookup normalises a candidate the way records register themselves.
TEST_F(CrawlFixture, DuplicateLookupKeys)
{
    struct Case {
        const char* name;
        const char* stored;
        const char* candidate;
        bool internal;
        const char* control; ///< checkbox turned on, or ""
        bool ignoreScheme;
        bool found;
    } cases[] = {
        { "final slash with the slash option", "http://a.test/p", "http://a.test/p/", true, "slashButton", false,
            true },
        { "final slash without it", "http://a.test/p", "http://a.test/p/", true, "", false, false },
        { "slash then fragment", "http://a.test/p", "http://a.test/p/#top", true, "slashButton", false, true },
        { "plain fragment dropped", "http://a.test/p", "http://a.test/p#x", true, "", false, true },
        { "hash-bang kept", "http://a.test/p", "http://a.test/p#!x", true, "", false, false },
        { "hash-bang found as itself", "http://a.test/p#!x", "http://a.test/p#!x", true, "", false, true },
        { "internal query trimmed", "http://a.test/p", "http://a.test/p?q=1", true, "qsButton", false, true },
        { "external query kept", "http://a.test/p", "http://a.test/p?q=1", false, "qsButton", false, false },
        { "triple slash folded", "http://a.test/p", "http:///a.test/p", true, "", false, true },
        { "file URL keeps three slashes", "file:///tmp/p", "file:///tmp/p", true, "", false, true },
        { "https finds http with ignoreScheme", "http://a.test/p", "https://a.test/p", true, "", true, true },
        { "http finds https with ignoreScheme", "https://a.test/p", "http://a.test/p", true, "", true, true },
        { "scheme kept without ignoreScheme", "http://a.test/p", "https://a.test/p", true, "", false, false },
        { "session id removed", "http://a.test/p?a=2", "http://a.test/p?sid=9&a=2", true, "ignoreSessid", false, true },
        { "session id kept when off", "http://a.test/p?a=2", "http://a.test/p?sid=9&a=2", true, "", false, false },
        { "case matters", "http://a.test/P", "http://a.test/p", true, "", false, false },
    };
    for (const Case& c : cases) {
        // The form lives through the whole loop, so a box turned on for one row would otherwise
        // still be on for the next.
        for (const char* box : { "slashButton", "qsButton", "ignoreSessid" })
            form().setOn(QLatin1String(box), false);
        if (*c.control)
            form().setOn(QLatin1String(c.control), true);
        defaults->set(QStringLiteral("ignoreScheme"), c.ignoreScheme);
        hub->readSettings();
        // Many rows file the same key, so a record of an earlier row must not be there to answer.
        hub->lookup().clear();
        KstvUrl* record = hub->createUrl();
        hub->lookup().addToLookupWithKey(record, QString::fromUtf8(c.stored));
        KstvUrl* answer = hub->weHaveThisOneAlready(QString::fromUtf8(c.candidate), nullptr, c.internal);
        // Compares with this row's record, so a null answer counts as not found.
        EXPECT_EQ(answer == record, c.found) << c.name;
    }
}

// A record to disregard is never the answer: the lookup then tries the alternatives or gives up.
TEST_F(CrawlFixture, DuplicateLookupDisregardsARecord)
{
    defaults->set(QStringLiteral("ignoreScheme"), true);
    hub->readSettings();
    KstvUrl* http = hub->createUrl();
    KstvUrl* https = hub->createUrl();
    hub->lookup().addToLookupWithKey(http, QStringLiteral("http://a.test/p"));
    hub->lookup().addToLookupWithKey(https, QStringLiteral("https://a.test/p"));
    // The http record matches but is disregarded. With ignoreScheme on, the lookup goes on to the
    // https form of the address and finds the other record.
    EXPECT_EQ(hub->weHaveThisOneAlready(QStringLiteral("http://a.test/p"), http, true), https);
    EXPECT_EQ(hub->weHaveThisOneAlready(QStringLiteral("http://a.test/none"), http, true), nullptr);
    // An empty address has no record and gives null, even though the lookup holds entries.
    EXPECT_EQ(hub->weHaveThisOneAlready(QString(), nullptr, true), nullptr);
}

// A record is filed under the key its link URL answers; redirect counts fall back to the URL
// without "/".
TEST_F(CrawlFixture, RecordsRegisterAndRedirectsCount)
{
    KstvUrl* record = hub->createUrl();
    // setLinkUrlTrimQuery() returns the key to file under. The fragment is not part of it, so the
    // address without "#x" finds the record.
    hub->addToLookupWithKey(
        record, record->setLinkUrlTrimQuery(QStringLiteral("http://a.test/page#x"), false, hub->recordRules()));
    EXPECT_EQ(hub->lcurlForUrl(QStringLiteral("http://a.test/page")), record);

    hub->addToRedirLookup(QStringLiteral("http://a.test/to"));
    // Added twice on purpose: each call counts one more redirect to the same target.
    hub->addToRedirLookup(QStringLiteral("http://a.test/to"));
    EXPECT_EQ(hub->recordLookups().redirectsTo(QStringLiteral("http://a.test/to")), 2);
    // Nothing was counted under "/to/", so the answer is the 2 counted under "/to".
    EXPECT_EQ(hub->recordLookups().redirectsTo(QStringLiteral("http://a.test/to/")), 2);
    form().setOn(QStringLiteral("wordpressUrls"), true);
    hub->readSettings();
    // With wordpressUrls on, the final slash matters and there is no fallback. The answer is then
    // nullopt, not a count of 0.
    EXPECT_EQ(hub->recordLookups().redirectsTo(QStringLiteral("http://a.test/to/")), std::nullopt);
}

// The links limit keeps exactly that many records and drops the rest without a word.
TEST_F(CrawlFixture, LinksLimitKeepsThatMany)
{
    form().setText(QStringLiteral("linksLimitField"), QStringLiteral("3"));
    hub->readSettings();
    for (int i = 0; i < 5; ++i)
        hub->add(hub->createUrl());
    // Five were added: the first three fill the limit and the last two are dropped.
    EXPECT_EQ(hub->getCount(), 3);
    // A limit of 0 means no records at all, not an unlimited number.
    form().setText(QStringLiteral("linksLimitField"), QStringLiteral("0"));
    hub->readSettings();
    // Removes the three records kept above, so the final count shows the new limit alone.
    hub->clear();
    hub->add(hub->createUrl());
    EXPECT_EQ(hub->getCount(), 0);
}
