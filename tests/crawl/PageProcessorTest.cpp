#include "PageProcessingFixture.h"

#include "crawl/LinkPreparer.h"
#include "crawl/PageLinkWalker.h"
#include "crawl/PageProcessor.h"
#include "model/KstvLinkInstance.h"
#include "model/ModelSettings.h"

#include <thread>

namespace {

const QString site = QStringLiteral("http://site.test/");

class PageProcessorTest : public ::testing::Test {
protected:
    PageProcessorTest() { host.setScope({ QStringLiteral("site.test") }); }

    KstvLinkInstance* inboundFrom(const KstvUrl* target, const KstvUrl* parent) const
    {
        for (KstvLinkInstance* link : target->getInboundInstances()) {
            if (link->parent() == parent)
                return link;
        }
        return nullptr;
    }

    FakePageHost host;
    PageProcessor processor { host };
};

} // namespace

// An internal page files each of its links once, with the occurrence's text, rel, target and
// hreflang; fragments, mailto links and repeated links leave no new record.
TEST_F(PageProcessorTest, InternalPageFilesItsLinksWithOccurrences)
{
    KstvUrl* page = host.page(site, R"(<html><head><title>Home</title></head><body>
        <a href="a.html" rel="nofollow" target="_blank" hreflang="de">About</a>
        <a href="/a.html">About again</a>
        <a href="#top">Top</a>
        <a href="mailto:x@site.test">Mail</a>
        <a href="http://other.test/x">Away</a>
        </body></html>)",
        true);

    EXPECT_EQ(processor.extractLinks(*page), PageProcessor::Outcome::Read);

    EXPECT_EQ(host.urls(),
        (QStringList { site, QStringLiteral("http://site.test/a.html"), QStringLiteral("http://other.test/x") }));
    EXPECT_EQ(page->getcrawlStatus(), CrawlStep::LinkWalkRuns);
    EXPECT_EQ(page->getLinkPageTitle(), QStringLiteral("Home"));
    EXPECT_EQ(host.diagnosticTitle, QStringLiteral("Home"));
    EXPECT_FALSE(page->hasData()) << "the body is released once the page is processed";

    KstvUrl* about = host.find(QStringLiteral("http://site.test/a.html"));
    ASSERT_TRUE(about);
    ASSERT_EQ(about->getOnpagecount(), 2);
    EXPECT_TRUE(about->isInternal());
    EXPECT_EQ(about->getDistanceFromHome(), 1);
    const KstvLinkInstance* first = about->getInboundInstances().at(0);
    EXPECT_EQ(first->linkText(), QStringLiteral("About"));
    EXPECT_TRUE(first->nf());
    EXPECT_EQ(first->getTargetAttr(), QStringLiteral("_blank"));
    EXPECT_EQ(first->getHreflang(), QStringLiteral("de"));
    EXPECT_FALSE(about->getInboundInstances().at(1)->nf());
    EXPECT_FALSE(host.find(QStringLiteral("http://other.test/x"))->isInternal());
    EXPECT_TRUE(host.done.isEmpty()) << "records waiting for a request are not done";
    EXPECT_EQ(host.seo.added, QList<KstvUrl*> { page });
    // The page is offered before its links are walked; the engine hears when they are all in.
    EXPECT_EQ(host.seo.walked, QList<KstvUrl*> { page });
    EXPECT_EQ(host.seo.linksWhenWalked, QList<int> { 3 });
}

// Pages the scan does not read are left alone apart from how far their treatment got.
TEST_F(PageProcessorTest, PagesThatAreNotReadGiveNoLinks)
{
    const QByteArray body = R"(<html><body><a href="x.html">x</a></body></html>)";
    struct Case {
        const char* name;
        QString url;
        std::function<void(FakePageHost&, KstvUrl&)> setUp;
        CrawlStep marker;
    };
    const Case cases[] = {
        { "external page", QStringLiteral("http://other.test/"), {}, CrawlStep::NotRedirectedToKnown },
        { "single-page mode, not the first record", QStringLiteral("http://site.test/b.html"),
            [](FakePageHost& h, KstvUrl&) { h.state.singlePage = true; }, CrawlStep::WithinDomains },
        { "follow blacklist", QStringLiteral("http://site.test/private/b.html"),
            [](FakePageHost& h, KstvUrl&) {
                h.setScope({ QStringLiteral("site.test") },
                    [](ScopeSettings& s) { s.followBlacklist = { QStringLiteral("/private/") }; });
            },
            CrawlStep::NotSinglePageExcluded },
        { "not whitelisted", QStringLiteral("http://site.test/b.html"),
            [](FakePageHost& h, KstvUrl&) {
                h.setScope({ QStringLiteral("site.test") },
                    [](ScopeSettings& s) { s.followWhitelist = { QStringLiteral("/docs/") }; });
            },
            CrawlStep::NotSinglePageExcluded },
        { "nofollow page with the nofollow option", QStringLiteral("http://site.test/b.html"),
            [](FakePageHost& h, KstvUrl& p) {
                h.site.form().setState(QStringLiteral("nofollowCheckbox"), 1);
                KstvUrl* other = h.links().createRecord();
                h.store.addInstance(other, &p, QStringLiteral("x"), QStringLiteral("nofollow"), {}, {});
            },
            CrawlStep::NotBlacklisted },
        { "not a page", QStringLiteral("http://site.test/b.zip"), [](FakePageHost&, KstvUrl& p) { p.setIsHTML(false); },
            CrawlStep::NofollowPassed },
    };
    for (const Case& c : cases) {
        FakePageHost local;
        local.setScope({ QStringLiteral("site.test") });
        PageProcessor localProcessor(local);
        local.page(site, "", true);
        KstvUrl* page = local.page(c.url, body);
        if (c.setUp)
            c.setUp(local, *page);
        EXPECT_EQ(localProcessor.extractLinks(*page), PageProcessor::Outcome::NotRead) << c.name;
        EXPECT_EQ(page->getcrawlStatus(), c.marker) << c.name;
        EXPECT_EQ(local.collection.size(), 2) << c.name;
    }
}

// A follow whitelist never keeps the starting page from being read.
TEST_F(PageProcessorTest, StartingPageIsReadDespiteTheWhitelist)
{
    host.setScope(
        { QStringLiteral("site.test") }, [](ScopeSettings& s) { s.followWhitelist = { QStringLiteral("/docs/") }; });
    KstvUrl* page = host.page(site, R"(<a href="x.html">x</a>)", true);
    EXPECT_EQ(processor.extractLinks(*page), PageProcessor::Outcome::Read);
    EXPECT_EQ(host.collection.size(), 2);
}

// URLs that are never requested get their status at once and are counted once, only when they
// made it into the collection.
TEST_F(PageProcessorTest, UnrequestedUrlsAreSettledAndCountedOnce)
{
    host.setScope({ QStringLiteral("site.test") }, [](ScopeSettings& s) {
        s.checkBlacklist = { QStringLiteral("/skip") };
        s.robots = std::make_shared<RobotsRuleSet>(RobotsRules::parse(
            QStringLiteral("User-agent: *\nDisallow: /private"), *Url::parse(QStringLiteral("http://site.test/"))));
    });
    host.site.form().setOn(QStringLiteral("blacklistByRobotsTxtCheckBox"), true);
    KstvUrl* page
        = host.page(site, R"(<a href="/skip.html">s</a><a href="/private/x">p</a><a href="ftp://site.test/f">f</a>
        <a href="/both/skip">b</a>)",
            true);
    processor.extractLinks(*page);

    const KstvUrl* skipped = host.find(QStringLiteral("http://site.test/skip.html"));
    const KstvUrl* disallowed = host.find(QStringLiteral("http://site.test/private/x"));
    const KstvUrl* ftp = host.find(QStringLiteral("ftp://site.test/f"));
    ASSERT_TRUE(skipped && disallowed && ftp);
    EXPECT_EQ(skipped->getStatus(ModelSettings {}), QStringLiteral("Not checked"));
    EXPECT_TRUE(skipped->isBlacklisted());
    EXPECT_EQ(disallowed->getStatus(ModelSettings {}), QStringLiteral("Disallowed by robots.txt"));
    EXPECT_EQ(ftp->getStatus(ModelSettings {}), QString())
        << "ftp is only settled while robots.txt blacklisting is off";
    EXPECT_EQ(host.done.size(), 3);
    EXPECT_EQ(host.done.count(host.find(QStringLiteral("http://site.test/both/skip"))), 1);

    // With the box off an ftp link is not checked; beyond the links limit nothing is counted.
    FakePageHost limited;
    limited.setScope({ QStringLiteral("site.test") });
    limited.site.form().setText(QStringLiteral("linksLimitField"), QStringLiteral("2"));
    PageProcessor limitedProcessor(limited);
    KstvUrl* start = limited.page(site, R"(<a href="ftp://site.test/a">a</a><a href="ftp://site.test/b">b</a>)", true);
    limitedProcessor.extractLinks(*start);
    EXPECT_EQ(limited.collection.size(), 2);
    EXPECT_EQ(limited.done.size(), 1);
    EXPECT_EQ(limited.collection.at(1)->getStatus(ModelSettings {}), QStringLiteral("Not checked"));
}

// "#" and empty links are errors only when asked; each is then a record of its own.
TEST_F(PageProcessorTest, MissingLinkUrls)
{
    const QByteArray body = R"(<a href="#">hash</a><a href="">empty</a><a href="#">again</a><a href="#x">frag</a>)";
    KstvUrl* page = host.page(site, body, true);
    processor.extractLinks(*page);
    EXPECT_EQ(host.collection.size(), 1);

    FakePageHost bad;
    bad.setScope({ QStringLiteral("site.test") });
    bad.site.form().setOn(QStringLiteral("hashIsBad"), true);
    PageProcessor badProcessor(bad);
    badProcessor.extractLinks(*bad.page(site, body, true));
    ASSERT_EQ(bad.collection.size(), 4);
    EXPECT_EQ(bad.collection.at(1)->getLinkUrl(), QStringLiteral("#"));
    EXPECT_EQ(bad.collection.at(2)->getLinkUrl(), QStringLiteral("empty quotes"));
    EXPECT_EQ(bad.collection.at(3)->getLinkUrl(), QStringLiteral("#"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(bad.collection.at(i)->getStatus(ModelSettings {}), QStringLiteral("missing link url"));
    EXPECT_EQ(bad.done.size(), 3);
}

// With the site's occurrence limit at 1 a URL collects at most 2 inbound occurrences, whatever
// the shared defaults hold (another window's form, changed last, writes its own limit there).
TEST_F(PageProcessorTest, OccurrenceLimit)
{
    host.site.form().setOn(QStringLiteral("limitOccurrencesCheckbox"), true);
    host.site.form().setText(QStringLiteral("occurrencesLimitField"), QStringLiteral("1"));
    host.defaultsObject.set(QStringLiteral("limitOccurrences"), false);
    host.defaultsObject.set(QStringLiteral("occurrencesLimit"), 50);
    KstvUrl* page = host.page(site, R"(<a href="x">1</a><a href="x">2</a><a href="x">3</a><a href="x">4</a>)", true);
    processor.extractLinks(*page);
    ASSERT_TRUE(host.find(QStringLiteral("http://site.test/x")));
    EXPECT_EQ(host.find(QStringLiteral("http://site.test/x"))->getOnpagecount(), 2);
    EXPECT_EQ(host.find(QStringLiteral("http://site.test/x"))->getOnPageUrl(ModelSettings {}),
        QStringLiteral(">1 instances over more than one page"));
}

// The levels limit is compared signed, so 0 reads no page's links; at 1 only the start's.
TEST_F(PageProcessorTest, LevelsLimit)
{
    host.site.form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("0"));
    KstvUrl* page = host.page(site, R"(<a href="x">1</a>)", true);
    processor.extractLinks(*page);
    EXPECT_EQ(page->getcrawlStatus(), CrawlStep::LinkWalkConsidered);
    EXPECT_EQ(host.collection.size(), 1);

    host.site.form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("1"));
    KstvUrl* second = host.page(QStringLiteral("http://site.test/two"), R"(<a href="y">1</a>)");
    second->setDistanceFromHome(1);
    processor.extractLinks(*second);
    EXPECT_EQ(host.collection.size(), 2);
}

// A meta refresh to another URL records the hop and goes back through the retry queue; one to
// the page itself changes nothing; after 11 hops the page is a recurring redirect.
TEST_F(PageProcessorTest, MetaRefreshGoesThroughTheRetryQueue)
{
    const QByteArray refresh = R"(<html><head><meta http-equiv="refresh" content="0; url=/next.html"></head></html>)";
    KstvUrl* page = host.page(site, refresh, true);
    EXPECT_EQ(processor.extractLinks(*page), PageProcessor::Outcome::MetaRefresh);
    EXPECT_EQ(host.requeued, QList<KstvUrl*> { page });
    EXPECT_EQ(page->getRedirectCount(), 1);
    EXPECT_EQ(page->getRedir(), QStringLiteral("http://site.test/next.html"));
    EXPECT_EQ(page->getFinalStatus(), QString(""));
    EXPECT_FALSE(page->hasData());
    EXPECT_EQ(host.discChecks, 0) << "a refresh ends the treatment without the tail";

    KstvUrl* self = host.page(QStringLiteral("http://site.test/self.html"),
        R"(<html><head><meta http-equiv="refresh" content="5; url=http://site.test/self.html"></head></html>)");
    EXPECT_EQ(processor.extractLinks(*self), PageProcessor::Outcome::Read);
    EXPECT_EQ(host.requeued.size(), 1);

    KstvUrl* looping = host.page(QStringLiteral("http://site.test/loop.html"), refresh);
    for (int hop = 0; hop < 10; ++hop)
        looping->addRedirWithStatusReason(
            QStringLiteral("http://site.test/h%1").arg(hop), QStringLiteral("301 Moved"), 0);
    looping->setData(refresh);
    EXPECT_EQ(processor.extractLinks(*looping), PageProcessor::Outcome::MetaRefresh);
    EXPECT_EQ(host.requeued.size(), 1);
    EXPECT_EQ(looping->getFinalStatus(), QStringLiteral("recurring redirect"));
}

// On an https site: http files a page loads make one mixed-content entry per page; an http link
// to the site itself is noted and, with "httpIsExternal", becomes external; an http canonical is
// a type 3 entry and an external record.
TEST_F(PageProcessorTest, InsecureContentEntries)
{
    host.setScope({ QStringLiteral("site.test") }, [](ScopeSettings& s) { s.scanningHttpsSite = true; });
    host.defaultsObject.set(QStringLiteral("httpIsExternal"), true);
    KstvUrl* page = host.page(QStringLiteral("https://site.test/"), "", true);
    ScriptedParser parser({ { QStringLiteral("http://cdn.test/a.css"), QStringLiteral("[linked file]") },
        { QStringLiteral("http://cdn.test/b.css"), QStringLiteral("[linked file]") },
        { QStringLiteral("http://site.test/old"), QStringLiteral("old") },
        { QStringLiteral("https://site.test/new"), QStringLiteral("new") } });
    const PageSettings settings = PageSettings::read(host);
    PageLinkWalker walker(host, settings);
    walker.walk(*page, parser, ScopeRules::PageBase(page->getActualLinkUrl(), UrlStrings::Compatibility::Off),
        parser.getNextHref());

    ASSERT_EQ(host.state.insecureList.size(), 2);
    const QVariantMap mixed = host.state.insecureList.at(0);
    EXPECT_EQ(mixed.value(QStringLiteral("type")).toInt(), 1);
    EXPECT_EQ(mixed.value(QStringLiteral("url")).toString(), QStringLiteral("https://site.test/"));
    EXPECT_EQ(mixed.value(QStringLiteral("array")).toStringList(),
        (QStringList { QStringLiteral("http://cdn.test/a.css"), QStringLiteral("http://cdn.test/b.css") }));
    EXPECT_TRUE(page->getHasMixedContent());
    EXPECT_EQ(host.seo.mixed, 2);
    const QVariantMap http = host.state.insecureList.at(1);
    EXPECT_EQ(http.value(QStringLiteral("type")).toInt(), 0);
    EXPECT_EQ(
        http.value(QStringLiteral("array")).toStringList(), QStringList { QStringLiteral("http://site.test/old") });
    EXPECT_FALSE(host.find(QStringLiteral("http://site.test/old"))->isInternal());
    EXPECT_TRUE(host.find(QStringLiteral("https://site.test/new"))->isInternal());

    KstvUrl* canonicalPage = host.page(QStringLiteral("https://site.test/c.html"),
        R"(<html><head><link rel="canonical" href="http://site.test/c.html"></head><body><a href="d.html">d</a></body></html>)");
    processor.extractLinks(*canonicalPage);
    ASSERT_EQ(host.state.insecureList.size(), 3);
    EXPECT_EQ(host.state.insecureList.at(2).value(QStringLiteral("type")).toInt(), 3);
    const KstvUrl* canonical = host.find(QStringLiteral("http://site.test/c.html"));
    ASSERT_TRUE(canonical);
    EXPECT_FALSE(canonical->isInternal());
    EXPECT_EQ(canonical->getInboundInstances().at(0)->linkText(), QStringLiteral("canonical"));
    EXPECT_EQ(canonicalPage->getCanonical(), QStringLiteral("http://site.test/c.html"));
}

// A URL list or sitemap index names the hosts of the scan.
TEST_F(PageProcessorTest, ListedHostsJoinTheDomains)
{
    host.state.plainTextMode = true;
    KstvUrl* page = host.page(site, "", true);
    ScriptedParser parser({ { QStringLiteral("http://elsewhere.test/a"), {} } });
    const PageSettings settings = PageSettings::read(host);
    PageLinkWalker(host, settings)
        .walk(*page, parser, ScopeRules::PageBase(site, UrlStrings::Compatibility::Off), parser.getNextHref());
    EXPECT_TRUE(host.scopeRules.domains().contains(QStringLiteral("elsewhere.test")));
    EXPECT_TRUE(host.find(QStringLiteral("http://elsewhere.test/a"))->isInternal());
}

// With unique titles on, a second page of the same title gives no links.
TEST_F(PageProcessorTest, UniqueTitles)
{
    host.site.form().setOn(QStringLiteral("uniqueTitleButton"), true);
    const QByteArray body = R"(<html><head><title>Same</title></head><body><a href="%1">x</a></body></html>)";
    processor.extractLinks(*host.page(site, QByteArray(body).replace("%1", "one"), true));
    processor.extractLinks(*host.page(QStringLiteral("http://site.test/two"), QByteArray(body).replace("%1", "three")));
    EXPECT_TRUE(host.find(QStringLiteral("http://site.test/one")));
    EXPECT_FALSE(host.find(QStringLiteral("http://site.test/three")));

    // Pages without a title are not alike: each gives its links, and none is offered to the
    // lookup under an empty title (a refused entry pauses the scan).
    const QByteArray untitled = R"(<html><body><a href="%1">x</a></body></html>)";
    processor.extractLinks(
        *host.page(QStringLiteral("http://site.test/four"), QByteArray(untitled).replace("%1", "five")));
    processor.extractLinks(
        *host.page(QStringLiteral("http://site.test/six"), QByteArray(untitled).replace("%1", "seven")));
    EXPECT_TRUE(host.find(QStringLiteral("http://site.test/five")));
    EXPECT_TRUE(host.find(QStringLiteral("http://site.test/seven")));
    EXPECT_EQ(host.lookupRefusals, 0);
}

// The live view is told of new rows in batches, not once per page.
TEST_F(PageProcessorTest, LiveViewReloadsAreBatched)
{
    host.liveView = true;
    for (int i = 0; i < 20; ++i)
        processor.extractLinks(*host.page(QStringLiteral("http://site.test/p%1").arg(i), R"(<a href="x">x</a>)"));
    EXPECT_EQ(host.reloads, 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return host.reloads > 0; }));
    EXPECT_EQ(host.reloads, 1);
}

// The base a page's links resolve against.
TEST(PageProcessorBase, BaseUrlFor)
{
    struct Case {
        const char* page;
        std::optional<QString> baseHref;
        const char* expected;
    };
    const Case cases[] = {
        { "http://site.test:8080/a/b.html", QStringLiteral("/"), "http://site.test:8080" },
        { "http://site.test:80/a/b.html", QStringLiteral("/"), "http://site.test" },
        { "http://site.test/a/b.html", QStringLiteral("../c/"), "http://site.test/c/" },
        { "http://site.test/a/b.html", std::nullopt, "http://site.test/a/b.html" },
    };
    for (const Case& c : cases) {
        KstvUrl page;
        page.setLinkUrlTrimQuery(QString::fromLatin1(c.page), false);
        EXPECT_EQ(PageProcessor::baseUrlFor(page, c.baseHref, UrlStrings::Compatibility::Off),
            QString::fromLatin1(c.expected))
            << c.page;
    }
    EXPECT_EQ(PageProcessor::stringByDeletingLastPathComponent(QStringLiteral("a/b/c")), QStringLiteral("a/b"));
    EXPECT_EQ(PageProcessor::stringByDeletingLastPathComponent(QStringLiteral("/abc")), QStringLiteral("/abc"));
}

namespace {

/// A host whose scan counts missing links, ignores "/skip/" and tolerates parent folders above
/// the root.
void prepareHost(FakePageHost& host)
{
    host.setScope({ QStringLiteral("site.test") }, [](ScopeSettings& scope) {
        scope.ignoreList = ScopeSettings::compileTerms({ QStringLiteral("/skip/") });
        scope.tolerateUpADirectory = true;
    });
    host.site.form().setOn(QStringLiteral("hashIsBad"), true);
}

/// The host's URLs, each with its status and inbound link texts.
QStringList filedRecords(const FakePageHost& host)
{
    QStringList filed;
    for (const KstvUrl* record : host.collection) {
        QStringList texts;
        for (const KstvLinkInstance* link : record->getInboundInstances())
            texts.append(link->linkText());
        filed.append(record->getLinkUrl() + u' ' + record->getStatus(ModelSettings {}) + u' ' + texts.join(u'|'));
    }
    return filed;
}

/// Files `body` as the start page of a fresh host, its links prepared on a thread of their own
/// as a parsing worker does (`movePage`, when set, stands for a page whose URL changed after its
/// links were prepared).
QStringList filedThroughAWorker(const QByteArray& body, bool movePage, bool* prepared)
{
    FakePageHost host;
    prepareHost(host);
    KstvUrl* page = host.page(site, body, true);
    std::optional<PageParseJob> job = PageProcessor::parseJobFor(*page, host);
    EXPECT_TRUE(job);
    if (!job)
        return {};
    job->settings = std::make_shared<const ScanSettings>(host.settings());
    job->linkRules = LinkPreparer::rulesFor(host.scope(), host.settings(), job->encoding);
    ParsedPage parsed;
    std::thread worker([&] { parsed = ParsedPage::parse(*job); });
    worker.join();
    *prepared = parsed.links.has_value();
    if (movePage && parsed.links)
        parsed.links->pageUrl = QStringLiteral("http://site.test/elsewhere/");
    PageProcessor(host).extractLinks(*page, std::move(parsed));
    return filedRecords(host);
}

QStringList filedHere(const QByteArray& body)
{
    FakePageHost host;
    prepareHost(host);
    PageProcessor(host).extractLinks(*host.page(site, body, true));
    return filedRecords(host);
}

} // namespace

// Links prepared by the thread that parsed the page are filed exactly as links read on the main
// thread: the "./" forms, a base href, parent folders above the root, fragments, missing links,
// mail links, the ignore list, repeats and other hosts. A page whose URL changed after its links
// were prepared has them made again against the page as it now is.
TEST(PageProcessorWorker, PreparedLinksAreFiledAsLinksReadHere)
{
    const QByteArray body = R"(<html><head><title>T</title><base href="/dir/"></head><body>
        <a href="./">here</a><a href="./a.html">a</a><a href="a.html">a again</a>
        <a href="../../../up.html">up</a><a href="#">hash</a><a href="">empty</a><a href="#top">top</a>
        <a href="mailto:x@site.test">mail</a><a href="/skip/me.html">skipped</a>
        <a href="http://other.test/x?q=1#f">away</a><a href="caf%C3%A9 menu.html">menu</a>
        <img src="/i.png" alt="pic"></body></html>)";
    const QStringList expected = filedHere(body);
    ASSERT_GE(expected.size(), 8);

    bool prepared = false;
    EXPECT_EQ(filedThroughAWorker(body, false, &prepared), expected);
    EXPECT_TRUE(prepared);
    EXPECT_EQ(filedThroughAWorker(body, true, &prepared), expected);
}
