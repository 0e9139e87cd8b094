/*
 * Runs real HTTP transfers against a scripted local server and checks what their delegates hear
 * when connections are cancelled, deleted, redirected or refused, or lose their application
 * object. A Recorder per connection turns callbacks into a short event list, and its hook lets a
 * test act from inside a callback. Tests start the connections, wait on a condition, often wait a
 * little longer for stray callbacks, and then compare the lists. Two scenarios need an application
 * object of their own, so the program starts itself again with a switch that main handles before
 * setting up the test framework.
 */
#include "ScriptedHttpServer.h"
#include "TestSupport.h"

#include "platform/CurlMulti.h"
#include "platform/FetchSync.h"
#include "platform/UrlConnection.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Together these make a body of 10000 * 40 = 400000 bytes, announced in Content-Length and
// compared with bodyBytes later.
constexpr int pieceSize = 10000;
constexpr int pieceCount = 40;

// A body sent in pieces with short pauses, so the HTTP thread keeps receiving while the main
// thread is busy in a callback.
void streamBody(ScriptedHttpServer::Exchange& exchange)
{
    // The length is announced up front, so a transfer that stops early is distinguishable from a
    // complete one.
    exchange.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(pieceSize * pieceCount) + "\r\n\r\n");
    for (int i = 0; i < pieceCount; ++i) {
        // A false result from either call ends the handler, so a cancelled client does not keep it
        // going for the remaining pieces. Forty pauses of 2 ms make a full body last at least
        // about 80 ms.
        if (!exchange.write(QByteArray(pieceSize, char('a' + i % 26))) || !exchange.pause(2ms))
            return;
    }
}

// Records the callbacks of one connection and what arrived after it was told to stop.
class Recorder : public UrlConnectionDelegate {
public:
    // Callbacks in order of arrival; a run of data callbacks is entered once, so the list does not
    // depend on how the body was cut up.
    QStringList events;
    qsizetype bodyBytes = 0;
    // Counts finish and fail together, so a connection that ends twice, or both ways, shows as 2.
    int endings = 0;
    // Set by the test, not by the recorder, just before it cancels or deletes. Later callbacks are
    // still recorded but also raise afterStop.
    bool stopped = false;
    int afterStop = 0;
    // Called with the event text once the event has been recorded. It may delete the connection,
    // so each callback makes it the last step and does not use the connection afterwards.
    std::function<void(UrlConnection*, const QString&)> after;

    std::optional<UrlRequest> willSendRequest(
        UrlConnection* connection, const UrlRequest& request, const UrlResponse*) override
    {
        note(connection, QStringLiteral("redirect"));
        // Handing back the proposed request lets the redirect go ahead unchanged.
        return request;
    }
    void didReceiveResponse(UrlConnection* connection, const UrlResponse& response) override
    {
        note(connection, QStringLiteral("response %1").arg(response.statusCode()));
    }
    void didReceiveData(UrlConnection* connection, const QByteArray& data) override
    {
        if (stopped)
            ++afterStop;
        bodyBytes += data.size();
        // Only the previous event matters: data after a response adds an entry, data after data
        // does not, though its bytes have been counted and the hook still runs.
        if (events.isEmpty() || events.last() != QLatin1String("data"))
            events << QStringLiteral("data");
        if (after)
            after(connection, QStringLiteral("data"));
    }
    void didFinishLoading(UrlConnection* connection) override
    {
        ++endings;
        note(connection, QStringLiteral("finish"));
    }
    void didFailWithError(UrlConnection* connection, const UrlError& error) override
    {
        ++endings;
        note(connection, QStringLiteral("fail %1").arg(error.code));
    }

private:
    // Shared path of the callbacks other than data, which may come many times and must not add an
    // entry each time.
    void note(UrlConnection* connection, const QString& event)
    {
        if (stopped)
            ++afterStop;
        events << event;
        if (after)
            after(connection, event);
    }
};

std::string joined(const QStringList& events) { return events.join(QStringLiteral(", ")).toStdString(); }

// A port on the loopback where nothing listens.
quint16 closedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind lets the system pick a free one; getsockname then reads
    // which it was. The socket never listens and is closed before the number is returned.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

void settle(std::chrono::milliseconds duration)
{
    // The condition never holds, so the wait lasts for the full duration, giving late callbacks a
    // chance to appear.
    TestSupport::waitUntil([] { return false; }, duration);
}

}

// Cancelling or deleting a connection inside a callback while the HTTP thread has more of its
// body buffered: nothing more of it arrives, and the other transfers running at the same time
// each end once with their whole body.
TEST(HttpThread, CancelOrDeleteWithDataBuffered)
{
    ScriptedHttpServer server;
    server.route("/big", streamBody);
    ASSERT_TRUE(server.start());

    // The row with empty strings is the undisturbed transfer that the others are compared with;
    // main's cases act in either the first response or the first data callback.
    struct Case {
        const char* action; // "", "cancel" or "delete"
        const char* where; // the callback that acts
    };
    const Case cases[] = {
        { "", "" },
        { "cancel", "response 200" },
        { "cancel", "data" },
        { "delete", "response 200" },
        { "delete", "data" },
    };
    constexpr int rounds = 5;
    constexpr int count = rounds * int(std::size(cases));
    // Sized once and never resized, because connections keep pointers to the elements. Declared
    // before the connections, so the recorders are destroyed after them.
    std::vector<Recorder> recorders(count);
    std::vector<std::unique_ptr<UrlConnection>> connections(count);
    // With five rows and five rounds there are 25 transfers, and i % 5 picks the row: transfer 7
    // cancels in its response callback.
    for (int i = 0; i < count; ++i) {
        const Case& test = cases[i % std::size(cases)];
        connections[i] = std::make_unique<UrlConnection>(
            UrlRequest(server.url(QStringLiteral("/big?i=%1").arg(i))), &recorders[i]);
        if (!*test.action)
            continue;
        // i and the row are captured by value, since both change or end with the loop while the
        // hook runs later. The vectors are captured by reference and outlive the waiting.
        recorders[i].after = [&, i, test](UrlConnection* connection, const QString& event) {
            // Data callbacks can repeat, so the stopped flag keeps the hook to a single action.
            if (event != QLatin1String(test.where) || recorders[i].stopped)
                return;
            EXPECT_EQ(connection, connections[i].get());
            // The main thread is busy for a while: the HTTP thread buffers more for everyone.
            std::this_thread::sleep_for(20ms);
            // Set before acting, so that a callback made from within cancel or the destructor
            // would also be counted.
            recorders[i].stopped = true;
            if (std::strcmp(test.action, "delete") == 0)
                connections[i].reset();
            else
                connection->cancel();
        };
    }
    // Started in a second loop, once all the hooks are in place.
    for (auto& connection : connections)
        connection->start();

    // Undisturbed transfers must have ended, and the others must have acted. The latter get no
    // ending to wait for, so their stopped flag is used instead.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            for (int i = 0; i < count; ++i) {
                if (!*cases[i % std::size(cases)].action && recorders[i].endings == 0)
                    return false;
                if (*cases[i % std::size(cases)].action && !recorders[i].stopped)
                    return false;
            }
            return true;
        },
        60s));
    settle(300ms);
    for (int i = 0; i < count; ++i) {
        const Case& test = cases[i % std::size(cases)];
        if (!*test.action) {
            EXPECT_EQ(joined(recorders[i].events), "response 200, data, finish") << i;
            EXPECT_EQ(recorders[i].bodyBytes, pieceSize * pieceCount) << i;
            continue;
        }
        EXPECT_EQ(recorders[i].afterStop, 0) << i << " " << test.action << " in " << test.where;
        // Stopping a connection is not reported as an ending: neither finish nor fail may follow.
        EXPECT_EQ(recorders[i].endings, 0) << i;
        EXPECT_EQ(
            joined(recorders[i].events), std::strcmp(test.where, "data") == 0 ? "response 200, data" : "response 200")
            << i;
        // Deleted connections left a null pointer behind; only cancelled ones still have a state
        // to ask for.
        if (connections[i]) {
            EXPECT_EQ(connections[i]->state(), UrlConnection::State::Cancelled) << i;
        }
    }
}

// A scan stopped from inside one callback deletes every connection, each with data buffered
// on the HTTP thread: none of them says anything more.
TEST(HttpThread, DeletingEveryConnectionInsideOneCallback)
{
    ScriptedHttpServer server;
    server.route("/big", streamBody);
    ASSERT_TRUE(server.start());
    constexpr int count = 16;
    std::vector<Recorder> recorders(count);
    std::vector<std::unique_ptr<UrlConnection>> connections(count);
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        connections[i] = std::make_unique<UrlConnection>(
            UrlRequest(server.url(QStringLiteral("/big?i=%1").arg(i))), &recorders[i]);
        // The same hook goes to all 16 recorders, and the shared flag lets only the first data
        // event act.
        recorders[i].after = [&](UrlConnection*, const QString& event) {
            if (stopped || event != QLatin1String("data"))
                return;
            std::this_thread::sleep_for(30ms);
            stopped = true;
            // All recorders are marked before the connections go, so a callback made by any
            // destructor counts against its recorder.
            for (Recorder& recorder : recorders)
                recorder.stopped = true;
            // This also deletes the connection whose callback is running; the recorder does
            // nothing with it once the hook returns.
            connections.clear();
        };
        connections[i]->start();
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return stopped; }, 60s));
    settle(300ms);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(recorders[i].afterStop, 0) << i;
}

// Many transfers in flight at once, with redirects, errors and refused connections among them:
// each connection hears its own callbacks in order and ends exactly once.
TEST(HttpThread, ManyInFlightWithMixedOutcomes)
{
    ScriptedHttpServer server;
    server.route("/hop", [](auto& exchange) { exchange.respond(302, { { "Location", "/page" } }, "moved"); });
    server.route("/page", [](auto& exchange) {
        // The delay follows from the length of the target: "/page?i=1" has 9 characters, giving 9
        // % 5 * 3 = 12 ms, while "/page?i=13" has 10 and gets none. Answers thus come back out of
        // step with the starts.
        exchange.pause(std::chrono::milliseconds(exchange.request.target.size() % 5 * 3));
        exchange.respond(200, {}, exchange.request.target);
    });
    ASSERT_TRUE(server.start());
    const quint16 refused = closedPort();

    struct Case {
        QString path;
        std::string expected;
    };
    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(refused);
    // An empty path selects the closed port. "/missing" has no route, and its 404 counts as a
    // normal response with a body, not as a failure.
    const std::vector<Case> cases {
        { QStringLiteral("/hop"), "redirect, response 200, data, finish" },
        { QStringLiteral("/page"), "response 200, data, finish" },
        { QStringLiteral("/missing"), "response 404, data, finish" },
        { {}, "fail " + std::to_string(UrlError::CannotConnectToHost) },
    };
    constexpr int count = 64;
    std::vector<Recorder> recorders(count);
    std::vector<std::unique_ptr<UrlConnection>> connections;
    for (int i = 0; i < count; ++i) {
        const Case& test = cases[i % cases.size()];
        const QString url = test.path.isEmpty() ? closed : server.url(test.path + QStringLiteral("?i=%1").arg(i));
        connections.push_back(std::make_unique<UrlConnection>(UrlRequest(url), &recorders[i]));
        connections.back()->start();
    }
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            // Waits for at least one ending each; the extra settling time lets a second one show
            // up before the check for exactly one.
            return std::all_of(recorders.begin(), recorders.end(), [](const Recorder& r) { return r.endings > 0; });
        },
        60s));
    settle(200ms);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(joined(recorders[i].events), cases[i % cases.size()].expected) << i;
        EXPECT_EQ(recorders[i].endings, 1) << i;
    }
}

// Blocking fetches on workers wait on the same HTTP threads as the main thread's connections,
// while the main loop delivers those: each side gets its own whole answers.
TEST(HttpThread, BlockingFetchesOnWorkersWhileTheMainLoopRuns)
{
    ScriptedHttpServer server;
    server.route("/hop", [](auto& exchange) {
        // mid(5) skips "/hop?", so the key travels through the redirect: "/hop?w0i0" leads to
        // "/page?w0i0", which comes back as the body.
        exchange.respond(302, { { "Location", "/page?" + exchange.request.target.mid(5) } }, "moved");
    });
    server.route("/page", [](auto& exchange) { exchange.respond(200, {}, exchange.request.target); });
    ASSERT_TRUE(server.start());

    constexpr int workers = 4;
    constexpr int fetchesEach = 5;
    // Atomic because workers raise these counters while the main thread reads them.
    std::atomic<int> good { 0 };
    std::atomic<int> done { 0 };
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < fetchesEach; ++i) {
                // The key is unique to worker and round, and the main thread's requests start with
                // "m" instead of "w", so an answer delivered to the wrong caller would not match.
                const QByteArray key = "w" + QByteArray::number(w) + "i" + QByteArray::number(i);
                FetchRequest request;
                request.url = server.url(QStringLiteral("/hop?") + QString::fromLatin1(key));
                request.timeoutSeconds = 30;
                request.followRedirects = FollowRedirects::Yes;
                request.handleCookies = HandleCookies::No;
                const Result<FetchResponse> fetched = fetchSync(request);
                if (fetched.ok() && fetched.value().statusCode == 200 && fetched.value().body == "/page?" + key)
                    ++good;
            }
            // Counted even when fetches failed, so the wait ends and the good count reports the
            // failure.
            ++done;
        });
    }
    constexpr int count = 32;
    std::vector<Recorder> recorders(count);
    std::vector<std::unique_ptr<UrlConnection>> connections;
    for (int i = 0; i < count; ++i) {
        connections.push_back(
            std::make_unique<UrlConnection>(UrlRequest(server.url(QStringLiteral("/hop?m%1").arg(i))), &recorders[i]));
        connections.back()->start();
    }
    const bool ended = TestSupport::waitUntil(
        [&] {
            return done == workers
                && std::all_of(recorders.begin(), recorders.end(), [](const Recorder& r) { return r.endings > 0; });
        },
        60s);
    // Joined before the assertion, because a failed ASSERT returns at once and destroying a thread
    // that is still joinable terminates the program.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(good.load(), workers * fetchesEach);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(joined(recorders[i].events), "redirect, response 200, data, finish") << i;
        // The body is the redirected target, so its length is known: "/page?m7" has 8 bytes.
        EXPECT_EQ(recorders[i].bodyBytes, QStringLiteral("/page?m%1").arg(i).size()) << i;
    }
}

// A headless caller: the main thread never runs its loop and only waits for a worker, whose
// blocking fetches are the first requests of the process; one of them is still waiting when the
// application object goes, and ends then instead of waiting for ever. In a child process, so the
// worker makes the shared HTTP threads itself.
TEST(HttpThread, BlockingFetchWithoutAMainLoop)
{
    QProcess child;
    // Runs this same executable; main sees the switch and runs the scenario in place of the tests.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--blocking-fetch-without-main-loop") });
    ASSERT_TRUE(child.waitForFinished(90000));
    // A crash shows in the exit status; an ordinary failure shows in the exit code, whose number
    // tells which step failed.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

// The application object goes, with it the multi handle and its thread, while transfers are
// still receiving; the connections are deleted afterwards. Run in a child process, since the
// test program's own application object must stay.
TEST(HttpThread, ApplicationQuitsWithTransfersRunning)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--quit-with-transfers") });
    ASSERT_TRUE(child.waitForFinished(90000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

namespace {

// Returns 0 on success, 2 if the server did not start, 3 if some transfer heard nothing within 60
// seconds, and 4 if a callback came after the application began to go.
int quitWithTransfersRunning(int argc, char** argv)
{
    ScriptedHttpServer server;
    // Announces 1000000 bytes but sends only "start", so these transfers are still open when the
    // application goes, however long the wait took.
    server.route("/stall", ScriptedHttpServer::stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\nstart"));
    server.route("/big", streamBody);
    if (!server.start())
        return 2;
    constexpr int count = 16;
    // Recorders and connections live outside the inner block, so they outlast the application
    // object that the block destroys.
    std::vector<Recorder> recorders(count);
    std::vector<std::unique_ptr<UrlConnection>> connections;
    {
        QCoreApplication application(argc, argv);
        CurlMulti::setThreadCount(3);
        for (int i = 0; i < count; ++i) {
            const QString path = i % 2 ? QStringLiteral("/stall") : QStringLiteral("/big");
            connections.push_back(std::make_unique<UrlConnection>(
                UrlRequest(server.url(path + QStringLiteral("?i=%1").arg(i))), &recorders[i]));
            connections.back()->start();
        }
        if (!TestSupport::waitUntil(
                [&] {
                    // One event each proves that all transfers are under way, not merely queued,
                    // before the application goes.
                    return std::all_of(
                        recorders.begin(), recorders.end(), [](const Recorder& r) { return !r.events.isEmpty(); });
                },
                60s))
            return 3;
        // Marked while the application still exists, so callbacks made during its destruction are
        // counted too.
        for (Recorder& recorder : recorders)
            recorder.stopped = true;
    }
    // Deletes the connections with no application object left; the check below also covers
    // callbacks made here.
    connections.clear();
    server.stop();
    for (const Recorder& recorder : recorders) {
        if (recorder.afterStop != 0)
            return 4;
    }
    return 0;
}

// Returns 0 on success and otherwise a number from 2 to 7 naming the step that failed. The inner
// block sets the lifetime of the application object; the late thread and its flag are declared
// outside it because they must outlast it.
int blockingFetchWithoutAMainLoop(int argc, char** argv)
{
    ScriptedHttpServer server;
    server.route("/hop", [](auto& exchange) { exchange.respond(302, { { "Location", "/page" } }); });
    server.route("/page", [](auto& exchange) { exchange.respond(200, {}, "page"); });
    server.route("/stall", ScriptedHttpServer::stallAfter("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"));
    if (!server.start())
        return 2;
    FetchRequest request;
    request.url = server.url(QStringLiteral("/hop"));
    request.timeoutSeconds = 30;
    request.followRedirects = FollowRedirects::Yes;
    request.handleCookies = HandleCookies::No;
    std::thread late;
    std::atomic<bool> lateEnded { false };
    {
        QCoreApplication application(argc, argv);
        CurlMulti::setThreadCount(2);
        // Starts as an error, so only a fetch that really stored its answer can pass the check.
        Result<FetchResponse> fetched = makeError(ErrorKind::Network, {});
        std::thread worker([&] { fetched = fetchSync(request); });
        // The main thread blocks here without running an event loop, so the fetch, redirect
        // included, must complete without one.
        worker.join();
        if (!fetched.ok() || fetched.value().statusCode != 200 || fetched.value().body != "page")
            return 3;
        // The chain lists the address redirected to, not the one first asked for.
        if (fetched.value().redirectChain != QList<QString> { server.url(QStringLiteral("/page")) })
            return 4;
        FetchRequest stalled = request;
        stalled.url = server.url(QStringLiteral("/stall"));
        stalled.timeoutSeconds = 60;
        // The request is copied into the thread, since the original ends with the block while the
        // fetch is still waiting.
        late = std::thread([&lateEnded, stalled] {
            const Result<FetchResponse> answer = fetchSync(stalled);
            // Becomes true only if the fetch came back with an error, as it must when its response
            // never completes.
            lateEnded = !answer.ok();
        });
        const auto start = std::chrono::steady_clock::now();
        // Leaving the block before the request has reached the server would not test a fetch that
        // is already waiting.
        while (server.requestCount("/stall") == 0) {
            if (std::chrono::steady_clock::now() - start > 30s)
                return 5;
            std::this_thread::sleep_for(5ms);
        }
    }
    // Joined only after the application object is gone, which is what should release the fetch.
    late.join();
    if (!lateEnded)
        return 6;
    // The shared instance must have gone with the application object.
    if (CurlMulti::existingInstance())
        return 7;
    return 0;
}

}

int main(int argc, char** argv)
{
    // Made first, so it covers the child scenarios too and is destroyed after the application
    // object below.
    const TestSupport::TemporaryHome home;
    // Both switches are handled before an application object is made here, since each scenario
    // creates and destroys its own.
    if (argc > 1 && std::strcmp(argv[1], "--quit-with-transfers") == 0)
        return quitWithTransfersRunning(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--blocking-fetch-without-main-loop") == 0)
        return blockingFetchWithoutAMainLoop(argc, argv);
    QCoreApplication application(argc, argv);
    // Several HTTP threads on any machine, so transfers, and the hops of one connection, are
    // spread over threads whatever the cores.
    CurlMulti::setThreadCount(3);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
