/*
 * Checks rechecking at two levels. The first tests run a real KstvRechecker against local servers,
 * one a Python child process that chains redirects and one scripted inside the test, and read the
 * outcome from the record, the notification and the spinner calls. The later tests give
 * RecheckQueue a fake host made of plain fields, so that the effect of a menu action can be read
 * as counts and values without any network.
 */
#include "TestSupport.h"

#include "crawl/KstvRechecker.h"
#include "crawl/RecheckQueue.h"
#include "crawl/ScanState.h"
#include "model/KstvScanStore.h"
#include "model/ModelSettings.h"
#include "platform/Defaults.h"
#include "platform/Notifications.h"
#include "sites/ScanSettings.h"

#include "../platform/ScriptedHttpServer.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

/// Answers "/r<N>" with a redirect to "/r<N-1>" and everything else with "200 OK"; prints the
/// User-Agent of each request.
class RedirectServer {
public:
    // Blocks until the child has printed its port, so url() can be used as soon as the object
    // exists. If python3 cannot be started, the port stays 0.
    RedirectServer()
    {
        // Port 0 lets the system choose a free port, which the script then prints. Each answer
        // gives its Content-Length, because an HTTP/1.1 connection stays open and the client could
        // not otherwise tell where the body ends. The number in the path is the number of
        // redirects: "/r2" leads to "/r1", then to "/r0", which answers 200.
        static const char* script = R"PY(
import http.server, sys
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        print("UA " + str(self.headers.get("User-Agent")), flush=True)
        print("HOST " + str(self.headers.get("Host")), flush=True)
        p = self.path
        if p.startswith("/r") and int(p[2:]) > 0:
            self.send_response(302); self.send_header("Location", "/r%d" % (int(p[2:]) - 1))
            self.send_header("Content-Length", "0"); self.end_headers()
        else:
            self.send_response(200); self.send_header("Content-Length", "2"); self.end_headers(); self.wfile.write(b"ok")
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
print("port %d" % s.server_address[1], flush=True)
s.serve_forever()
)PY";
        m_process.start(
            QStringLiteral("python3"), { QStringLiteral("-u"), QStringLiteral("-c"), QString::fromLatin1(script) });
        TestSupport::waitUntil(
            [this] {
                m_out += m_process.readAllStandardOutput();
                // The line end is waited for as well, so that a port number that has arrived only
                // in part is not read.
                return m_out.contains("port ") && m_out.contains('\n');
            },
            std::chrono::minutes(2)); // Python starts slowly on a loaded machine.
        const qsizetype at = m_out.indexOf("port ");
        // For "port 8123\n" the text starts at 0 and the line ends at 9, so 9 - 0 - 5 = 4
        // characters are taken from position 5: "8123".
        m_port = m_out.mid(at + 5, m_out.indexOf('\n', at) - at - 5).trimmed().toInt();
    }
    ~RedirectServer()
    {
        // The script serves forever, so it has to be told to end; the wait lets it go before the
        // QProcess is destroyed.
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    QByteArray output()
    {
        // Reading empties the process's buffer, so new text is added to what was read before and
        // every call returns the output from the start.
        m_out += m_process.readAllStandardOutput();
        return m_out;
    }

private:
    QProcess m_process;
    QByteArray m_out;
    int m_port = 0;
};

// What the callbacks of one recheck saw. They write to it by reference, so it has to outlive the
// rechecker.
struct RecheckRun {
    bool notified = false;
    bool ended = false;
    QList<bool> spins;
};

// Runs one recheck and returns when it has ended or after two minutes, whichever comes first. The
// wait's result is dropped here, so the caller has to check `run.ended`.
void recheck(KstvUrl* record, const ScanSettings& settings, RecheckRun& run, bool forgetSpinner = false)
{
    auto rechecker = std::make_unique<KstvRechecker>(
        record, [&run](bool on) { run.spins.append(on); }, settings);
    rechecker->setOnEnded([&run](KstvRechecker*) { run.ended = true; });
    const auto id = Notifications::shared().addObserver(
        QStringLiteral("KstvUrlStatusUpdated"), rechecker.get(), [&run](const auto&) { run.notified = true; });
    rechecker->go();
    // This comes after go(), which has turned the spinner on by then, so such a run records a
    // single true and no false.
    if (forgetSpinner)
        rechecker->forgetProgIndicator();
    TestSupport::waitUntil([&] { return run.ended; }, std::chrono::minutes(2));
    // The observer is removed while the rechecker it was registered with and the `run` it writes
    // to both still exist.
    Notifications::shared().removeObserver(id);
}

} // namespace

// A recheck gets a status from the answer; 101 redirects are followed, the 102nd gives up
// without a status or notification; a "feed:" link is requested over http.
TEST(KstvRechecker, StatusFromAnswerAndRedirectLimit)
{
    RedirectServer server;
    ScanSettings settings;
    settings.timeoutSeconds = 10;
    settings.userAgent = QStringLiteral("TestAgent");
    KstvScanStore store;

    struct Case {
        QString url;
        QString status;
        bool notified;
    };
    // "/r101" reaches "/r0" after 101 redirects and gets its 200; "/r102" would need one more.
    const Case cases[] = {
        { server.url(QStringLiteral("/r101")), QStringLiteral("200 OK"), true },
        { server.url(QStringLiteral("/r102")), QString(), false },
        { server.url(QStringLiteral("/page")).replace(QStringLiteral("http://"), QStringLiteral("feed://")),
            QStringLiteral("200 OK"), true },
    };
    for (const Case& c : cases) {
        KstvUrl* record = store.createUrl();
        record->setLinkUrlTrimQuery(c.url, false);
        // The record starts with an old status, so the empty one expected for "/r102" shows that a
        // recheck clears it even when no new one follows.
        record->setStatusText(QStringLiteral("404 Not Found"));
        RecheckRun run;
        recheck(record, settings, run, c.url.startsWith(QLatin1String("feed")));
        ASSERT_TRUE(run.ended) << qPrintable(c.url);
        EXPECT_EQ(record->getStatus(ModelSettings {}), c.status) << qPrintable(c.url);
        EXPECT_EQ(run.notified, c.notified) << qPrintable(c.url);
        if (!c.url.startsWith(QLatin1String("feed")))
            EXPECT_EQ(run.spins, (QList<bool> { true, false })) << qPrintable(c.url);
        else
            EXPECT_EQ(run.spins, QList<bool> { true }) << "a forgotten spinner is not stopped";
    }
    EXPECT_TRUE(server.output().contains("UA TestAgent"));
    // The first request and every redirect keep the server's non-default port in Host.
    const QByteArray output = server.output();
    const QByteArray withPort = "HOST " + server.url(QString()).mid(7).toUtf8() + "\n";
    // Without this the next check would also pass with no requests at all, as 0 equals 0.
    EXPECT_GT(output.count("HOST "), 100);
    EXPECT_EQ(output.count(withPort), output.count("HOST "));
}

// A recheck asks as its scan did: the site's own URLs with the site's headers (a site gated on
// one answers), other hosts without them, and no longer than the scan's time-out.
TEST(KstvRechecker, AsksWithTheScansSettings)
{
    using namespace std::chrono_literals;
    ScriptedHttpServer server;
    server.route("/gated", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(exchange.request.header("X-Gate") == "open" ? 200 : 403);
    });
    // The recheck ends with the answer's head: a server that stays silent is what times out.
    server.route("/stalls", [](ScriptedHttpServer::Exchange& exchange) {
        // Nothing is ever answered here; the handler only pauses until it is told to stop.
        while (exchange.pause(50ms)) { }
    });
    ASSERT_TRUE(server.start());
    ScanSettings settings;
    settings.timeoutSeconds = 1;
    // A header without a name stands beside the real one, and the internal request has to get its
    // 200 all the same.
    settings.customHeaders
        = { { QStringLiteral("X-Gate"), QStringLiteral("open") }, { QString(), QStringLiteral("unnamed") } };
    KstvScanStore store;

    struct Case {
        const char* path;
        bool internal;
        const char* status;
    } cases[] = {
        { "/gated", true, "200" },
        { "/gated", false, "403" },
    };
    // Both rows ask for the same path with the same settings. Only the internal flag differs, so
    // it alone decides whether "X-Gate" is sent and the answer is 200 or 403.
    for (const Case& c : cases) {
        KstvUrl* record = store.createUrl();
        record->setLinkUrlTrimQuery(server.url(QString::fromLatin1(c.path)), false);
        record->setIsInternal(c.internal);
        RecheckRun run;
        recheck(record, settings, run);
        ASSERT_TRUE(run.ended) << c.path;
        EXPECT_TRUE(record->getStatus(ModelSettings {}).startsWith(QLatin1String(c.status)))
            << c.path << (c.internal ? " internal: " : " external: ")
            << qPrintable(record->getStatus(ModelSettings {}));
    }

    // The platform's own time-out is a minute: a recheck that waited for it would miss this bound.
    KstvUrl* stalled = store.createUrl();
    stalled->setLinkUrlTrimQuery(server.url(QStringLiteral("/stalls")), false);
    stalled->setIsInternal(true);
    // Run without the recheck() helper, whose two-minute wait is too long to tell the scan's one
    // second from the platform's minute; the 25 seconds below lie between them. No spinner
    // callback is given.
    KstvRechecker rechecker(stalled, {}, settings);
    bool ended = false;
    rechecker.setOnEnded([&](KstvRechecker*) { ended = true; });
    rechecker.go();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ended; }, 25s));
    server.stop();
}

namespace {

// A host whose answers are plain fields: a test sets them before an action and reads them
// afterwards. Walk steps and queue serves are only counted, and no record is fetched. Records are
// held as bare pointers, so the store that made them has to stay alive.
class FakeRecheckHost : public RecheckHost {
public:
    ScanState& scanState() override { return state; }
    ScanRunState runState() const override { return run; }
    std::int64_t collectionSize() const override { return size; }
    std::int32_t countBadCollection() override { return bad; }
    std::int32_t badCollectionCount() const override { return bad; }
    void setBadCollectionCount(std::int32_t count) override { bad = count; }
    void setNumberDone(std::uint64_t value) override { done = value; }
    int requestSlots() const override { return 3; }
    // Says there is more to crawl nine times and then stops, so that a caller looping until false
    // would still come to an end.
    bool getNextUrlToCrawl() override { return ++passes < 10; }
    void appendToRecheckQueue(KstvUrl* record) override { queue.append(record); }
    void getNextUrlToRecheck() override { ++serves; }
    void showRechecking() override { run = ScanRunState::Rechecking; }
    void showLinksChecked(const QString& text) override { linksChecked = text; }
    void updateCountFields() override { }
    void autosaveData() override { ++autosaves; }
    void reloadAllData() override { ++reloads; }
    void updateInspector() override { }
    KstvUrl* currentItem() const override { return current; }

    ScanState state;
    ScanRunState run = ScanRunState::Running;
    std::int64_t size = 10;
    std::int32_t bad = 2;
    std::uint64_t done = 0;
    int passes = 0;
    QList<KstvUrl*> queue;
    int serves = 0;
    QString linksChecked;
    int autosaves = 0;
    int reloads = 0;
    KstvUrl* current = nullptr;
};

} // namespace

// Marking as fixed lowers the bad count only for a bad record; an empty selection does not autosave.
TEST(RecheckQueue, MarkAsFixed)
{
    FakeRecheckHost host;
    RecheckQueue queue(host);
    KstvScanStore store;
    KstvUrl* good = store.createUrl();
    good->setStatusText(QStringLiteral("200 OK"));
    KstvUrl* broken = store.createUrl();
    broken->setStatusText(QStringLiteral("404 Not Found"));
    broken->addRedirWithStatusReason(QStringLiteral("http://x.test/"), QStringLiteral("301 Moved"), 0);
    // Only this one of the two records is flagged as bad, so marking both takes the host's count
    // from 2 to 1.
    broken->setIsInBadCollection(true);

    queue.markAsFixedMenuItem({ good, broken });
    EXPECT_EQ(host.bad, 1);
    EXPECT_EQ(broken->getStatus(ModelSettings {}), QStringLiteral("200 user marked fixed"));
    EXPECT_FALSE(broken->isInBadCollection());
    EXPECT_EQ(host.autosaves, 1);
    EXPECT_TRUE(host.state.dataEdited);

    queue.markAsFixedMenuItem({});
    EXPECT_EQ(host.autosaves, 1);
    queue.markAsFixedFromInspector();
    // Both reloads stem from the menu calls above; `current` is null, so the inspector's call adds
    // none.
    EXPECT_EQ(host.reloads, 2) << "without an inspector record nothing but a log line";
}

// Rechecking a selection only on a finished or paused scan; a bad-items recheck restarts the walk.
TEST(RecheckQueue, Rechecks)
{
    FakeRecheckHost host;
    RecheckQueue queue(host);
    KstvScanStore store;
    KstvUrl* record = store.createUrl();

    // The fake host starts out as Running, which is why this first call queues nothing.
    queue.recheckMenuItem({ record });
    EXPECT_TRUE(host.queue.isEmpty()) << "a running scan is not rechecked";
    host.run = ScanRunState::Finished;
    queue.recheckMenuItem({ record });
    EXPECT_EQ(host.queue, QList<KstvUrl*> { record });

    // A position in the middle of the list, so that the 0 expected below shows the walk starting
    // over. The fake's walk never moves it.
    host.state.nextUrlToCrawl = 7;
    queue.reCheckBadItems();
    EXPECT_EQ(host.run, ScanRunState::Rechecking);
    EXPECT_EQ(host.state.nextUrlToCrawl, 0);
    // The bad records count as not yet done: 10 in the collection less 2 bad ones gives 8, which
    // is also the number shown in the text.
    EXPECT_EQ(host.done, 8u);
    EXPECT_EQ(host.linksChecked, QStringLiteral("8 of 10"));
    // One pass for each of the host's three request slots; the fake would have allowed more.
    EXPECT_EQ(host.passes, 3);
}
