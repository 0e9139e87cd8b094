#include "CrawlFixture.h"
#include "TestSupport.h"

#include "crawl/CrawlEngine.h"

#include "crawl/ScanFinishHost.h"
#include "crawl/ScanFinisher.h"
#include "crawl/ScanState.h"
#include "model/KstvScanStore.h"
#include "model/ModelSettings.h"
#include "platform/Defaults.h"
#include "sites/ScanSettings.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

/// The controller's side of the end of a scan: a collection and a log of the finishing steps.
class FakeFinishHost : public ScanFinishHost {
public:
    KstvUrl* record(const QString& status)
    {
        KstvUrl* url = store.createUrl();
        url->setStatusText(status);
        collection.append(url);
        return url;
    }

    ScanState& scanState() override { return state; }
    ScanRunState runState() const override { return run; }
    const ScanSettings& settings() const override { return settingsObject; }
    std::int64_t collectionSize() const override { return collection.size(); }
    KstvUrl* urlAt(std::int64_t index) const override
    {
        ++reads;
        return collection.value(index);
    }
    std::uint64_t numberDone() const override { return done; }
    void setNumberDone(std::uint64_t value) override { done = value; }
    void incNumberDone(KstvUrl*) override { ++done; }
    int queuedRecords() const override { return queued; }
    double timeoutSeconds() const override { return timeout; }
    void cancelRequest(KstvUrl* url) override { cancelled.append(url); }
    void getNextUrlToCrawl() override { ++fills; }
    void crawlWillContinue() override { steps.append(QStringLiteral("continue")); }
    void crawlDidStop() override
    {
        steps.append(QStringLiteral("stop"));
        run = ScanRunState::Finished;
    }
    bool archiveOn() const override { return false; }
    void saveArchive() override { steps.append(QStringLiteral("archive")); }
    std::int32_t countBadCollection() override
    {
        std::int32_t bad = 0;
        for (KstvUrl* url : std::as_const(collection))
            bad += url->isGoodLink() ? 0 : 1;
        return bad;
    }
    std::int64_t dubiousCollectionCount() const override { return 0; }
    void restoreDockIcon() override { }
    void populateDataSources() override { steps.append(QStringLiteral("populate")); }
    void reloadAllData() override { }
    Result<void> autosaveData() override
    {
        steps.append(QStringLiteral("autosave"));
        return autosaveFails ? Result<void>(makeError(ErrorKind::Io, QStringLiteral("disc full"))) : Result<void>();
    }
    void alertToRogueHttp() override { steps.append(QStringLiteral("insecure alert")); }
    void offerHelpLater() override { steps.append(QStringLiteral("help")); }
    void takeAction(FinishAction action) override
    {
        steps.append(QStringLiteral("action %1").arg(finishActionCode(action)));
    }
    void updateCountFields() override { }
    void setLinksPieChart(const QList<float>& shares) override { pie = shares; }
    void updateDiagnosticIfVisible() override { }
    void warnAboutFewResults(const QString& text) override { fewResults = text; }
    void showNoResultsWarning() override { }
    void setStatusAndDateStampForCurrentSite(const QString& text) override
    {
        stamp = text;
        ++stamps;
    }

    KstvScanStore store;
    ScanState state;
    ScanRunState run = ScanRunState::Running;
    ScanSettings settingsObject;
    QList<KstvUrl*> collection;
    std::uint64_t done = 0;
    int queued = 0;
    double timeout = 30;
    mutable int reads = 0;
    int fills = 0;
    bool autosaveFails = false;
    QList<KstvUrl*> cancelled;
    QStringList steps;
    QList<float> pie;
    QString fewResults;
    QString stamp;
    int stamps = 0;
};

} // namespace

// A held slot (in flight, delayed send or delayed retry) or a queued record keeps the scan open
// without walking the collection; the finishing then runs exactly once.
TEST(ScanFinisher, WaitsForOutstandingRequestsAndFinishesOnce)
{
    FakeFinishHost host;
    for (int i = 0; i < 6; ++i)
        host.record(QStringLiteral("200 OK"));
    host.done = 6;
    ScanFinisher finisher(host);

    host.state.numberOfThreadsDetached = 1;
    EXPECT_FALSE(finisher.isFinished());
    EXPECT_EQ(host.reads, 0) << "the test is O(1) while requests are outstanding";
    host.state.numberOfThreadsDetached = 0;
    host.queued = 1;
    EXPECT_FALSE(finisher.isFinished());
    host.queued = 0;

    EXPECT_TRUE(finisher.isFinished());
    EXPECT_TRUE(finisher.isFinished());
    EXPECT_EQ(host.stamps, 1);
    EXPECT_EQ(host.steps.count(QStringLiteral("populate")), 1);
    EXPECT_EQ(host.steps.last(), QStringLiteral("action 0"));
    EXPECT_EQ(host.stamp, QStringLiteral("6 of 6 links checked, 0 bad"));
}

// A record without a status keeps the scan open until it is silent for twice the time-out.
TEST(ScanFinisher, SilentRequestTimesOutInTheWalk)
{
    FakeFinishHost host;
    for (int i = 0; i < 5; ++i)
        host.record(QStringLiteral("200 OK"));
    KstvUrl* silent = host.record(QString(""));
    silent->setSentRequest(QDateTime::currentDateTime().addSecs(-10));
    ScanFinisher finisher(host);

    EXPECT_FALSE(finisher.isFinished());
    EXPECT_EQ(silent->getStatus(ModelSettings {}), QString());
    EXPECT_EQ(host.done, 5u);

    host.timeout = 4;
    EXPECT_FALSE(finisher.isFinished());
    EXPECT_EQ(silent->getStatus(ModelSettings {}), QStringLiteral("The request timed out"));
    EXPECT_EQ(host.cancelled, QList<KstvUrl*> { silent });
    EXPECT_TRUE(finisher.isFinished());
    EXPECT_EQ(host.done, 6u);
}

// The watch of one request gives it up after twice the time-out, frees its slot, counts it and
// lets the scheduler go on; an answered request is not touched.
TEST(ScanFinisher, TimerPerRequest)
{
    FakeFinishHost host;
    host.timeout = 0.02;
    KstvUrl* answered = host.record(QString(""));
    KstvUrl* silent = host.record(QString(""));
    host.state.numberOfThreadsDetached = 2;
    ScanFinisher finisher(host);
    finisher.requestSent(answered);
    finisher.requestSent(silent);
    finisher.requestEnded(answered);
    EXPECT_EQ(finisher.watchedRequests(), 1);

    ASSERT_TRUE(TestSupport::waitUntil([&] { return host.fills > 0; }));
    EXPECT_EQ(silent->getStatus(ModelSettings {}), QStringLiteral("The request timed out"));
    EXPECT_EQ(answered->getStatus(ModelSettings {}), QString());
    EXPECT_EQ(host.state.numberOfThreadsDetached, 1);
    EXPECT_EQ(host.done, 1u);
    EXPECT_EQ(host.cancelled, QList<KstvUrl*> { silent });
    EXPECT_EQ(finisher.watchedRequests(), 0);
}

// Watches dropped by a pause or a new scan, and a watch started again, never give up a request on
// their old deadlines, although those come first.
TEST(ScanFinisher, DroppedAndRestartedWatchesKeepNoOldDeadline)
{
    FakeFinishHost host;
    host.timeout = 0.02;
    KstvUrl* dropped = host.record(QString(""));
    KstvUrl* restarted = host.record(QString(""));
    KstvUrl* silent = host.record(QString(""));
    host.state.numberOfThreadsDetached = 3;
    ScanFinisher finisher(host);
    finisher.requestSent(dropped);
    finisher.reset();
    finisher.requestSent(restarted);
    finisher.requestSent(silent);
    finisher.requestEnded(restarted);
    host.timeout = 3600;
    finisher.requestSent(restarted);
    EXPECT_EQ(finisher.watchedRequests(), 2);

    ASSERT_TRUE(TestSupport::waitUntil([&] { return host.fills > 0; }));
    EXPECT_EQ(host.cancelled, QList<KstvUrl*> { silent });
    EXPECT_EQ(dropped->getStatus(ModelSettings {}), QString());
    EXPECT_EQ(restarted->getStatus(ModelSettings {}), QString());
    EXPECT_EQ(finisher.watchedRequests(), 1);
}

// The finishing: the insecure-content alert replaces the help offer; a failed autosave is only
// logged; a small scan whose start failed says so.
TEST(ScanFinisher, FinishingSteps)
{
    FakeFinishHost host;
    host.settingsObject.autosave = true;
    host.autosaveFails = true;
    host.state.scanningHttpsSite = true;
    host.state.insecureList.append(QVariantMap { { QStringLiteral("type"), 0 } });
    host.state.actionWhenFinished = FinishAction::OrphanCheck;
    host.record(QStringLiteral("404 Not Found"));
    host.record(QStringLiteral("200 OK"));
    host.record(QStringLiteral("200 OK"));
    host.done = 3;
    ScanFinisher finisher(host);

    ASSERT_TRUE(finisher.isFinished());
    EXPECT_EQ(host.steps,
        (QStringList { QStringLiteral("stop"), QStringLiteral("populate"), QStringLiteral("autosave"),
            QStringLiteral("insecure alert"), QStringLiteral("action 15") }));
    EXPECT_TRUE(host.fewResults.startsWith(QStringLiteral("The starting URL didn't return a good status. ")));
    ASSERT_EQ(host.pie.size(), 3);
    EXPECT_NEAR(host.pie.at(0), 33.33f, 0.01f);
    EXPECT_EQ(host.stamp, QStringLiteral("3 of 3 links checked, 1 bad"));
}

// The alert or the help offer that follows a scan: the alert when an https scan found insecure
// content, else the offer until it has been made once; neither after an unattended scan (one with
// end-of-scan actions), whose actions no alert may hold.
TEST(ScanFinisher, AlertOrHelpOfferAfterTheScan)
{
    struct Case {
        const char* name;
        FinishAction action;
        bool https;
        bool insecure;
        bool needNoHelp;
        const char* expected;
    };
    using enum FinishAction;
    const Case cases[] = {
        { "first plain scan", PlainScan, false, false, false, "help" },
        { "help already offered", PlainScan, false, false, true, "" },
        { "https with insecure content", PlainScan, true, true, false, "insecure alert" },
        { "http with http links", PlainScan, false, true, false, "help" },
        { "unattended with insecure content", EndOfScanActions, true, true, false, "" },
        { "unattended first scan", EndOfScanActions, false, false, false, "" },
    };
    for (const Case& c : cases) {
        FakeFinishHost host;
        host.state.actionWhenFinished = c.action;
        host.state.scanningHttpsSite = c.https;
        if (c.insecure)
            host.state.insecureList.append(QVariantMap { { QStringLiteral("type"), 0 } });
        host.settingsObject.needNoHelp = c.needNoHelp;
        for (int i = 0; i < 6; ++i)
            host.record(QStringLiteral("200 OK"));
        host.done = 6;
        ScanFinisher finisher(host);
        ASSERT_TRUE(finisher.isFinished()) << c.name;
        QStringList advice;
        for (const QString& step : std::as_const(host.steps)) {
            if (step == QLatin1String("help") || step == QLatin1String("insecure alert"))
                advice.append(step);
        }
        EXPECT_EQ(advice.join(','), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(host.steps.last(), QStringLiteral("action %1").arg(finishActionCode(c.action))) << c.name;
    }
}

namespace {

/// A whole scan of a served site whose start page links to `links` pages of its own, through the
/// real controller and engine, so the end of the scan reaches the site and the scan's questions.
class FinishedScanTest : public CrawlFixture {
protected:
    void scanSiteWithLinks(int links)
    {
        QByteArray index = "<html><head><title>Home</title></head><body>";
        for (int i = 0; i < links; ++i) {
            const QByteArray name = "p" + QByteArray::number(i) + ".html";
            index += "<a href=\"" + name + "\">page</a>";
            server.put(QString::fromLatin1(name), "<html><head><title>P</title></head><body></body></html>");
        }
        server.put(QStringLiteral("index.html"), index + "</body></html>");
        form().setText(QStringLiteral("timeoutField"), QStringLiteral("30"));
        form().setText(QStringLiteral("levelsLimitField"), QStringLiteral("100"));
        form().setSliderValue(QStringLiteral("numberOfThreads"), 4);
        // The old engine detaches itself from the controller when it goes: it must go first.
        engine.reset();
        engine = std::make_unique<CrawlEngine>(*hub);
        site.url = QStringLiteral("http://%1/index.html").arg(server.host());
        hub->startScan();
        ASSERT_TRUE(TestSupport::waitUntil(
            [this] { return hub->runState() == ScanRunState::Finished; }, std::chrono::seconds(60)));
    }
    ~FinishedScanTest() override { engine.reset(); }

    TestHttpServer server;
    std::unique_ptr<CrawlEngine> engine;
};

} // namespace

// A scan of 4 records or fewer asks once whether to open the diagnosis ("OK" opens it); 5 records
// do not ask. Either way the site is stamped with the exact result line.
TEST_F(FinishedScanTest, FewResultsQuestionAndSiteStamp)
{
    struct Case {
        int links;
        bool asked;
        const char* stamp;
    };
    for (const Case c :
        { Case { 3, true, "4 of 4 links checked, 0 bad" }, Case { 4, false, "5 of 5 links checked, 0 bad" } }) {
        SCOPED_TRACE(c.links);
        ui.fewResults.clear();
        ui.asked.clear();
        site.stamps.clear();
        ui.diagnose = true;
        scanSiteWithLinks(c.links);
        if (c.asked) {
            EXPECT_EQ(ui.fewResults,
                QStringList { QStringLiteral("We have unexpectedly few results. Would you like to see a detailed "
                                             "diagnosis of the initial request?") });
            EXPECT_EQ(ui.asked.count(QStringLiteral("diagnosis")), 1);
        } else {
            EXPECT_TRUE(ui.fewResults.isEmpty());
            EXPECT_FALSE(ui.asked.contains(QStringLiteral("diagnosis")));
        }
        EXPECT_EQ(site.stamps, QStringList { QString::fromLatin1(c.stamp) });
    }
}
