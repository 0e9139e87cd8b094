/*
 * Runs UrlConnection against real servers on the loopback address and compares what its delegate
 * was told with what went over the wire. A typical test routes paths on a ScriptedHttpServer,
 * starts it, builds a UrlRequest and calls run(), which turns the event loop until the Recorder
 * has counted an ending. The Recorder reduces callbacks to short strings, so one comparison covers
 * their kind, order and number; its hooks let a test answer, cancel or delete from inside a
 * callback. The connection is given a plain pointer to the Recorder, so the Recorder must be
 * declared first and destroyed last.
 */
#include "GzipBomb.h"
#include "ScriptedHttpServer.h"
#include "TestSupport.h"
#include "TlsTestServer.h"

#include "platform/CookieJar.h"
#include "platform/HttpReasonPhrases.h"
#include "platform/UrlConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace std::chrono_literals;

// The callbacks as one readable line, for comparisons whose failures should be legible.
static std::string joined(const QStringList& events) { return events.join(QStringLiteral(", ")).toStdString(); }
static std::string lastEvent(const QStringList& events)
{
    // QStringList::last() may not be called on an empty list; the empty string lets a test in
    // which nothing happened fail its comparison instead.
    return events.isEmpty() ? std::string() : events.last().toStdString();
}
using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

// Records every callback in order and lets a test steer the answers.
class Recorder : public UrlConnectionDelegate {
public:
    // One entry per callback, except that adjoining data callbacks share one.
    QStringList events;
    std::optional<UrlResponse> response;
    QByteArray body;
    std::optional<UrlError> error;
    QList<AuthenticationChallenge> challenges;
    QList<UrlRequest> proposals;
    // Goes up for success and failure alike. Waiting loops look for a value above 0, and tests
    // then compare with 1 to catch a second ending.
    int endings = 0;

    // Left unset, the proposed request is followed as it is; returning nullopt declines the
    // redirect.
    std::function<std::optional<UrlRequest>(const UrlRequest&)> onRedirect;
    // Left unset, each challenge gets the default handling: a 401 is delivered as the response,
    // and a certificate is judged by the normal rules.
    std::function<ChallengeAnswer(const AuthenticationChallenge&)> onChallenge;
    /// Called at the end of every callback with the callback's name.
    std::function<void(UrlConnection*, const QString&)> after;

    std::optional<UrlRequest> willSendRequest(
        UrlConnection* connection, const UrlRequest& request, const UrlResponse* redirect) override
    {
        // A call without a redirect response would show up as "redirect 0", which no expected list
        // contains.
        events << QStringLiteral("redirect %1").arg(redirect ? redirect->statusCode() : 0);
        proposals << request;
        // The answer is settled before the hook runs. The hook can therefore cancel or delete the
        // connection while this callback still has a decision to return, which is the case the
        // cancelling tests need.
        std::optional<UrlRequest> answer = onRedirect ? onRedirect(request) : std::optional<UrlRequest>(request);
        hook(connection, QStringLiteral("redirect"));
        return answer;
    }
    ChallengeAnswer didReceiveChallenge(UrlConnection* connection, const AuthenticationChallenge& challenge) override
    {
        // Server trust and passwords come through the same callback. Only the password form shows
        // the failure count, so "challenge 1" means that one credential has already been refused.
        events << (challenge.method == AuthenticationChallenge::Method::ServerTrust
                ? QStringLiteral("trust")
                : QStringLiteral("challenge %1").arg(challenge.previousFailureCount));
        challenges << challenge;
        ChallengeAnswer answer = onChallenge ? onChallenge(challenge) : ChallengeAnswer::performDefaultHandling();
        hook(connection, QStringLiteral("challenge"));
        return answer;
    }
    void didReceiveResponse(UrlConnection* connection, const UrlResponse& answer) override
    {
        events << QStringLiteral("response %1").arg(answer.statusCode());
        response = answer;
        hook(connection, QStringLiteral("response"));
    }
    void didReceiveData(UrlConnection* connection, const QByteArray& data) override
    {
        // How many pieces a body comes in depends on the network, so a run of them is noted once.
        // Without this the expected event lists could not be fixed; the bytes themselves are all
        // kept in body.
        if (events.isEmpty() || events.last() != QLatin1String("data"))
            events << QStringLiteral("data");
        body += data;
        hook(connection, QStringLiteral("data"));
    }
    void didFinishLoading(UrlConnection* connection) override
    {
        events << QStringLiteral("finish");
        ++endings;
        hook(connection, QStringLiteral("finish"));
    }
    void didFailWithError(UrlConnection* connection, const UrlError& failure) override
    {
        events << QStringLiteral("fail %1").arg(failure.code);
        error = failure;
        ++endings;
        hook(connection, QStringLiteral("fail"));
    }

private:
    void hook(UrlConnection* connection, const QString& where)
    {
        // The hook may delete the connection, so it comes last in each callback and nothing
        // touches the pointer after it.
        if (after)
            after(connection, where);
    }
};

// Runs one request to its end (or until `limit`) and answers the recorder.
std::unique_ptr<UrlConnection> run(const UrlRequest& request, Recorder& recorder, std::chrono::milliseconds limit = 60s)
{
    // The 16 is the identifier that the redirect chain test reads back through getIdentifier().
    auto connection = std::make_unique<UrlConnection>(request, &recorder, 16);
    connection->start();
    // The result of the wait is dropped on purpose of the callers: a request that was cancelled
    // has no ending, so for it the limit simply runs out. Tests must check the recorder
    // themselves.
    TestSupport::waitUntil([&] { return recorder.endings > 0; }, limit);
    return connection;
}

// Lets the event loop run for a while, for checks that nothing more arrives.
void settle(std::chrono::milliseconds duration = 300ms)
{
    // The condition is never true, so the event loop is served for the whole duration.
    TestSupport::waitUntil([] { return false; }, duration);
}

// HTTP's "deflate" coding means a zlib stream, so the zlib header that follows the length has to
// stay.
QByteArray deflated(const QByteArray& data)
{
    return qCompress(data).mid(4); // qCompress puts a 4-byte length before the zlib stream
}

}

// The phrases become status texts, so they are fixed whatever the server wrote.
TEST(HttpReasonPhrases, FixedEnglishPhraseForEveryCode)
{
    // 299 and 499 have no phrase of their own and fall back to that of their hundred; 999 and 0
    // belong to no known class.
    const QList<QPair<int, QString>> cases {
        { 200, "OK" },
        { 301, "Moved Permanently" },
        { 404, "Not Found" },
        { 429, "Too Many Requests" },
        { 503, "Service Unavailable" },
        { 299, "Success" },
        { 499, "Client Error" },
        { 999, "Unknown Status" },
        { 0, "Unknown Status" },
    };
    for (const auto& [code, phrase] : cases)
        EXPECT_EQ(HttpReasonPhrases::forStatusCode(code), phrase) << code;
}

// Setting a header again replaces it in place, whatever the case of its name.
TEST(UrlRequest, SetHeaderReplacesInPlaceIgnoringCase)
{
    UrlRequest request(QStringLiteral("http://example.test/"));
    request.setHeader("Accept", "a");
    request.setHeader("User-Agent", "u");
    request.setHeader("accept", "b");
    ASSERT_EQ(request.headers().size(), 2);
    // The value comes from the third call, but the position and the spelling "Accept" stay those
    // of the first.
    EXPECT_EQ(request.headers()[0], (UrlRequest::Header { "Accept", "b" }));
    EXPECT_EQ(request.header("ACCEPT"), "b");
    request.removeHeader("user-agent");
    EXPECT_FALSE(request.hasHeader("User-Agent"));
}

// The request goes out with the caller's headers in order and nothing of libcurl's own.
TEST(UrlConnection, SendsExactlyTheGivenHeaders)
{
    ScriptedHttpServer server;
    server.route("/echo", [](auto& exchange) { exchange.respond(200, { { "Content-Type", "text/plain" } }, "ok"); });
    ASSERT_TRUE(server.start());

    struct Case {
        QByteArray method;
        QByteArray body;
        Headers given;
        Headers expected;
    };
    const QByteArray bigBody(2 * 1024 * 1024, 'x'); // large enough for libcurl to want "Expect"
    // In the POST row the caller claims a length of 3 while the body has 2097152 bytes: the real
    // size must go out, and a form Content-Type is added because the caller named none. In the
    // last row the 15 bytes are "a", a zero and 13 more, of which only "a" may arrive.
    const QList<Case> cases {
        // libcurl always writes Host first, with the caller's value.
        { "GET", {}, { { "User-Agent", "Probe/1" }, { "Host", "example.test:8080" }, { "Referer", "http://r.test/" } },
            { { "Host", "example.test:8080" }, { "User-Agent", "Probe/1" }, { "Referer", "http://r.test/" } } },
        { "HEAD", {}, { { "Accept", "text/html" }, { "Accept-Encoding", "gzip, deflate" }, { "Connection", "close" } },
            { { "Host", "127.0.0.1:" + QByteArray::number(server.port()) }, { "Accept", "text/html" },
                { "Accept-Encoding", "gzip, deflate" }, { "Connection", "close" } } },
        { "POST", bigBody, { { "Content-Length", "3" } },
            { { "Host", "127.0.0.1:" + QByteArray::number(server.port()) },
                { "Content-Length", QByteArray::number(bigBody.size()) },
                { "Content-Type", "application/x-www-form-urlencoded" } } },
        // An empty value is still sent; a byte 0 ends its value and never starts a header.
        { "GET", {}, { { "X-Empty", "" }, { "X-Cut", QByteArray("a\0Injected: yes", 15) }, { "X-After", "b" } },
            { { "Host", "127.0.0.1:" + QByteArray::number(server.port()) }, { "X-Empty", "" }, { "X-Cut", "a" },
                { "X-After", "b" } } },
    };
    for (const Case& c : cases) {
        // The server lives through all the cases, so its record grows; the count taken here shows
        // that each case adds exactly one request.
        const int before = static_cast<int>(server.requests().size());
        UrlRequest request(server.url("/echo"));
        request.setMethod(c.method);
        request.setBody(c.body);
        for (const auto& [name, value] : c.given)
            request.setHeader(name, value);
        Recorder recorder;
        run(request, recorder);
        // Stops here if the request did not end, because seen.last() below would then describe an
        // earlier case.
        ASSERT_EQ(recorder.endings, 1) << c.method.constData();
        const QList<ScriptedHttpServer::Request> seen = server.requests();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.last().method, c.method);
        // Compares names, values and order together, so an added, missing or moved header fails
        // it.
        EXPECT_EQ(seen.last().headers, c.expected) << seen.last().head.constData();
        EXPECT_EQ(seen.last().body, c.body);
    }
}

// Compressed bodies arrive decoded, whether or not the request asked for the encoding.
TEST(UrlConnection, DeliversDecodedBodies)
{
    const QByteArray gzipped = TestSupport::readTestData(TARVELIN_TEST_DATA, "http-hello.gz");
    ASSERT_FALSE(gzipped.isEmpty());
    // The stored gzip file must unpack to this same text, 21 bytes repeated 20 times, since both
    // routes are compared with it.
    const QByteArray plain = QByteArray("hello, decoded world\n").repeated(20);
    ScriptedHttpServer server;
    server.route("/gzip", [&](auto& exchange) { exchange.respond(200, { { "Content-Encoding", "gzip" } }, gzipped); });
    server.route("/deflate", [&](auto& exchange) {
        exchange.respond(200, { { "Content-Encoding", "deflate" } }, deflated(plain));
    });
    ASSERT_TRUE(server.start());

    for (const char* path : { "/gzip", "/deflate" }) {
        // The routes ignore Accept-Encoding and compress regardless, so the second pass delivers a
        // coding that was not requested.
        for (const bool ask : { true, false }) {
            UrlRequest request(server.url(path));
            if (ask)
                request.setHeader("Accept-Encoding", "gzip, deflate");
            Recorder recorder;
            run(request, recorder);
            EXPECT_EQ(joined(recorder.events), "response 200, data, finish") << path << ask;
            EXPECT_EQ(recorder.body, plain) << path << ask;
        }
    }
}

// The response carries our phrase, joined repeated headers, MIME type, charset and length.
TEST(UrlConnection, DescribesTheResponse)
{
    ScriptedHttpServer server;
    server.route("/page", [](auto& exchange) {
        // A 404 is an ordinary response for the connection: it ends in "finish", not in "fail".
        // The two X-Twice lines differ in case to show that repeated headers are matched without
        // regard to it.
        exchange.respond(404,
            { { "Content-Type", "Text/HTML; charset=\"ISO-8859-1\"" }, { "X-Twice", "a" }, { "x-twice", "b" } },
            "missing");
    });
    ASSERT_TRUE(server.start());
    Recorder recorder;
    run(UrlRequest(server.url("/page")), recorder);
    ASSERT_TRUE(recorder.response);
    const UrlResponse& response = *recorder.response;
    EXPECT_TRUE(response.isHttp());
    EXPECT_EQ(response.url(), server.url("/page"));
    EXPECT_EQ(response.statusCode(), 404);
    EXPECT_EQ(response.reasonPhrase(), "Not Found");
    EXPECT_EQ(response.valueForHeader("X-TWICE"), "a, b");
    EXPECT_EQ(response.mimeType(), "text/html");
    EXPECT_EQ(response.textEncodingName(), "ISO-8859-1");
    // The length of "missing", taken from the Content-Length that respond() adds by itself.
    EXPECT_EQ(response.expectedContentLength(), 7);
    EXPECT_EQ(joined(recorder.events), "response 404, data, finish");
}

// Failures of the network or the server end in the failure callback with their own code.
TEST(UrlConnection, NetworkFailuresHaveTheirCodes)
{
    // Starting and stopping a server yields a port on which nobody listens any more, so connecting
    // to it is refused.
    ScriptedHttpServer closed;
    ASSERT_TRUE(closed.start());
    const QString refusedUrl = closed.url("/nobody");
    closed.stop();

    ScriptedHttpServer server;
    // Promises 100 bytes, sends 5 and closes. The response and the 5 bytes are delivered before
    // the loss is known, so the failure comes as the third event.
    server.route("/cut", [](auto& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
        exchange.closeAfter();
    });
    server.route("/garbage", [](auto& exchange) {
        exchange.write("SPEAKING NONSENSE\r\n\r\n");
        exchange.closeAfter();
    });
    ASSERT_TRUE(server.start());

    // The unescaped space in the last URL makes it invalid, so that request fails although its
    // server is running.
    const QList<QPair<QString, QStringList>> cases {
        { refusedUrl, { "fail -1004" } },
        { server.url("/cut"), { "response 200", "data", "fail -1005" } },
        { server.url("/garbage"), { "fail -1011" } },
        { QStringLiteral("http://127.0.0.1:%1/a b").arg(server.port()), { "fail -1000" } },
    };
    for (const auto& [url, expected] : cases) {
        Recorder recorder;
        run(UrlRequest(url), recorder);
        EXPECT_EQ(joined(recorder.events), joined(expected)) << qPrintable(url);
    }
}

// Redirects are followed hop by hop, each one offered to the delegate before it is sent.
TEST(UrlConnection, FollowsRedirectChainAskingTheDelegate)
{
    ScriptedHttpServer server;
    // The first hop gives a relative Location with a query and the second an absolute one, so both
    // forms are resolved.
    server.route("/a", [&](auto& exchange) { exchange.respond(301, { { "Location", "/b?x=1" } }, "moved"); });
    server.route("/b", [&](auto& exchange) { exchange.respond(302, { { "Location", server.url("/c").toUtf8() } }); });
    server.route("/c", [](auto& exchange) { exchange.respond(200, {}, "final"); });
    ASSERT_TRUE(server.start());

    UrlRequest request(server.url("/a"));
    // Set by hand so that the proposal below can be checked for having dropped it; a Host kept
    // across hops would name the wrong server once a redirect leads elsewhere.
    request.setHeader("Host", "127.0.0.1:" + QByteArray::number(server.port()));
    Recorder recorder;
    const auto connection = run(request, recorder);
    EXPECT_EQ(joined(recorder.events), "redirect 301, redirect 302, response 200, data, finish");
    EXPECT_EQ(recorder.body, "final");
    // Three requests are sent but two are proposed: the first one is not offered to the delegate.
    ASSERT_EQ(recorder.proposals.size(), 2);
    EXPECT_EQ(recorder.proposals[0].url(), server.url("/b?x=1"));
    EXPECT_FALSE(recorder.proposals[0].hasHeader("Host")) << "the old Host must not follow the redirect";
    EXPECT_EQ(recorder.response->url(), server.url("/c"));
    // currentRequest() moves along with the hops and ends at the final address, not at the one the
    // connection was made with.
    EXPECT_EQ(connection->currentRequest().url(), server.url("/c"));
    EXPECT_EQ(connection->getIdentifier(), 16);
}

// 301, 302 and 303 turn a POST into a GET without body; 307 and 308 repeat it as it was.
TEST(UrlConnection, RedirectOfPostKeepsOrDropsTheBody)
{
    ScriptedHttpServer server;
    // Captured by reference, so one route serves all five codes; the loop sets it before each
    // request is made.
    int status = 0;
    server.route("/form", [&](auto& exchange) { exchange.respond(status, { { "Location", "/landing" } }); });
    server.route("/landing", [](auto& exchange) { exchange.respond(200, {}, "landed"); });
    ASSERT_TRUE(server.start());

    const QList<QPair<int, bool>> cases { { 301, false }, { 302, false }, { 303, false }, { 307, true },
        { 308, true } };
    for (const auto& [code, keepsPost] : cases) {
        status = code;
        UrlRequest request(server.url("/form"));
        request.setMethod("POST");
        request.setBody("user=a&pass=b");
        Recorder recorder;
        run(request, recorder);
        // Only after a finished run is the server's last request known to be the landing one.
        ASSERT_EQ(lastEvent(recorder.events), "finish") << code;
        const ScriptedHttpServer::Request landing = server.requests().last();
        EXPECT_EQ(landing.path, "/landing");
        EXPECT_EQ(landing.method, keepsPost ? "POST" : "GET") << code;
        EXPECT_EQ(landing.body, keepsPost ? QByteArray("user=a&pass=b") : QByteArray()) << code;
        // The Content-Type describes the body, so it has to disappear with it: a GET after 303 has
        // none, the repeated POST after 307 keeps it.
        EXPECT_EQ(landing.hasHeader("Content-Type"), keepsPost) << code;
    }
}

// A delegate that declines the redirect receives the 3xx and its body as the answer.
TEST(UrlConnection, DeclinedRedirectDeliversTheRedirectResponse)
{
    ScriptedHttpServer server;
    server.route("/a", [](auto& exchange) { exchange.respond(302, { { "Location", "/b" } }, "see b"); });
    ASSERT_TRUE(server.start());
    Recorder recorder;
    // nullopt means "do not follow"; the 302 then counts as the final answer instead of an error.
    recorder.onRedirect = [](const UrlRequest&) { return std::nullopt; };
    run(UrlRequest(server.url("/a")), recorder);
    EXPECT_EQ(joined(recorder.events), "redirect 302, response 302, data, finish");
    EXPECT_EQ(recorder.body, "see b");
    EXPECT_EQ(recorder.response->valueForHeader("Location"), "/b");
    EXPECT_EQ(server.requestCount("/b"), 0);
}

// An endless redirect loop ends in the too-many-redirects failure after the limit.
TEST(UrlConnection, RedirectLoopFailsWithTooManyRedirects)
{
    ScriptedHttpServer server;
    server.route("/loop", [](auto& exchange) {
        // Reads the hop number after '=' and sends the client to the next one: "/loop?n=4" leads
        // to "/loop?n=5". Each address is new, so the loop can be stopped only by counting hops,
        // not by recognising a repeated URL.
        const int hop = exchange.request.target.mid(exchange.request.target.indexOf('=') + 1).toInt();
        exchange.respond(302, { { "Location", "/loop?n=" + QByteArray::number(hop + 1) } });
    });
    ASSERT_TRUE(server.start());
    Recorder recorder;
    run(UrlRequest(server.url("/loop?n=0")), recorder);
    ASSERT_TRUE(recorder.error);
    EXPECT_EQ(recorder.error->code, UrlError::TooManyRedirects);
    EXPECT_EQ(recorder.error->code, -1007);
    // The first request plus 20 followed redirects make 21 requests. The 302 that answers the 21st
    // is over the limit, so it produces the failure without being offered to the delegate.
    EXPECT_EQ(recorder.events.count("redirect 302"), 20);
    EXPECT_EQ(recorder.endings, 1);
    EXPECT_EQ(server.requestCount("/loop"), 21);
}

// A silence as long as the time-out fails the request, before the headers or in the body.
TEST(UrlConnection, SilenceFailsWithTimedOut)
{
    ScriptedHttpServer server;
    // The pause is far longer than the client's time-out, and it ends early when the server stops.
    server.route("/mute", [](auto& exchange) { exchange.pause(20s); });
    // Sends a burst before falling silent, which tests the time-out in the middle of a body, after
    // the response callback.
    server.route("/stall", [](auto& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial");
        exchange.pause(20s);
    });
    ASSERT_TRUE(server.start());
    for (const char* path : { "/mute", "/stall" }) {
        // The second argument is the time-out in seconds.
        UrlRequest request(server.url(path), 2.0);
        Recorder recorder;
        QElapsedTimer clock;
        clock.start();
        run(request, recorder, 60s);
        ASSERT_TRUE(recorder.error) << path;
        EXPECT_EQ(recorder.error->code, -1001) << path;
        EXPECT_EQ(recorder.error->description, "The request timed out");
        // About the time-out itself: libcurl's averaged low-speed check alone takes several
        // seconds longer after a burst of data.
        EXPECT_GE(clock.elapsed(), 1900) << path;
        EXPECT_LT(clock.elapsed(), 3600) << path;
        EXPECT_EQ(recorder.endings, 1);
    }
}

// A download that keeps moving is never cut, however much longer than the time-out it takes.
TEST(UrlConnection, SlowSteadyDownloadOutlastsTheTimeout)
{
    ScriptedHttpServer server;
    server.route("/slow", [](auto& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n");
        // Ten pieces of 40 bytes, each after 300 ms, fill the announced 400 bytes in about 3
        // seconds. That is three times the time-out of 1 second, while no single gap comes near
        // it.
        for (int i = 0; i < 10; ++i) {
            if (!exchange.pause(300ms))
                return;
            exchange.write(QByteArray(40, 'a' + static_cast<char>(i)));
        }
    });
    ASSERT_TRUE(server.start());
    Recorder recorder;
    QElapsedTimer clock;
    clock.start();
    run(UrlRequest(server.url("/slow"), 1.0), recorder, 20s);
    EXPECT_EQ(lastEvent(recorder.events), "finish");
    EXPECT_EQ(recorder.body.size(), 400);
    // Proves that the download really outlasted the time-out; without it a server that sent
    // everything at once would pass as well.
    EXPECT_GE(clock.elapsed(), 2500);
}

// A body dripped just fast enough to pass the idle watch is cut at the request's deadline.
TEST(UrlConnection, DrippedBodyIsCutAtTheDeadline)
{
    ScriptedHttpServer server;
    server.route("/drip", [](auto& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // A byte every 100 ms keeps each gap well under the 1 second time-out, and 100000 bytes at
        // that rate would need almost three hours. The loop ends when the client has gone or the
        // server stops.
        while (exchange.pause(100ms) && exchange.write("x")) { }
    });
    ASSERT_TRUE(server.start());
    UrlRequest request(server.url("/drip"), 1.0);
    // Set explicitly because the deadline derived from a 1 second time-out would be 300 seconds.
    request.setDeadlineSeconds(2.0);
    Recorder recorder;
    QElapsedTimer clock;
    clock.start();
    run(request, recorder, 60s);
    ASSERT_TRUE(recorder.error);
    EXPECT_EQ(recorder.error->code, UrlError::TimedOut);
    EXPECT_GE(clock.elapsed(), 1900);
    // Shows that the cut fell within a moving body and was not a time-out before the first byte.
    EXPECT_FALSE(recorder.body.isEmpty());
    EXPECT_EQ(recorder.endings, 1);
    server.stop();
}

// Time-outs nobody means (infinite, huge, zero, negative, not a number) become the default, and
// a request carrying one still runs; the deadline is ten times the time-out, five minutes at least.
TEST(UrlRequest, AbsurdTimeoutsFallBackToTheDefault)
{
    // Worked through: 0.5 gives 5, which is raised to the minimum of 300; 45 gives 450; the
    // default 60 gives 600. A whole day, 86400, is still accepted as it stands.
    const struct {
        double given;
        double timeout;
        double deadline;
    } cases[] = {
        { 1e300, 60, 600 },
        { std::numeric_limits<double>::infinity(), 60, 600 },
        { -5, 60, 600 },
        { 0, 60, 600 },
        { std::numeric_limits<double>::quiet_NaN(), 60, 600 },
        { 0.5, 0.5, 300 },
        { 45, 45, 450 },
        { 86400, 86400, 864000 },
    };
    for (const auto& c : cases) {
        const UrlRequest request(QStringLiteral("http://127.0.0.1/"), c.given);
        EXPECT_EQ(request.timeoutSeconds(), c.timeout) << c.given;
        EXPECT_EQ(request.deadlineSeconds(), c.deadline) << c.given;
    }

    ScriptedHttpServer server;
    server.route("/hello", [](auto& exchange) { exchange.respond(200, {}, "hello"); });
    ASSERT_TRUE(server.start());
    for (const double absurd : { 1e300, -1.0, std::numeric_limits<double>::infinity() }) {
        UrlRequest request(server.url("/hello"));
        // Goes through the setter, whereas the table above used the constructor; both ways in have
        // to catch such values.
        request.setTimeoutSeconds(absurd);
        Recorder recorder;
        run(request, recorder, 30s);
        EXPECT_EQ(joined(recorder.events), "response 200, data, finish") << absurd;
    }
    server.stop();
}

// Every body stops at the request's limit, counted after decoding: an endless body, a small
// compressed body that inflates without end and a local file all fail with the size error once
// past it, having delivered no more than the limit; a body of exactly the limit is read whole.
TEST(UrlConnection, BodiesStopAtTheirLimit)
{
    // The limit is a whole number of inflated pieces, and the error text checked below states it
    // as 3 MB; changing one means changing the other.
    constexpr qint64 limit = 3 * GzipBomb::pieceInflatedBytes;
    const GzipBomb bomb;
    ScriptedHttpServer server;
    server.route("/endless", [](auto& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
        const QByteArray piece(64 * 1024, 'a');
        // Bounded only so a broken client cannot keep the server busy for ever.
        for (int i = 0; i < 100000 && exchange.write(piece); ++i) { }
    });
    // The gzip header goes out once and is followed by the same compressed piece over and over, so
    // few bytes on the wire become a very large body. A limit that counted received bytes would
    // let far too much through.
    server.route("/bomb", [&bomb](auto& exchange) {
        exchange.write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n");
        if (!exchange.write(bomb.head))
            return;
        for (int i = 0; i < 100000 && exchange.write(bomb.piece); ++i) { }
    });
    // The lambda may use limit without capturing it because it is a compile-time constant.
    server.route("/exact", [](auto& exchange) { exchange.respond(200, {}, QByteArray(limit, 'e')); });
    ASSERT_TRUE(server.start());

    QTemporaryDir folder;
    QFile big(folder.filePath("big.html"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest file that must fail; together with the "/exact" route
    // it fixes the boundary on both sides.
    big.write(QByteArray(limit + 1, 'f'));
    // Closing flushes the buffered bytes, so the connection finds the file at its full length.
    big.close();

    for (const QString& url :
        { server.url("/endless"), server.url("/bomb"), QUrl::fromLocalFile(big.fileName()).toString() }) {
        UrlRequest request(url);
        // Needed by the local file; the two http URLs are not affected by it.
        request.setAllowsFileUrls(true);
        request.setMaximumBodyBytes(limit);
        Recorder recorder;
        run(request, recorder, 60s);
        ASSERT_TRUE(recorder.error) << qPrintable(url);
        EXPECT_EQ(recorder.error->code, UrlError::DataLengthExceedsMaximum) << qPrintable(url);
        EXPECT_EQ(recorder.error->description, "Resource exceeds maximum size (3 MB)");
        // Part of the body may have been delivered before the limit was reached, so an upper bound
        // is checked instead of a fixed size.
        EXPECT_LE(recorder.body.size(), limit) << qPrintable(url);
        EXPECT_EQ(recorder.endings, 1);
    }

    UrlRequest exact(server.url("/exact"));
    exact.setMaximumBodyBytes(limit);
    Recorder recorder;
    run(exact, recorder, 60s);
    EXPECT_EQ(lastEvent(recorder.events), "finish");
    EXPECT_EQ(recorder.body.size(), limit);
    EXPECT_EQ(UrlRequest().maximumBodyBytes(), 50 * 1024 * 1024);
    server.stop();
}

// A 401 is offered as a challenge with this request's failure count; a credential answers it
// for this request only, the default delivers the 401, cancel ends everything.
TEST(UrlConnection, AnswersPasswordChallenges)
{
    ScriptedHttpServer server;
    server.route("/private", [](auto& exchange) {
        // Basic authentication sends "user:password" in base64, so comparing the whole header
        // value accepts precisely this pair.
        if (exchange.request.header("Authorization") == "Basic " + QByteArray("ann:secret").toBase64())
            exchange.respond(200, {}, "welcome");
        else
            exchange.respond(401, { { "WWW-Authenticate", "Basic realm=\"Staff Area\"" } }, "who are you");
    });
    ASSERT_TRUE(server.start());

    Recorder answering;
    answering.onChallenge = [](const AuthenticationChallenge& challenge) {
        // The first answer is wrong on purpose: the server refuses it, the count rises from 0 to
        // 1, and the second challenge then gets the right password.
        return ChallengeAnswer::useCredential("ann", challenge.previousFailureCount == 0 ? "wrong" : "secret");
    };
    run(UrlRequest(server.url("/private")), answering);
    EXPECT_EQ(joined(answering.events), "challenge 0, challenge 1, response 200, data, finish");
    EXPECT_EQ(answering.body, "welcome");
    ASSERT_EQ(answering.challenges.size(), 2);
    const AuthenticationChallenge& first = answering.challenges.first();
    EXPECT_EQ(first.method, AuthenticationChallenge::Method::HttpBasic);
    EXPECT_EQ(first.host, "127.0.0.1");
    EXPECT_EQ(first.port, server.port());
    EXPECT_EQ(first.realm, "Staff Area");
    // The refused response travels with the challenge, since it is not reported through the
    // response callback while the challenge is open.
    ASSERT_TRUE(first.failureResponse);
    EXPECT_EQ(first.failureResponse->statusCode(), 401);

    // Runs after a successful login to the same address. It must start again at "challenge 0", and
    // its request must carry no Authorization header.
    Recorder defaulting;
    run(UrlRequest(server.url("/private")), defaulting);
    EXPECT_EQ(joined(defaulting.events), "challenge 0, response 401, data, finish");
    EXPECT_EQ(defaulting.body, "who are you");
    EXPECT_FALSE(server.requests().last().hasHeader("Authorization")) << "a credential is for its own request only";

    Recorder cancelling;
    cancelling.onChallenge = [](const AuthenticationChallenge&) { return ChallengeAnswer::cancel(); };
    // A cancelled request reports no ending, so run() waits until its limit; one second keeps the
    // test short.
    const auto connection = run(UrlRequest(server.url("/private")), cancelling, 1s);
    settle();
    EXPECT_EQ(joined(cancelling.events), "challenge 0");
    EXPECT_EQ(connection->state(), UrlConnection::State::Cancelled);
}

// Cancelling or deleting the connection inside any callback ends the sequence there.
TEST(UrlConnection, CancelInsideAnyCallbackEndsTheSequence)
{
    ScriptedHttpServer server;
    server.route("/hop", [](auto& exchange) { exchange.respond(302, { { "Location", "/body" } }); });
    server.route("/body", [](auto& exchange) {
        // Half of the body, a gap, then the other half, so that a cancel in the first data
        // callback happens while more data is still to come.
        exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n0123456789");
        exchange.pause(200ms);
        exchange.write("abcdefghij");
    });
    ASSERT_TRUE(server.start());

    const QStringList full { "redirect 302", "response 200", "data", "finish" };
    for (const QString& where : { QStringLiteral("redirect"), QStringLiteral("response"), QStringLiteral("data") }) {
        // Each of the three callbacks is tried with both ways of stopping, six runs in all.
        for (const bool destroy : { false, true }) {
            Recorder recorder;
            // Built by hand and not through run(), because the hook below needs access to the
            // owning pointer before the connection starts.
            auto connection = std::make_unique<UrlConnection>(UrlRequest(server.url("/hop")), &recorder);
            recorder.after = [&](UrlConnection* current, const QString& name) {
                if (name != where)
                    return;
                EXPECT_EQ(current, connection.get());
                if (destroy) {
                    // Deletes the connection while it is still inside its own callback. It must
                    // therefore not use its members once the delegate returns.
                    connection.reset();
                    return;
                }
                current->cancel();
                // The second call finds the connection already cancelled and must change nothing.
                current->cancel();
            };
            connection->start();
            // The number of events up to and including the stopping one: "response" is at index 1
            // of the full sequence, so stop is 2 and the expected list is its first two entries.
            const qsizetype stop = full.indexOf(where == "redirect" ? "redirect 302"
                                           : where == "response"    ? "response 200"
                                                                    : "data")
                + 1;
            // Up to the callback that stops it, then long enough for the rest of the body to
            // have come, were it still delivered.
            EXPECT_TRUE(TestSupport::waitUntil([&] { return recorder.events.size() >= stop; }, 30s))
                << qPrintable(where);
            // Longer than the server's pause of 200 ms, so the second half of the body has left
            // the server by then.
            settle(500ms);
            EXPECT_EQ(joined(recorder.events), joined(full.mid(0, stop))) << qPrintable(where) << destroy;
            // Null after the deleting variant, which leaves no state to look at.
            if (connection) {
                EXPECT_EQ(connection->state(), UrlConnection::State::Cancelled);
                connection->cancel();
            }
        }
    }
}

// A Digest credential takes libcurl one more exchange inside the same transfer; neither that
// exchange's 401 nor its body reaches the delegate.
TEST(UrlConnection, DigestCredentialHidesTheInnerExchange)
{
    ScriptedHttpServer server;
    server.route("/digest", [](auto& exchange) {
        // The handler looks at the scheme and the user name but does not compute the hash, as the
        // test is about the sequence of callbacks and not about the arithmetic of Digest.
        if (exchange.request.header("Authorization").startsWith("Digest ")
            && exchange.request.header("Authorization").contains("username=\"ann\""))
            exchange.respond(200, {}, "welcome");
        else
            exchange.respond(
                401, { { "WWW-Authenticate", "Digest realm=\"Vault\", nonce=\"abc123\", qop=\"auth\"" } }, "denied");
    });
    ASSERT_TRUE(server.start());
    Recorder recorder;
    recorder.onChallenge
        = [](const AuthenticationChallenge&) { return ChallengeAnswer::useCredential("ann", "secret"); };
    run(UrlRequest(server.url("/digest")), recorder);
    // A "challenge 1" here would mean that the inner 401 was mistaken for a refused credential,
    // and a "response 401" that it was passed on as the answer.
    EXPECT_EQ(joined(recorder.events), "challenge 0, response 200, data, finish");
    EXPECT_EQ(recorder.body, "welcome");
    ASSERT_FALSE(recorder.challenges.isEmpty());
    EXPECT_EQ(recorder.challenges.first().method, AuthenticationChallenge::Method::HttpDigest);
    EXPECT_EQ(recorder.challenges.first().realm, "Vault");
}

// Cancelling inside the challenge callback wins over the answer it returns.
TEST(UrlConnection, CancelInsideChallengeWinsOverTheAnswer)
{
    ScriptedHttpServer server;
    server.route("/guarded", [](auto& exchange) {
        exchange.respond(401, { { "WWW-Authenticate", "Basic realm=\"x\"" } });
    });
    ASSERT_TRUE(server.start());
    Recorder recorder;
    recorder.onChallenge = [](const AuthenticationChallenge&) { return ChallengeAnswer::useCredential("u", "p"); };
    // Runs after onChallenge has chosen the credential but before the callback returns it, so the
    // connection is handed a usable answer after it was cancelled.
    recorder.after = [](UrlConnection* connection, const QString&) { connection->cancel(); };
    const auto connection = run(UrlRequest(server.url("/guarded")), recorder, 1s);
    settle();
    EXPECT_EQ(joined(recorder.events), "challenge 0");
    // A second request would show that the credential was still sent.
    EXPECT_EQ(server.requestCount("/guarded"), 1);
}

// Requests to the loopback address never go through a proxy named in the environment.
TEST(UrlConnection, LoopbackIgnoresProxyEnvironment)
{
    ScriptedHttpServer server;
    server.route("/direct", [](auto& exchange) { exchange.respond(200, {}, "direct"); });
    ASSERT_TRUE(server.start());
    // The environment belongs to the whole process, so the old value is kept and put back before
    // the result is checked; later tests would otherwise inherit the dead proxy.
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:9"); // nothing listens on the discard port
    Recorder recorder;
    run(UrlRequest(server.url("/direct")), recorder);
    if (saved.isEmpty())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    // Had the proxy been used, the connection to it would have failed and the body would be empty.
    EXPECT_EQ(recorder.body, "direct");
}

// A callback may run a nested event loop (a modal dialog): its connection's next callback waits
// until it has returned, and nothing is lost or doubled.
TEST(UrlConnection, NestedEventLoopInCallbackKeepsTheOrder)
{
    ScriptedHttpServer server;
    server.route("/page", [](auto& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n");
        exchange.pause(100ms); // the body arrives while the nested loop runs
        exchange.write(QByteArray(50000, 'p'));
    });
    ASSERT_TRUE(server.start());
    Recorder recorder;
    // True while the nested loop runs, so the hook can tell a callback that broke in from one that
    // waited its turn.
    bool inside = false;
    int callbacksInside = 0;
    recorder.after = [&](UrlConnection*, const QString& name) {
        if (inside) {
            ++callbacksInside;
            return;
        }
        // Only the response callback opens a nested loop; the data and finish callbacks that
        // follow return at once.
        if (name != "response")
            return;
        inside = true;
        QEventLoop loop;
        // The loop runs for 300 ms and the body comes after about 100, so data is ready while the
        // response callback is still on the stack.
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        inside = false;
    };
    run(UrlRequest(server.url("/page")), recorder);
    EXPECT_EQ(callbacksInside, 0);
    EXPECT_EQ(joined(recorder.events), "response 200, data, finish");
    // Data that arrived during the nested loop must be held back and delivered later: a lost piece
    // makes this smaller, a repeated one larger.
    EXPECT_EQ(recorder.body.size(), 50000);
}

// Cancelling before the first callback, or after the last, is harmless.
// Whatever the URL, start() returns before any callback: a plain http request may begin its
// transfer inside it, every other kind (and every failure) is told from the event loop.
TEST(UrlConnection, StartReturnsBeforeAnyCallback)
{
    // No routes are set, so the server answers each path with its 404, which is enough to see a
    // complete sequence.
    ScriptedHttpServer server;
    ASSERT_TRUE(server.start());
    // The upper-case scheme must behave like the normal one. The others fail in different ways: an
    // unclosed IPv6 bracket and an empty string are bad URLs, while the ftp one is well formed but
    // not supported.
    const struct {
        QString url;
        std::string expected;
    } cases[] = {
        { server.url("/x"), "response 404, data, finish" },
        { server.url("/x").replace(QLatin1String("http://"), QLatin1String("HTTP://")), "response 404, data, finish" },
        { QStringLiteral("http://[::1"), "fail " + std::to_string(UrlError::BadUrl) },
        { QStringLiteral("ftp://127.0.0.1/x"), "fail " + std::to_string(UrlError::UnsupportedUrl) },
        { QString(), "fail " + std::to_string(UrlError::BadUrl) },
    };
    for (const auto& test : cases) {
        Recorder recorder;
        UrlConnection connection(UrlRequest(test.url), &recorder);
        connection.start();
        // Checked before the event loop gets a turn, so an event here could have come only from
        // inside start().
        EXPECT_TRUE(recorder.events.isEmpty()) << test.url.toStdString();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return recorder.endings > 0; }, 60s)) << test.url.toStdString();
        EXPECT_EQ(joined(recorder.events), test.expected) << test.url.toStdString();
    }
}

// As start() makes no callback itself, a cancel right after it still precedes the first one, and
// then none may follow. After the ending a cancel must add no event either.
TEST(UrlConnection, CancelBeforeStartOrAfterEndIsHarmless)
{
    ScriptedHttpServer server;
    ASSERT_TRUE(server.start());
    Recorder early;
    // This connection never reports an ending, so settle() takes the place of run() to give a
    // stray callback time to appear.
    UrlConnection unstarted(UrlRequest(server.url("/x")), &early);
    unstarted.start();
    unstarted.cancel();
    unstarted.cancel();
    settle();
    EXPECT_TRUE(early.events.isEmpty());

    Recorder late;
    const auto finished = run(UrlRequest(server.url("/x")), late);
    finished->cancel();
    finished->cancel();
    settle(100ms);
    EXPECT_EQ(joined(late.events), "response 404, data, finish");
}

// Many requests at once on the shared multi handle each end exactly once with their own body.
TEST(UrlConnection, ManyConcurrentRequestsEachEndOnce)
{
    ScriptedHttpServer server;
    server.route("/n", [](auto& exchange) {
        // The delay depends on the length of the target: "/n?i=7" has 6 characters and waits 60
        // ms, "/n?i=12" has 7 and waits none. Later requests thus finish before earlier ones.
        exchange.pause(std::chrono::milliseconds(exchange.request.target.size() % 7 * 10));
        // Each body begins with its own target, so data delivered to the wrong connection is
        // noticed.
        exchange.respond(200, {}, exchange.request.target + QByteArray(3000, '.'));
    });
    ASSERT_TRUE(server.start());
    constexpr int count = 50;
    // Sized at once and not grown, because each connection holds a pointer to its element and a
    // reallocation would move them. Declared before the connections, so it also outlives them.
    std::vector<Recorder> recorders(count);
    std::vector<std::unique_ptr<UrlConnection>> connections;
    for (int i = 0; i < count; ++i) {
        connections.push_back(
            std::make_unique<UrlConnection>(UrlRequest(server.url(QStringLiteral("/n?i=%1").arg(i))), &recorders[i]));
        connections.back()->start();
    }
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return std::all_of(recorders.begin(), recorders.end(), [](const Recorder& r) { return r.endings > 0; });
        },
        20s));
    // Leaves time for a second ending or late data, which the exact event lists below would
    // reveal.
    settle(200ms);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(joined(recorders[i].events), "response 200, data, finish") << i;
        EXPECT_EQ(recorders[i].body, "/n?i=" + QByteArray::number(i) + QByteArray(3000, '.')) << i;
    }
}

// "file:" URLs are read by the connection itself, and only when the request allows them.
TEST(UrlConnection, ReadsLocalFilesOnlyWhenAllowed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile page(folder.filePath("page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    const QByteArray content = "<html><body>" + QByteArray(300000, 'z') + "</body></html>";
    page.write(content);
    page.close();
    // Builds the URL through QUrl so that special characters in the temporary path are escaped.
    const QString pageUrl = QUrl::fromLocalFile(page.fileName()).toString();

    UrlRequest allowed(pageUrl);
    allowed.setAllowsFileUrls(true);
    Recorder reader;
    run(allowed, reader);
    // A file has no HTTP status, so the response reports 0 and holds no header fields, but it
    // still has a type and a length.
    EXPECT_EQ(joined(reader.events), "response 0, data, finish");
    EXPECT_EQ(reader.body, content);
    ASSERT_TRUE(reader.response);
    EXPECT_FALSE(reader.response->isHttp());
    EXPECT_EQ(reader.response->mimeType(), "text/html");
    // The size of the file: 300000 filler bytes plus 26 of markup.
    EXPECT_EQ(reader.response->expectedContentLength(), content.size());
    EXPECT_TRUE(reader.response->headerFields().isEmpty());

    struct Case {
        QString url;
        bool allow;
        int code;
    };
    // The first row names a file that exists and was read a moment ago; only the missing
    // permission makes it fail, with the same code as an unsupported scheme.
    const QList<Case> failures {
        { pageUrl, false, UrlError::UnsupportedUrl },
        { QUrl::fromLocalFile(folder.filePath("absent.html")).toString(), true, UrlError::FileDoesNotExist },
        { QUrl::fromLocalFile(folder.path()).toString(), true, UrlError::FileIsDirectory },
        { QStringLiteral("ftp://127.0.0.1/file"), true, UrlError::UnsupportedUrl },
        // A device would be read for ever.
        { QStringLiteral("file:///dev/zero"), true, UrlError::FileIsNotRegular },
    };
    for (const Case& c : failures) {
        UrlRequest request(c.url);
        request.setAllowsFileUrls(c.allow);
        Recorder recorder;
        run(request, recorder);
        ASSERT_TRUE(recorder.error) << qPrintable(c.url);
        EXPECT_EQ(recorder.error->code, c.code) << qPrintable(c.url);
        // The failure is the sole event: each of these is refused before a response is announced.
        EXPECT_EQ(recorder.events.size(), 1) << qPrintable(c.url);
    }
    EXPECT_EQ(UrlError::withCode(UrlError::FileIsDirectory).description, "file is directory");
}

// A redirect can never lead to a local file, even when the first request allowed them.
TEST(UrlConnection, RedirectToFileIsRefused)
{
    ScriptedHttpServer server;
    server.route("/evil", [](auto& exchange) { exchange.respond(302, { { "Location", "file:///etc/passwd" } }); });
    ASSERT_TRUE(server.start());
    UrlRequest request(server.url("/evil"));
    // The permission covers the address the caller wrote, not one chosen by a server, so it is
    // granted here to show that it does not help the redirect.
    request.setAllowsFileUrls(true);
    Recorder recorder;
    run(request, recorder);
    // The redirect is offered to the delegate first, and the Recorder accepts it; the refusal
    // comes afterwards, from the connection.
    EXPECT_EQ(joined(recorder.events), "redirect 302, fail -1002");
}

// With cookie handling on, cookies set by every hop are stored before the next hop is sent.
TEST(UrlConnection, StoresAndSendsCookiesOnlyWhenHandlingThem)
{
    ScriptedHttpServer server;
    // Two separate Set-Cookie lines in the redirect itself: both have to be in the jar before
    // "/home" is requested.
    server.route("/login", [](auto& exchange) {
        exchange.respond(302,
            { { "Location", "/home" }, { "Set-Cookie", "session=abc; Path=/" },
                { "Set-Cookie", "theme=dark; Path=/" } });
    });
    server.route("/home", [](auto& exchange) {
        exchange.respond(200, { { "Set-Cookie", "seen=1; Path=/" } }, "home");
    });
    ASSERT_TRUE(server.start());

    for (const bool handle : { true, false }) {
        // A fresh jar for each pass, so the pass without cookie handling cannot find what the
        // first one stored.
        CookieJar jar;
        UrlRequest request(server.url("/login"));
        request.setHandlesCookies(handle);
        request.setCookieJar(&jar);
        Recorder recorder;
        run(request, recorder);
        ASSERT_EQ(lastEvent(recorder.events), "finish");
        const ScriptedHttpServer::Request home = server.requests().last();
        // The "seen" cookie is missing from this header because it is set by the very response to
        // this request. It does count in the jar: session, theme and seen make 3.
        EXPECT_EQ(home.header("Cookie"), handle ? QByteArray("session=abc; theme=dark") : QByteArray()) << handle;
        EXPECT_EQ(jar.allCookies().size(), handle ? 3 : 0) << handle;
    }

    // The next connection sends what the jar holds.
    CookieJar jar;
    // Put into the jar by hand, which shows that sending does not depend on the cookie having come
    // from a response.
    Cookie cookie;
    cookie.name = "token";
    cookie.value = "t1";
    cookie.domain = "127.0.0.1";
    cookie.path = "/";
    jar.insert(cookie);
    UrlRequest request(server.url("/home"));
    request.setHandlesCookies(true);
    request.setCookieJar(&jar);
    Recorder recorder;
    run(request, recorder);
    // Nothing but the stored cookie goes out: this jar is new and does not know those of the
    // passes above.
    EXPECT_EQ(server.requests().last().header("Cookie"), "token=t1");
}

// Every https request first asks the delegate about server trust; an untrusted self-signed
// certificate fails with the certificate error, a trusted one is read normally.
TEST(UrlConnection, ServerTrustDecidesSelfSignedCertificates)
{
    TlsTestServer server(QStringLiteral(TARVELIN_TEST_DATA));
    // Missing tools skip the test, while any other problem, such as a certificate that could not
    // be made, fails it in the next check.
    if (server.unavailable())
        GTEST_SKIP() << qPrintable(server.problem());
    ASSERT_TRUE(server.problem().isEmpty()) << qPrintable(server.problem());
    const int port = server.port();
    const QString url = server.url(QStringLiteral("/"));

    struct Case {
        const char* name;
        bool answerTrust;
        bool requestTrusts;
        QStringList expected;
    };
    // Trust can come from the delegate's answer or from the request, and either is enough. With
    // neither, the self-signed certificate is rejected before a response, but after the delegate
    // was asked.
    const QList<Case> cases {
        { "verified", false, false, { "trust", "fail -1202" } },
        { "trusted by answer", true, false, { "trust", "response 200", "data", "finish" } },
        { "trusted by request", false, true, { "trust", "response 200", "data", "finish" } },
    };
    for (const Case& c : cases) {
        UrlRequest request(url);
        request.setTrustsInvalidCertificate(c.requestTrusts);
        Recorder recorder;
        recorder.onChallenge = [&](const AuthenticationChallenge&) {
            // A credential without name or password is the way to say "trust this server"; the
            // default leaves the decision to the request's own setting and the normal
            // verification.
            return c.answerTrust ? ChallengeAnswer::useCredential() : ChallengeAnswer::performDefaultHandling();
        };
        run(request, recorder);
        EXPECT_EQ(joined(recorder.events), joined(c.expected)) << c.name;
        ASSERT_FALSE(recorder.challenges.isEmpty());
        EXPECT_EQ(recorder.challenges.first().method, AuthenticationChallenge::Method::ServerTrust);
        EXPECT_EQ(recorder.challenges.first().port, port);
        // The branch follows what happened, not what was expected; the comparison of events above
        // has already decided whether it was right.
        if (recorder.error)
            EXPECT_EQ(recorder.error->description, "The certificate for this server is invalid");
        else
            EXPECT_EQ(recorder.body, "secure hello");
    }
    Recorder refusing;
    refusing.onChallenge = [](const AuthenticationChallenge&) { return ChallengeAnswer::cancel(); };
    // Refusing by cancel differs from the default handling: the request stops silently, without
    // the certificate error, so again the one second limit runs out.
    run(UrlRequest(url), refusing, 1s);
    settle();
    EXPECT_EQ(joined(refusing.events), "trust");
}
