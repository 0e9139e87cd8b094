#include "views/v7MainTabView.h"
#include "views/v7MainTabViewHost.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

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
    EXPECT_EQ(tabs.tabInView(), MainPane::Sites);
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
    EXPECT_EQ(tabs.tabInView(), MainPane::ResultsChoice);
}

// Leaving the scanning pane pauses a running scan (button reads Pause) and only then; the status
// line is cleared either way.
TEST_F(MainTabViewTest, LeavingTheScanningPanePausesARunningScan)
{
    struct Case {
        GoAction go;
        bool pauses;
    };
    for (const Case& c :
        { Case { GoAction::Pause, true }, Case { GoAction::Continue, false }, Case { GoAction::Start, false } }) {
        tabs.showScanning();
        tabs.setGoAction(c.go);
        tabs.setLimitCrawl("/docs/");
        host.steps.clear();
        tabs.showSites();
        EXPECT_EQ(host.steps.contains("go"), c.pauses) << goButtonTitle(c.go).toStdString();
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
    EXPECT_EQ(tabs.tabInView(), MainPane::Sites);
    tabs.showResultsChoice();
    EXPECT_TRUE(tabs.userWantsToOpenOrCreateASite());
    EXPECT_EQ(tabs.tabInView(), MainPane::Sites);
}

// Slide directions follow the pane left behind.
TEST(MainTabViewSlides, DirectionByPaneLeft)
{
    using Slide = v7MainTabView::Slide;
    struct Case {
        MainPane entered;
        std::optional<MainPane> left;
        Slide slide;
    };
    const Case cases[] = {
        { MainPane::Sites, MainPane::InsecureContent, Slide::FromLeft },
        { MainPane::Summary, MainPane::LinkResults, Slide::FromLeft },
        { MainPane::Summary, MainPane::Spelling, Slide::FromRight },
        { MainPane::Summary, MainPane::Orphans, Slide::FromRight },
        { MainPane::Summary, MainPane::InsecureContent, Slide::FromRight },
        { MainPane::Settings, MainPane::Scanning, Slide::FromLeft },
        { MainPane::Settings, MainPane::Sites, Slide::FromRight },
        { MainPane::ResultsChoice, MainPane::Scanning, Slide::FromRight },
        { MainPane::ResultsChoice, MainPane::Spelling, Slide::FromLeft },
        { MainPane::Scanning, MainPane::Sites, Slide::FromRight },
        { MainPane::InsecureContent, MainPane::ResultsChoice, Slide::FromRight },
        { MainPane::Summary, std::nullopt, Slide::FromRight },
    };
    for (const Case& c : cases)
        EXPECT_EQ(v7MainTabView::slideFor(c.entered, c.left), c.slide)
            << int(c.entered) << " from " << (c.left ? int(*c.left) : 0);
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
    tabs.setPane(MainPane::Settings, settings);
    tabs.showSettings();
    EXPECT_EQ(tabs.currentWidget(), settings);
    EXPECT_EQ(tabs.tabInView(), MainPane::Settings);
    EXPECT_EQ(tabs.count(), int(allMainPanes.size()));
    EXPECT_EQ(tabs.pane(MainPane::Settings), settings);
}

// Each pane's identifier is its number as text, and the tab view names its widgets by it; no
// other text names a pane.
TEST(MainPaneIdentifiers, TextAndObjectNames)
{
    const std::pair<MainPane, const char*> cases[] = {
        { MainPane::Sites, "1" },
        { MainPane::Summary, "2" },
        { MainPane::Settings, "3" },
        { MainPane::ResultsChoice, "4" },
        { MainPane::Scanning, "5" },
        { MainPane::LinkResults, "6" },
        { MainPane::Sitemap, "8" },
        { MainPane::Seo, "9" },
        { MainPane::Spelling, "10" },
        { MainPane::Orphans, "15" },
        { MainPane::InsecureContent, "16" },
    };
    ASSERT_EQ(std::size(cases), allMainPanes.size());
    v7MainTabView tabs;
    for (const auto& [pane, identifier] : cases) {
        EXPECT_EQ(mainPaneIdentifier(pane), QLatin1String(identifier));
        EXPECT_EQ(mainPaneFromIdentifier(QLatin1String(identifier)), pane) << identifier;
        EXPECT_EQ(tabs.pane(pane)->objectName(), QStringLiteral("pane") + QLatin1String(identifier));
    }
    for (const char* other : { "", "0", "7", "05", "16 ", "sites" })
        EXPECT_EQ(mainPaneFromIdentifier(QLatin1String(other)), std::nullopt) << other;
}
