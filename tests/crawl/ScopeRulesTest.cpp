#include "CrawlFixture.h"

#include "crawl/ScopeRules.h"

namespace {

ScopeRules rulesFor(const QStringList& domains, bool ignoreSubdomain)
{
    ScopeSettings settings;
    settings.domains = domains;
    settings.ignoreSubdomain = ignoreSubdomain;
    return ScopeRules(settings);
}

} // namespace

// Which hosts belong to the site: exact (any case), IDNA, subdomains both ways, and a look-alike
// that only contains the domain.
TEST(ScopeRules, HostTable)
{
    struct Case {
        const char* host;
        const char* domain;
        bool ignoreSubdomain;
        bool internal;
    } cases[] = {
        { "site.test", "site.test", false, true },
        { "SITE.test", "site.test", false, true },
        { "www.site.test", "site.test", false, false },
        { "www.site.test", "site.test", true, true },
        { "site.test", "www.site.test", true, true },
        { "shop.site.test", "site.test", true, true },
        { "www.site.test.evil.test", "site.test", true, false },
        { "evilsite.test", "site.test", true, false },
        { "other.test", "site.test", true, false },
        { "bücher.test", "xn--bcher-kva.test", false, true },
    };
    for (const Case& c : cases) {
        const ScopeRules rules = rulesFor({ QString::fromUtf8(c.domain) }, c.ignoreSubdomain);
        EXPECT_EQ(rules.isInternalHost(QString::fromUtf8(c.host)), c.internal) << c.host << " vs " << c.domain;
    }
    EXPECT_TRUE(rulesFor({}, false).isInternalHost(QStringLiteral("anything.test")));
}

// Only the scheme decides whether a link is a mail, phone or script link.
TEST(ScopeRules, MailtoEtcLooksAtTheSchemeOnly)
{
    struct Case {
        const char* link;
        bool notCrawled;
    } cases[] = {
        { "mailto:a@b.test", true },
        { "MAILTO:a@b.test", true },
        { "tel:123", true },
        { "javascript:void(0)", true },
        { "data:text/plain,x", true },
        { "{{url}}", true },
        { "%7B%7Burl%7D%7D", true },
        { "/a/{{x}}", false },
        { "https://a.test/?ref=tel:1", false },
        { "/wiki/Metadata:X", false },
        { "page.html", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScopeRules::isMailtoEtc(QString::fromUtf8(c.link)), c.notCrawled) << c.link;
}

// Only web URLs are requested, and file URLs only in a local scan.
TEST(ScopeRules, RequestableSchemes)
{
    const auto may = [](const char* url, bool local) {
        return ScopeRules::schemeMayBeRequested(*Url::parse(QString::fromUtf8(url)), local);
    };
    EXPECT_TRUE(may("http://a.test/", false));
    EXPECT_TRUE(may("HTTPS://a.test/", false));
    EXPECT_FALSE(may("ftp://a.test/f", false));
    EXPECT_FALSE(may("gopher://a.test/", true));
    EXPECT_FALSE(may("file:///etc/passwd", false));
    EXPECT_TRUE(may("file:///tmp/site/a.html", true));
}

// Links resolve against their page; a climb above the top keeps "/../" unless tolerated.
TEST(ScopeRules, ResolvesLinksAgainstThePage)
{
    const ScopeRules::PageBase page(QStringLiteral("http://a.test/dir/page.html"));
    EXPECT_EQ(ScopeRules::makeNSURLFromStringRelativeToStrUrl(QStringLiteral("other.html"), page)->absoluteString(),
        QStringLiteral("http://a.test/dir/other.html"));
    EXPECT_EQ(ScopeRules::makeNSURLFromStringRelativeToStrUrl(QStringLiteral("a b.html"), page)->absoluteString(),
        QStringLiteral("http://a.test/dir/a%20b.html"));
    EXPECT_EQ(ScopeRules::makeNSURLFromStringRelativeToStrUrl(QStringLiteral("/ü"), page)->absoluteString(),
        QStringLiteral("http://a.test/%C3%BC"));

    ScopeSettings settings;
    ScopeRules strict(settings);
    const Url climbed = *ScopeRules::makeNSURLFromStringRelativeToStrUrl(QStringLiteral("../../x.html"), page);
    EXPECT_TRUE(strict.dealWithUpADirectory(climbed).absoluteString().contains(QLatin1String("/../")));
    settings.tolerateUpADirectory = true;
    ScopeRules tolerant(settings);
    EXPECT_EQ(tolerant.dealWithUpADirectory(climbed).absoluteString(), QStringLiteral("http://a.test/x.html"));
}

// Rule terms: one-character terms never match; the regular-expression form uses the first term.
TEST(ScopeRules, RuleTerms)
{
    EXPECT_FALSE(ScopeRules::stringContainsOneOfTheseTerms(QStringLiteral("http://a.test/x"), { QStringLiteral("/") }));
    EXPECT_EQ(*ScopeRules::stringContainsOneOfTheseTerms(QStringLiteral("http://a.test/Shop/x"), { QStringLiteral("/"), QStringLiteral("/shop") }),
        QStringList { QStringLiteral("/shop") });
    EXPECT_TRUE(ScopeRules::stringContainsOneOfTheseTerms(QStringLiteral("abc123"), { QStringLiteral("[0-9]+"), QStringLiteral("zzz") }, true));
    EXPECT_EQ(ScopeSettings::compileTerms({ QStringLiteral(" /a "), QStringLiteral("x"), QString() }), QStringList { QStringLiteral("/a") });
}

// A redirect to http from an https scan counts as external only with "httpIsExternal".
TEST(ScopeRules, RedirectScope)
{
    ScopeSettings settings;
    settings.domains = { QStringLiteral("a.test") };
    settings.scanningHttpsSite = true;
    EXPECT_EQ(ScopeRules(settings).redirectScope(QStringLiteral("http://a.test/x")), ScopeRules::RedirectScope::Internal);
    EXPECT_EQ(ScopeRules(settings).redirectScope(QStringLiteral("https://b.test/")), ScopeRules::RedirectScope::External);
    settings.httpIsExternal = true;
    EXPECT_EQ(ScopeRules(settings).redirectScope(QStringLiteral("http://a.test/x")), ScopeRules::RedirectScope::InsecureHttp);
}
