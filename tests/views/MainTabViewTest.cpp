#include "views/v7MainTabView.h"
#include "views/v7MainTabViewHost.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

/// Records every step the tab view asks of the window, in order.
class RecordingHost : public v7MainTabViewHost {
public:
    void clearSitesTableView() override { steps.append("clearSites"); }
    void reloadSitesData() override { steps.append("reloadSites"); }
    void refreshPath() override { steps.append("path"); }
    void userDidSwitchBackToSettings() override { steps.append("backToSettings"); }
    void settingsPaneLeft() override { steps.append("settingsLeft"); }
    void sitesPaneLeft() override { steps.append("sitesLeft"); }
    void refreshTasks() override { steps.append("tasks"); }
    void goPressed() override { steps.append("go"); }
    bool confirmLiveView(const QString&, const QString&) override
    {
        steps.append("warning");
        return answer;
    }

    QStringList steps;
    bool answer = true;
};

class MainTabViewTest : public ::testing::Test {
protected:
    MainTabViewTest()
    {
        tabs.setHost(&host);
        tabs.setAnimated(false);
    }
    v7MainTabView tabs;
    RecordingHost host;
};

}

// Each switch runs the leaving and entering steps in order and rebuilds the path once; selecting
// the pane already showing does nothing at all.
TEST_F(MainTabViewTest, SwitchStepsAndReselection)
{
    EXPECT_EQ(tabs.tabInView(), "1");
    tabs.showSites();
    EXPECT_TRUE(host.steps.isEmpty());

    tabs.showSettings();
    EXPECT_EQ(host.steps, QStringList({ "sitesLeft", "path" }));
    host.steps.clear();
    tabs.showSettings();
    EXPECT_TRUE(host.steps.isEmpty());

    tabs.showSites();
    EXPECT_EQ(host.steps, QStringList({ "clearSites", "backToSettings", "settingsLeft", "reloadSites", "path" }));
    host.steps.clear();
    tabs.showResultsChoice();
    EXPECT_EQ(host.steps, QStringList({ "tasks", "sitesLeft", "path" }));
    EXPECT_EQ(tabs.tabInViewNumber(), 4);
}

// Leaving the scanning pane pauses a running scan (button reads Pause) and only then; the status
// line is cleared either way.
TEST_F(MainTabViewTest, LeavingTheScanningPanePausesARunningScan)
{
    struct Case {
        QString title;
        bool pauses;
    };
    for (const Case& c : { Case { "Pause", true }, Case { "Continue", false }, Case { "Go", false } }) {
        tabs.showScanning();
        tabs.setGoTitle(c.title);
        tabs.setLimitCrawl("/docs/");
        host.steps.clear();
        tabs.showSites();
        EXPECT_EQ(host.steps.contains("go"), c.pauses) << c.title.toStdString();
        EXPECT_TRUE(tabs.statusLabel()->text().isEmpty());
    }
    // The scan button's own action reaches the window.
    tabs.showScanning();
    host.steps.clear();
    tabs.goButton()->click();
    EXPECT_EQ(host.steps, QStringList({ "go" }));
}

// Opening or creating a site works from every pane, the scanning pane included (the site actions
// refuse, saying why, while a scan runs): the sites pane comes to the front.
TEST_F(MainTabViewTest, OpenOrCreateASite)
{
    tabs.showScanning();
    EXPECT_TRUE(tabs.userWantsToOpenOrCreateASite());
    EXPECT_EQ(tabs.tabInView(), "1");
    tabs.showResultsChoice();
    EXPECT_TRUE(tabs.userWantsToOpenOrCreateASite());
    EXPECT_EQ(tabs.tabInView(), "1");
}

// Slide directions follow the pane left behind.
TEST(MainTabViewSlides, DirectionByPaneLeft)
{
    using Slide = v7MainTabView::Slide;
    struct Case {
        QString entered;
        int left;
        Slide slide;
    };
    const Case cases[] = {
        { "1", 16, Slide::FromLeft },
        { "2", 6, Slide::FromLeft },
        { "2", 10, Slide::FromRight },
        { "2", 15, Slide::FromRight },
        { "2", 16, Slide::FromRight },
        { "3", 5, Slide::FromLeft },
        { "3", 1, Slide::FromRight },
        { "4", 5, Slide::FromRight },
        { "4", 10, Slide::FromLeft },
        { "5", 1, Slide::FromRight },
        { "16", 4, Slide::FromRight },
        { "2", 0, Slide::FromRight },
    };
    for (const Case& c : cases)
        EXPECT_EQ(v7MainTabView::slideFor(c.entered, c.left), c.slide) << c.entered.toStdString() << " from " << c.left;
}

// The live-view warning shows once per window: cancelled, the view stays off; the next switch
// goes straight on; entering the scanning pane switches it off.
TEST_F(MainTabViewTest, LiveViewWarnsOnce)
{
    host.answer = false;
    tabs.toggleLiveview();
    EXPECT_FALSE(tabs.isLiveview());
    tabs.toggleLiveview();
    EXPECT_TRUE(tabs.isLiveview());
    EXPECT_EQ(host.steps.count("warning"), 1);
    EXPECT_EQ(tabs.liveviewButton()->text(), "Live view off");
    tabs.showScanning();
    EXPECT_FALSE(tabs.isLiveview());
    EXPECT_EQ(tabs.liveviewButton()->text(), "Live view");
}

// The scanning texts and progress as a scan sets them.
TEST_F(MainTabViewTest, ScanningInformation)
{
    tabs.updateInfoLinksChecked("3 of 9 links checked");
    tabs.updateInfoPagesChecked("2 page(s) scanned");
    tabs.updateScanningProgress(9, 3, 77);
    EXPECT_EQ(tabs.progressBar()->maximum(), 9);
    EXPECT_EQ(tabs.progressBar()->value(), 3);

    tabs.clearInfo();
    EXPECT_TRUE(tabs.linksCheckedLabel()->text().isEmpty());
    EXPECT_TRUE(tabs.pagesCheckedLabel()->text().isEmpty());
    EXPECT_EQ(tabs.operationLabel()->text(), "Scanning site...");
    EXPECT_EQ(tabs.progressBar()->maximum(), 10);
    EXPECT_EQ(tabs.progressBar()->value(), 0);

    tabs.setLimitCrawl("/docs/");
    EXPECT_EQ(tabs.statusLabel()->text(), "Limiting scan to directory: /docs/");
    tabs.setSinglePageMode(false);
    EXPECT_EQ(tabs.statusLabel()->text(), "Limiting scan to directory: /docs/");
    tabs.setSinglePageMode(true);
    EXPECT_EQ(tabs.statusLabel()->text(), "Scanning a single page");
    tabs.setLimitCrawl("");
    EXPECT_TRUE(tabs.statusLabel()->text().isEmpty());
}

// A window's own pane takes a placeholder's place and keeps its identifier.
TEST_F(MainTabViewTest, PanesAreReplaceable)
{
    auto* settings = new QLabel("settings");
    tabs.setPane("3", settings);
    tabs.showSettings();
    EXPECT_EQ(tabs.currentWidget(), settings);
    EXPECT_EQ(tabs.tabInView(), "3");
    EXPECT_EQ(tabs.count(), int(v7MainTabView::paneIdentifiers().size()));
}
