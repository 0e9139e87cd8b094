#include "FixtureSite.h"

#include "crawl/RobotsTxtReader.h"

namespace {

/// The start on one server redirects to a second, where the site is; its pages link to a third.
/// All three are 127.0.0.1 on their own ports: three origins of one internal host, each with its
/// own robots.txt.
class RobotsOriginsTest : public FixtureSiteTest {
protected:
    RobotsOriginsTest()
    {
        EXPECT_TRUE(settled.start());
        EXPECT_TRUE(second.start());
        robots(server, "User-agent: *\nDisallow: /typed-only/\n");
        server.route("/index.html", [this](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(301, { { "Location", settled.url(QStringLiteral("/index.html")).toUtf8() } });
        });
        // The commented rule would shut the whole origin if it were read as one.
        robots(settled, "User-agent: *\n# Disallow: /\nDisallow: /private/ # members only\n");
        serve(settled, "/index.html",
            links({ QStringLiteral("private/p.html"), QStringLiteral("open.html"), QStringLiteral("typed-only/t.html"), QStringLiteral("jump.html"),
                second.url(QStringLiteral("/secret/s.html")), second.url(QStringLiteral("/ok.html")),
                second.url(QStringLiteral("/ok2.html")) }));
        for (const char* path : { "/private/p.html", "/private/q.html", "/open.html", "/typed-only/t.html" })
            serve(settled, path, QString());
        settled.route("/jump.html", [](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(302, { { "Location", "/private/q.html" } });
        });
        robots(second, "User-agent: *\nDisallow: /secret/\n");
        for (const char* path : { "/secret/s.html", "/ok.html", "/ok2.html" })
            serve(second, path, QString());
        form().setOn(QStringLiteral("blacklistByRobotsTxtCheckBox"), true);
    }
    ~RobotsOriginsTest() override
    {
        engine.reset();
        settled.stop();
        second.stop();
    }

    static void robots(ScriptedHttpServer& on, const QByteArray& text)
    {
        on.route("/robots.txt", [text](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/plain" } }, text);
        });
    }
    static void serve(ScriptedHttpServer& on, const QByteArray& path, const QString& body)
    {
        const QByteArray html = htmlPage(QString::fromLatin1(path), body);
        on.route(path, [html](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/html" } }, html);
        });
    }
    const KstvUrl* recordAt(const QString& url) const
    {
        for (std::int64_t i = 0; i < hub->getCount(); ++i) {
            if (hub->urlAt(i)->getLinkUrl() == url)
                return hub->urlAt(i);
        }
        return nullptr;
    }

    ScriptedHttpServer settled;
    ScriptedHttpServer second;
};

} // namespace

// Each origin's own robots.txt decides there, read once before the first request to it: the one
// the start redirects to, and another internal origin its pages link to. A redirect into a
// disallowed folder is not followed. A commented rule is no rule, and the typed origin's rules do
// not reach the others.
TEST_F(RobotsOriginsTest, EachOriginIsJudgedByItsOwnFile)
{
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    struct Case {
        QString url;
        /// The status begins so; "Disallowed by robots.txt" means it is never requested.
        QString status;
    };
    const QList<Case> cases {
        { settled.url(QStringLiteral("/private/p.html")), QStringLiteral("Disallowed by robots.txt") },
        { settled.url(QStringLiteral("/open.html")), QStringLiteral("200") },
        // Allowed itself, but it redirects into the disallowed folder.
        { settled.url(QStringLiteral("/jump.html")), QStringLiteral("Disallowed by robots.txt") },
        { settled.url(QStringLiteral("/typed-only/t.html")), QStringLiteral("200") },
        { second.url(QStringLiteral("/secret/s.html")), QStringLiteral("Disallowed by robots.txt") },
        { second.url(QStringLiteral("/ok.html")), QStringLiteral("200") },
        { second.url(QStringLiteral("/ok2.html")), QStringLiteral("200") },
    };
    for (const Case& c : cases) {
        const KstvUrl* found = recordAt(c.url);
        ASSERT_NE(found, nullptr) << qPrintable(c.url);
        EXPECT_TRUE(found->getStatus().startsWith(c.status)) << qPrintable(c.url) << ": " << qPrintable(found->getStatus());
    }
    EXPECT_EQ(settled.requestCount("/private/p.html"), 0);
    EXPECT_EQ(settled.requestCount("/private/q.html"), 0);
    EXPECT_EQ(second.requestCount("/secret/s.html"), 0);
    EXPECT_EQ(settled.requestCount("/typed-only/t.html"), 1);
    for (ScriptedHttpServer* origin : { &server, &settled, &second })
        EXPECT_EQ(origin->requestCount("/robots.txt"), 1) << origin->url(QString()).toStdString();
    ASSERT_NE(hub->robotsReader(), nullptr);
    EXPECT_EQ(hub->robotsReader()->readsStarted(), 1) << "the second origin's file is the only one read during the scan";
    EXPECT_EQ(finishes(), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}

// A missing robots.txt on another origin leaves it open, as at the start; the file is still asked
// for only once.
TEST_F(RobotsOriginsTest, MissingFileOfAnotherOriginBlocksNothing)
{
    second.route("/robots.txt", [](ScriptedHttpServer::Exchange& exchange) { exchange.respond(404); });
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    const KstvUrl* secret = recordAt(second.url(QStringLiteral("/secret/s.html")));
    ASSERT_NE(secret, nullptr);
    EXPECT_TRUE(secret->getStatus().startsWith(QLatin1String("200"))) << qPrintable(secret->getStatus());
    EXPECT_EQ(second.requestCount("/robots.txt"), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}
