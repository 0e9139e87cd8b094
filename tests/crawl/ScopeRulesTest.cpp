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

// Which URLs belong to the site: the host exact (any case) or in IDNA form, on the same port
// (a scheme's own port named or not, http and https alike); with "www." ignored only the host
// with and without "www." is the same site, not another subdomain nor a look-alike.
TEST(ScopeRules, HostTable)
{
    struct Case {
        const char* url;
        const char* domain;
        bool ignoreSubdomain;
        bool internal;
    } cases[] = {
        { "http://site.test/a", "site.test", false, true },
        { "http://SITE.test/a", "site.test", false, true },
        { "https://site.test/a", "site.test", false, true },
        { "http://site.test:80/a", "site.test", false, true },
        { "https://site.test:443/a", "site.test", false, true },
        { "http://www.site.test/", "site.test", false, false },
        { "http://www.site.test/", "site.test", true, true },
        { "http://WWW.site.test/", "site.test", true, true },
        { "http://site.test/", "www.site.test", true, true },
        { "http://shop.site.test/", "site.test", true, false },
        { "http://www.shop.site.test/", "www.site.test", true, false },
        { "http://www.site.test.evil.test/", "site.test", true, false },
        { "http://evilsite.test/", "site.test", true, false },
        { "http://other.test/", "site.test", true, false },
        // Another port of the same host is another server.
        { "http://127.0.0.1:8081/", "127.0.0.1:8080", false, false },
        { "http://127.0.0.1:8081/", "127.0.0.1:8080", true, false },
        { "http://127.0.0.1:8080/x", "127.0.0.1:8080", false, true },
        { "https://127.0.0.1:8080/x", "127.0.0.1:8080", false, true },
        { "http://127.0.0.1/", "127.0.0.1:8080", false, false },
        { "http://127.0.0.1:8080/", "127.0.0.1", false, false },
        { "https://site.test:80/", "site.test", false, false },
        { "http://www.site.test:8080/", "site.test:8080", true, true },
        { "http://www.site.test:8080/", "site.test", true, false },
        { "http://[::1]:8080/", "[::1]:8080", false, true },
        { "http://[::1]/", "[::1]", false, true },
        { "http://[::1]:8081/", "[::1]:8080", false, false },
    };
    for (const Case& c : cases) {
        const ScopeRules rules = rulesFor({ QString::fromUtf8(c.domain) }, c.ignoreSubdomain);
        const std::optional<Url> url = Url::parse(QString::fromUtf8(c.url));
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(rules.isInternal(*url), c.internal)
            << c.url << " vs " << c.domain << (c.ignoreSubdomain ? " ignoring www." : "");
    }
    EXPECT_TRUE(rulesFor({}, false).isInternal(*Url::parse(QStringLiteral("http://anything.test:81/"))));

    // A host in Unicode (as a sitemap or a list may give it) matches its IDNA form.
    const QStringList idna { QStringLiteral("xn--bcher-kva.test") };
    EXPECT_TRUE(rulesFor(idna, false).compareHostWithDomain(u"bücher.test", 0, idna));
    EXPECT_TRUE(rulesFor(idna, true).compareHostWithDomain(u"www.bücher.test", 0, idna));
    EXPECT_FALSE(rulesFor(idna, false).compareHostWithDomain(u"bücher.test", 8080, idna));
}

// The entry a URL adds to the domain list names its port only when it is not the scheme's own.
TEST(ScopeRules, DomainEntryNamesTheSignificantPort)
{
    struct Case {
        const char* url;
        const char* entry;
    } cases[] = {
        { "http://site.test/", "site.test" },
        { "http://site.test:80/", "site.test" },
        { "https://site.test:443/", "site.test" },
        { "https://site.test:80/", "site.test:80" },
        { "http://127.0.0.1:8080/a", "127.0.0.1:8080" },
        { "http://[::1]:8080/", "[::1]:8080" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScopeRules::domainEntryFor(*Url::parse(QString::fromUtf8(c.url))), QString::fromUtf8(c.entry))
            << c.url;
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
    const ScopeRules::PageBase page(QStringLiteral("http://a.test/dir/page.html"), UrlStrings::Compatibility::Off);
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
    EXPECT_EQ(*ScopeRules::stringContainsOneOfTheseTerms(
                  QStringLiteral("http://a.test/Shop/x"), { QStringLiteral("/"), QStringLiteral("/shop") }),
        QStringList { QStringLiteral("/shop") });
    EXPECT_TRUE(ScopeRules::stringContainsOneOfTheseTerms(
        QStringLiteral("abc123"), { QStringLiteral("[0-9]+"), QStringLiteral("zzz") }, true));
    EXPECT_EQ(ScopeSettings::compileTerms({ QStringLiteral(" /a "), QStringLiteral("x"), QString() }),
        QStringList { QStringLiteral("/a") });
}

// A redirect to http from an https scan counts as external only with "httpIsExternal".
TEST(ScopeRules, RedirectScope)
{
    ScopeSettings settings;
    settings.domains = { QStringLiteral("a.test") };
    settings.scanningHttpsSite = true;
    EXPECT_EQ(
        ScopeRules(settings).redirectScope(QStringLiteral("http://a.test/x")), ScopeRules::RedirectScope::Internal);
    EXPECT_EQ(
        ScopeRules(settings).redirectScope(QStringLiteral("https://b.test/")), ScopeRules::RedirectScope::External);
    settings.httpIsExternal = true;
    EXPECT_EQ(
        ScopeRules(settings).redirectScope(QStringLiteral("http://a.test/x")), ScopeRules::RedirectScope::InsecureHttp);
}

// A link with a full-width host resolves to the plain host only when the scan's own settings ask
// for the compatibility mapping; nothing process-wide decides it.
TEST(ScopeRules, CompatibilityMappingFollowsTheScan)
{
    const QString link = QString::fromUtf8("http://\uFF45\uFF58.test/a b.html");
    for (const bool mapping : { false, true }) {
        ScopeSettings settings;
        settings.model.compatibilityMapping = mapping;
        const ScopeRules scope(settings);
        const std::optional<Url> resolved
            = scope.resolveLink(link, scope.pageBase(QStringLiteral("http://a.test/dir/page.html")));
        ASSERT_TRUE(resolved) << mapping;
        EXPECT_EQ(resolved->absoluteString() == QLatin1String("http://ex.test/a%20b.html"), mapping)
            << qPrintable(resolved->absoluteString());
    }
}
