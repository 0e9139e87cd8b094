#include "FixtureSite.h"

#include "crawl/RobotsTxtReader.h"
#include "model/ModelSettings.h"

namespace {

/// The start on one server redirects to a second, where the site is; its pages link to the site's
/// "www." name, which the scan counts as the same site. The site's two names are two origins of
/// one server, each with its own robots.txt (the server tells them apart by the Host header).
class RobotsOriginsTest : public FixtureSiteTest {
protected:
    RobotsOriginsTest()
    {
        EXPECT_TRUE(settled.start());
        robots(server, "User-agent: *\nDisallow: /typed-only/\n");
        server.route("/index.html", [this](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(301, { { "Location", settledAt(QStringLiteral("/index.html")).toUtf8() } });
        });
        // The commented rule would shut the whole origin if it were read as one.
        siteRobots("User-agent: *\n# Disallow: /\nDisallow: /private/ # members only\n",
            "User-agent: *\nDisallow: /secret/\n", 200);
        serve(settled, "/index.html",
            links({ QStringLiteral("private/p.html"), QStringLiteral("open.html"), QStringLiteral("typed-only/t.html"),
                QStringLiteral("jump.html"), wwwAt(QStringLiteral("/secret/s.html")), wwwAt(QStringLiteral("/ok.html")),
                wwwAt(QStringLiteral("/ok2.html")) }));
        for (const char* path : { "/private/p.html", "/private/q.html", "/open.html", "/typed-only/t.html",
                 "/secret/s.html", "/ok.html", "/ok2.html" })
            serve(settled, path, QString());
        settled.route("/jump.html", [](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(302, { { "Location", "/private/q.html" } });
        });
        form().setOn(QStringLiteral("blacklistByRobotsTxtCheckBox"), true);
        form().setOn(QStringLiteral("subdomainButton"), true);
    }
    ~RobotsOriginsTest() override
    {
        engine.reset();
        settled.stop();
    }

    QString settledAt(const QString& path) const
    {
        return QStringLiteral("http://localhost:%1%2").arg(settled.port()).arg(path);
    }
    QString wwwAt(const QString& path) const
    {
        return QStringLiteral("http://www.localhost:%1%2").arg(settled.port()).arg(path);
    }

    static void robots(ScriptedHttpServer& on, const QByteArray& text)
    {
        on.route("/robots.txt", [text](ScriptedHttpServer::Exchange& exchange) {
            exchange.respond(200, { { "Content-Type", "text/plain" } }, text);
        });
    }
    /// The site's file under its own name, and under its "www." name (answered with `wwwStatus`).
    void siteRobots(const QByteArray& text, const QByteArray& wwwText, int wwwStatus)
    {
        settled.route("/robots.txt", [text, wwwText, wwwStatus](ScriptedHttpServer::Exchange& exchange) {
            if (isWww(exchange.request))
                exchange.respond(wwwStatus, { { "Content-Type", "text/plain" } }, wwwText);
            else
                exchange.respond(200, { { "Content-Type", "text/plain" } }, text);
        });
    }
    static bool isWww(const ScriptedHttpServer::Request& request) { return request.header("Host").startsWith("www."); }
    /// Requests of `path` the site's server got under one of its names.
    int requestsOf(const QByteArray& path, bool www) const
    {
        int count = 0;
        for (const ScriptedHttpServer::Request& request : settled.requests())
            count += request.path == path && isWww(request) == www;
        return count;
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
        { settledAt(QStringLiteral("/private/p.html")), QStringLiteral("Disallowed by robots.txt") },
        { settledAt(QStringLiteral("/open.html")), QStringLiteral("200") },
        // Allowed itself, but it redirects into the disallowed folder.
        { settledAt(QStringLiteral("/jump.html")), QStringLiteral("Disallowed by robots.txt") },
        { settledAt(QStringLiteral("/typed-only/t.html")), QStringLiteral("200") },
        { wwwAt(QStringLiteral("/secret/s.html")), QStringLiteral("Disallowed by robots.txt") },
        { wwwAt(QStringLiteral("/ok.html")), QStringLiteral("200") },
        { wwwAt(QStringLiteral("/ok2.html")), QStringLiteral("200") },
    };
    for (const Case& c : cases) {
        const KstvUrl* found = recordAt(c.url);
        ASSERT_NE(found, nullptr) << qPrintable(c.url);
        EXPECT_TRUE(found->getStatus(ModelSettings {}).startsWith(c.status))
            << qPrintable(c.url) << ": " << qPrintable(found->getStatus(ModelSettings {}));
    }
    EXPECT_EQ(settled.requestCount("/private/p.html"), 0);
    EXPECT_EQ(settled.requestCount("/private/q.html"), 0);
    EXPECT_EQ(settled.requestCount("/secret/s.html"), 0);
    EXPECT_EQ(settled.requestCount("/typed-only/t.html"), 1);
    EXPECT_EQ(server.requestCount("/robots.txt"), 1);
    EXPECT_EQ(requestsOf("/robots.txt", false), 1);
    EXPECT_EQ(requestsOf("/robots.txt", true), 1);
    ASSERT_NE(hub->robotsReader(), nullptr);
    EXPECT_EQ(hub->robotsReader()->readsStarted(), 1)
        << "the \"www.\" origin's file is the only one read during the scan";
    EXPECT_EQ(finishes(), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}

// A missing robots.txt on another origin leaves it open, as at the start; the file is still asked
// for only once.
TEST_F(RobotsOriginsTest, MissingFileOfAnotherOriginBlocksNothing)
{
    siteRobots("User-agent: *\nDisallow: /private/\n", "User-agent: *\nDisallow: /secret/\n", 404);
    ASSERT_TRUE(crawl(QStringLiteral("/index.html")));
    const KstvUrl* secret = recordAt(wwwAt(QStringLiteral("/secret/s.html")));
    ASSERT_NE(secret, nullptr);
    EXPECT_TRUE(secret->getStatus(ModelSettings {}).startsWith(QLatin1String("200")))
        << qPrintable(secret->getStatus(ModelSettings {}));
    EXPECT_EQ(requestsOf("/robots.txt", true), 1);
    EXPECT_EQ(hub->progress().numberDone(), std::uint64_t(hub->getCount()));
}
