/*
 * Scans a two-page site and checks the keyword window that the menu action opens for its starting
 * page. The window is expected to be visible at once, while its word table is read only after the
 * analysis reports that it is ready.
 */
#include "AppGuiFixture.h"

#include "ScriptedHttpServer.h"

#include "crawl/HeadlessScanUi.h"
#include "crawl/ZozoRidazavHub.h"
#include "seo/keywords/gui/KeywordAnalysisWindow.h"
#include "sites/KstvConfigManager.h"

#include <QAction>
#include <QLabel>
#include <QTableWidget>

// After a scan, the Scan menu opens the keyword window of the starting page, which lists the
// page's repeated words without the window waiting for the network.
TEST_F(AppGuiFixture, KeywordWindowOfTheStartingPage)
{
    ScriptedHttpServer server;
    server.route("/", [](ScriptedHttpServer::Exchange& exchange) {
        // "garden" occurs three times and every other word of the page once, so the table should
        // hold the single row "garden", 3.
        exchange.respond(200, { { "Content-Type", "text/html" } },
            "<html><head><title>Home</title></head><body><p>garden tools, garden seeds and garden soil</p>"
            "<a href=\"/more.html\">More</a></body></html>");
    });
    server.route("/more.html", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } },
            "<html><head><title>More</title></head><body><a href=\"/\">Home</a></body></html>");
    });
    ASSERT_TRUE(server.start());
    storeSites({ site("s", "Site", server.url("/")) });
    // Answers the scan's questions in place of a person. It is declared before the document, which
    // is given its address, and so outlives it.
    HeadlessScanUi answers;
    TrvlnDocument::Services services = documentServices();
    services.scanUi = &answers;
    TrvlnDocument document(services);
    document.windowControllerDidLoadNib();
    document.configManager().selectSiteWithID("s");

    auto* keywords = document.window()->findChild<QAction*>("keywordAnalysisAction");
    ASSERT_NE(keywords, nullptr);
    document.window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document.hub().runState() == ScanRunState::Finished; }));

    keywords->trigger();
    // The keyword window is looked up as a descendant of the document's window; exactly one must
    // exist after one trigger.
    const auto windows = document.window()->findChildren<KeywordAnalysisWindow*>();
    ASSERT_EQ(windows.size(), 1);
    KeywordAnalysisWindow* window = windows.front();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window->analysis().state() == KeywordAnalysis::State::Ready; }));
    // Only the beginning is compared, so the field may show more after the page's address.
    EXPECT_TRUE(window->urlField()->text().startsWith(server.url("/"))) << window->urlField()->text().toStdString();
    QTableWidget* table = window->table();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "garden");
    EXPECT_EQ(table->item(0, 1)->text(), "3");
}
