/*
 * Drives the orphan-check and page-search sheets from opening to confirmation, with fakes in place
 * of the crawler and the main window's panes. The panels object reads the current site through the
 * manager, sends its scan requests to the crawl fake and switches the pane; the tests then read
 * what the fakes recorded. Site changes are checked in the collection and the credential store,
 * not in the form.
 */
#include "SiteActionsFakes.h"
#include "SitesFixture.h"

#include "sites/KstvScanPanels.h"

#include <QCoreApplication>

namespace {

class ScanPanelsFixture : public SitesFixture {
protected:
    // Stores one site with id "a", where extra overrides or adds keys, and selects it. The panels
    // come last because they are built on the manager with its site already chosen.
    void start(const QVariantMap& extra = {})
    {
        QVariantMap site { { QStringLiteral("id"), QStringLiteral("a") },
            { QStringLiteral("name"), QStringLiteral("Alpha") },
            { QStringLiteral("startingUrl"), QStringLiteral("https://a.example/") } };
        site.insert(extra);
        startWithStoredSites({ site });
        manager->selectRow(0);
        panels = std::make_unique<KstvScanPanels>(*manager, crawl, panes);
    }

    // Looks in the collection, so it is true only once the switch has really been stored; a
    // missing key reads as false.
    bool storedTrimQuery() const
    {
        return collection->websiteWithID(QStringLiteral("a"))->value(QStringLiteral("trimQuery")).toBool();
    }

    FakeCrawlControl crawl;
    FakePanes panes;
    // Declared after the two fakes it is built on, so it is destroyed before them, and before the
    // manager in the base class.
    std::unique_ptr<KstvScanPanels> panels;
};

}

// The orphan sheet needs query strings ignored: it asks when they are not, and "Continue" stores
// the switch before the sheet opens, so a later Cancel keeps it.
TEST_F(ScanPanelsFixture, OrphanPanelAsksForIgnoredQueryStrings)
{
    struct Case {
        const char* label;
        bool trimQuery;
        int answer;
        int alerts;
        int sheets;
        bool storedAfter;
    };
    // An answer of 1 is "Continue" and 0 is "Cancel". The first row needs no question, so its
    // answer plays no part.
    const Case cases[] = {
        { "already ignored", true, 0, 0, 1, true },
        { "continue", false, 1, 1, 1, true },
        { "cancel", false, 0, 1, 0, false },
    };
    for (const Case& c : cases) {
        // Taken down in the reverse order of dependence: the panels use the manager, and the
        // manager uses the collection that is replaced next.
        panels.reset();
        manager.reset();
        collection = std::make_unique<KstvSitesCollection>(*defaults, credentials);
        manager = makeManager();
        ui.alerts.clear();
        ui.orphanSheets = 0;
        ui.answer = c.answer;
        start({ { QStringLiteral("trimQuery"), c.trimQuery } });

        panels->showOrphanPanel();
        // Called in each case, also when no sheet opened. In the "continue" row the switch must
        // still be stored after it.
        panels->orphanSheetCancel();
        EXPECT_EQ(ui.alerts.size(), c.alerts) << c.label;
        EXPECT_EQ(ui.orphanSheets, c.sheets) << c.label;
        EXPECT_EQ(storedTrimQuery(), c.storedAfter) << c.label;
        if (c.alerts) {
            EXPECT_EQ(ui.alerts.first().message, QStringLiteral("Ignore querystrings")) << c.label;
        }
    }
}

// Confirming the orphan sheet: bad details keep it open; the current site's scan in memory is
// checked at once; otherwise a new scan with the orphan check to follow starts.
TEST_F(ScanPanelsFixture, OrphanSheetOkRunsOrStartsTheCheck)
{
    struct Case {
        const char* label;
        bool detailsOk;
        const char* inMemoryFor;
        bool closes;
        QList<FinishAction> actionsTaken;
        QList<FinishAction> newScans;
    };
    // The failing row has the current site's scan in memory, which shows that the details are
    // checked before a scan is looked for.
    const Case cases[] = {
        { "details fail", false, "a", false, {}, {} },
        { "current site's scan in memory", true, "a", true, { FinishAction::OrphanCheck }, {} },
        { "another site's scan in memory", true, "b", true, {}, { FinishAction::OrphanCheck } },
    };
    start({ { QStringLiteral("trimQuery"), true } });
    for (const Case& c : cases) {
        // Assigned in place, so the panels keep working with the same object while its records
        // start empty.
        crawl = FakeCrawlControl();
        crawl.detailsCheckOut = c.detailsOk;
        crawl.inMemoryFor = QString::fromLatin1(c.inMemoryFor);
        panes.tab = MainPane::Sites;
        // The count of beeps runs on through the cases, so only the difference is compared: one
        // for the refused sheet, none when it closes.
        const int beepsBefore = ui.beeps;
        EXPECT_EQ(panels->orphanSheetOK(), c.closes) << c.label;
        EXPECT_EQ(crawl.actionsTaken, c.actionsTaken) << c.label;
        EXPECT_EQ(crawl.newScans, c.newScans) << c.label;
        EXPECT_EQ(ui.beeps - beepsBefore, c.closes ? 0 : 1) << c.label;
        EXPECT_EQ(panes.tab, c.closes ? MainPane::Scanning : MainPane::Sites) << c.label;
    }
}

// The orphan sheet's fields go into the site on OK.
TEST_F(ScanPanelsFixture, OrphanSheetOkStoresItsFields)
{
    start({ { QStringLiteral("trimQuery"), true } });
    form().setText(QStringLiteral("orphanftpserverField"), QStringLiteral("ftp.a.example"));
    form().setText(QStringLiteral("orphanftppasswordField"), QStringLiteral("pw"));
    ASSERT_TRUE(panels->orphanSheetOK());
    EXPECT_EQ(collection->websiteWithID(QStringLiteral("a"))->value(QStringLiteral("orphanftpserver")),
        QStringLiteral("ftp.a.example"));
    // The server goes into the site's dictionary, but the password must go to the credential store
    // alone.
    EXPECT_FALSE(collection->websiteWithID(QStringLiteral("a"))->contains(QStringLiteral("orphanftppassword")));
    EXPECT_EQ(credentials.password(QStringLiteral("a"), QStringLiteral("orphanftppassword")), QStringLiteral("pw"));
}

// Page search always starts a new scan with code 17, even while another is paused, and only after
// the sheet has gone.
TEST_F(ScanPanelsFixture, PageSearchStartsANewScanEvenWhilePaused)
{
    start();
    crawl.paused = true;
    panels->showPageSearchPanel();
    EXPECT_EQ(ui.pageSearchSheets, 1);
    EXPECT_EQ(form().items(QStringLiteral("multipleSearchTerms")).size(), 3);
    EXPECT_EQ(form().selectedTag(QStringLiteral("searchEntireSource")), 0);

    panels->pageSearchPanelOK();
    // Nothing may have started when the call returns; the scan comes later from the event loop,
    // which waitUntil lets run.
    EXPECT_TRUE(crawl.newScans.isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !crawl.newScans.isEmpty(); }));
    EXPECT_EQ(crawl.newScans, QList<FinishAction> { FinishAction::PageSearch });
    EXPECT_EQ(crawl.continued, 0);
    EXPECT_EQ(panes.tab, MainPane::Scanning);
}
