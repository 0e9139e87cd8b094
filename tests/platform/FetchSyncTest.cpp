#include "platform/FetchSync.h"
#include "ScriptedHttpServer.h"
#include "TestSupport.h"
#include "platform/CookieJar.h"
#include "platform/UrlConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// One local HTTP server for the whole suite (starting python costs a fraction of a second).
class FetchSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new QProcess;
        s_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        s_server->start(QStringLiteral("python3"), { QStringLiteral(TARVELIN_TEST_DATA "/FetchSyncTest-server.py") });
        if (s_server->waitForStarted(5000) && s_server->waitForReadyRead(10000))
            s_port = s_server->readLine().trimmed().toInt();
    }

    static void TearDownTestSuite()
    {
        s_server->kill();
        s_server->waitForFinished(5000);
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override { ASSERT_GT(s_port, 0) << "test server did not start"; }

    static QString url(const char* path)
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(s_port).arg(QLatin1String(path));
    }

    FetchRequest request(const char* path)
    {
        FetchRequest request;
        request.url = url(path);
        request.timeoutSeconds = 10;
        request.cookieJar = &m_jar;
        return request;
    }

    CookieJar m_jar;
    static inline QProcess* s_server = nullptr;
    static inline int s_port = 0;
};

} // namespace

// A plain GET answers the status, headers, body and URL; an HTTP error status is a response.
TEST_F(FetchSyncTest, AnswersStatusHeadersAndBody)
{
    FetchRequest get = request("/page");
    get.userAgent = QStringLiteral("TarvelinTest/1.0");
    const Result<FetchResponse> page = fetchSync(get);
    ASSERT_TRUE(page.ok()) << page.error().message.toStdString();
    EXPECT_EQ(page.value().statusCode, 200);
    EXPECT_EQ(page.value().header("content-type"), "text/html");
    EXPECT_EQ(page.value().body, "<html><body>page</body></html>");
    EXPECT_EQ(page.value().finalUrl, url("/page"));
    EXPECT_FALSE(page.value().truncated);

    const Result<FetchResponse> missing = fetchSync(request("/missing"));
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.value().statusCode, 404);
}

// User agent and extra headers reach the server.
TEST_F(FetchSyncTest, SendsUserAgentAndExtraHeaders)
{
    FetchRequest echo = request("/echo-headers");
    echo.userAgent = QStringLiteral("TarvelinTest/1.0");
    echo.headers.append(qMakePair(QByteArray("X-Extra"), QByteArray("yes")));
    const Result<FetchResponse> response = fetchSync(echo);
    ASSERT_TRUE(response.ok());
    EXPECT_TRUE(response.value().body.contains("User-Agent: TarvelinTest/1.0")) << response.value().body.toStdString();
    EXPECT_TRUE(response.value().body.contains("X-Extra: yes"));
}

// Fetches on one thread share a kept libcurl handle: the next fetch carries none of the last
// one's headers, user agent or cookies.
TEST_F(FetchSyncTest, NextFetchCarriesNothingOfTheLast)
{
    m_jar.storeFromResponse(QUrl(url("/")), { QByteArray("kept=1; Path=/") });
    for (int round = 0; round < 3; ++round) {
        FetchRequest loaded = request("/echo-headers");
        loaded.userAgent = QStringLiteral("Loaded/1");
        loaded.headers.append(qMakePair(QByteArray("X-Trace"), QByteArray("a")));
        const Result<FetchResponse> first = fetchSync(loaded);
        ASSERT_TRUE(first.ok());
        ASSERT_TRUE(first.value().body.contains("X-Trace: a"));
        ASSERT_TRUE(first.value().body.contains("Cookie: kept=1"));

        FetchRequest plain = request("/echo-headers");
        plain.handleCookies = HandleCookies::No;
        const Result<FetchResponse> second = fetchSync(plain);
        ASSERT_TRUE(second.ok());
        const QByteArray seen = second.value().body;
        EXPECT_FALSE(seen.contains("User-Agent")) << "round " << round << "\n" << seen.toStdString();
        EXPECT_FALSE(seen.contains("X-Trace")) << "round " << round;
        EXPECT_FALSE(seen.contains("Cookie")) << "round " << round;
    }
}

// Redirects are only followed when asked, and a loop ends in an error instead of spinning.
TEST_F(FetchSyncTest, FollowsRedirectsOnlyWhenAsked)
{
    const Result<FetchResponse> unfollowed = fetchSync(request("/redirect"));
    ASSERT_TRUE(unfollowed.ok());
    EXPECT_EQ(unfollowed.value().statusCode, 302);
    EXPECT_EQ(unfollowed.value().header("Location"), "/page");

    FetchRequest follow = request("/redirect");
    follow.followRedirects = FollowRedirects::Yes;
    const Result<FetchResponse> followed = fetchSync(follow);
    ASSERT_TRUE(followed.ok());
    EXPECT_EQ(followed.value().statusCode, 200);
    EXPECT_EQ(followed.value().finalUrl, url("/page"));
    EXPECT_EQ(followed.value().redirectChain, QList<QString> { url("/page") });

    FetchRequest loop = request("/redirect-loop");
    loop.followRedirects = FollowRedirects::Yes;
    loop.maxRedirects = 5;
    EXPECT_FALSE(fetchSync(loop).ok());

    FetchRequest toFtp = request("/redirect-ftp");
    toFtp.followRedirects = FollowRedirects::Yes;
    const Result<FetchResponse> ftp = fetchSync(toFtp);
    ASSERT_FALSE(ftp.ok());
    EXPECT_EQ(ftp.error().kind, ErrorKind::Unsupported);
}

// A server slower than the time-out gives a Timeout error well before it answers.
TEST_F(FetchSyncTest, TimesOut)
{
    FetchRequest slow = request("/slow");
    slow.timeoutSeconds = 1;
    const Result<FetchResponse> response = fetchSync(slow);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().kind, ErrorKind::Timeout);
}

// Cookies set by one response go back with the next request (also across a followed redirect);
// with cookie handling off nothing is stored or sent.
TEST_F(FetchSyncTest, CookieRoundTrip)
{
    ASSERT_TRUE(fetchSync(request("/set-cookie")).ok());
    Result<FetchResponse> echo = fetchSync(request("/echo-headers"));
    ASSERT_TRUE(echo.ok());
    EXPECT_TRUE(echo.value().body.contains("Cookie: session=abc123\n")) << echo.value().body.toStdString();

    FetchRequest withoutCookies = request("/echo-headers");
    withoutCookies.handleCookies = HandleCookies::No;
    echo = fetchSync(withoutCookies);
    ASSERT_TRUE(echo.ok());
    EXPECT_FALSE(echo.value().body.contains("Cookie:"));

    m_jar.clear();
    FetchRequest redirected = request("/redirect-with-cookie");
    redirected.followRedirects = FollowRedirects::Yes;
    echo = fetchSync(redirected);
    ASSERT_TRUE(echo.ok());
    EXPECT_TRUE(echo.value().body.contains("Cookie: hop=1")) << echo.value().body.toStdString();
}

// A body over the cap is cut and reported, not refused.
TEST_F(FetchSyncTest, CapsTheBody)
{
    FetchRequest big = request("/big");
    big.maxBodyBytes = 1000;
    const Result<FetchResponse> response = fetchSync(big);
    ASSERT_TRUE(response.ok()) << response.error().message.toStdString();
    EXPECT_TRUE(response.value().truncated);
    EXPECT_EQ(response.value().body.size(), 1000);
}

// Several threads fetching at once each get their own complete answer.
TEST_F(FetchSyncTest, WorksFromSeveralThreads)
{
    std::atomic<int> good { 0 };
    std::vector<QThread*> threads;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(QThread::create([&] {
            for (int j = 0; j < 5; ++j) {
                const Result<FetchResponse> response = fetchSync(request("/page"));
                if (response.ok() && response.value().body == "<html><body>page</body></html>")
                    ++good;
            }
        }));
        threads.back()->start();
    }
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(good.load(), 20);
}

// file: URLs are read from disk; a missing file or another scheme is an error of its own kind.
TEST(FetchSync, ReadsFilesAndRejectsOtherSchemes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html>local</html>");
    file.close();

    FetchRequest local;
    local.url = QUrl::fromLocalFile(file.fileName()).toString();
    const Result<FetchResponse> read = fetchSync(local);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().body, "<html>local</html>");
    EXPECT_TRUE(read.value().headers.isEmpty());

    local.url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.html"))).toString();
    const Result<FetchResponse> missing = fetchSync(local);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);

    FetchRequest ftp;
    ftp.url = QStringLiteral("ftp://127.0.0.1/file");
    const Result<FetchResponse> unsupported = fetchSync(ftp);
    ASSERT_FALSE(unsupported.ok());
    EXPECT_EQ(unsupported.error().kind, ErrorKind::Unsupported);
}

// Nothing listening: a network error with a readable message.
TEST(FetchSync, ReportsRefusedConnection)
{
    FetchRequest request;
    request.url = QStringLiteral("http://127.0.0.1:1/");
    request.timeoutSeconds = 5;
    const Result<FetchResponse> response = fetchSync(request);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().kind, ErrorKind::Network);
    EXPECT_TRUE(response.error().message.startsWith(QStringLiteral("Could not connect")))
        << response.error().message.toStdString();
}

namespace {

// "/hop?n=N&s=S" answers S with a Location to "/hop?n=N-1&s=S" until N is 0, then 200 "end".
void serveHops(ScriptedHttpServer& server)
{
    server.route("/hop", [](ScriptedHttpServer::Exchange& exchange) {
        const QUrl target(QString::fromLatin1("http://x" + exchange.request.target));
        const QUrlQuery query(target);
        const int left = query.queryItemValue(QStringLiteral("n")).toInt();
        const int status = query.queryItemValue(QStringLiteral("s")).toInt();
        if (left == 0) {
            exchange.respond(200, {}, "end");
            return;
        }
        const QByteArray next = "/hop?n=" + QByteArray::number(left - 1) + "&s=" + QByteArray::number(status);
        exchange.respond(status, { { "Location", next } });
    });
}

// How a scan's own request of the same URL ends: its final status, or the error code.
struct CrawlOutcome {
    int status = 0;
    int errorCode = 0;
    int redirects = 0;
};

class CrawlLikeDelegate final : public UrlConnectionDelegate {
public:
    CrawlOutcome outcome;
    bool ended = false;

    std::optional<UrlRequest> willSendRequest(UrlConnection*, const UrlRequest& request, const UrlResponse*) override
    {
        ++outcome.redirects;
        return request;
    }
    void didReceiveResponse(UrlConnection*, const UrlResponse& response) override
    {
        outcome.status = response.statusCode();
    }
    void didReceiveData(UrlConnection*, const QByteArray&) override { }
    void didFinishLoading(UrlConnection*) override { ended = true; }
    void didFailWithError(UrlConnection*, const UrlError& error) override
    {
        outcome.errorCode = error.code;
        ended = true;
    }
};

CrawlOutcome crawlConnectionOutcome(const QString& url)
{
    CrawlLikeDelegate delegate;
    UrlConnection connection(UrlRequest(url, 10), &delegate);
    connection.start();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return delegate.ended; }));
    return delegate.outcome;
}

} // namespace

// Redirects end as they do for a scan's own requests, through the same connection: each redirect
// status followed, the same hop limit, a 3xx that is no redirect answered as it is.
TEST(FetchSyncThroughTheConnection, FollowsRedirectsAsAScanDoes)
{
    ScriptedHttpServer server;
    serveHops(server);
    ASSERT_TRUE(server.start());

    struct Case {
        int status;
        int hops;
        int expectedStatus; // 0: fails with too many redirects
        qsizetype expectedChain;
    };
    const Case cases[] = {
        { 301, 2, 200, 2 },
        { 302, 2, 200, 2 },
        { 303, 2, 200, 2 },
        { 307, 2, 200, 2 },
        { 308, 2, 200, 2 },
        { 300, 1, 300, 0 },
        { 302, 20, 200, 20 },
        { 302, 21, 0, 0 },
    };
    for (const Case& test : cases) {
        const QString url = server.url(QStringLiteral("/hop?n=%1&s=%2").arg(test.hops).arg(test.status));
        FetchRequest request;
        request.url = url;
        request.timeoutSeconds = 10;
        request.followRedirects = FollowRedirects::Yes;
        const Result<FetchResponse> fetched = fetchSync(request);
        const CrawlOutcome crawl = crawlConnectionOutcome(url);
        const std::string label = url.toStdString();
        if (test.expectedStatus == 0) {
            ASSERT_FALSE(fetched.ok()) << label;
            EXPECT_EQ(fetched.error().kind, ErrorKind::Network) << label;
            EXPECT_EQ(crawl.errorCode, int(UrlError::TooManyRedirects)) << label;
            continue;
        }
        ASSERT_TRUE(fetched.ok()) << label << " " << fetched.error().message.toStdString();
        EXPECT_EQ(fetched.value().statusCode, test.expectedStatus) << label;
        EXPECT_EQ(fetched.value().redirectChain.size(), test.expectedChain) << label;
        EXPECT_EQ(crawl.status, test.expectedStatus) << label;
        EXPECT_EQ(crawl.errorCode, 0) << label;
    }
}

// The request's own headers go with every hop on its origin and with none elsewhere, as a scan's
// custom headers do; the time-out holds for a server that stalls after a redirect.
TEST(FetchSyncThroughTheConnection, KeepsCustomHeadersToTheirOriginAndTheTimeOut)
{
    ScriptedHttpServer other;
    other.route("/echo", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, {}, "gate=" + exchange.request.header("X-Gate"));
    });
    ASSERT_TRUE(other.start());
    ScriptedHttpServer site;
    site.route("/echo", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, {}, "gate=" + exchange.request.header("X-Gate"));
    });
    site.route("/to-same", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(302, { { "Location", "/echo" } });
    });
    const QByteArray elsewhere = other.url(QStringLiteral("/echo")).toUtf8();
    site.route("/to-other", [elsewhere](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(302, { { "Location", elsewhere } });
    });
    site.route("/to-stall", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(302, { { "Location", "/stall" } });
    });
    site.route("/stall", ScriptedHttpServer::stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nstart"));
    ASSERT_TRUE(site.start());

    FetchRequest request;
    request.timeoutSeconds = 2;
    request.followRedirects = FollowRedirects::Yes;
    request.handleCookies = HandleCookies::No;
    request.headers.append(qMakePair(QByteArray("X-Gate"), QByteArray("open")));

    request.url = site.url(QStringLiteral("/to-same"));
    Result<FetchResponse> fetched = fetchSync(request);
    ASSERT_TRUE(fetched.ok()) << fetched.error().message.toStdString();
    EXPECT_EQ(fetched.value().body, "gate=open");

    request.url = site.url(QStringLiteral("/to-other"));
    fetched = fetchSync(request);
    ASSERT_TRUE(fetched.ok()) << fetched.error().message.toStdString();
    EXPECT_EQ(fetched.value().body, "gate=");
    EXPECT_EQ(fetched.value().finalUrl, other.url(QStringLiteral("/echo")));

    request.url = site.url(QStringLiteral("/to-stall"));
    QElapsedTimer clock;
    clock.start();
    fetched = fetchSync(request);
    ASSERT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.error().kind, ErrorKind::Timeout);
    EXPECT_LT(clock.elapsed(), 10000);
}

// A cancel ends a fetch whose server says nothing, soon and as a cancel.
TEST(FetchSyncThroughTheConnection, CancelEndsAStalledFetch)
{
    ScriptedHttpServer server;
    server.route("/stall", ScriptedHttpServer::stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"));
    ASSERT_TRUE(server.start());
    std::atomic<bool> cancel { false };
    FetchRequest request;
    request.url = server.url(QStringLiteral("/stall"));
    request.timeoutSeconds = 60;
    request.cancel = &cancel;
    std::thread canceller([&] {
        while (server.requestCount("/stall") == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel = true;
    });
    QElapsedTimer clock;
    clock.start();
    const Result<FetchResponse> fetched = fetchSync(request);
    canceller.join();
    ASSERT_FALSE(fetched.ok());
    EXPECT_EQ(fetched.error().kind, ErrorKind::Cancelled);
    EXPECT_LT(clock.elapsed(), 20000);
}
