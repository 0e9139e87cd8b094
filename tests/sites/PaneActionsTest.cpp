#include "SitesFixture.h"

#include "sites/KstvMainPanes.h"
#include "sites/KstvPaneActions.h"
#include "sites/KstvSitesListModel.h"

#include <QCoreApplication>

namespace {

class RecordingPanes : public KstvMainPanes {
public:
    std::optional<MainPane> tabInView() const override { return tab; }
    void showSites() override { shown.append(MainPane::Sites); }
    void showSettings() override { shown.append(MainPane::Settings); }
    void showResultsChoice() override { shown.append(MainPane::ResultsChoice); }
    void showScanning() override { shown.append(MainPane::Scanning); }
    bool userWantsToOpenOrCreateASite() override { return tab != MainPane::Scanning; }

    std::optional<MainPane> tab = MainPane::Sites;
    QList<MainPane> shown;
};

class FakeSplit : public KstvFolderSplit {
public:
    FakeSplit(KstvSitesListModel& list)
        : m_list(list)
    {
    }
    bool isLeftHidden() const override { return hidden; }
    int leftWidth() const override { return hidden ? 0 : width; }
    int totalWidth() const override { return total; }
    void setLeftHidden(bool on) override { hidden = on; }
    void setLeftWidth(int w) override { width = w; }
    void selectFolderRow(int row) override
    {
        ++folderRowSelections;
        m_list.selectFolderRow(row);
    }
    int selectedFolderRow() const override { return m_list.selectedFolderRow(); }

    bool hidden = false;
    int width = 180;
    int total = 1200;
    int folderRowSelections = 0;

private:
    KstvSitesListModel& m_list;
};

QVariantMap site(const QString& id, const QString& name, const QString& folder)
{
    return { { "id", id }, { "name", name }, { "startingUrl", "https://" + id + ".test/" }, { "folder", folder } };
}

class PaneActionsTest : public SitesFixture {
protected:
    void start(bool folders)
    {
        startWithStoredSites({ site("a", "Alpha", "One"), site("b", "Beta", "Two") });
        defaults->set("organiseIntoFolders", folders);
        list = std::make_unique<KstvSitesListModel>(*manager);
        list->initialiseFolderList();
        list->populateFileList();
        actions = std::make_unique<KstvPaneActions>(*list);
        split = std::make_unique<FakeSplit>(*list);
        actions->setMainPanes(&panes);
        actions->setFolderSplit(split.get());
        actions->setPathReloader([this] { ++pathReloads; });
    }

    RecordingPanes panes;
    std::unique_ptr<KstvSitesListModel> list;
    std::unique_ptr<KstvPaneActions> actions;
    std::unique_ptr<FakeSplit> split;
    int pathReloads = 0;
};

}

// Opening the folder view: the remembered width (250 before any), kept within a small window,
// the first folder selected when none is; closing remembers the width and leaves folder mode.
TEST_F(PaneActionsTest, FolderViewOpensClosesAndRemembersItsWidth)
{
    start(false);
    split->hidden = true;
    actions->openFolderView();
    EXPECT_FALSE(split->hidden);
    EXPECT_EQ(split->width, KstvPaneActions::defaultFolderViewWidth);
    EXPECT_TRUE(defaults->boolean("organiseIntoFolders"));
    EXPECT_EQ(split->folderRowSelections, 1);
    EXPECT_EQ(list->selectedFolderRow(), 0);

    split->width = 300;
    actions->closeFolderView(KstvFolderViewRequest::FromControl);
    EXPECT_TRUE(split->hidden);
    EXPECT_EQ(actions->lastLeftWidth(), 300);
    EXPECT_FALSE(defaults->boolean("organiseIntoFolders"));
    EXPECT_TRUE(actions->shouldHideDivider());

    // Already closed: a control's request changes nothing, not even the remembered width.
    split->width = 10;
    actions->closeFolderView(KstvFolderViewRequest::FromControl);
    EXPECT_EQ(actions->lastLeftWidth(), 300);

    // A window narrower than both minimums still gives the folder table its minimum.
    split->total = 250;
    actions->openFolderView();
    EXPECT_EQ(split->width, KstvPaneActions::minimumFolderViewWidth);
    EXPECT_EQ(split->folderRowSelections, 1) << "a folder was still selected";

    ASSERT_TRUE(TestSupport::waitUntil([this] { return pathReloads > 0; }));
}

// Toggling the folder view keeps the current site (by id, in whichever folder it is) and its
// unsaved edits.
TEST_F(PaneActionsTest, FolderToggleKeepsTheCurrentSiteAndItsEdits)
{
    start(false);
    split->hidden = true;
    ASSERT_TRUE(manager->selectSiteWithID("b"));
    form().setText(QStringLiteral("timeoutField"), QStringLiteral("91"));
    actions->openFolderView();
    EXPECT_EQ(manager->getIDForCurrentSite(), "b");
    EXPECT_EQ(list->selectedFolder()->name, "Two");
    EXPECT_EQ(collection->websiteWithID("b")->value("timeout"), "91");

    form().setText(QStringLiteral("timeoutField"), QStringLiteral("92"));
    actions->closeFolderView(KstvFolderViewRequest::FromControl);
    EXPECT_EQ(manager->getIDForCurrentSite(), "b");
    EXPECT_EQ(form().text(QStringLiteral("timeoutField")), "92");
    EXPECT_EQ(collection->websiteWithID("b")->value("timeout"), "92");
}

// The clamp never gives a maximum below the minimum.
TEST(PaneActionsClamp, WidthWithinWindow)
{
    struct Case {
        int wanted, total, expected;
    };
    // A 1000-point window leaves the folder view between 192 and 1000 - 770.
    const Case cases[]
        = { { 200, 1000, 200 }, { 900, 1000, 230 }, { 50, 1000, 192 }, { 250, 100, 192 }, { 250, 0, 192 } };
    for (const Case& c : cases)
        EXPECT_EQ(KstvPaneActions::clampedLeftWidth(c.wanted, c.total), c.expected) << c.wanted << " in " << c.total;
}

// The code's forced close works whatever the folder mode; several reload requests give one rebuild.
TEST_F(PaneActionsTest, ForcedCloseAndOneRebuildPerBurst)
{
    start(false);
    actions->forceFolderViewClosed();
    EXPECT_TRUE(split->hidden);
    EXPECT_EQ(actions->lastLeftWidth(), 180);
    actions->refreshPath();
    actions->refreshPath();
    QCoreApplication::processEvents();
    EXPECT_EQ(pathReloads, 1);
}

// The pane actions reach the main tab view; the settings action also raises the window.
TEST_F(PaneActionsTest, PaneActionsReachTheTabView)
{
    start(false);
    int raised = 0;
    actions->setWindowRaiser([&] { ++raised; });
    actions->showSettings();
    actions->showScanning();
    actions->showResultsChoice();
    actions->showSites();
    EXPECT_EQ(panes.shown,
        QList<MainPane>({ MainPane::Settings, MainPane::Scanning, MainPane::ResultsChoice, MainPane::Sites }));
    EXPECT_EQ(raised, 1);
}

// The path follows the window's own state: the orphan pane's segment has no image, and after a
// page search the sitemap pane ends in "Page search".
TEST_F(PaneActionsTest, SegmentsFromTheWindowState)
{
    start(true);
    FinishAction action = FinishAction::PlainScan;
    actions->setFinishAction([&] { return action; });
    list->selectFolderRow(0);
    list->clickRow(0);
    struct Case {
        MainPane tab;
        FinishAction finishAction;
        QList<int> numbers;
        QString lastTitle;
        bool lastHasIcon;
    };
    const Case cases[] = {
        { MainPane::Sites, FinishAction::PlainScan, { 7, 2 }, "Alpha", false },
        { MainPane::Orphans, FinishAction::PlainScan, { 7, 2, 4, 15 }, "Orphaned pages", false },
        { MainPane::Sitemap, FinishAction::PageSearch, { 7, 2, 4, 17 }, "Page search", true },
        { MainPane::Sitemap, FinishAction::PlainScan, { 7, 2, 4, 8 }, "Sitemap", true },
    };
    for (const Case& c : cases) {
        panes.tab = c.tab;
        action = c.finishAction;
        EXPECT_EQ(actions->getSegmentNames(), c.numbers) << int(c.tab);
        const KstvPathSegments::Segment last = actions->segmentAtIndex(actions->numberOfSegments() - 1);
        EXPECT_EQ(last.title, c.lastTitle);
        if (c.numbers.last() != 2) {
            EXPECT_EQ(!last.iconName.isEmpty(), c.lastHasIcon) << int(c.tab);
        }
    }
    EXPECT_EQ(actions->segmentAtIndex(9).number, 0);
}
