#include "SiteActionsFakes.h"
#include "SitesFixture.h"

#include "sites/KstvSiteActions.h"
#include "sites/KstvSitesListModel.h"

#include <QCoreApplication>

namespace {

using Role = KstvSiteRowView::DataButtonRole;
using Mirror = KstvSiteRowView::Mirror;

QVariantMap site(const QString& id, const QString& name, const QVariantMap& extra = {})
{
    QVariantMap map { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("startingUrl"), QStringLiteral("https://%1.example/").arg(id) } };
    map.insert(extra);
    return map;
}

class SiteActionsFixture : public SitesFixture {
protected:
    ~SiteActionsFixture() override
    {
        actions.reset();
        list.reset();
    }

    /// Sites are listed by name; `currentRow` is clicked as a user would.
    void start(const QVariantList& sites, int currentRow = -1, bool inFolders = false)
    {
        defaults->set(QStringLiteral("organiseIntoFolders"), inFolders);
        startWithStoredSites(sites);
        list = std::make_unique<KstvSitesListModel>(*manager);
        list->initialiseFolderList();
        list->populateFileList();
        actions = std::make_unique<KstvSiteActions>(*manager, *list, crawl, panes);
        actions->setRowViewLookup(
            [this](int row) -> KstvSiteRowView* { return row == manager->expandedRow() ? &row_ : nullptr; });
        if (currentRow >= 0)
            list->clickRow(currentRow);
    }

    std::optional<QVariantMap> stored(const QString& id) const { return collection->websiteWithID(id); }

    /// The site as last written to the defaults, not just held in memory.
    QVariantMap pushed(const QString& id) const
    {
        for (const QVariant& entry : defaults->object(QStringLiteral("websites")).toList()) {
            if (entry.toMap().value(QStringLiteral("id")) == id)
                return entry.toMap();
        }
        return {};
    }

    FakeCrawlControl crawl;
    FakePanes panes;
    FakeRowView row_;
    std::unique_ptr<KstvSitesListModel> list;
    std::unique_ptr<KstvSiteActions> actions;
};

}

// The data button and clear-data item of the current row follow the crawl's run state and where the
// site's data is.
TEST_F(SiteActionsFixture, RowButtonsFollowRunStateAndData)
{
    struct Case {
        const char* label;
        bool paused;
        bool onDisc;
        const char* inMemoryFor;
        Role role;
        const char* title;
        const char* image;
        bool clearShown;
    };
    const Case cases[] = {
        { "paused, another site's scan", true, false, "b", Role::ContinueScan, " Continue", "progbar.png", true },
        { "data on disc", false, true, "", Role::ShowData, " Show data", "database.png", false },
        { "data in memory", false, false, "a", Role::ShowData, " Show data", "database.png", false },
        { "another site's data only", false, false, "b", Role::Hidden, "", "", false },
    };
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")), site(QStringLiteral("b"), QStringLiteral("Beta")) }, 0);
    for (const Case& c : cases) {
        row_ = FakeRowView();
        crawl.paused = c.paused;
        crawl.onDisc = c.onDisc ? QSet<QString> { QStringLiteral("a") } : QSet<QString> {};
        crawl.inMemoryFor = QString::fromLatin1(c.inMemoryFor);
        actions->updateActionButtonsForContext(&row_, 0);
        EXPECT_EQ(row_.role, c.role) << c.label;
        EXPECT_EQ(row_.title, QString::fromLatin1(c.title)) << c.label;
        EXPECT_EQ(row_.image, QString::fromLatin1(c.image)) << c.label;
        EXPECT_EQ(row_.clearDataShown, c.clearShown) << c.label;
        EXPECT_EQ(row_.tag, 0) << c.label;
    }
}

// Go and scan-with-actions show the scanning pane and start a new scan with their finish action once
// the event loop turns.
TEST_F(SiteActionsFixture, ScanButtonsStartNewScanWithTheirCode)
{
    const std::pair<KstvSiteRowAction, FinishAction> cases[] = { { KstvSiteRowAction::Go, FinishAction::PlainScan },
        { KstvSiteRowAction::ScanWithActions, FinishAction::EndOfScanActions } };
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) }, 0);
    for (const auto& [action, code] : cases) {
        crawl.newScans.clear();
        panes.tab = MainPane::Sites;
        actions->handleRowAction(action, 0);
        EXPECT_EQ(panes.tab, MainPane::Scanning);
        EXPECT_EQ(crawl.finishAction, code);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !crawl.newScans.isEmpty(); }));
        EXPECT_EQ(crawl.newScans, QList<FinishAction> { code });
    }
}

// Continue carries on a paused scan; without one it only shows the results choice.
TEST_F(SiteActionsFixture, ContinueOnlyContinuesAPausedScan)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) }, 0);
    actions->handleRowAction(KstvSiteRowAction::ContinueScan, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(panes.tab, MainPane::ResultsChoice);
    EXPECT_EQ(crawl.continued, 0);

    crawl.paused = true;
    crawl.finishAction = FinishAction::EndOfScanActions;
    actions->handleRowAction(KstvSiteRowAction::ContinueScan, 0);
    EXPECT_EQ(panes.tab, MainPane::Scanning);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return crawl.continued == 1; }));
    EXPECT_TRUE(crawl.newScans.isEmpty());
    EXPECT_EQ(crawl.finishAction, FinishAction::EndOfScanActions) << "continuing keeps the finish action";
}

// Show data loads the row's autosaved scan only when the scan in memory is not the current site's;
// clear data discards the scan and re-wires the row.
TEST_F(SiteActionsFixture, ShowAndClearData)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")), site(QStringLiteral("b"), QStringLiteral("Beta")) }, 0);
    crawl.inMemoryFor = QStringLiteral("a");
    actions->handleRowAction(KstvSiteRowAction::ShowData, 0);
    EXPECT_TRUE(crawl.loaded.isEmpty());
    EXPECT_EQ(panes.tab, MainPane::ResultsChoice);

    crawl.inMemoryFor = QStringLiteral("b");
    actions->handleRowAction(KstvSiteRowAction::ShowData, 0);
    EXPECT_EQ(crawl.loaded, QStringList { QStringLiteral("a") });

    crawl.paused = true;
    crawl.onDisc = { QStringLiteral("a") };
    actions->userDidSwitchBackToSettings();
    EXPECT_EQ(row_.role, Role::ContinueScan);
    actions->handleRowAction(KstvSiteRowAction::ClearData, 0);
    EXPECT_EQ(crawl.cleared, 1);
    EXPECT_EQ(row_.role, Role::ShowData) << "autosaved data is still on disc";
    EXPECT_FALSE(row_.clearDataShown);
}

// Each menu flip sets the form's controls to the opposite of the stored value (missing counts as
// off); all but grammar are stored at once, grammar only goes into the site.
TEST_F(SiteActionsFixture, MenuFlipsInvertTheStoredSetting)
{
    struct Case {
        KstvSiteRowAction action;
        const char* key;
        std::vector<const char*> controls;
        std::optional<Mirror> mirror;
        bool pushed;
    };
    const Case cases[] = {
        { KstvSiteRowAction::SinglePage, "singlePage", { "followButton" }, Mirror::SinglePage, true },
        { KstvSiteRowAction::CheckImages, "checkImages", { "imgButton" }, Mirror::CheckImages, true },
        { KstvSiteRowAction::CheckLinkedFiles, "linkedFiles", { "linkedFilesButton" }, Mirror::LinkedFiles, true },
        { KstvSiteRowAction::CheckSpelling, "checkSpelling", { "checkSpellingButton", "checkGrammarButton" },
            Mirror::CheckSpelling, true },
    };
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) }, 0);
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // An earlier flip stored every switch; this one starts missing again.
        QVariantMap bare = *stored(QStringLiteral("a"));
        bare.remove(key);
        manager->replaceDefaultsWebsiteWithIDWithThisVersion(QStringLiteral("a"), bare);
        for (const bool expected : { true, false }) {
            actions->handleRowAction(c.action, 0);
            EXPECT_EQ(stored(QStringLiteral("a"))->value(key).toBool(), expected) << c.key;
            EXPECT_EQ(pushed(QStringLiteral("a")).value(key).toBool(), expected) << c.key;
            for (const char* control : c.controls)
                EXPECT_EQ(form().isOn(QString::fromLatin1(control)), expected) << c.key << " " << control;
            EXPECT_EQ(row_.isMirrorChecked(*c.mirror), expected) << c.key;
        }
    }

    actions->userDidSelectCheckGrammar();
    EXPECT_TRUE(stored(QStringLiteral("a"))->value(QStringLiteral("checkGrammar")).toBool());
    EXPECT_FALSE(pushed(QStringLiteral("a")).value(QStringLiteral("checkGrammar")).toBool())
        << "grammar only synchronises";
}

// The row's mirror items take the stored site when wired and the form's check boxes when the
// settings pane is left.
TEST_F(SiteActionsFixture, MirrorsFollowSiteThenForm)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha"), { { QStringLiteral("checkImages"), true } }) }, 0);
    actions->hookUpBasicSettings(&row_);
    EXPECT_TRUE(row_.isMirrorChecked(Mirror::CheckImages));
    EXPECT_FALSE(row_.isMirrorChecked(Mirror::SinglePage));

    form().setOn(QStringLiteral("imgButton"), false);
    form().setOn(QStringLiteral("followButton"), true);
    actions->updateButtonMirrors();
    EXPECT_FALSE(row_.isMirrorChecked(Mirror::CheckImages));
    EXPECT_TRUE(row_.isMirrorChecked(Mirror::SinglePage));
}

// Copying a site makes a second site with its own id, the source's settings, folder and passwords,
// and leaves the source alone.
TEST_F(SiteActionsFixture, CopyConfigMakesAnIndependentSite)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha"),
              { { QStringLiteral("folder"), QStringLiteral("Work") },
                  { QStringLiteral("timeout"), QStringLiteral("45") } }) },
        0);
    ASSERT_TRUE(
        credentials.setPassword(QStringLiteral("a"), QStringLiteral("orphanftppassword"), QStringLiteral("s3cret"))
            .ok());
    manager->implementSettingsFromDictionary(*manager->currentSelectedWebsite());
    const QVariantMap before = *stored(QStringLiteral("a"));

    actions->handleRowAction(KstvSiteRowAction::DuplicateConfig, 0);
    ASSERT_EQ(ui.newSiteUrls, QStringList { QString() });
    ASSERT_TRUE(actions->copyingSettings());
    actions->newSheetOK(QStringLiteral("copy.example"), QStringLiteral("Copy"));

    const QString newId = manager->getIDForCurrentSite();
    ASSERT_FALSE(newId.isEmpty());
    EXPECT_NE(newId, QStringLiteral("a"));
    const QVariantMap copy = *stored(newId);
    EXPECT_EQ(copy.value(QStringLiteral("name")), QStringLiteral("Copy"));
    EXPECT_EQ(copy.value(QStringLiteral("startingUrl")), QStringLiteral("copy.example")) << "kept as typed";
    EXPECT_EQ(copy.value(QStringLiteral("timeout")), QStringLiteral("45"));
    EXPECT_EQ(copy.value(QStringLiteral("folder")), QStringLiteral("Work")) << "no folder selected: the source's";
    EXPECT_EQ(credentials.password(newId, QStringLiteral("orphanftppassword")), QStringLiteral("s3cret"));
    EXPECT_EQ(credentials.password(QStringLiteral("a"), QStringLiteral("orphanftppassword")), QStringLiteral("s3cret"));
    EXPECT_EQ(stored(QStringLiteral("a"))->value(QStringLiteral("name")), before.value(QStringLiteral("name")));
    EXPECT_EQ(
        stored(QStringLiteral("a"))->value(QStringLiteral("startingUrl")), before.value(QStringLiteral("startingUrl")));
    EXPECT_FALSE(actions->copyingSettings());
    EXPECT_FALSE(pushed(newId).isEmpty()) << "stored at once";
    EXPECT_EQ(ui.thumbnailsForced.last(), true);
}

// A new site made while a folder is selected goes into that folder.
TEST_F(SiteActionsFixture, NewSiteGoesIntoTheSelectedFolder)
{
    start({ site(
              QStringLiteral("a"), QStringLiteral("Alpha"), { { QStringLiteral("folder"), QStringLiteral("Work") } }) },
        -1, true);
    list->selectFolderRow(list->visibleRowOfFolderIndex(list->indexOfFolder(QStringLiteral("Work"))));
    ASSERT_TRUE(list->selectedFolder());
    const QString id = actions->newURL(QStringLiteral("https://new.example/"), QStringLiteral("New"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(stored(id)->value(QStringLiteral("folder")), QStringLiteral("Work"));
    EXPECT_EQ(manager->getIDForCurrentSite(), id);
}

// The new-site sheet with an empty URL beeps, makes nothing and still remembers the copied site;
// Cancel forgets it.
TEST_F(SiteActionsFixture, NewSiteSheetWithEmptyUrlBeeps)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) }, 0);
    actions->userDidPressCopyConfigButton();
    actions->newSheetOK(QString(), QStringLiteral("Name only"));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(collection->sites().size(), 1);
    EXPECT_TRUE(actions->copyingSettings());
    actions->newSheetCancel();
    EXPECT_FALSE(actions->copyingSettings());
}

// While a scan runs New and Delete change nothing (New says why); New Site opens from the scanning
// pane once the scan is over.
TEST_F(SiteActionsFixture, NewAndDeleteIgnoredDuringScan)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")) }, 0);
    crawl.scanning = true;
    EXPECT_TRUE(actions->newURL(QStringLiteral("https://x.example/"), QStringLiteral("X")).isEmpty());
    actions->deleteURL();
    EXPECT_EQ(collection->sites().size(), 1);
    EXPECT_TRUE(ui.alerts.isEmpty());

    panes.tab = MainPane::Scanning;
    actions->beginNewDialog();
    EXPECT_TRUE(ui.newSiteUrls.isEmpty());
    ASSERT_EQ(ui.alerts.size(), 1) << "it says why";

    // Once the scan is over, New Site works from the scanning pane too.
    crawl.scanning = false;
    actions->beginNewDialog();
    EXPECT_EQ(ui.newSiteUrls.size(), 1);
    EXPECT_EQ(panes.tab, MainPane::Sites);
}

// Delete asks first and only "Continue" deletes (passwords too); with no current site only a
// single listed site can be deleted.
TEST_F(SiteActionsFixture, DeleteAsksAndOnlyContinueDeletes)
{
    struct Case {
        const char* label;
        int sites;
        int currentRow;
        int answer;
        bool deleted;
        const char* asked;
    };
    const Case cases[] = {
        { "current, continue", 2, 0, 1, true, "Are you sure that you want to delete the configuration for Alpha?" },
        { "current, cancel", 2, 0, 0, false, "Are you sure that you want to delete the configuration for Alpha?" },
        { "only site listed", 1, -1, 1, true, "Are you sure that you want to delete the configuration for Alpha?" },
        { "none chosen among two", 2, -1, 1, false, "First, select the website that you want to delete" },
    };
    for (const Case& c : cases) {
        actions.reset();
        list.reset();
        manager.reset();
        collection = std::make_unique<KstvSitesCollection>(*defaults, credentials);
        manager = makeManager();
        ui.alerts.clear();
        ui.answer = c.answer;
        QVariantList sites { site(QStringLiteral("a"), QStringLiteral("Alpha")) };
        if (c.sites == 2)
            sites.append(site(QStringLiteral("b"), QStringLiteral("Beta")));
        ASSERT_TRUE(
            credentials.setPassword(QStringLiteral("a"), QStringLiteral("ftppassword"), QStringLiteral("pw")).ok());
        start(sites, c.currentRow);

        actions->deleteURL();
        ASSERT_EQ(ui.alerts.size(), 1) << c.label;
        EXPECT_EQ(ui.alerts.first().message, QStringLiteral("Delete Configuration")) << c.label;
        EXPECT_EQ(ui.alerts.first().informativeText, QString::fromLatin1(c.asked)) << c.label;
        EXPECT_EQ(!stored(QStringLiteral("a")).has_value(), c.deleted) << c.label;
        EXPECT_EQ(credentials.hasPassword(QStringLiteral("a"), QStringLiteral("ftppassword")), !c.deleted) << c.label;
        if (c.deleted) {
            EXPECT_EQ(manager->expandedRow(), -1) << c.label;
            EXPECT_TRUE(pushed(QStringLiteral("a")).isEmpty()) << c.label << ": the deletion is stored";
        }
    }
}

// Editing the current row stores the typed name and URL as typed and asks for a new thumbnail; a
// click on the row being edited only ends the edit.
TEST_F(SiteActionsFixture, EditingStoresNameAndUrl)
{
    start({ site(QStringLiteral("a"), QStringLiteral("Alpha")), site(QStringLiteral("b"), QStringLiteral("Beta")) }, 0);
    EXPECT_EQ(ui.thumbnailsForced, QList<bool> { true }) << "selecting a site renders it again";

    actions->handleRowAction(KstvSiteRowAction::EditSite, 0);
    EXPECT_TRUE(row_.editing);
    EXPECT_TRUE(list->editMode());
    row_.name = QStringLiteral("Alpha renamed");
    row_.url = QStringLiteral("alpha.example/new ");
    actions->editURL();
    EXPECT_FALSE(row_.editing);
    EXPECT_FALSE(list->editMode());
    EXPECT_EQ(stored(QStringLiteral("a"))->value(QStringLiteral("name")), QStringLiteral("Alpha renamed"));
    EXPECT_EQ(pushed(QStringLiteral("a")).value(QStringLiteral("startingUrl")), QStringLiteral("alpha.example/new "));
    EXPECT_EQ(ui.thumbnailsForced.size(), 2);

    actions->editURL();
    row_.name = QStringLiteral("Alpha again");
    list->clickRow(manager->expandedRow());
    EXPECT_FALSE(list->editMode());
    EXPECT_EQ(manager->getIDForCurrentSite(), QStringLiteral("a")) << "the row stays current";
    EXPECT_EQ(stored(QStringLiteral("a"))->value(QStringLiteral("name")), QStringLiteral("Alpha again"));
}
