/*
 * Runs a RequestScheduler against a local scripted HTTP server and checks both what reaches the
 * wire and what comes back to the host of the scan. The scheduler asks FakeCrawl for records,
 * slots, delay and settings, and reports through calls the fake counts or stores for the
 * assertions. A test adds records, starts them with go() and then waits on conditions, because
 * answers arrive later than the call that caused them. SlowServer can hold its answers back, which
 * lets a test pause, cancel or free records while their requests are in flight.
 */
#include "../platform/ScriptedHttpServer.h"
#include "TestSupport.h"

#include "crawl/Diagnostic.h"
#include "crawl/RequestScheduler.h"
#include "crawl/ScanState.h"
#include "crawl/SchedulerHost.h"
#include "crawl/ScopeRules.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlRules.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "sites/ScanSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

/// A crawl controller reduced to what the scheduler and the records ask of it.
class FakeCrawl : public SchedulerHost {
public:
    FakeCrawl()
        : scheduler(*this)
    {
        scan.userAgent = QStringLiteral("Tarvelin/1.0");
        scan.timeoutSeconds = 5;
        // The pairs start empty but must exist, since a test fills one by index
        // (customHeaders[0]).
        scan.customHeaders = { { {}, {} }, { {}, {} }, { {}, {} } };
        scan.customPostFields = scan.customHeaders;
        scan.checkSoft404 = true;
    }
    // The body runs before any member is destroyed, so requests are cancelled while the records
    // and counters they report to still exist.
    ~FakeCrawl() override { scheduler.cancelAllRequests(); }

    // The order of calls sets the index urlAt() answers to. The returned pointer stays owned by
    // `records`; it survives growth of the vector, because only the unique_ptr moves, and is valid
    // until `records` is cleared.
    KstvUrl* add(const QString& url)
    {
        records.push_back(std::make_unique<KstvUrl>());
        records.back()->setLinkUrlTrimQuery(url, false);
        return records.back().get();
    }
    /// Fills the slots as the start of a scan would after its first page.
    void go()
    {
        // Started before the scheduler is called, so that elapsed() covers the whole delay of the
        // first requests.
        clock.start();
        state.numberOfThreadsDetached = 0;
        state.nextUrlToCrawl = 0;
        scheduler.getNextUrlToCrawl(nullptr);
    }
    // Both conditions are needed: the finished call must have come and no request may still be
    // counted as out. finishedCalls is not reset by go(), so after one finished scan only the
    // second condition still holds a wait back.
    bool waitForEnd(std::chrono::milliseconds limit = 60s)
    {
        return TestSupport::waitUntil(
            [this] { return finishedCalls > 0 && state.numberOfThreadsDetached == 0; }, limit);
    }
    // value() gives 0 for a record that was never reported and adds no entry, so asking does not
    // disturb a later done.isEmpty().
    int doneCount(KstvUrl* record) const { return done.value(record); }

    // SchedulerHost.
    ScanState& scanState() override { return state; }
    ScanRunState runState() const override { return run; }
    int requestSlots() const override { return slots; }
    double requestDelay() const override { return delay; }
    KstvUrl* urlAt(int index) const override
    {
        // An index past the end gives null, which is also the answer for index 0 once `records` is
        // cleared. The index must not be negative, as only the upper end is checked.
        return index < int(records.size()) ? records[size_t(index)].get() : nullptr;
    }
    void isFinished() override { ++finishedCalls; }
    // Keyed by the record's address; the first report creates the entry at 0 and raises it to 1,
    // so a record answered twice shows as 2.
    void recordDone(KstvUrl& record) override { ++done[&record]; }
    void recordStatusChanged(KstvUrl&) override { }
    // Changes the state only from Finished, so a call during a running or paused scan has no
    // effect; endRecheck() goes back only from the state set here.
    void beginRecheckOfChosen() override
    {
        if (run == ScanRunState::Finished)
            run = ScanRunState::RecheckingChosen;
    }
    void endRecheck() override
    {
        if (run == ScanRunState::RecheckingChosen)
            run = ScanRunState::Finished;
    }
    // Builds a fresh copy of `scan` per call. A later change to `scan` shows in the next call but
    // never in a copy already handed out.
    std::shared_ptr<const ScanSettings> settings() const override { return std::make_shared<const ScanSettings>(scan); }
    Diagnostic& diagnostic() override { return m_diagnostic; }
    ScopeRules& scope() override { return scopeRules; }
    KstvUrlRules recordRules() const override { return rules; }
    // Only notes the request in order of arrival; the record stays at its index in `records`.
    void relinkRecord(KstvUrl& record, const QString& key) override { relinked.append({ &record, key }); }
    void addTraceLine(const QString&) override { }

    ScopeRules scopeRules;
    KstvUrlRules rules;
    QList<QPair<KstvUrl*, QString>> relinked;

    ScanState state;
    ScanRunState run = ScanRunState::Running;
    // Tests that hold the server back with this default wait for exactly three running requests;
    // further records stay unsent until a slot is free.
    int slots = 3;
    // In seconds: a test sets 1.0 and expects at least 1000 ms to pass.
    double delay = 0;
    int finishedCalls = 0;
    ScanSettings scan;
    std::vector<std::unique_ptr<KstvUrl>> records;
    QHash<KstvUrl*, int> done;
    QElapsedTimer clock;

private:
    Diagnostic m_diagnostic;

public:
    // Declared last so that it is built after, and destroyed before, the state, settings and
    // records it reaches through the host reference.
    RequestScheduler scheduler;
};

/// A server whose "/slow/..." pages answer after a pause and count how many run at once.
struct SlowServer {
    ScriptedHttpServer server;
    // Requests inside a handler now, and the highest such number so far. They are atomic because
    // handlers that overlap change them while the test reads them.
    std::atomic<int> running { 0 };
    std::atomic<int> mostAtOnce { 0 };
    // While set, every answer waits: a test can hold requests in flight for as long as it needs,
    // however slowly a loaded machine runs it.
    std::atomic<bool> holding { false };
    // Arrival times in milliseconds of the steady clock; -1 means no request has come yet. Only
    // their difference has a meaning.
    std::atomic<qint64> firstArrival { -1 };
    std::atomic<qint64> lastArrival { -1 };

    explicit SlowServer(std::chrono::milliseconds pause = 150ms)
    {
        // Registers "/slow/0" to "/slow/7", so a test may use no higher number. The handlers keep
        // `this`, which ties them to this very object.
        for (int i = 0; i < 8; ++i) {
            server.route("/slow/" + QByteArray::number(i), [this, pause](ScriptedHttpServer::Exchange& ex) {
                const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                                       .count();
                // The exchange succeeds only while firstArrival is still -1, so the earliest store
                // stays. A failed exchange writes the current value into its first argument, hence
                // a fresh local for each request.
                qint64 unset = -1;
                firstArrival.compare_exchange_strong(unset, now);
                lastArrival = now;
                const int inFlight = ++running;
                int most = mostAtOnce;
                // Raises the maximum without losing a higher value from another handler. With
                // mostAtOnce at 1 and two handlers holding 2 and 3, if 3 is stored first, the
                // exchange for 2 fails, reloads `most` as 3 and the loop ends. The weak form may
                // also fail for no reason, which just repeats the loop.
                while (inFlight > most && !mostAtOnce.compare_exchange_weak(most, inFlight)) { }
                ex.pause(pause);
                // Waits in short slices so that clearing `holding` frees the handler within about
                // 5 ms; a pause that returns false ends the wait as well.
                while (holding && ex.pause(5ms)) { }
                // Lowered before the answer goes out. The client can start its next request only
                // after that answer, so the two never count as overlapping and mostAtOnce cannot
                // exceed the real number of slots in use. In return, running == 0 does not yet
                // mean that the last answer was sent.
                --running;
                ex.respond(200, { { "Content-Type", "text/html" } }, "<html></html>");
            });
        }
    }
};

} // namespace

// The slot setting bounds the requests in flight; 0 still lets one go.
TEST(RequestScheduler, KeepsRequestsWithinSlots)
{
    for (const auto& [slots, expected] : { std::pair { 3, 3 }, std::pair { 0, 1 } }) {
        SlowServer slow;
        ASSERT_TRUE(slow.server.start());
        FakeCrawl crawl;
        crawl.slots = slots;
        // Six records are twice the larger slot count, so the slots have to be filled again after
        // the first answers.
        for (int i = 0; i < 6; ++i)
            crawl.add(slow.server.url(QStringLiteral("/slow/%1").arg(i)));
        crawl.go();
        ASSERT_TRUE(crawl.waitForEnd()) << slots;
        // Equality also catches a scheduler that leaves slots empty: with three slots, a peak of 2
        // would fail just as 4 would.
        EXPECT_EQ(slow.mostAtOnce.load(), expected) << slots;
        for (const auto& record : crawl.records)
            EXPECT_EQ(crawl.doneCount(record.get()), 1) << slots;
    }
}

// A delay holds every record one call chose and sends them together; a retry of the starting
// page is not delayed.
TEST(RequestScheduler, DelaysPicksOfOneCallTogether)
{
    // No pause in the server, so the arrival times show the scheduler's timing alone.
    SlowServer slow(0ms);
    ASSERT_TRUE(slow.server.start());
    FakeCrawl crawl;
    crawl.delay = 1.0;
    for (int i = 0; i < 3; ++i)
        crawl.add(slow.server.url(QStringLiteral("/slow/%1").arg(i)));
    crawl.go();
    // Records take their slot when they are chosen, not when they are sent: all three already
    // count here, while the delay is still running.
    EXPECT_EQ(crawl.state.numberOfThreadsDetached, 3);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return slow.server.requests().size() == 3; }));
    EXPECT_GE(crawl.clock.elapsed(), 1000);
    // Delayed one after another, the three would arrive at least a delay apart.
    EXPECT_LT(slow.lastArrival - slow.firstArrival, 1000);
    ASSERT_TRUE(crawl.waitForEnd());

    // With a delay far longer than the wait, only an undelayed retry can answer in time.
    crawl.delay = 600.0;
    KstvUrl* start = crawl.add(slow.server.url(QStringLiteral("/slow/4")));
    // Set before the record is queued, so that the scheduler meets it as a starting page when it
    // picks the retry.
    start->setIsStartingPoint(true);
    crawl.scheduler.addToRemedialQueue(start);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return crawl.doneCount(start) == 1; }));
}

// Pausing cancels the requests in flight; late answers change nothing, and continuing requests
// only the records without an answer, each counted once.
TEST(RequestScheduler, PauseAndContinueCountEveryRecordOnce)
{
    SlowServer slow(0ms);
    slow.holding = true;
    ASSERT_TRUE(slow.server.start());
    FakeCrawl crawl;
    // This record comes first and already has a status, so the scheduler must pass over it without
    // a request. It stands at index 0, which is why the count check below begins at 1.
    KstvUrl* bad = crawl.add(slow.server.url(QStringLiteral("/slow/7")));
    bad->setStatusText(QStringLiteral("404 Not Found"));
    for (int i = 0; i < 5; ++i)
        crawl.add(slow.server.url(QStringLiteral("/slow/%1").arg(i)));
    crawl.go();
    // Three of the five open records fill the slots, which shows that the record with a status
    // took none.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return slow.running == 3; }));

    // Plays the host's part of a pause. Rewinding the index to 0 makes the continued scan look at
    // the records from the start again, so those cancelled without an answer get a second chance.
    crawl.run = ScanRunState::Paused;
    crawl.scheduler.cancelAllRequests();
    crawl.state.numberOfThreadsDetached = 0;
    crawl.state.nextUrlToCrawl = 0;
    slow.holding = false;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return slow.running == 0; }));
    // The condition is never true, so this simply lets 300 ms pass and its result is ignored. It
    // is needed because handlers lower `running` before they respond: a late answer would arrive
    // in this window.
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(crawl.done.isEmpty());

    crawl.run = ScanRunState::Running;
    crawl.scheduler.getNextUrlToCrawl(nullptr);
    ASSERT_TRUE(crawl.waitForEnd());
    for (size_t i = 1; i < crawl.records.size(); ++i)
        EXPECT_EQ(crawl.doneCount(crawl.records[i].get()), 1) << i;
    EXPECT_EQ(slow.server.requestCount("/slow/7"), 0);
    EXPECT_EQ(bad->getFinalStatus(), QStringLiteral("404 Not Found"));
}

// A new scan frees the old records while their requests are in flight: nothing touches them.
TEST(RequestScheduler, NewScanDropsOldRequestsBeforeRecordsGo)
{
    SlowServer slow(0ms);
    slow.holding = true;
    ASSERT_TRUE(slow.server.start());
    FakeCrawl crawl;
    crawl.delay = 0.1;
    for (int i = 0; i < 5; ++i)
        crawl.add(slow.server.url(QStringLiteral("/slow/%1").arg(i)));
    crawl.go();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return slow.running == 3; }));
    // Cancel first, then free. The server still holds three requests at this point, and one that
    // outlived the cancel would report to a record that clear() has destroyed.
    crawl.scheduler.cancelAllRequests();
    crawl.records.clear();
    slow.holding = false;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return slow.running == 0; }));
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(crawl.done.isEmpty());
}

// A request the end-of-scan watch gave up on cannot answer late.
TEST(RequestScheduler, CancelledRequestNeverAnswers)
{
    SlowServer slow(0ms);
    slow.holding = true;
    ASSERT_TRUE(slow.server.start());
    FakeCrawl crawl;
    KstvUrl* record = crawl.add(slow.server.url(QStringLiteral("/slow/0")));
    crawl.go();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return slow.running == 1; }));
    crawl.scheduler.cancelRequest(record);
    // Written after the cancel, as a marker: a late answer with status 200 would replace this
    // text.
    record->setStatusText(QStringLiteral("The request timed out"));
    slow.holding = false;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return slow.running == 0; }));
    TestSupport::waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(record->getFinalStatus(), QStringLiteral("The request timed out"));
    EXPECT_EQ(crawl.doneCount(record), 0);
    // Cancelling a single request leaves the count of detached requests at 1, so whoever gives up
    // on a request has to lower the count too. waitForEnd() would not return true here.
    EXPECT_EQ(crawl.state.numberOfThreadsDetached, 1);
}

// What goes on the wire: the built-in headers with the port in Host, cookies only when asked,
// and a log at the highest verbosity without any secret.
// What a request changes in the scan reaches the scan through the scheduler: a record whose link
// URL was set anew is filed by the scan, and each http redirect on an https scan joins its
// insecure list once.
TEST(RequestScheduler, HandsWhatARequestChangedToTheScan)
{
    ScriptedHttpServer server;
    // The target is built when a request arrives, not when the route is set, because the server's
    // port is needed for it.
    server.route("/dir", [&server](ScriptedHttpServer::Exchange& ex) {
        ex.respond(301, { { "Location", server.url(QStringLiteral("/dir/")).toUtf8() } });
    });
    server.route("/dir/", [](ScriptedHttpServer::Exchange& ex) { ex.respond(200, {}, "<html></html>"); });
    server.route("/moved", [&server](ScriptedHttpServer::Exchange& ex) {
        ex.respond(301, { { "Location", server.url(QStringLiteral("/new")).toUtf8() } });
    });
    server.route("/new", [](ScriptedHttpServer::Exchange& ex) { ex.respond(200, {}, "<html></html>"); });
    ASSERT_TRUE(server.start());

    FakeCrawl crawl;
    crawl.rules.ignoreSlash = true;
    ScopeSettings scope;
    scope.domains = { QStringLiteral("127.0.0.1:%1").arg(server.port()) };
    // Together these two make the plain http test server count as external to an https scan,
    // although its host and port are in the domain list.
    scope.scanningHttpsSite = true;
    scope.httpIsExternal = true;
    crawl.scopeRules = ScopeRules(scope);
    KstvUrl* dir = crawl.add(server.url(QStringLiteral("/dir")));
    KstvUrl* moved = crawl.add(server.url(QStringLiteral("/moved")));
    crawl.go();
    ASSERT_TRUE(crawl.waitForEnd());

    // Only "/dir" is handed over: its redirect adds nothing but a slash, which ignoreSlash treats
    // as the same page, while "/moved" leads to another path. The key passed along is the URL the
    // record was added with.
    ASSERT_EQ(crawl.relinked.size(), 1);
    EXPECT_EQ(crawl.relinked.first().first, dir);
    EXPECT_EQ(crawl.relinked.first().second, server.url(QStringLiteral("/dir")));
    EXPECT_FALSE(moved->isInternal());
    // Both answers redirect to http on an https scan.
    ASSERT_EQ(crawl.state.insecureList.size(), 2);
    // Both requests run at once, so the order of the two entries is open. The entry for "/moved"
    // is looked up by its URL; the check on "url" below fails if neither entry has it.
    const QVariantMap entry = crawl.state.insecureList.value(
        crawl.state.insecureList.first().value(QStringLiteral("url")).toString() == server.url(QStringLiteral("/moved"))
            ? 0
            : 1);
    EXPECT_EQ(entry.value(QStringLiteral("type")).toInt(), 2);
    EXPECT_EQ(entry.value(QStringLiteral("url")).toString(), server.url(QStringLiteral("/moved")));
    EXPECT_EQ(entry.value(QStringLiteral("array")).toStringList(), QStringList { server.url(QStringLiteral("/new")) });
}

// Scans the same two pages without and then with cookie handling, and looks for the planted values
// on the wire, in the diagnostic text and finally in the log file.
TEST(RequestScheduler, WireHeadersCookiesAndQuietLogs)
{
    ScriptedHttpServer server;
    server.route("/set", [](ScriptedHttpServer::Exchange& ex) {
        // Takes what follows the first "=": "/set?n=withcookies" sets a cookie named
        // "withcookies".
        const QByteArray name = ex.request.target.mid(ex.request.target.indexOf('=') + 1);
        ex.respond(
            200, { { "Content-Type", "text/html" }, { "Set-Cookie", name + "=c00kie; Path=/" } }, "<html></html>");
    });
    // Refuses a request without credentials, so the "200 OK" expected below can only come from one
    // that carried the Authorization header.
    server.route("/check", [](ScriptedHttpServer::Exchange& ex) {
        if (ex.request.header("Authorization").isEmpty())
            ex.respond(401, { { "WWW-Authenticate", "Basic realm=\"r\"" } });
        else
            ex.respond(200, { { "Content-Type", "text/html" } }, "<html></html>");
    });
    ASSERT_TRUE(server.start());

    // Deletes its folder when destroyed, so it has to live until the log has been read at the end
    // of the test.
    QTemporaryDir folder;
    Defaults logDefaults;
    logDefaults.set(QStringLiteral("verbosity"), 9);
    Log::setDefaults(&logDefaults);
    Log::setFilePath(folder.filePath(QStringLiteral("crawl.log")));
    Log::setStandardErrorEnabled(false);

    for (const bool cookies : { false, true }) {
        const QString name = cookies ? QStringLiteral("withcookies") : QStringLiteral("nocookies");
        FakeCrawl crawl;
        crawl.scan.handleCookies = cookies;
        crawl.scan.attemptAuthenticate = true;
        crawl.scan.userName = QStringLiteral("user");
        crawl.scan.password = QStringLiteral("pa55word");
        crawl.scan.customHeaders[0] = { QStringLiteral("X-Api-Key"), QStringLiteral("k3y-secret") };
        // With one slot, "/check" is sent only after "/set" was answered, so a cookie set there
        // can be in the next request.
        crawl.slots = 1;
        KstvUrl* first = crawl.add(server.url(QStringLiteral("/set?n=%1").arg(name)));
        first->setIsStartingPoint(true);
        crawl.add(server.url(QStringLiteral("/check")));
        crawl.go();
        ASSERT_TRUE(crawl.waitForEnd()) << cookies;
        EXPECT_EQ(crawl.records[1]->getFinalStatus(), QStringLiteral("200 OK"));
        EXPECT_TRUE(crawl.diagnostic().getRequest().contains(QLatin1String("Method: GET")))
            << crawl.diagnostic().getRequest().toStdString();
        EXPECT_FALSE(crawl.diagnostic().getRequest().contains(QLatin1String("k3y-secret")));
        // The starting URL's response shows with its headers, the cookie it sets without its value.
        const QString response = crawl.diagnostic().getResponse();
        EXPECT_TRUE(response.startsWith(QLatin1String("Status: 200 OK"))) << response.toStdString();
        EXPECT_TRUE(response.contains(QLatin1String("Content-Type: text/html"))) << response.toStdString();
        EXPECT_TRUE(response.contains(QLatin1String("Set-Cookie: (hidden)"))) << response.toStdString();
        EXPECT_FALSE(response.contains(QLatin1String("c00kie"))) << response.toStdString();

        const auto requests = server.requests();
        // The server lives through both passes and keeps the requests of the first, so the search
        // runs backwards to find this pass's last "/check", the one that follows any 401.
        const auto check
            = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) { return r.path == "/check"; });
        ASSERT_NE(check, requests.rend());
        // One comparison serves both passes: the name must be missing when cookies are off and
        // present when they are on.
        EXPECT_EQ(check->header("Cookie").contains(name.toUtf8()), cookies) << check->header("Cookie").constData();
        EXPECT_EQ(check->header("Host"), QStringLiteral("127.0.0.1:%1").arg(server.port()).toUtf8());
        EXPECT_EQ(
            check->header("Accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
        EXPECT_EQ(check->header("Cache-Control"), QByteArray("max-age=0"));
        EXPECT_EQ(check->header("User-Agent"), QByteArray("Tarvelin/1.0"));
        EXPECT_EQ(check->header("Accept-Encoding"), QByteArray("gzip, deflate"));
        EXPECT_EQ(check->header("Connection"), QByteArray("close"));
        EXPECT_EQ(check->header("X-Api-Key"), QByteArray("k3y-secret"));
    }

    // Log was given the address of a local object, so it is detached before that object goes out
    // of scope.
    Log::setDefaults(nullptr);
    Log::setFilePath(QString());
    Log::setStandardErrorEnabled(true);
    QFile log(folder.filePath(QStringLiteral("crawl.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray written = log.readAll();
    // Shows that requests were logged at all; on an empty file the checks for secrets would pass
    // without proving anything.
    EXPECT_TRUE(written.contains("request: "));
    // Basic authentication sends name and password as Base64, so that form is searched for as well
    // as the plain password.
    for (const QByteArray& secret : { QByteArray("pa55word"), QByteArray("k3y-secret"), QByteArray("c00kie"),
             QByteArray("user:pa55word").toBase64() })
        EXPECT_FALSE(written.contains(secret)) << secret.constData();
}

// With the security token on, the login post waits for the login page's hidden fields and goes
// to the form's action on the same server.
TEST(RequestScheduler, LoginPostCarriesHiddenFieldsOfLoginPage)
{
    ScriptedHttpServer server;
    server.route("/login", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Content-Type", "text/html" } },
            R"(<html><body><form action="/do"><input type="hidden" name="tok" value="t1"></form></body></html>)");
    });
    server.route("/do", [](ScriptedHttpServer::Exchange& ex) {
        ex.respond(200, { { "Content-Type", "text/html" } }, "<html></html>");
    });
    ASSERT_TRUE(server.start());

    FakeCrawl crawl;
    crawl.scan.attemptAuthenticate = true;
    crawl.scan.securityToken = true;
    crawl.scan.passwordField = QStringLiteral("pass");
    crawl.scan.password = QStringLiteral("s3cret");
    KstvUrl* start = crawl.add(server.url(QStringLiteral("/login")));
    start->setIsStartingPoint(true);
    crawl.go();
    ASSERT_TRUE(crawl.waitForEnd());
    // Has to stop the test on failure: without a "/do" request the loop below would check nothing.
    ASSERT_EQ(server.requestCount("/do"), 1);
    for (const auto& request : server.requests()) {
        if (request.path != "/do")
            continue;
        EXPECT_EQ(request.method, QByteArray("POST"));
        // The configured password field comes first, then the hidden field read from the page,
        // "tok" with "t1".
        EXPECT_EQ(request.body, QByteArray("pass=s3cret&tok=t1"));
        EXPECT_EQ(request.header("Referer"), server.url(QStringLiteral("/login")).toUtf8());
    }
    // The login page and the post are two requests for one record, yet the record is reported done
    // once.
    EXPECT_EQ(crawl.doneCount(start), 1);
}
