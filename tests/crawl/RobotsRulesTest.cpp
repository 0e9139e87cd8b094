/*
 * Checks how robots.txt text turns into decisions about URLs. Tables of cases go through parse()
 * and disallows(), and a second table tests the path matcher alone, without groups or origins.
 * Another test checks where the file is looked for, and one runs whole scans on local servers to
 * see that the rules fetched there reach the scan's scope. The table tests share no state, so a
 * row can be added or moved freely.
 */
#include "CrawlFixture.h"

#include "crawl/RobotsRules.h"

namespace {

struct RobotsCase {
    const char* name;
    // Parsed as the file of origin(), whatever host `url` names; rows with another host, port or
    // scheme therefore test the origin check and not the path rules.
    const char* robots;
    const char* url;
    bool disallowed;
};

// Names no port, which leaves the http default of 80; the row with "site.test:80" relies on that.
// The result of parse() is dereferenced unchecked, so the text must stay a valid URL.
Url origin() { return *Url::parse(QStringLiteral("http://site.test/")); }

} // namespace

// Group choice, comments, line ends, Allow beside Disallow and RFC 9309 path matching, case by case.
TEST(RobotsRules, DecidesEachCase)
{
    // Of the "*" and Googlebot groups, the one that comes first in the file decides alone: in the
    // first row "/bot" stays open because the later Googlebot group is not used. Between Allow and
    // Disallow the longer path wins, so "/public/" beats "/" for "/public/a.html", and with equal
    // lengths, as in the "/same" row, Allow wins.
    const RobotsCase cases[] = {
        { "star group first wins over robot group",
            "User-agent: *\nDisallow: /star\n\nUser-agent: Googlebot\nDisallow: /bot\n", "http://site.test/bot",
            false },
        { "star group first is used", "User-agent: *\nDisallow: /star\n\nUser-agent: Googlebot\nDisallow: /bot\n",
            "http://site.test/star", true },
        { "robot group first wins over star",
            "User-agent: Googlebot\nDisallow: /bot\n\nUser-agent: *\nDisallow: /star\n", "http://site.test/star",
            false },
        { "robot group first is used", "User-agent: Googlebot\nDisallow: /bot\n\nUser-agent: *\nDisallow: /star\n",
            "http://site.test/bot", true },
        { "image robot ignored", "User-agent: Googlebot-Image\nDisallow: /img\n", "http://site.test/img", false },
        { "other robot ignored", "User-agent: otherbot\nDisallow: /\n", "http://site.test/x", false },
        { "CR line ends", "User-agent: *\rDisallow: /cr\r", "http://site.test/cr/page", true },
        { "allow opens a folder", "User-agent: *\nDisallow: /\nAllow: /public/\n", "http://site.test/public/a.html",
            false },
        { "allow leaves the rest closed", "User-agent: *\nDisallow: /\nAllow: /public/\n", "http://site.test/private",
            true },
        { "allow wins a tie", "User-agent: *\nDisallow: /same\nAllow: /same\n", "http://site.test/same", false },
        { "empty disallow blocks nothing", "User-agent: *\nDisallow:\n", "http://site.test/a", false },
        { "slash blocks the whole site", "User-agent: *\nDisallow: /\n", "http://site.test/", true },
        { "slash blocks a deep page", "User-agent: *\nDisallow: /\n", "http://site.test/a/b?c=d", true },
        { "star pattern", "User-agent: *\nDisallow: /*.pdf\n", "http://site.test/docs/x.pdf", true },
        { "dollar anchors the end", "User-agent: *\nDisallow: /*.pdf$\n", "http://site.test/x.pdf?v=1", false },
        { "dollar matches the end", "User-agent: *\nDisallow: /*.pdf$\n", "http://site.test/x.pdf", true },
        { "value later in the URL does not match", "User-agent: *\nDisallow: /a\n", "http://site.test/b?x=/a", false },
        { "matching is case-sensitive", "User-agent: *\nDisallow: /Private\n", "http://site.test/private", false },
        { "query is part of the path", "User-agent: *\nDisallow: /search?q=\n", "http://site.test/search?q=x", true },
        { "other host is never blocked", "User-agent: *\nDisallow: /\n", "http://other.test/", false },
        { "other port is never blocked", "User-agent: *\nDisallow: /\n", "http://site.test:8080/", false },
        { "the default port named is the same origin", "User-agent: *\nDisallow: /\n", "http://site.test:80/a", true },
        { "scheme and host in any case", "User-agent: *\nDisallow: /\n", "HTTP://Site.TEST/a", true },
        { "other scheme is never blocked", "User-agent: *\nDisallow: /\n", "https://site.test/a", false },
        { "other scheme on the same port is never blocked", "User-agent: *\nDisallow: /\n", "https://site.test:80/a",
            false },
        { "a commented rule is no rule", "User-agent: *\n# Disallow: /\nDisallow: /private\n", "http://site.test/a",
            false },
        { "a comment after a value is cut", "User-agent: * # everyone\nDisallow: /private # keep out\n",
            "http://site.test/private/x", true },
        { "a commented group line opens no group", "# User-agent: *\nDisallow: /\n", "http://site.test/a", false },
        { "escapes compare in any case", "User-agent: *\nDisallow: /%c3%a4\n", "http://site.test/%C3%A4", true },
        { "a climb above the root reaches the folder", "User-agent: *\nDisallow: /it/\n",
            "http://site.test/../it/index.html", true },
        { "a climb back into the folder reaches it", "User-agent: *\nDisallow: /it/\n",
            "http://site.test/en/../it/x.html", true },
        { "escaped dots climb too", "User-agent: *\nDisallow: /it/\n", "http://site.test/%2E%2E/it/x.html", true },
        { "a dot segment stays in the folder", "User-agent: *\nDisallow: /it/\n", "http://site.test/./it/x.html",
            true },
        { "a climb out of the folder leaves it", "User-agent: *\nDisallow: /it/\n", "http://site.test/it/../en/x.html",
            false },
    };
    for (const RobotsCase& c : cases) {
        const RobotsRules rules = RobotsRules::parse(QString::fromUtf8(c.robots), origin());
        // The URL goes in as written, so disallows() itself has to settle case, default port and
        // dot segments before it compares. "/%2E%2E/it/x.html" becomes "/it/x.html" and is blocked
        // by "/it/", while "/it/../en/x.html" becomes "/en/x.html" and is not.
        EXPECT_EQ(rules.disallows(QString::fromUtf8(c.url)), c.disallowed) << c.name;
    }
}

// The file is read from the start URL's own scheme, host and port.
TEST(RobotsRules, RobotsUrlKeepsSchemeHostAndPort)
{
    // Path and query are dropped, and the port is kept because it is part of the origin.
    EXPECT_EQ(RobotsRules::robotsUrlFor(*Url::parse(QStringLiteral("https://a.test:8443/x/y.html?q"))),
        QStringLiteral("https://a.test:8443/robots.txt"));
    EXPECT_EQ(RobotsRules::robotsUrlFor(*Url::parse(QStringLiteral("http://a.test/x"))),
        QStringLiteral("http://a.test/robots.txt"));
    // A file URL has no server to ask, so the result is empty; a caller has to check for that
    // before it requests anything.
    EXPECT_TRUE(RobotsRules::robotsUrlFor(*Url::parse(QStringLiteral("file:///tmp/x"))).isEmpty());
}

// A scan started on a port reads robots.txt from that port and keeps disallowed URLs from the
// sitemap; without a robots.txt there is no list.
TEST_F(CrawlFixture, RobotsReadFromStartPort)
{
    TestHttpServer server;
    server.put(QStringLiteral("robots.txt"), "User-agent: *\nDisallow: /private/\n");
    server.put(QStringLiteral("index.html"), "<html><body><a href=\"/x\">x</a></body></html>");
    // Set before the first scan starts and not touched again, so the second scan below runs with
    // the same choice.
    form().setOn(QStringLiteral("blacklistByRobotsTxtCheckBox"), true);
    ASSERT_TRUE(startAndWait(server.host() + QStringLiteral("/index.html")));
    const QString base = QStringLiteral("http://") + server.host();
    // Neither address is served or linked, so the answers come from the rules alone and not from a
    // crawled page.
    EXPECT_TRUE(hub->scope().robotsDisallow(base + QStringLiteral("/private/a.html")));
    EXPECT_FALSE(hub->scope().robotsDisallow(base + QStringLiteral("/public/a.html")));

    // This server has no robots.txt. The path that the first server closed must be open here,
    // which shows that a missing file does not block the site.
    TestHttpServer bare;
    bare.put(QStringLiteral("index.html"), "<html></html>");
    ASSERT_TRUE(startAndWait(bare.host() + QStringLiteral("/index.html")));
    EXPECT_FALSE(
        hub->scope().robotsDisallow(QStringLiteral("http://") + bare.host() + QStringLiteral("/private/a.html")));
}

// "*" and "$" against paths, including runs that a leftmost match must not skip past.
TEST(RobotsRules, PatternMatchesPaths)
{
    const struct {
        const char* pattern;
        const char* path;
        bool matches;
    } cases[] = {
        { "", "/anything", true },
        { "$", "", true },
        { "$", "/", false },
        { "/a", "/abc", true },
        { "/a$", "/a", true },
        { "/a$", "/ab", false },
        { "/b", "/abc", false },
        { "*", "", true },
        { "/*.php", "/x/y.php?z", true },
        { "/*.php$", "/x/y.php", true },
        { "/*.php$", "/x/y.php?z", false },
        { "/*.php$", "/x.php/y.php", true },
        { "/*a*b", "/xaxb", true },
        { "/*a*b", "/xbxa", false },
        { "/*ab$", "/ab", true },
        { "/*aab$", "/aab", true },
        { "/*ab*ab$", "/abab", true },
        { "/*ab*ab$", "/ab", false },
        { "/a**b", "/ab", true },
        { "/*$", "/anything", true },
        { "/x*", "/y", false },
        { "*a*a*a*a*a*a*a*a*b", "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false },
        { "*a*a*a*a*a*a*a*a*b", "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true },
    };
    // The rows with many stars over a long run of "a" also guard the running time: a matcher that
    // tried all ways to split the run would take far too long on the one without a "b".
    for (const auto& c : cases) {
        EXPECT_EQ(RobotsRules::patternMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.path)), c.matches)
            << c.pattern << " against " << c.path;
    }
}
