#include "TestSupport.h"

#include "../../crawl/CrawlFixture.h"
#include "ScriptedHttpServer.h"

#include "crawl/CrawlEngine.h"
#include "crawl/ZozoRidazavHub.h"
#include "model/ModelSettings.h"
#include "views/inspectors/KstvHubInspectorServices.h"
#include "views/inspectors/KstvInspectors.h"
#include "views/inspectors/KstvLinkInspectorWindowController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

/// Counts what the result views were asked to do.
class ViewsObserver : public ScanObserver {
public:
    void reloadAllViews() override { ++reloads; }
    void setCountFields(const QString&, int badCount) override { shownBadCount = badCount; }
    int reloads = 0;
    int shownBadCount = -1;
};

/// A finished scan of two records on a local server, with the window's inspectors.
class InspectorRecheckTest : public ::testing::Test {
protected:
    InspectorRecheckTest()
    {
        server.route("/fixed", [](ScriptedHttpServer::Exchange& exchange) { exchange.respond(200, {}, "fixed now"); });
        server.route("/still", [](ScriptedHttpServer::Exchange& exchange) { exchange.respond(404, {}, "gone"); });
        EXPECT_TRUE(server.start());
        site.url = server.url(QStringLiteral("/"));
        ZozoRidazavHub::Services services;
        services.site = &site;
        services.defaults = &defaults;
        services.observer = &observer;
        hub = std::make_unique<ZozoRidazavHub>(services);
        engine = std::make_unique<CrawlEngine>(*hub);
        fixedRecord = badRecord(QStringLiteral("/fixed"));
        otherRecord = badRecord(QStringLiteral("/still"));
        hub->progress().setBadCollectionCount(2);
        hub->setRunState(ScanRunState::Finished);
        inspectors = std::make_unique<KstvInspectors>(&window, KstvHubInspectorServices::make(*hub, *engine));
    }
    ~InspectorRecheckTest() override
    {
        inspectors.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engine.reset();
        hub.reset();
        server.stop();
    }

    KstvUrl* badRecord(const QString& path)
    {
        KstvUrl* record = hub->createUrl();
        record->setLinkUrlTrimQuery(server.url(path), false);
        record->setStatusText(QStringLiteral("404 Not Found"));
        record->setIsInBadCollection(true);
        hub->add(record);
        return record;
    }

    Defaults defaults;
    ScriptedHttpServer server;
    FakeCrawlSite site;
    ViewsObserver observer;
    std::unique_ptr<ZozoRidazavHub> hub;
    std::unique_ptr<CrawlEngine> engine;
    QWidget window;
    std::unique_ptr<KstvInspectors> inspectors;
    KstvUrl* fixedRecord = nullptr;
    KstvUrl* otherRecord = nullptr;
};

// The site mended the link: a recheck from the inspector answers 200, the record leaves the bad
// list, the count and the views follow, and every open inspector shows its own record again.
TEST_F(InspectorRecheckTest, RecheckThatNowAnswers200ClearsTheBadFlag)
{
    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(fixedRecord);
    KstvLinkInspectorWindowController* other = inspectors->showInspector(otherRecord);
    inspector->recheck();
    EXPECT_TRUE(inspector->recheckingIndicator()->isVisibleTo(inspector)) << "the spinner runs while the request does";

    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return inspectors->runningRecheckCount() == 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(inspector->statusField()->text(), QStringLiteral("200 OK"));
    EXPECT_FALSE(inspector->recheckingIndicator()->isVisibleTo(inspector));
    EXPECT_FALSE(fixedRecord->isInBadCollection());
    EXPECT_EQ(hub->progress().badCollectionCount(), 1);
    EXPECT_EQ(other->statusField()->text(), QStringLiteral("404 Not Found")) << "refreshed from its own record";
    EXPECT_TRUE(otherRecord->isInBadCollection());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return observer.reloads > 0; }));
    EXPECT_EQ(server.requestCount("/fixed"), 1);
}

// Closing the inspector while its recheck runs: the recheck still completes and updates the
// record, and nothing of the closed window is touched.
TEST_F(InspectorRecheckTest, RecheckOutlivesItsClosedInspector)
{
    const int before = KstvLinkInspectorWindowController::liveCount();
    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(fixedRecord);
    inspector->recheck();
    inspector->prepareForWindowClose();
    inspector->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(KstvLinkInspectorWindowController::liveCount(), before);

    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return inspectors->runningRecheckCount() == 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(fixedRecord->getStatus(ModelSettings::fromDefaults(defaults)), QStringLiteral("200 OK"));
    EXPECT_FALSE(fixedRecord->isInBadCollection());
}

// A recheck from the inspector asks with its scan's settings, not the preferences: a site gated
// on one of its own headers answers it.
TEST_F(InspectorRecheckTest, RecheckAsksWithTheScansHeaders)
{
    server.route("/gated", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(exchange.request.header("X-Gate") == "open" ? 200 : 403, {}, "gated");
    });
    site.form().setText(QStringLiteral("customHeaderKey1"), QStringLiteral("X-Gate"));
    site.form().setText(QStringLiteral("customHeaderValue1"), QStringLiteral("open"));
    hub->readSettings();
    KstvUrl* gated = badRecord(QStringLiteral("/gated"));
    gated->setIsInternal(true);

    inspectors->showInspector(gated)->recheck();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return inspectors->runningRecheckCount() == 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(gated->getStatus(ModelSettings::fromDefaults(defaults)), QStringLiteral("200 OK"));
    EXPECT_FALSE(gated->isInBadCollection());
}

// Marking as fixed from the inspector takes the record out of the bad list at once.
TEST_F(InspectorRecheckTest, MarkAsFixedLeavesTheBadList)
{
    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(otherRecord);
    inspector->markAsFixedMenuItem();
    EXPECT_EQ(inspector->statusField()->text(), QStringLiteral("200 user marked fixed"));
    EXPECT_FALSE(otherRecord->isInBadCollection());
    EXPECT_EQ(hub->progress().badCollectionCount(), 1);
}

} // namespace
