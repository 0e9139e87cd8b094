/*
 * Drives the link inspector, the page inspector and the route window through a KstvInspectors
 * registry and checks their widgets, the clipboard and the calls that come back out. The fixture
 * plays the owning site window: its service callbacks record opened addresses, beeps and fixed
 * records, and answer the next-bad and duplicate questions from its own lists. Tests make records
 * through the scan, open a window on them, then act through its buttons or public methods. A
 * closed inspector is deleted through the event queue, so a test that expects it gone runs
 * settle() first; closeAll() is expected to need no such step.
 */
#include "InspectorScan.h"

#include "model/KstvMetaTag.h"
#include "model/KstvRedirectHop.h"
#include "views/inspectors/KstvInspectors.h"
#include "views/inspectors/KstvLinkInspectorWindowController.h"
#include "views/inspectors/KstvOccurrencesTableModel.h"
#include "views/inspectors/KstvPageInspectorWindowController.h"
#include "views/inspectors/KstvRouteWindow.h"
#include "views/widgets/ColumnChooserButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

/// A site window with its inspectors; addresses the inspectors open and beeps are recorded.
class InspectorWindowsTest : public ::testing::Test {
protected:
    // The callbacks capture this, so the registry must not outlive the fixture's lists; the
    // destructor takes care of that order.
    InspectorWindowsTest()
    {
        KstvInspectors::Services services;
        services.defaults = &scan.defaults;
        services.openUrl = [this](const QUrl& url) { opened.append(url.toString()); };
        services.beep = [this] { ++beeps; };
        // The search starts one past the current record. With records 1 (bad), 2 and 3 (bad),
        // record 1 sits at index 0, so the loop starts at 1, skips record 2 and returns record 3;
        // from record 3 it starts at 3, the size, and returns null.
        services.nextBadAfter = [this](const KstvUrl* current) -> KstvUrl* {
            // A null current starts at index 0. So does a record that was never added, because
            // indexOf gives -1 and the addition makes it 0. The cast only lets the lookup compare
            // against the list's non-const pointers; the record is not changed.
            qsizetype at = current ? records.indexOf(const_cast<KstvUrl*>(current)) + 1 : 0;
            for (; at < records.size(); ++at) {
                if (records.at(at)->isInBadCollection())
                    return records.at(at);
            }
            return nullptr;
        };
        services.markAsFixed = [this](KstvUrl* record) { fixed.append(record); };
        // The scan itself is the lookup object here, so a page's duplicates come from
        // scan.duplicateGroup with the page itself taken out.
        services.duplicates = [this](KstvUrl* page) { return page->getUrlsWithDuplicatesRefresh(scan, false); };
        inspectors = std::make_unique<KstvInspectors>(&window, services);
    }
    // Members are destroyed in reverse order of declaration, which would end the recording lists
    // before the registry whose callbacks append to them. Resetting the registry first keeps those
    // lists, the window and the scan alive while the inspectors go.
    ~InspectorWindowsTest() override
    {
        // Must come before the flush below, so that deletes queued by this reset are run as well.
        inspectors.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// Runs the deletes that closing windows queued.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Only records passed through here can be found by the next-bad callback. Pages that merely
    // link to a target are made with scan.page() alone and stay out of the walk. Returning the
    // record lets the call wrap its creation.
    KstvUrl* add(KstvUrl* record)
    {
        records.append(record);
        return record;
    }

    // Declared first and so destroyed last: the windows, the registry and the lists below all hold
    // pointers to records made by its store or to its defaults.
    InspectorScan scan;
    // Parent of the inspectors, declared before the registry so that it is still there when the
    // registry is destroyed.
    QWidget window;
    std::unique_ptr<KstvInspectors> inspectors;
    // The order of appending is the discovery order that the next-bad callback walks.
    QList<KstvUrl*> records;
    QStringList opened;
    QList<KstvUrl*> fixed;
    int beeps = 0;
};

// 301 -> 302 -> 200: the redirect button counts two hops, the chain shows three rows and copies as
// tab-separated lines.
TEST_F(InspectorWindowsTest, RedirectChainRowsAndCopy)
{
    KstvUrl* record = add(scan.page(QStringLiteral("http://example.test/old")));
    // Each call pairs the address moved to with the status that caused the move, so 301 is the
    // answer of /old and not of /moved.
    record->addRedirWithStatusReason(QStringLiteral("http://example.test/moved"),
        QStringLiteral("301 Moved Permanently"), KstvRedirectHop::HttpRedirect);
    record->addRedirWithStatusReason(
        QStringLiteral("http://example.test/new"), QStringLiteral("302 Found"), KstvRedirectHop::HttpRedirect);
    record->setStatusText(QStringLiteral("200 OK"));
    record->setResponseTimeInterval(0.125);

    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(record);
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->linkUrlField()->text(), QStringLiteral("http://example.test/old"));
    // The field joins the final status with that of the first hop; the 302 in between shows only
    // in the chain.
    EXPECT_EQ(inspector->statusField()->text(), QStringLiteral("200 OK < 301 Moved Permanently"));
    EXPECT_EQ(inspector->redirField()->text(), QStringLiteral("http://example.test/new"));
    // 0.125 is padded to four decimals.
    EXPECT_EQ(inspector->responseTimeField()->text(), QStringLiteral("0.1250 sec"));
    // The button counts moves, not addresses: two hops join three addresses, hence three rows in
    // the table below.
    EXPECT_EQ(inspector->redirectButton()->text(), QStringLiteral("2"));
    EXPECT_TRUE(inspector->redirectButton()->isEnabled());

    // The table is fetched after the click, since the click is what opens the sheet that holds it.
    inspector->redirectButton()->click();
    QTableWidget* chain = inspector->redirectTable();
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->rowCount(), 3);
    EXPECT_EQ(chain->item(1, 0)->text(), QStringLiteral("http://example.test/moved"));
    // Row 1 combines the address reached by the first hop with the status recorded by the second,
    // because /moved is what answered 302.
    EXPECT_EQ(chain->item(1, 1)->text(), QStringLiteral("302 Found"));
    // The last address led nowhere further, so its reason cell is empty.
    EXPECT_EQ(chain->item(2, 2)->text(), QString());

    inspector->copyRedirTableToClipboard();
    // The empty reason still counts as a field, which leaves a tab at the end of the last line,
    // and no line break follows it.
    EXPECT_EQ(QApplication::clipboard()->text(),
        QStringLiteral("http://example.test/old\t301 Moved Permanently\thttp\n"
                       "http://example.test/moved\t302 Found\thttp\n"
                       "http://example.test/new\t200 OK\t"));
    inspector->redirectWindowDone();
}

// A URL without redirects: "0" and disabled; no response time measured: an empty field.
TEST_F(InspectorWindowsTest, UnredirectedUrlDisablesTheChain)
{
    KstvUrl* record = add(scan.page(QStringLiteral("http://example.test/a"), {}, QStringLiteral("404 Not Found")));
    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(record);
    EXPECT_EQ(inspector->redirectButton()->text(), QStringLiteral("0"));
    EXPECT_FALSE(inspector->redirectButton()->isEnabled());
    // No interval was set on this record, and that must show as nothing rather than as a time of
    // zero.
    EXPECT_EQ(inspector->responseTimeField()->text(), QString());
}

// After a sort by link text, the third row's double-click opens the page shown in the third row.
TEST_F(InspectorWindowsTest, DoubleClickAfterSortOpensThePageShownInTheRow)
{
    KstvUrl* target = add(scan.page(QStringLiteral("http://example.test/target")));
    // Found order differs from alphabetical order on purpose. Ascending, the found indexes become
    // 1 (alpha), 2 (bravo), 0 (charlie), 3 (delta), so view row 2 holds found index 0.
    const QStringList texts { "charlie", "alpha", "bravo", "delta" };
    for (int i = 0; i < texts.size(); ++i)
        scan.link(scan.page(QStringLiteral("http://example.test/page%1").arg(i)), target, texts.at(i));

    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(target);
    QTableView* table = inspector->occurrencesTable();
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), QStringLiteral("charlie")) << "found order first";
    table->sortByColumn(1, Qt::AscendingOrder);
    ASSERT_EQ(table->model()->index(2, 1).data().toString(), QStringLiteral("charlie"));
    // Read from the model the view displays, so the expectation is the address a user sees in that
    // row.
    const QString shownPage = table->model()->index(2, 0).data().toString();
    EXPECT_EQ(shownPage, QStringLiteral("http://example.test/page0"));

    // The argument is a row of the sorted view. Used directly as a found index, 2 would open
    // page2, the page with the text bravo.
    inspector->doubleClickRow(2);
    EXPECT_EQ(opened, QStringList { shownPage });
    // The remembered choice is the occurrence's index in found order, so a later sort cannot make
    // it point at another link.
    EXPECT_EQ(inspector->lastClickedOnPage(), 0);

    // Choosing a row by selection chooses the occurrence shown there, which the route then locates.
    table->selectRow(0);
    // The first row shows alpha, which was found second, at index 1.
    EXPECT_EQ(inspector->lastClickedOnPage(), 1);
    // Takes no row and relies on the choice remembered above, so the selection has to come first.
    inspector->locate();
    ASSERT_NE(inspectors->routeWindow(), nullptr);
    EXPECT_TRUE(
        inspectors->routeWindow()->locateView()->toPlainText().contains(QStringLiteral("link text: \"alpha\"")));
}

// The links table's "Columns" pull-down offers every column but the page and the link text; a
// pick shows the column, and the next inspector opens with the same choice.
TEST_F(InspectorWindowsTest, ColumnChooserShowsTheRelFlags)
{
    KstvUrl* target = add(scan.page(QStringLiteral("http://example.test/target")));
    scan.link(scan.page(QStringLiteral("http://example.test/a")), target, QStringLiteral("a"),
        QStringLiteral("noopener author"));
    // Finds a column by its header title and gives the model's index, which stays the same when
    // the header's sections are moved or hidden. A title that is not there gives -1, which the
    // caller has to check before using it.
    auto columnOf = [](KstvLinkInspectorWindowController& inspector, const QString& title) {
        const QAbstractItemModel* model = inspector.occurrencesTable()->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal).toString() == title)
                return column;
        }
        return -1;
    };
    // Emitting aboutToShow by hand runs whatever the menu does on opening without popping it up,
    // which would need a user to dismiss it.
    auto entries = [](KstvLinkInspectorWindowController& inspector) {
        QMenu* menu = inspector.columnChooser()->menu();
        Q_EMIT menu->aboutToShow();
        QHash<QString, QAction*> byTitle;
        for (QAction* action : menu->actions())
            byTitle.insert(action->text(), action);
        return byTitle;
    };

    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(target);
    const QHash<QString, QAction*> offered = entries(*inspector);
    for (const char* title : { "nofollow", "noreferrer", "noopener", "rel", "author", "alternate", "hreflang" })
        EXPECT_TRUE(offered.contains(QString::fromLatin1(title))) << title;
    // The page and the link text are left out of the menu, so a user cannot hide them from there.
    EXPECT_FALSE(offered.contains(QStringLiteral("Appears on")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Link text")));

    const int noopener = columnOf(*inspector, QStringLiteral("noopener"));
    ASSERT_GE(noopener, 0);
    QTableView* table = inspector->occurrencesTable();
    // A precondition for the trigger below: on a column already shown, the same pick could not
    // prove that it reveals one.
    ASSERT_TRUE(table->isColumnHidden(noopener)) << "the rarer flags start hidden";
    offered.value(QStringLiteral("noopener"))->trigger();
    EXPECT_FALSE(table->isColumnHidden(noopener));
    EXPECT_EQ(table->model()->index(0, noopener).data().toString(), QStringLiteral("YES"));
    // The choice is written to the defaults under the column's name. Every inspector of this
    // registry is given the same defaults, which is how the next one learns of it.
    EXPECT_EQ(scan.defaults.dictionary(QStringLiteral("LinkInspectorColumns")).value(QStringLiteral("noopener")),
        QVariant(true));

    // Copying the rows takes the columns shown, in their order.
    table->horizontalHeader()->moveSection(table->horizontalHeader()->visualIndex(noopener), 0);
    // Leaves two columns visible. The comparison uses model indexes, which the move above did not
    // change.
    for (int column = 0; column < table->model()->columnCount(); ++column)
        table->setColumnHidden(
            column, column != noopener && column != columnOf(*inspector, QStringLiteral("Link text")));
    inspector->copyOccurrencesToClipboard();
    // The flag comes first because its section was moved to the front. In model order the link
    // text, column 1, would precede it and the copy would start with "a".
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("YES\ta"));

    // Without the close and the flush, showInspector() would return the window already open and
    // nothing would be read back from the defaults.
    inspector->close();
    settle();
    KstvLinkInspectorWindowController* next = inspectors->showInspector(target);
    EXPECT_FALSE(next->occurrencesTable()->isColumnHidden(columnOf(*next, QStringLiteral("noopener"))));
    // A column nobody picked keeps its hidden start, so the stored choice does not reveal the
    // others.
    EXPECT_TRUE(next->occurrencesTable()->isColumnHidden(columnOf(*next, QStringLiteral("alternate"))));
}

// The inspector and its redirect sheet open wide enough to read the addresses they list.
TEST_F(InspectorWindowsTest, OpensWideEnoughForItsAddresses)
{
    const QString base = QStringLiteral("http://127.0.0.1:18443/catalogue/spring-collection/");
    KstvUrl* target = add(scan.page(base + QStringLiteral("old.html")));
    target->addRedirWithStatusReason(
        base + QStringLiteral("new.html"), QStringLiteral("301 Moved Permanently"), KstvRedirectHop::HttpRedirect);
    scan.link(scan.page(base + QStringLiteral("index.html")), target, QStringLiteral("old"));

    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(target);
    QTableView* table = inspector->occurrencesTable();
    // Measured in the table's own font, so the check does not depend on the fonts of the machine.
    // The strict comparison below asks for more than the bare text width.
    const int pageWidth = table->fontMetrics().horizontalAdvance(base + QStringLiteral("index.html"));
    EXPECT_GT(table->columnWidth(0), pageWidth);
    // The column's right edge must lie inside the viewport; a column wide enough but cut off by
    // the window would still need scrolling.
    EXPECT_LE(table->columnViewportPosition(0) + table->columnWidth(0), table->viewport()->width())
        << "the window is " << inspector->width() << " wide";

    inspector->redirectButton()->click();
    QTableWidget* chain = inspector->redirectTable();
    ASSERT_NE(chain, nullptr);
    // The sheet gets the same two-sided check: wider than the address, yet within the viewport.
    EXPECT_GT(chain->columnWidth(0), chain->fontMetrics().horizontalAdvance(base + QStringLiteral("old.html")));
    EXPECT_LE(chain->columnViewportPosition(0) + chain->columnWidth(0), chain->viewport()->width());
    inspector->redirectWindowDone();
}

// The route window shows crawled titles as text.
TEST_F(InspectorWindowsTest, RouteShowsMarkupInTitlesLiterally)
{
    KstvUrl* home = add(scan.page(QStringLiteral("http://example.test/"), QStringLiteral("<b>x</b>")));
    // Gives the route a page to begin at; its single link leads to the missing page.
    home->setIsStartingPoint(true);
    KstvUrl* gone = add(scan.page(QStringLiteral("http://example.test/gone"), {}, QStringLiteral("404 Not Found")));
    scan.link(home, gone, QStringLiteral("gone"));
    inspectors->locate(gone, 0);
    ASSERT_NE(inspectors->routeWindow(), nullptr);
    const QString shown = inspectors->routeWindow()->locateView()->toPlainText();
    // Had the title been taken as HTML, the plain text would hold just "x". Finding the tags in it
    // proves that they were escaped.
    EXPECT_TRUE(shown.contains(QStringLiteral("(<b>x</b>) our link has target url: \"http://example.test/gone\"")))
        << shown.toStdString();
    EXPECT_TRUE(inspectors->routeWindow()->isVisible());

    // An occurrence not in its target's list, or an index past the end, leaves the window as it was.
    inspectors->locate(gone, 1);
    // The missing page has one inbound link, so 0 is the only valid index and 1 is just past the
    // end.
    EXPECT_EQ(inspectors->routeWindow()->locateView()->toPlainText(), shown);
}

// One inspector per record: opening it again brings the open one to the front.
TEST_F(InspectorWindowsTest, OneInspectorPerRecord)
{
    KstvUrl* a = add(scan.page(QStringLiteral("http://example.test/a")));
    KstvUrl* b = add(scan.page(QStringLiteral("http://example.test/b")));
    KstvLinkInspectorWindowController* first = inspectors->showInspector(a);
    // Comparing pointers shows that the same window came back, not an equal second one.
    EXPECT_EQ(inspectors->showInspector(a), first);
    EXPECT_NE(inspectors->showInspector(b), first);
    // Link and page inspectors are kept apart, so this opens a second window for a record that
    // already has one.
    KstvPageInspectorWindowController* page = inspectors->showPageInspector(a);
    EXPECT_EQ(inspectors->showPageInspector(a), page);
    // Two link inspectors and one page inspector; the repeated calls added none.
    EXPECT_EQ(inspectors->openInspectorCount(), 3);
    EXPECT_EQ(first->parentWidget(), &window);
}

// Closing ten inspectors releases every one of them, and the registry forgets them.
TEST_F(InspectorWindowsTest, ClosedInspectorsAreReleased)
{
    // The counters are static and shared by the whole process, so the test compares against their
    // values at the start instead of against zero.
    const int linkBefore = KstvLinkInspectorWindowController::liveCount();
    const int pageBefore = KstvPageInspectorWindowController::liveCount();
    QList<QWidget*> windows;
    for (int i = 0; i < 5; ++i) {
        KstvUrl* record = add(scan.page(QStringLiteral("http://example.test/%1").arg(i)));
        windows.append(inspectors->showInspector(record));
        windows.append(inspectors->showPageInspector(record));
    }
    EXPECT_EQ(KstvLinkInspectorWindowController::liveCount(), linkBefore + 5);
    EXPECT_EQ(KstvPageInspectorWindowController::liveCount(), pageBefore + 5);
    // close() only queues the deletion. The objects still exist until settle() delivers the
    // deferred deletes, and the pointers in this list must not be used after that.
    for (QWidget* inspector : windows)
        inspector->close();
    settle();
    EXPECT_EQ(KstvLinkInspectorWindowController::liveCount(), linkBefore);
    EXPECT_EQ(KstvPageInspectorWindowController::liveCount(), pageBefore);
    EXPECT_EQ(inspectors->openInspectorCount(), 0);
    // Checks the parent's side too: no link inspector is left among the window's children.
    EXPECT_EQ(window.findChildren<KstvLinkInspectorWindowController*>().size(), 0);

    // A record inspected again after its inspector closed gets a new one.
    KstvLinkInspectorWindowController* again = inspectors->showInspector(records.first());
    // The old pointer is no use for a comparison, as a new window may be given the same address in
    // memory.
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(inspectors->openInspectorCount(), 1);
}

// The next-bad-link button closes the inspector and inspects the next bad record; after the last
// one it beeps and the inspector stays.
TEST_F(InspectorWindowsTest, NextBadLinkStepsInDiscoveryOrder)
{
    KstvUrl* first = add(scan.page(QStringLiteral("http://example.test/1"), {}, QStringLiteral("404 Not Found")));
    add(scan.page(QStringLiteral("http://example.test/2")));
    KstvUrl* third
        = add(scan.page(QStringLiteral("http://example.test/3"), {}, QStringLiteral("500 Internal Server Error")));
    // The second record stays unmarked, so the walk has to pass over it.
    first->setIsInBadCollection(true);
    third->setIsInBadCollection(true);

    // A QPointer turns null when its object is deleted, which lets the test see the deletion; a
    // plain pointer would be left dangling.
    QPointer<KstvLinkInspectorWindowController> inspector = inspectors->showInspector(first);
    inspector->nextBadLinkButton()->click();
    settle();
    EXPECT_TRUE(inspector.isNull());
    // Looks up an open inspector. showInspector() would open one itself and hide a button that had
    // failed to.
    KstvLinkInspectorWindowController* next = inspectors->linkInspectorFor(third);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(inspectors->openInspectorCount(), 1);

    next->nextBadLinkButton()->click();
    // Flushes before looking, so that an inspector wrongly queued for deletion would be gone by
    // the checks below.
    settle();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(inspectors->linkInspectorFor(third), next);
}

// Mark as fixed shows the new status and tells the owner.
TEST_F(InspectorWindowsTest, MarkAsFixed)
{
    KstvUrl* record = add(scan.page(QStringLiteral("http://example.test/x"), {}, QStringLiteral("404 Not Found")));
    KstvLinkInspectorWindowController* inspector = inspectors->showInspector(record);
    inspector->markAsFixedMenuItem();
    EXPECT_EQ(inspector->statusField()->text(), QStringLiteral("200 user marked fixed"));
    // Comparing whole lists also proves that the callback ran exactly once.
    EXPECT_EQ(fixed, QList<KstvUrl*> { record });

    // A recheck made elsewhere changed the record: the open inspector shows it when asked.
    record->setStatusText(QStringLiteral("503 Service Unavailable"));
    // Works on windows already open, so the inspector pointer taken before stays valid.
    inspectors->refreshAll();
    EXPECT_EQ(inspector->statusField()->text(), QStringLiteral("503 Service Unavailable"));
}

// The page inspector's facts, robots boxes, duplicates and meta tags.
TEST_F(InspectorWindowsTest, PageInspectorShowsThePage)
{
    KstvUrl* page = add(scan.page(QStringLiteral("http://example.test/page")));
    page->setFileSize(2048);
    page->setHeadContainsNoIndex(true);
    page->setHeadContainsNoFollow(true);
    // The two tags fill different slots: a value in the first is shown as name="...", one in the
    // second as property="...". The last slot is the content, shown in column 1.
    page->setMetaData(QList<KstvMetaTag> {
        { {}, QStringLiteral("og:title"), {}, QStringLiteral("Open title") },
        { QStringLiteral("description"), {}, {}, QStringLiteral("About") },
    });
    KstvUrl* twin = add(scan.page(QStringLiteral("http://example.test/twin")));
    KstvUrl* triplet = add(scan.page(QStringLiteral("http://example.test/triplet")));
    // The group contains the page itself, as a full group would. The lookup takes it out, leaving
    // twin and triplet in group order as rows 0 and 1.
    scan.duplicateGroup = { page, twin, triplet };

    KstvPageInspectorWindowController* inspector = inspectors->showPageInspector(page);
    EXPECT_EQ(inspector->windowTitle(), QStringLiteral("Page Inspector"));
    EXPECT_EQ(inspector->field(QStringLiteral("inspectorFileSize"))->text(), QStringLiteral("2048 bytes"));
    // Without a title the field stays empty, while the window falls back to the general name
    // checked above.
    EXPECT_EQ(inspector->field(QStringLiteral("inspectorTitle"))->text(), QString());
    EXPECT_EQ(inspector->field(QStringLiteral("inspectorResponseTime"))->text(), QString());
    EXPECT_EQ(inspector->field(QStringLiteral("inspectorDownloadTime"))->text(), QString());
    EXPECT_TRUE(inspector->noindexCheckbox()->isChecked());
    EXPECT_TRUE(inspector->nofollowCheckbox()->isChecked());

    QTableWidget* tags = inspector->metadataTableView();
    ASSERT_EQ(tags->rowCount(), 2);
    EXPECT_EQ(tags->item(0, 0)->text(), QStringLiteral("property=\"og:title\""));
    EXPECT_EQ(tags->item(0, 1)->text(), QStringLiteral("Open title"));
    EXPECT_EQ(tags->item(1, 0)->text(), QStringLiteral("name=\"description\""));

    QTableWidget* duplicates = inspector->duplicatesTableView();
    ASSERT_EQ(duplicates->rowCount(), 2);
    EXPECT_EQ(duplicates->item(0, 0)->text(), QStringLiteral("http://example.test/twin"));
    EXPECT_EQ(duplicates->item(1, 0)->text(), QStringLiteral("http://example.test/triplet"));

    // Nothing selected: visit and copy do nothing.
    inspector->duplicatesTableVisit();
    EXPECT_TRUE(opened.isEmpty());
    duplicates->selectRow(1);
    inspector->duplicatesTableVisit();
    inspector->duplicatesTableCopy();
    // Exactly one address, so the visit made without a selection added nothing.
    EXPECT_EQ(opened, QStringList { "http://example.test/triplet" });
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://example.test/triplet"));
    // Opens the inspected page, whatever is selected in the duplicates table.
    inspector->visitPage();
    EXPECT_EQ(opened.last(), QStringLiteral("http://example.test/page"));
}

// A titled page names its window; a page in no group lists no duplicates.
TEST_F(InspectorWindowsTest, PageInspectorOfATitledPageWithoutGroup)
{
    KstvUrl* page = add(scan.page(QStringLiteral("http://example.test/t"), QStringLiteral("Welcome")));
    KstvPageInspectorWindowController* inspector = inspectors->showPageInspector(page);
    EXPECT_EQ(inspector->windowTitle(), QStringLiteral("Welcome"));
    // The scan's duplicate group is empty unless a test fills it, so the lookup has nothing to
    // return.
    EXPECT_EQ(inspector->duplicatesTableView()->rowCount(), 0);
    EXPECT_FALSE(inspector->noindexCheckbox()->isChecked());
    EXPECT_FALSE(inspector->nofollowCheckbox()->isChecked());
}

// Before a scan's records go, every inspector and the route window go.
TEST_F(InspectorWindowsTest, CloseAllReleasesAtOnce)
{
    // The baseline is needed because the counter is static.
    const int before = KstvLinkInspectorWindowController::liveCount();
    KstvUrl* record = add(scan.page(QStringLiteral("http://example.test/a")));
    inspectors->showInspector(record);
    inspectors->showPageInspector(record);
    inspectors->closeAll();
    // No settle() comes before this check on purpose. Inspectors point at their records, so a
    // deletion left in the queue could run after the records are gone.
    EXPECT_EQ(KstvLinkInspectorWindowController::liveCount(), before);
    EXPECT_EQ(inspectors->openInspectorCount(), 0);
}

} // namespace
