#include "AppGuiFixture.h"

#include "ScriptedHttpServer.h"

#include "crawl/HeadlessScanUi.h"
#include "crawl/ZozoRidazavHub.h"
#include "sites/KstvConfigManager.h"
#include "views/inspectors/KstvInspectors.h"
#include "views/inspectors/KstvLinkInspectorWindowController.h"
#include "views/inspectors/KstvPageInspectorWindowController.h"
#include "views/inspectors/KstvRouteWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>

namespace {

/// A home page linking to a section that links to a missing page.
void serveSiteWithABrokenLink(ScriptedHttpServer& server)
{
    server.route("/", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } },
            "<html><head><title>Home</title></head><body><a href=\"/news.html\">News</a></body></html>");
    });
    server.route("/news.html", [](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", "text/html" } },
            "<html><head><title>News</title></head><body><a href=\"/gone.html\">Old story</a></body></html>");
    });
}

}

// From the window's Scan menu: the first bad link's inspector shows its status and the page linking
// to it, its route runs from home; the starting page has its page inspector; a new scan closes them.
TEST_F(AppGuiFixture, InspectorsOpenFromTheWindowAndCloseForANewScan)
{
    ScriptedHttpServer server;
    serveSiteWithABrokenLink(server);
    ASSERT_TRUE(server.start());
    storeSites({ site("s", "Site", server.url("/")) });
    // The scan's questions (a site this small asks one at its end) take their default answers.
    HeadlessScanUi answers;
    TrvlnDocument::Services services = documentServices();
    services.scanUi = &answers;
    TrvlnDocument document(services);
    document.windowControllerDidLoadNib();
    document.configManager().selectSiteWithID("s");
    ASSERT_EQ(document.configManager().getStartingUrlForCurrentSite(), server.url("/"));

    auto* go = document.window()->findChild<QAction*>("goAction");
    go->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document.hub().runState() == ScanRunState::Finished; }));

    document.window()->findChild<QAction*>("inspectBadLinksAction")->trigger();
    KstvInspectors& inspectors = document.inspectors();
    ASSERT_EQ(inspectors.openInspectorCount(), 1);
    KstvUrl* gone = document.hub().getfirstBadItem();
    KstvLinkInspectorWindowController* inspector = inspectors.linkInspectorFor(gone);
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->linkUrlField()->text(), server.url("/gone.html"));
    EXPECT_TRUE(inspector->statusField()->text().startsWith("404")) << inspector->statusField()->text().toStdString();
    QTableView* occurrences = inspector->occurrencesTable();
    ASSERT_EQ(occurrences->model()->rowCount(), 1);
    EXPECT_EQ(occurrences->model()->index(0, 0).data().toString(), server.url("/news.html"));

    occurrences->selectRow(0);
    inspector->findChild<QPushButton*>("locateButton")->click();
    ASSERT_NE(inspectors.routeWindow(), nullptr);
    const QString route = inspectors.routeWindow()->locateView()->toPlainText();
    EXPECT_TRUE(route.contains("(Home) click the link with text: \"News\"")) << route.toStdString();
    EXPECT_TRUE(route.contains("(News) click the link with text: \"Old story\"")) << route.toStdString();

    document.window()->findChild<QAction*>("inspectStartingPageAction")->trigger();
    KstvPageInspectorWindowController* page = inspectors.pageInspectorFor(document.hub().urlAt(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), "Home");

    // The next scan frees these records: their inspectors go first.
    go->trigger();
    EXPECT_EQ(inspectors.openInspectorCount(), 0);
    EXPECT_EQ(inspectors.routeWindow(), nullptr);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document.hub().runState() == ScanRunState::Finished; }));
}
