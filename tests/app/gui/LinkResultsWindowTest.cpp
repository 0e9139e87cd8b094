/*
 * Scans a small site with known faults and checks how the link results pane presents it. The
 * expected numbers all follow from the pages in serveBrokenSite: six addresses, six links between
 * them, and three addresses that fail. One test counts and filters the rows of the four views; the
 * other works the window's actions on whichever view is in front. Adding or removing a link in
 * those pages changes the counts in both tests.
 */
#include "AppGuiFixture.h"

#include "ScriptedHttpServer.h"

#include "crawl/ZozoRidazavHub.h"
#include "sites/KstvConfigManager.h"
#include "sites/gui/KstvNewSiteSheet.h"
#include "sites/gui/KstvSiteSheets.h"
#include "views/inspectors/KstvInspectors.h"
#include "views/inspectors/KstvRouteWindow.h"
#include "views/links/LinkResultsPane.h"
#include "views/v7MainTabView.h"
#include "views/widgets/ResultTreeView.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

namespace {

/// Home links to a good page, two missing pages, a server error and a redirect to the good page.
void serveBrokenSite(ScriptedHttpServer& server)
{
    // The handlers run after this function has returned, so each takes its own copy of this value.
    const QByteArray html = "text/html";
    server.route("/", [html](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", html } },
            "<html><head><title>Home</title></head><body>"
            "<a href=\"/good.html\">Good page</a> <a href=\"/missing.html\">Spring sale</a>"
            "<a href=\"/gone.html\">Old news</a> <a href=\"/error.html\">Reports</a>"
            "<a href=\"/moved.html\">Moved</a></body></html>");
    });
    // This second link to the missing page, under another text, makes links and addresses differ:
    // the failing addresses are three, the links to them four.
    server.route("/good.html", [html](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(200, { { "Content-Type", html } },
            "<html><head><title>Good</title></head><body><a href=\"/missing.html\">Archive</a></body></html>");
    });
    // The three failures use different codes, so each forms a group of its own in the view by
    // status.
    server.route("/missing.html", [html](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(404, { { "Content-Type", html } }, "<html><body>Not here</body></html>");
    });
    server.route("/gone.html", [html](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(410, { { "Content-Type", html } }, "<html><body>Gone</body></html>");
    });
    server.route("/error.html", [html](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(500, { { "Content-Type", html } }, "<html><body>Broken</body></html>");
    });
    // The target address is asked for when the request arrives, since the routes are set up before
    // the server starts. The server is captured by reference and must outlive its handlers.
    server.route("/moved.html", [&server](ScriptedHttpServer::Exchange& exchange) {
        exchange.respond(301, { { "Location", server.url("/good.html").toUtf8() } }, QByteArray());
    });
}

// Counts top-level rows only; rows nested under a page, link or status are left out.
int rows(LinkResultsPane& pane, LinkResultsPane::View view) { return pane.model(view)->rowCount(); }

}

// A person scans a site with broken links and opens the link results: every view lists them,
// and typing a search term narrows the rows.
TEST_F(AppGuiFixture, LinkResultsListBrokenLinksAndNarrowBySearch)
{
    ScriptedHttpServer server;
    serveBrokenSite(server);
    ASSERT_TRUE(server.start());

    TrvlnAppDelegate& delegateUnderTest = makeDelegate(true);
    delegateUnderTest.applicationDidFinishLaunching();
    ASSERT_EQ(delegateUnderTest.documents().size(), 1);
    TrvlnDocument* document = delegateUnderTest.documents().first();
    document->mainTabView().setAnimated(false);
    // The sheet appears some time after launch and the pointer may be null until then, so both its
    // existence and its visibility are awaited.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        KstvNewSiteSheet* shown = document->siteSheets().newSiteSheet();
        return shown && shown->isVisible();
    }));
    KstvNewSiteSheet* sheet = document->siteSheets().newSiteSheet();
    QTest::keyClicks(sheet->urlField(), server.url("/"));
    QTest::keyClicks(sheet->nameField(), "Broken");
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_EQ(document->configManager().getNameForCurrentSite(), "Broken");

    document->window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return document->hub().runState() == ScanRunState::Finished; }, std::chrono::seconds(60)));

    document->window()->findChild<QAction*>("linkResultsAction")->trigger();
    EXPECT_EQ(document->mainTabView().tabInView(), MainPane::LinkResults);
    LinkResultsPane& pane = document->linkResultsPane();
    using View = LinkResultsPane::View;
    // The rows may arrive after the pane opens. Waiting for at least six lets the exact check
    // below report any surplus.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rows(pane, View::ByLink) >= 6; }));
    EXPECT_EQ(rows(pane, View::ByLink), 6) << "home, good, missing, gone, error and moved";
    EXPECT_EQ(rows(pane, View::ByPage), 2) << "home and the good page carry links";
    EXPECT_EQ(rows(pane, View::Flat), 6);
    EXPECT_GE(rows(pane, View::ByStatus), 4) << "200, 404, 410, 500 and the redirect's group";

    pane.badOnlyBox()->setChecked(true);
    // Missing, gone and error remain; the redirect ends at a good page and is not counted as bad.
    EXPECT_EQ(rows(pane, View::ByLink), 3);
    pane.setFrontView(View::Flat);
    EXPECT_EQ(rows(pane, View::Flat), 4) << "two links to the missing page, one each to gone and error";

    pane.badOnlyBox()->setChecked(false);
    // Only the home page's link "Spring sale" matches; "Archive" leads to the same missing page
    // but has another text. Typing takes effect after a delay, so the result is awaited, unlike
    // that of the checkbox.
    QTest::keyClicks(pane.searchField(), "spring");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rows(pane, View::Flat) == 1; }));
    pane.setFrontView(View::ByPage);
    EXPECT_EQ(rows(pane, View::ByPage), 0) << "the search matches only a link's text, no record";
    pane.setFrontView(View::ByStatus);
    EXPECT_EQ(rows(pane, View::ByStatus), 1);

    // A double-click on the broken link left in the flat view opens its inspector.
    pane.setFrontView(View::Flat);
    QTreeView* flat = pane.treeView(View::Flat);
    const QModelIndex first = flat->model()->index(0, 0);
    // The click position is computed from the row's rectangle, which is valid only once the view
    // has been laid out.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return flat->isVisible() && flat->visualRect(first).isValid(); }));
    // A double-click is a press, a release and a second press the view reads as a double-click.
    QTest::mouseClick(flat->viewport(), Qt::LeftButton, {}, flat->visualRect(first).center());
    QTest::mouseDClick(flat->viewport(), Qt::LeftButton, {}, flat->visualRect(first).center());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return document->inspectors().openInspectorCount() == 1; }));
    document->inspectors().closeAll();

    const QByteArray screenshot = qgetenv("TARVELIN_RESULTS_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        // The search is undone first so that the picture shows all links, and filterNow applies
        // the cleared field without waiting for the typing delay.
        pane.searchField()->clear();
        pane.setFrontView(View::ByLink);
        pane.filterNow();
        pane.treeView(View::ByLink)->expandAll();
        document->window()->resize(1100, 560);
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_TRUE(document->window()->grab().save(QString::fromLocal8Bit(screenshot)));
    }
}

// After a scan, the window's result actions act through the link view in front: Next Bad Link
// walks the bad rows in discovery order from the selection and beeps at the end; Copy and Inspect
// take the selected row; the route to a link opens from the link row's context menu.
TEST_F(AppGuiFixture, WindowActionsActThroughTheFrontLinkView)
{
    ScriptedHttpServer server;
    serveBrokenSite(server);
    ASSERT_TRUE(server.start());
    TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("Broken"));
    ASSERT_NE(document, nullptr);
    document->window()->findChild<QAction*>("goAction")->trigger();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return document->hub().runState() == ScanRunState::Finished; }, std::chrono::seconds(60)));
    document->window()->findChild<QAction*>("linkResultsAction")->trigger();
    LinkResultsPane& pane = document->linkResultsPane();
    using View = LinkResultsPane::View;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rows(pane, View::ByLink) >= 6; }));

    // Finds an action by its object name and names it in the failure when it is absent. The ASSERT
    // macros need a function returning void, so this lambda uses EXPECT.
    auto action = [&](const char* name) {
        QAction* found = document->window()->findChild<QAction*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    // Gives only the path, so expectations do not depend on the server's address, and an empty
    // string when nothing is selected.
    auto current = [&] {
        KstvUrl* record = pane.currentRecord();
        return record ? QUrl(record->getLinkUrl()).path() : QString();
    };
    for (View view : { View::ByLink, View::Flat }) {
        pane.setFrontView(view);
        // Clearing the current row makes the walk start from the top. The flat view has four bad
        // rows, yet three steps reach the end: the walk stops once for each failing address, not
        // for each link to it.
        pane.treeView(view)->setCurrentIndex({});
        const int beepsBefore = beeps;
        QStringList walked;
        for (int step = 0; step < 3; ++step) {
            action("nextBadLinkAction")->trigger();
            walked.append(current());
        }
        EXPECT_EQ(walked, QStringList({ "/missing.html", "/gone.html", "/error.html" })) << int(view);
        EXPECT_EQ(beeps, beepsBefore);
        // The fourth step finds nothing further: one beep, and the selection stays where it was.
        // The counter runs on across both views, so it is compared with its value before this
        // walk.
        action("nextBadLinkAction")->trigger();
        EXPECT_EQ(beeps, beepsBefore + 1) << "the end of the scan beeps rather than wrapping";
        EXPECT_EQ(current(), "/error.html");
    }

    // The flat view's current row is the home page's link to the error page.
    action("copyResultsAction")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith("/error.html"));
    action("inspectSelectionAction")->trigger();
    EXPECT_EQ(document->inspectors().openInspectorCount(), 1);
    document->inspectors().closeAll();

    // The action belongs to the pane rather than to the window's menus, and is triggered directly
    // without opening the context menu.
    QAction* route = pane.findChild<QAction*>("showRouteAction");
    ASSERT_NE(route, nullptr);
    route->trigger();
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        KstvRouteWindow* shown = document->inspectors().routeWindow();
        return shown && shown->isVisible();
    }));
    // "Reports" is the text of the home page's link to the error page, so the route leads to the
    // selected row.
    EXPECT_TRUE(document->inspectors().routeWindow()->locateView()->toPlainText().contains("Reports"));

    // Redirect Chains brings the by-link view forward with the most redirected records first.
    document->mainTabView().showScanning();
    action("showRedirectChainsAction")->trigger();
    EXPECT_EQ(document->mainTabView().tabInView(), MainPane::LinkResults);
    EXPECT_EQ(pane.frontView(), View::ByLink);
    // Selecting the top row lets the helper read it. The moved page is the site's only redirect,
    // so it must come first.
    pane.treeView(View::ByLink)->setCurrentIndex(pane.model(View::ByLink)->index(0, 0));
    EXPECT_EQ(current(), "/moved.html");
}
