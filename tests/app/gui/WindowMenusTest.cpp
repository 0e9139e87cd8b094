#include "AppGuiFixture.h"

#include "app/gui/WindowScanObserver.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSitesListModel.h"
#include "sites/gui/KstvSitesPane.h"
#include "views/v7MainTabView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

namespace {

QAction* actionNamed(QMenu* menu, const QString& objectName)
{
    for (QAction* action : menu->actions()) {
        if (action->objectName() == objectName)
            return action;
    }
    return nullptr;
}

}

// A site's row has a context menu whose Delete asks first: Cancel keeps the site, Continue
// deletes it; the Delete key in the sites pane asks the same question.
TEST_F(AppGuiFixture, DeleteASiteFromItsContextMenu)
{
    storeSites({ site("20240101-000001", "Beta"), site("20240101-000002", "Gamma") });
    TrvlnAppDelegate& delegate = makeDelegate();
    delegate.applicationDidFinishLaunching();
    TrvlnDocument* document = delegate.documents().first();
    QStringList asked;
    int answer = 0;
    document->siteManagerUi().alertAnswerer = [&](const KstvAlert& alert) {
        asked.append(alert.informativeText);
        return answer;
    };
    KstvSitesListModel& list = document->sitesList();
    const int gammaRow = list.indexOfFileID("20240101-000002");

    std::unique_ptr<QMenu> menu(document->sitesPane().rowContextMenu(gammaRow));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(document->configManager().getNameForCurrentSite(), "Gamma");
    QAction* remove = actionNamed(menu.get(), "deleteSiteContextAction");
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains("Gamma"));
    EXPECT_TRUE(collection->containsID("20240101-000002")) << "Cancel keeps it";

    answer = 1;
    menu.reset(document->sitesPane().rowContextMenu(list.indexOfFileID("20240101-000002")));
    actionNamed(menu.get(), "deleteSiteContextAction")->trigger();
    EXPECT_FALSE(collection->containsID("20240101-000002"));
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(document->sitesPane().rowContextMenu(5), nullptr);

    // The key: the menu item it belongs to works in the sites pane.
    answer = 0;
    auto* item = document->window()->findChild<QAction*>("deleteSiteAction");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QKeySequence::Delete));
    EXPECT_TRUE(document->sitesPane().actions().contains(item));
    item->trigger();
    EXPECT_EQ(asked.size(), 3);
}

// The Help menu has an About box naming the program, its version and its licence; the View menu
// sorts the sites and changes their row size.
TEST_F(AppGuiFixture, HelpAndViewMenus)
{
    storeSites(
        { site("20240101-000001", "Beta", "https://b.test/"), site("20240101-000002", "Alpha", "https://z.test/") });
    TrvlnAppDelegate& delegate = makeDelegate();
    delegate.applicationDidFinishLaunching();
    TrvlnDocument* document = delegate.documents().first();
    QMenuBar* bar = document->window()->menuBar();
    EXPECT_NE(bar->findChild<QMenu*>("helpMenu"), nullptr);
    EXPECT_NE(document->window()->findChild<QAction*>("aboutAction"), nullptr);
    const QString about = TrvlnDocument::aboutText();
    EXPECT_TRUE(about.contains("Tarvelin"));
    EXPECT_TRUE(about.contains("General Public License"));
    EXPECT_TRUE(about.contains(QRegularExpression("\\d+\\.\\d+\\.\\d+")));

    auto* sortBy = document->window()->findChild<QMenu*>("sortSitesMenu");
    ASSERT_NE(sortBy, nullptr);
    sortBy->actions().at(1)->trigger();
    EXPECT_EQ(document->sitesList().siteAt(0).value("name"), "Beta") << "by starting URL";
    sortBy->actions().at(0)->trigger();
    EXPECT_EQ(document->sitesList().siteAt(0).value("name"), "Alpha") << "by name";

    auto* rowSize = document->window()->findChild<QMenu*>("rowSizeMenu");
    ASSERT_NE(rowSize, nullptr);
    rowSize->actions().at(0)->trigger();
    EXPECT_EQ(defaults->real("sitesTableIconSize"), 30.0);
    rowSize->actions().at(2)->trigger();
    EXPECT_EQ(defaults->real("sitesTableIconSize"), 110.0);
}

// A start that never got off the ground (an unsupported URL) leaves no "Scanning site..." heading.
TEST(WindowScanObserverTest, StartThatFailedLeavesNoScanningHeading)
{
    v7MainTabView tabs;
    QStatusBar status;
    WindowScanObserver observer(tabs, status);
    observer.clearInfo();
    ASSERT_EQ(tabs.operationLabel()->text(), "Scanning site...");
    observer.crawlDidntGetOffGround();
    EXPECT_EQ(tabs.operationLabel()->text(), "Scan not started");
}
