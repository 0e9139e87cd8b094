#include "FixtureSite.h"
#include "model/ModelSettings.h"

#include <QElapsedTimer>

namespace {

// ---------------------------------------------------------------------------------------------
// The whole fixture site.

/// About twenty records: nested folders, relative, root-relative and absolute links, a
/// 301->302->200 chain, a missing page, a page on the other host, a page linked from many pages,
/// and a slow page whose link is also reached by a longer path. Crawled with a number of request
/// slots and of page-parsing threads (0: the full pool).
class WholeSiteTest : public FixtureSiteTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    WholeSiteTest()
    {
        engine->pageProcessing().setParseWorkers(std::get<1>(GetParam()));
        const QString ext = otherHost(QStringLiteral("/elsewhere/ext.html"));
        const QString ref = url(QStringLiteral("/docs/api/ref.html"));
        page("/index.html",
            htmlPage(QStringLiteral("Home"),
                links({ QStringLiteral("slow.html"), QStringLiteral("a.html"), QStringLiteral("/docs/guide.html"), ref,
                    QStringLiteral("old.html"), QStringLiteral("missing.html"), ext, QStringLiteral("shared.html") })));
        page("/slow.html", htmlPage(QStringLiteral("Slow"), links({ QStringLiteral("b.html") })), 400ms);
        page("/a.html",
            htmlPage(QStringLiteral("A"),
                links({ QStringLiteral("shared.html"), QStringLiteral("sub/deep.html"), QStringLiteral("docs/") })));
        page("/docs/", htmlPage(QStringLiteral("Docs"), links({ QStringLiteral("guide.html") })));
        page("/docs/guide.html",
            htmlPage(QStringLiteral("Guide"),
                links({ QStringLiteral("../shared.html"), QStringLiteral("api/ref.html"),
                    QStringLiteral("/docs/api/params.html") })));
        page("/docs/api/ref.html",
            htmlPage(QStringLiteral("Ref"),
                links({ QStringLiteral("../../shared.html"), QStringLiteral("params.html"),
                    QStringLiteral("./examples.html") })));
        page("/docs/api/params.html",
            htmlPage(
                QStringLiteral("Params"), links({ QStringLiteral("/index.html"), QStringLiteral("../../a.html") })));
        page("/docs/api/examples.html",
            htmlPage(QStringLiteral("Examples"), links({ QStringLiteral("deep/more.html") })));
        page("/docs/api/deep/more.html",
            htmlPage(QStringLiteral("More"),
                links({ QStringLiteral("../../../shared.html"), QStringLiteral("last.html") })));
        page("/docs/api/deep/last.html", htmlPage(QStringLiteral("Last"), QString()));
        redirect("/old.html", 301, "/older.html");
        redirect("/older.html", 302, "/new.html");
        page("/new.html", htmlPage(QStringLiteral("New"), links({ QStringLiteral("news/item1.html") })));
        page("/news/item1.html",
            htmlPage(
                QStringLiteral("Item 1"), links({ QStringLiteral("item2.html"), QStringLiteral("/shared.html") })));
        page("/news/item2.html", htmlPage(QStringLiteral("Item 2"), QString()));
        page("/shared.html", htmlPage(QStringLiteral("Shared"), links({ QStringLiteral("a.html") })));
        page("/sub/deep.html",
            htmlPage(QStringLiteral("Deep"), links({ QStringLiteral("../shared.html"), QStringLiteral("/b.html") })));
        page("/b.html", htmlPage(QStringLiteral("B"), links({ QStringLiteral("b-child.html") })));
        page("/b-child.html", htmlPage(QStringLiteral("B child"), QString()));
        page("/elsewhere/ext.html",
            htmlPage(QStringLiteral("Ext"), links({ QStringLiteral("never.html"), QStringLiteral("/never2.html") })));
        form().setSliderValue(QStringLiteral("numberOfThreads"), std::get<0>(GetParam()));
    }
};

// Written by hand from the fixture: each page at its shortest distance from the start, each link
// to it one occurrence. The redirect chain is one record under the URL that was linked.
const std::map<QString, Row>& expectedWholeSite()
{
    static const std::map<QString, Row> table {
        { QStringLiteral("/index.html"), { QStringLiteral("200"), 0, 1 } },
        { QStringLiteral("/slow.html"), { QStringLiteral("200"), 1, 1 } },
        { QStringLiteral("/a.html"), { QStringLiteral("200"), 1, 3 } },
        { QStringLiteral("/docs/guide.html"), { QStringLiteral("200"), 1, 2 } },
        { QStringLiteral("/docs/api/ref.html"), { QStringLiteral("200"), 1, 2 } },
        { QStringLiteral("/old.html"), { QStringLiteral("200 < 301"), 1, 1 } },
        { QStringLiteral("/missing.html"), { QStringLiteral("404"), 1, 1 } },
        { QStringLiteral("ext:/elsewhere/ext.html"), { QStringLiteral("200"), 1, 1 } },
        { QStringLiteral("/shared.html"), { QStringLiteral("200"), 1, 7 } },
        { QStringLiteral("/b.html"), { QStringLiteral("200"), 2, 2 } },
        { QStringLiteral("/b-child.html"), { QStringLiteral("200"), 3, 1 } },
        { QStringLiteral("/sub/deep.html"), { QStringLiteral("200"), 2, 1 } },
        { QStringLiteral("/docs/"), { QStringLiteral("200"), 2, 1 } },
        { QStringLiteral("/docs/api/params.html"), { QStringLiteral("200"), 2, 2 } },
        { QStringLiteral("/docs/api/examples.html"), { QStringLiteral("200"), 2, 1 } },
        { QStringLiteral("/news/item1.html"), { QStringLiteral("200"), 2, 1 } },
        { QStringLiteral("/docs/api/deep/more.html"), { QStringLiteral("200"), 3, 1 } },
        { QStringLiteral("/news/item2.html"), { QStringLiteral("200"), 3, 1 } },
        { QStringLiteral("/docs/api/deep/last.html"), { QStringLiteral("200"), 4, 1 } },
    };
    return table;
}

} // namespace

// The same site gives the same records, statuses, shortest distances and occurrence counts on
// every run and whatever the number of request slots and of parsing threads; the end comes once
// per scan and the done count agrees with the statuses.
TEST_P(WholeSiteTest, GivesTheHandWrittenTableOnEveryRun)
{
    ASSERT_EQ(form().sliderValue(QStringLiteral("numberOfThreads")), std::get<0>(GetParam()));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(crawl(QStringLiteral("/index.html")))
            << "run state " << qPrintable(scanRunStateName(hub->runState()));
        EXPECT_EQ(tableText(rows()), tableText(expectedWholeSite()));
        EXPECT_EQ(finishes(), run);
        EXPECT_EQ(hub->progress().numberDone(), recountDone());
        EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
    }
    // The other host's page is checked but never read.
    EXPECT_EQ(server.requestCount("/elsewhere/never.html"), 0);
    EXPECT_EQ(server.requestCount("/never2.html"), 0);
    // The chain is followed hop by hop to its end.
    EXPECT_EQ(record(QStringLiteral("/old.html"))->getRedirectCount(), 2);
    EXPECT_EQ(shortName(record(QStringLiteral("/old.html"))->getActualLinkUrl()), QStringLiteral("/new.html"));
    EXPECT_FALSE(record(QStringLiteral("ext:/elsewhere/ext.html"))->isInternal());
    EXPECT_EQ(engine->scheduler().requestsInFlight(), 0);
    EXPECT_EQ(engine->finisher().watchedRequests(), 0);
}

INSTANTIATE_TEST_SUITE_P(SlotsAndWorkers, WholeSiteTest,
    ::testing::Combine(::testing::Values(1, 12), ::testing::Values(1, 0)), [](const auto& info) {
        const int workers = std::get<1>(info.param);
        return "slots" + std::to_string(std::get<0>(info.param))
            + (workers > 0 ? "_workers" + std::to_string(workers) : "_fullPool");
    });

// ---------------------------------------------------------------------------------------------
// What is read and what is only checked.

namespace {

/// A start page linking to a page in a private folder, a page linked only with rel nofollow, an
/// ordinary page and the other host; each of them links to a child of its own.
class ScopeTest : public FixtureSiteTest {
protected:
    ScopeTest()
    {
        page("/index.html",
            htmlPage(QStringLiteral("Home"),
                links({ QStringLiteral("a.html"), QStringLiteral("private/p.html"),
                    otherHost(QStringLiteral("/x.html")) })
                    + QStringLiteral("<a href=\"n.html\" rel=\"nofollow\">n</a>")));
        for (const char* name : { "a", "private/p", "n", "x" }) {
            const QByteArray path = QByteArray("/") + name + ".html";
            page(path,
                htmlPage(QString::fromLatin1(name),
                    links({ QStringLiteral("/child-%1.html").arg(QString::fromLatin1(name).section(u'/', -1)) })));
            page(
                "/child-" + QByteArray(name).split('/').last() + ".html", htmlPage(QStringLiteral("child"), QString()));
        }
    }
};

struct ScopeCase {
    const char* name;
    std::function<void(FakeCrawlSite&, KstvSettingsForm&)> setUp;
    /// Pages whose own links were read (their child is a record).
    QStringList read;
    /// Pages checked but not read.
    QStringList notRead;
};

} // namespace

// Each scope setting decides which checked pages are read: a page not read leaves no trace of its
// links, and its children are never requested. The other host's page is never read.
TEST_F(ScopeTest, SettingsDecideWhichPagesAreRead)
{
    const QList<ScopeCase> cases {
        { "defaults", [](auto&, auto&) {}, { "a", "private/p", "n" }, { "x" } },
        { "follow blacklist", [](FakeCrawlSite& s, auto&) { s.followList = { QStringLiteral("*private*") }; },
            { "a", "n" }, { "private/p", "x" } },
        { "follow whitelist", [](FakeCrawlSite& s, auto&) { s.whiteList = { QStringLiteral("*/a.html") }; }, { "a" },
            { "private/p", "n", "x" } },
        { "nofollow", [](auto&, KstvSettingsForm& f) { f.setState(QStringLiteral("nofollowCheckbox"), 1); },
            { "a", "private/p" }, { "n", "x" } },
        { "single page", [](auto&, KstvSettingsForm& f) { f.setOn(QStringLiteral("followButton"), true); }, {},
            { "a", "private/p", "n", "x" } },
        { "levels limit 1",
            [](auto&, KstvSettingsForm& f) { f.setText(QStringLiteral("levelsLimitField"), QStringLiteral("1")); }, {},
            { "a", "private/p", "n", "x" } },
    };
    for (const ScopeCase& scopeCase : cases) {
        SCOPED_TRACE(scopeCase.name);
        site.followList.clear();
        site.whiteList.clear();
        form().setState(QStringLiteral("nofollowCheckbox"), 0);
        form().setOn(QStringLiteral("followButton"), false);
        form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        scopeCase.setUp(site, form());
        const int before = int(server.requests().size());
        ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
        const QStringList requested = pathsRequestedSince(before);
        for (const QString& name : scopeCase.read) {
            const QString child = QStringLiteral("/child-%1.html").arg(name.section(u'/', -1));
            EXPECT_NE(record(child), nullptr) << qPrintable(child);
        }
        for (const QString& name : scopeCase.notRead) {
            const QString own
                = name == QLatin1String("x") ? QStringLiteral("ext:/x.html") : QStringLiteral("/%1.html").arg(name);
            ASSERT_NE(record(own), nullptr) << qPrintable(own);
            EXPECT_TRUE(record(own)->getStatus(ModelSettings {}).startsWith(QLatin1String("200"))) << qPrintable(own);
            const QString child = QStringLiteral("/child-%1.html").arg(name.section(u'/', -1));
            EXPECT_EQ(record(child), nullptr) << qPrintable(child);
            EXPECT_FALSE(requested.contains(child)) << qPrintable(child);
        }
        EXPECT_EQ(hub->progress().numberDone(), recountDone());
    }
}

// ---------------------------------------------------------------------------------------------
// Links that are settled without a request.

// robots.txt, ftp, mailto, fragment-only and file links: each is settled (or dropped) without
// reaching the server, and the scan's count agrees.
TEST_F(FixtureSiteTest, LinksSettledWithoutARequest)
{
    server.route("/robots.txt", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/plain" } }, "User-agent: *\nDisallow: /secret/\n");
    });
    page("/index.html",
        htmlPage(QStringLiteral("Home"),
            links({ QStringLiteral("secret/s.html"), QStringLiteral("ftp://127.0.0.1/file.zip"),
                QStringLiteral("mailto:someone@example.com"), QStringLiteral("#part"),
                QStringLiteral("file:///etc/hostname"), QStringLiteral("open.html") })
                + QStringLiteral("<h2 id=\"part\">Part</h2>")));
    page("/open.html", htmlPage(QStringLiteral("Open"), QString()));
    page("/secret/s.html", htmlPage(QStringLiteral("Secret"), QString()));

    struct Case {
        QString name;
        /// The status with robots.txt observed and without; empty for no record at all.
        QString withRobots;
        QString withoutRobots;
    };
    const QList<Case> cases {
        { QStringLiteral("/secret/s.html"), QStringLiteral("Disallowed by robots.txt"), QStringLiteral("200") },
        { QStringLiteral("ftp://127.0.0.1/file.zip"), QStringLiteral("Not checked"), QStringLiteral("Not checked") },
        // Listed, but a web page never makes the crawl open a local file.
        { QStringLiteral("file:///etc/hostname"), QStringLiteral("Not checked"), QStringLiteral("Not checked") },
        { QStringLiteral("mailto:someone@example.com"), {}, {} },
        { QStringLiteral("/index.html#part"), {}, {} },
    };
    for (const bool robots : { true, false }) {
        SCOPED_TRACE(robots ? "robots.txt observed" : "robots.txt not observed");
        form().setOn(QStringLiteral("blacklistByRobotsTxtCheckBox"), robots);
        const int before = int(server.requests().size());
        ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
        for (const Case& c : cases) {
            const QString& status = robots ? c.withRobots : c.withoutRobots;
            const KstvUrl* found = record(c.name);
            if (status.isEmpty()) {
                EXPECT_EQ(found, nullptr) << qPrintable(c.name);
                continue;
            }
            ASSERT_NE(found, nullptr) << qPrintable(c.name);
            EXPECT_TRUE(found->getStatus(ModelSettings {}).startsWith(status))
                << qPrintable(c.name) << ": " << qPrintable(found->getStatus(ModelSettings {}));
        }
        const QStringList requested = pathsRequestedSince(before);
        EXPECT_EQ(requested.contains(QStringLiteral("/secret/s.html")), !robots);
        EXPECT_TRUE(requested.contains(QStringLiteral("/open.html")));
        EXPECT_EQ(hub->progress().numberDone(), recountDone());
        EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
    }
}

// With "#" and empty links counted as errors each one is a record of its own; without, they leave
// no trace. A link to a named part of a page never does.
TEST_F(FixtureSiteTest, HashAndEmptyLinksAreMissingLinkUrlsWhenAsked)
{
    page("/index.html",
        htmlPage(QStringLiteral("Home"),
            links({ QStringLiteral("#"), QString(), QStringLiteral("#"), QStringLiteral("#top"),
                QStringLiteral("a.html") })));
    page("/a.html", htmlPage(QStringLiteral("A"), links({ QStringLiteral("#") })));
    for (const bool hashIsBad : { false, true }) {
        SCOPED_TRACE(hashIsBad);
        form().setOn(QStringLiteral("hashIsBad"), hashIsBad);
        ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
        QStringList missing;
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            const KstvUrl* found = hub->urlAt(i);
            if (found->getStatus(ModelSettings {}) == QLatin1String("missing link url")) {
                missing.append(found->getLinkUrl());
                EXPECT_EQ(found->occurrencesCount(), 1);
            }
        }
        missing.sort();
        const QStringList expected = hashIsBad ? QStringList { "#", "#", "#", "empty quotes" } : QStringList {};
        EXPECT_EQ(missing, expected);
        EXPECT_EQ(hub->getCount(), 2 + expected.size());
        EXPECT_EQ(hub->progress().numberDone(), recountDone());
        EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
    }
}

// ---------------------------------------------------------------------------------------------
// Meta refresh and canonical links.

namespace {

QString refreshTo(const QString& target)
{
    return QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1\">").arg(target);
}

} // namespace

// A refresh to another page adds a hop and reads the target; a refresh to the page itself leaves
// an ordinary page; refreshes that go round in a circle end as a recurring redirect.
TEST_F(FixtureSiteTest, MetaRefreshIsFollowedAndACircleEnds)
{
    page("/index.html",
        htmlPage(QStringLiteral("Home"),
            links({ QStringLiteral("m1.html"), QStringLiteral("self.html"), QStringLiteral("loop1.html") })));
    page("/m1.html", htmlPage(QStringLiteral("M1"), QString(), refreshTo(QStringLiteral("m2.html"))));
    page("/m2.html", htmlPage(QStringLiteral("M2"), links({ QStringLiteral("m2child.html") })));
    page("/m2child.html", htmlPage(QStringLiteral("Child"), QString()));
    page("/self.html", htmlPage(QStringLiteral("Self"), QString(), refreshTo(QStringLiteral("self.html"))));
    page("/loop1.html", htmlPage(QStringLiteral("L1"), QString(), refreshTo(QStringLiteral("loop2.html"))));
    page("/loop2.html", htmlPage(QStringLiteral("L2"), QString(), refreshTo(QStringLiteral("loop1.html"))));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));

    const KstvUrl* m1 = record(QStringLiteral("/m1.html"));
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->getRedirectCount(), 1);
    EXPECT_EQ(shortName(m1->getActualLinkUrl()), QStringLiteral("/m2.html"));
    EXPECT_TRUE(m1->getFinalStatus().startsWith(QLatin1String("200"))) << qPrintable(m1->getFinalStatus());
    EXPECT_NE(record(QStringLiteral("/m2child.html")), nullptr);
    EXPECT_EQ(server.requestCount("/m2.html"), 1);

    const KstvUrl* self = record(QStringLiteral("/self.html"));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->getRedirectCount(), 0);
    EXPECT_TRUE(self->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
        << qPrintable(self->getStatus(ModelSettings {}));
    EXPECT_EQ(server.requestCount("/self.html"), 1);

    const KstvUrl* loop = record(QStringLiteral("/loop1.html"));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->getFinalStatus(), QStringLiteral("recurring redirect"));
    EXPECT_EQ(finishes(), 1);
    EXPECT_EQ(hub->progress().numberDone(), recountDone());
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}

// A canonical link is kept on its page and becomes a record of its own, one level further, with
// the occurrence text "canonical"; a canonical naming the page itself adds nothing.
TEST_F(FixtureSiteTest, CanonicalLinkIsRecorded)
{
    page("/index.html",
        htmlPage(QStringLiteral("Home"), links({ QStringLiteral("c.html") }),
            QStringLiteral("<link rel=\"canonical\" href=\"%1\">").arg(url(QStringLiteral("/index.html")))));
    // A page needs a link to be parsed at all.
    page("/c.html",
        htmlPage(QStringLiteral("C"), links({ QStringLiteral("index.html") }),
            QStringLiteral("<link rel=\"canonical\" href=\"/canon.html\">")));
    page("/canon.html", htmlPage(QStringLiteral("Canon"), QString()));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));

    EXPECT_EQ(names().size(), 3) << qPrintable(names().join(u' '));
    EXPECT_EQ(record(QStringLiteral("/index.html"))->getCanonical(), url(QStringLiteral("/index.html")));
    EXPECT_EQ(record(QStringLiteral("/index.html"))->occurrencesCount(), 1);
    const KstvUrl* page = record(QStringLiteral("/c.html"));
    EXPECT_EQ(page->getCanonical(), url(QStringLiteral("/canon.html")));
    const KstvUrl* canonical = record(QStringLiteral("/canon.html"));
    ASSERT_NE(canonical, nullptr);
    EXPECT_EQ(canonical->getDistanceFromHome(), 2);
    ASSERT_EQ(canonical->occurrencesCount(), 1);
    EXPECT_EQ(canonical->getInboundInstances().first()->linkText(), QStringLiteral("canonical"));
    EXPECT_EQ(canonical->getInboundInstances().first()->parent(), page);
    EXPECT_TRUE(canonical->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
        << qPrintable(canonical->getStatus(ModelSettings {}));
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}

// ---------------------------------------------------------------------------------------------
// The end of a scan.

// A 429 is asked again after the delay the server names, and the scan does not end meanwhile: it
// ends once, with the page's second answer.
TEST_F(FixtureSiteTest, EndWaitsForARateLimitedRetry)
{
    for (const int seconds : { 1, 2 }) {
        SCOPED_TRACE(seconds);
        const QByteArray path = "/busy" + QByteArray::number(seconds) + ".html";
        page("/index.html", htmlPage(QStringLiteral("Home"), links({ QString::fromLatin1(path.mid(1)) })));
        auto calls = std::make_shared<std::atomic<int>>(0);
        server.route(path, [calls, seconds](ScriptedHttpServer::Exchange& exchange) {
            if (calls->fetch_add(1) == 0)
                exchange.respond(429, { { "Retry-After", QByteArray::number(seconds) } }, "slow down");
            else
                exchange.respond(200, { { "Content-Type", "text/html" } }, htmlPage(QStringLiteral("Busy"), QString()));
        });
        const int finishedBefore = finishes();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(crawl(QStringLiteral("/index.html"), 60s));
        EXPECT_GE(clock.elapsed(), seconds * 1000 - 100);
        EXPECT_EQ(calls->load(), 2);
        EXPECT_TRUE(record(QString::fromLatin1(path))->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
            << qPrintable(record(QString::fromLatin1(path))->getStatus(ModelSettings {}));
        // Nothing fires a second end later.
        settle(300);
        EXPECT_EQ(finishes(), finishedBefore + 1);
        EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
    }
}

// A server that takes the request and never answers: with a one-second time-out the page ends as
// timed out and the scan still ends, once.
TEST_F(FixtureSiteTest, SilentServerTimesOutAndTheScanEnds)
{
    form().setText(QStringLiteral("timeoutField"), QStringLiteral("1"));
    page("/index.html",
        htmlPage(QStringLiteral("Home"), links({ QStringLiteral("silent.html"), QStringLiteral("a.html") })));
    page("/a.html", htmlPage(QStringLiteral("A"), QString()));
    server.route("/silent.html", [](ScriptedHttpServer::Exchange& exchange) { exchange.pause(60s); });
    ASSERT_TRUE(crawl(QStringLiteral("/index.html"), 60s));
    EXPECT_EQ(
        record(QStringLiteral("/silent.html"))->getStatus(ModelSettings {}), QStringLiteral("The request timed out"));
    EXPECT_TRUE(record(QStringLiteral("/a.html"))->getStatus(ModelSettings {}).startsWith(QLatin1String("200")));
    settle(300);
    EXPECT_EQ(finishes(), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
    EXPECT_EQ(engine->scheduler().requestsInFlight(), 0);
}

// A page whose title carries a soft-404 term is a soft 404; other pages keep their status.
TEST_F(FixtureSiteTest, SoftNotFoundTitle)
{
    defaults->set(QStringLiteral("shouldCheckForSoft404"), true);
    defaults->set(QStringLiteral("soft404Terms"), QStringLiteral("Page not found\nNo such page"));
    page("/index.html",
        htmlPage(QStringLiteral("Home"), links({ QStringLiteral("soft.html"), QStringLiteral("fine.html") })));
    // A page needs a link to be parsed at all.
    page("/soft.html",
        htmlPage(QStringLiteral("Page not found"), QStringLiteral("Sorry. <a href=\"index.html\">Home</a>")));
    page("/fine.html", htmlPage(QStringLiteral("Fine"), QStringLiteral("Here")));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    EXPECT_EQ(record(QStringLiteral("/soft.html"))->getStatus(ModelSettings {}), QStringLiteral("404 'soft 404'"));
    EXPECT_TRUE(record(QStringLiteral("/fine.html"))->getStatus(ModelSettings {}).startsWith(QLatin1String("200")));
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}

// ---------------------------------------------------------------------------------------------
// Rechecks and marking as fixed.

// Marking a bad record fixed makes it good and lowers the bad count; a recheck of the bad records
// then asks only for the one still bad.
TEST_F(FixtureSiteTest, MarkAsFixedThenRecheckOnlyTheBad)
{
    page("/index.html",
        htmlPage(QStringLiteral("Home"),
            links({ QStringLiteral("ok.html"), QStringLiteral("gone1.html"), QStringLiteral("gone2.html") })));
    page("/ok.html", htmlPage(QStringLiteral("OK"), QString()));
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    ASSERT_EQ(hub->countBadCollection(), 2);

    KstvUrl* fixed = record(QStringLiteral("/gone1.html"));
    engine->rechecks().markThisUrlAsFixed(fixed);
    EXPECT_EQ(fixed->getStatus(ModelSettings {}), QStringLiteral("200 user marked fixed"));
    EXPECT_EQ(hub->progress().badCollectionCount(), 1);

    const int before = int(server.requests().size());
    engine->rechecks().reCheckBadItems();
    ASSERT_TRUE(waitForFinish());
    EXPECT_EQ(pathsRequestedSince(before), QStringList { QStringLiteral("/gone2.html") });
    EXPECT_EQ(fixed->getStatus(ModelSettings {}), QStringLiteral("200 user marked fixed"));
    EXPECT_EQ(hub->progress().badCollectionCount(), 1);
    EXPECT_EQ(finishes(), 2);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}

// A recheck asked for while the scan runs changes nothing: the scan goes on and ends once.
TEST_F(FixtureSiteTest, RecheckDuringAScanDoesNothing)
{
    ASSERT_TRUE(startScanWhileASlowPageIsOut());
    ASSERT_EQ(hub->runState(), ScanRunState::Running);
    engine->rechecks().reCheckBadItems();
    EXPECT_EQ(hub->runState(), ScanRunState::Running);
    ASSERT_TRUE(waitForFinish());
    settle(200);
    EXPECT_EQ(finishes(), 1);
    EXPECT_EQ(server.requestCount("/gone.html"), 1);
    EXPECT_EQ(server.requestCount("/slow.html"), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}
