#include "crawl/LinkPreparer.h"
#include "crawl/FlatUrlIndex.h"
#include "sites/ScanSettings.h"

#include <gtest/gtest.h>

namespace {

const QString preparedPage = QStringLiteral("http://site.test/dir/page.html");

LinkPreparer::Rules preparerRules(const std::function<void(ScanSettings&)>& change = {})
{
    ScopeSettings scope;
    scope.domains = { QStringLiteral("site.test") };
    scope.ignoreList = ScopeSettings::compileTerms({ QStringLiteral("/skip/") });
    ScanSettings settings;
    settings.hashIsBad = true;
    if (change)
        change(settings);
    return *LinkPreparer::rulesFor(ScopeRules(scope), settings, TextEncodings::Utf8);
}

struct PreparedCase {
    const char* href;
    /// Null: the link is not filed at all.
    const char* url;
    bool missing = false;
    bool mailto = false;
};

} // namespace

// What a parsing thread makes of the links of a page: fragments and ignored URLs are dropped,
// empty and "#" links kept as missing ones, "./" forms and parent folders resolved, the decoded
// text and the key made (a fragment is no part of the key).
TEST(LinkPreparer, ResolvesDropsAndKeysLinks)
{
    const LinkPreparer::Rules rules = preparerRules();
    const ScopeRules::PageBase base(preparedPage, UrlStrings::Compatibility::Off);
    const PreparedCase cases[] = {
        { "./", "http://site.test/dir/page.html" },
        { "./a.html", "http://site.test/dir/a.html" },
        { "../b.html#part", "http://site.test/b.html#part" },
        { "/x/../c.html", "http://site.test/c.html" },
        { "", nullptr, true },
        { "#", nullptr, true },
        { "#top", nullptr },
        { "/skip/d.html", nullptr },
        { "mailto:someone@site.test", "mailto:someone@site.test", false, true },
        { "caf%C3%A9.html", "http://site.test/dir/caf%C3%A9.html" },
    };
    for (const PreparedCase& c : cases) {
        SCOPED_TRACE(c.href);
        PreparedLink link;
        link.href = QString::fromUtf8(c.href);
        const bool kept = LinkPreparer::prepare(link, base, rules);
        EXPECT_EQ(kept, c.url != nullptr || c.missing);
        EXPECT_EQ(link.missing, c.missing);
        if (!c.url)
            continue;
        EXPECT_EQ(link.url.absoluteString(), QString::fromUtf8(c.url));
        EXPECT_EQ(link.mailtoEtc, c.mailto);
        ASSERT_TRUE(link.keyed);
        EXPECT_EQ(link.keyFor(true).text, CrawlLookup::keyFor(link.decoded, true, rules.lookup));
        EXPECT_EQ(link.keyFor(true).hash,
            FlatUrlIndex::hashOf(CrawlLookup::keyFor(link.decoded, true, rules.lookup), link.seed));
    }

    PreparedLink decoded;
    decoded.href = QStringLiteral("caf%C3%A9.html");
    ASSERT_TRUE(LinkPreparer::prepare(decoded, base, rules));
    EXPECT_EQ(decoded.decoded, QStringLiteral("http://site.test/dir/caf\u00e9.html"));

    PreparedLink hash;
    hash.href = QStringLiteral("#");
    EXPECT_FALSE(LinkPreparer::prepare(hash, base, preparerRules([](ScanSettings& s) { s.hashIsBad = false; })))
        << "a scan that does not count missing links drops them";
}

// Internal and external keys differ only when queries are trimmed from internal URLs; a URL with
// a session id to cut is left for the main thread to key.
TEST(LinkPreparer, KeysFollowTheDuplicateRules)
{
    const ScopeRules::PageBase base(preparedPage, UrlStrings::Compatibility::Off);
    const LinkPreparer::Rules trimming = preparerRules([](ScanSettings& s) {
        s.trimQuery = true;
        s.ignoreSlash = true;
    });
    PreparedLink query;
    query.href = QStringLiteral("/p/?a=1#f");
    ASSERT_TRUE(LinkPreparer::prepare(query, base, trimming));
    EXPECT_EQ(query.keyFor(true).text, QStringLiteral("http://site.test/p"));
    EXPECT_EQ(query.keyFor(false).text, QStringLiteral("http://site.test/p/?a=1"));
    EXPECT_EQ(query.keyFor(true).hash, FlatUrlIndex::hashOf(QStringLiteral("http://site.test/p"), query.seed));
    EXPECT_EQ(query.keyFor(false).hash, FlatUrlIndex::hashOf(QStringLiteral("http://site.test/p/?a=1"), query.seed));

    const LinkPreparer::Rules sessions = preparerRules([](ScanSettings& s) { s.ignoreSessid = true; });
    PreparedLink session;
    session.href = QStringLiteral("/p?sid=42&a=1");
    ASSERT_TRUE(LinkPreparer::prepare(session, base, sessions));
    EXPECT_FALSE(session.keyed);
    PreparedLink plain;
    plain.href = QStringLiteral("/p?a=1");
    ASSERT_TRUE(LinkPreparer::prepare(plain, base, sessions));
    EXPECT_TRUE(plain.keyed);
}

// The rules a worker reads hold nothing the main thread changes during a scan: no domain list
// (it grows while links are filed) and no robots.txt rules (read while the scan runs).
TEST(LinkPreparer, RulesLeaveOutWhatTheScanChanges)
{
    ScopeSettings scope;
    scope.domains = { QStringLiteral("site.test") };
    scope.robots = std::make_shared<RobotsRuleSet>();
    scope.localRoot = QStringLiteral("file:///site/");
    const ScopeRules rules(scope);
    const std::shared_ptr<const LinkPreparer::Rules> taken
        = LinkPreparer::rulesFor(rules, ScanSettings(), TextEncodings::Utf8);
    EXPECT_TRUE(taken->scope.domains().isEmpty());
    EXPECT_FALSE(taken->scope.settings().robots);
    EXPECT_FALSE(taken->lookup.removeSessionId);
    EXPECT_TRUE(taken->takenFrom(rules, TextEncodings::Utf8));
    ScopeSettings other = scope;
    other.localRoot = QStringLiteral("file:///other/");
    EXPECT_FALSE(taken->takenFrom(ScopeRules(other), TextEncodings::Utf8));
}
