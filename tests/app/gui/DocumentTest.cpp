#include "AppGuiFixture.h"

#include "ScriptedHttpServer.h"

#include "app/TrvlnDocumentContent.h"
#include "app/gui/WindowSiteManagerUi.h"
#include "crawl/HeadlessScanUi.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/AppPaths.h"
#include "platform/PropertyList.h"
#include "sites/KstvConfigManager.h"
#include "views/v7MainTabView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>

#include <atomic>

namespace {

class DocumentTest : public AppGuiFixture {
protected:
    std::unique_ptr<TrvlnDocument> makeDocument(const QString& statePath = {})
    {
        auto document = std::make_unique<TrvlnDocument>(documentServices());
        document->setFilePath(statePath);
        return document;
    }

    QVariantMap stateIn(const QString& path)
    {
        const Result<QByteArray> bytes = AppPaths::readFile(path);
        if (!bytes.ok())
            return {};
        const Result<QVariantMap> content = TrvlnDocumentContent::readFromData(bytes.value());
        return content.ok() ? content.value() : QVariantMap();
    }
};

}

// A switch of site is written one second later; the next run's window opens on that site, and a
// window whose site is gone is still titled after it.
TEST_F(DocumentTest, CurrentSiteComesBackInTheNextRun)
{
    storeSites({ site("a", "Alpha"), site("b", "Beta") });
    TrvlnAppDelegate& first = makeDelegate();
    first.applicationDidFinishLaunching();
    ASSERT_EQ(first.documents().size(), 1);
    TrvlnDocument* document = first.documents().first();
    EXPECT_EQ(document->displayName(), "No site selected");
    ASSERT_TRUE(document->configManager().selectSiteWithID("b"));
    EXPECT_EQ(document->displayName(), "Beta");
    EXPECT_TRUE(document->hasUnsavedChanges());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !document->hasUnsavedChanges(); }));
    EXPECT_EQ(
        stateIn(document->filePath()), (QVariantMap { { "selectedSiteID", "b" }, { "selectedSiteName", "Beta" } }));

    first.applicationShouldTerminate();
    restart();
    QFile gone(QDir(home.path()).filePath("windows/gone.tarvelinwindow"));
    ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
    gone.write(TrvlnDocumentContent::dataFor("x", "Removed site").value());
    gone.close();

    TrvlnAppDelegate& second = makeDelegate();
    second.applicationDidFinishLaunching();
    QStringList titles;
    for (TrvlnDocument* restored : second.documents())
        titles.append(restored->displayName());
    titles.sort();
    EXPECT_EQ(titles, QStringList({ "Beta", "Removed site" }));
}

// Closing right after a switch of site writes the switch at once and closes (rather than keeping
// the window open until the delayed write).
TEST_F(DocumentTest, CloseWithPendingWriteWritesNowAndCloses)
{
    storeSites({ site("a", "Alpha") });
    const QString path = QDir(home.path()).filePath("w.tarvelinwindow");
    auto document = makeDocument(path);
    document->showWindow();
    bool closed = false;
    QObject::connect(document.get(), &TrvlnDocument::closed, [&] { closed = true; });
    ASSERT_TRUE(document->configManager().selectSiteWithID("a"));
    ASSERT_TRUE(document->hasUnsavedChanges());
    EXPECT_TRUE(document->window()->close());
    EXPECT_TRUE(closed);
    EXPECT_EQ(stateIn(path).value("selectedSiteID"), "a");
}

// A settings file whose site is stored scans once with the end-of-scan code, whether it arrives
// before or after the window is set up; a file of a new site only adds the site.
TEST_F(DocumentTest, SettingsFileScansOnlyAStoredSite)
{
    ScriptedHttpServer server;
    server.route("/", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } }, "<html><body>Home</body></html>");
    });
    ASSERT_TRUE(server.start());
    const QString storedId = QStringLiteral("20240101-000001");
    const QString newId = QStringLiteral("20240101-000002");
    storeSites({ site(storedId, "Stored", server.url("/")) });
    const QString scheduleFolder = AppPaths::ensureDataFolder().value();
    struct Case {
        const char* name;
        QString fileId;
        /// The schedule's own copy; else a file a person opened, who declines the scan.
        bool scheduleCopy;
        bool beforeSetUp;
        bool scans;
    };
    const Case cases[] = {
        { "stored, before set-up", storedId, true, true, true },
        { "stored, after set-up", storedId, true, false, true },
        { "stored, opened by a person", storedId, false, false, false },
        { "new site", newId, false, false, false },
    };
    for (const Case& c : cases) {
        const QString path = QDir(c.scheduleCopy ? scheduleFolder : home.path())
                                 .filePath(QStringLiteral("Tarvelin5Scan%1.zurorararo").arg(c.fileId));
        ASSERT_TRUE(PropertyList::writeFile(path, site(c.fileId, "From file", server.url("/"))).ok());
        const int before = int(server.requests().size());
        auto document = makeDocument();
        int questions = 0;
        document->siteManagerUi().alertAnswerer = [&](const KstvAlert&) {
            ++questions;
            return 0;
        };
        if (c.beforeSetUp)
            document->implementSettings(path);
        document->windowControllerDidLoadNib();
        if (!c.beforeSetUp)
            document->implementSettings(path);
        EXPECT_EQ(document->configManager().getIDForCurrentSite(), c.fileId) << c.name;
        EXPECT_EQ(questions, c.fileId == storedId && !c.scheduleCopy ? 1 : 0) << c.name;
        if (!c.scans) {
            EXPECT_EQ(document->hub().runState(), ScanRunState::Idle) << c.name;
            EXPECT_NE(document->hub().actionWhenFinished(), FinishAction::EndOfScanActions) << c.name;
            EXPECT_EQ(document->mainTabView().tabInView(), MainPane::Sites) << c.name;
            continue;
        }
        EXPECT_EQ(document->hub().actionWhenFinished(), FinishAction::EndOfScanActions) << c.name;
        EXPECT_EQ(document->mainTabView().tabInView(), MainPane::Scanning) << c.name;
        ASSERT_TRUE(TestSupport::waitUntil([&] { return document->hub().runState() == ScanRunState::Finished; }))
            << c.name;
        // One scan: the start page was asked for, and nothing more follows the finish.
        const int afterScan = int(server.requests().size());
        EXPECT_GE(server.requestCount("/"), 1) << c.name;
        EXPECT_GT(afterScan, before) << c.name;
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(int(server.requests().size()), afterScan) << c.name;
        EXPECT_EQ(document->hub().runState(), ScanRunState::Finished) << c.name;
    }
    EXPECT_TRUE(collection->containsID(newId));
}

// Saved scan data shows its site when it is stored and says plainly that the data itself cannot
// be shown yet; data of an unknown site only says so.
TEST_F(DocumentTest, ScanDataShowsItsSite)
{
    storeSites({ site("a", "Alpha"), site("b", "Beta") });
    auto document = makeDocument();
    document->windowControllerDidLoadNib();
    QStringList messages;
    document->siteManagerUi().alertAnswerer = [&](const KstvAlert& alert) {
        messages.append(alert.informativeText);
        return 0;
    };
    EXPECT_TRUE(document->importDataFromDictionary({ { "selectedSiteID", "b" }, { "KstvUrls", QVariantList() } }));
    EXPECT_EQ(document->configManager().getIDForCurrentSite(), "b");
    EXPECT_FALSE(document->importDataFromDictionary({ { "selectedSiteID", "zz" } }));
    EXPECT_FALSE(document->importDataFromDictionary({}));
    EXPECT_EQ(messages.size(), 2);
}

// A window closed while its scan's start still waits for the server closes at once; what the
// start's fetches bring back later goes nowhere.
TEST_F(DocumentTest, ClosedDuringASlowStartClosesAtOnce)
{
    ScriptedHttpServer server;
    auto asked = std::make_shared<std::atomic<bool>>(false);
    server.route("/index.html", [asked](ScriptedHttpServer::Exchange& exchange) {
        *asked = true;
        if (exchange.pause(std::chrono::seconds(120)))
            exchange.respond(200, { { "Content-Type", "text/html" } }, "<html></html>");
    });
    ASSERT_TRUE(server.start());
    storeSites({ site("slow", "Slow", server.url("/index.html")) });
    auto document = makeDocument();
    document->windowControllerDidLoadNib();
    ASSERT_TRUE(document->configManager().selectSiteWithID("slow"));
    document->hub().go();
    ASSERT_EQ(document->hub().runState(), ScanRunState::Starting);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return asked->load(); }));

    QElapsedTimer clock;
    clock.start();
    document.reset();
    // Far below the 120 s the server holds the request; the old wait was 60 s.
    EXPECT_LT(clock.elapsed(), 30000);
    // The held request ends now; its late answer reaches no window.
    server.stop();
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
}

// A start that fails leaves the window saying so, with the Go button ready for the next scan.
TEST_F(DocumentTest, FailedStartShowsInTheWindow)
{
    storeSites({ site("bad", "Bad port", QStringLiteral("http://127.0.0.1:99999/")) });
    HeadlessScanUi answers;
    TrvlnDocument::Services services = documentServices();
    services.scanUi = &answers;
    TrvlnDocument document(services);
    document.windowControllerDidLoadNib();
    ASSERT_TRUE(document.configManager().selectSiteWithID("bad"));
    document.hub().go();
    EXPECT_EQ(document.hub().runState(), ScanRunState::Failed);
    EXPECT_EQ(document.mainTabView().operationLabel()->text(), QStringLiteral("The scan could not start"));
    EXPECT_EQ(document.mainTabView().goAction(), GoAction::Start);
}
