/*
 * Drives the link results pane through its widgets, selections and signals over small scans built
 * in memory, then compares row counts, clipboard text, exported bytes, log text and column widths
 * with what those scans must give. Each test records pages and links first, builds a pane on a set
 * of preferences and passes the records, pages and occurrences to setResults; the checks then read
 * the models and trees of the separate views. Searches and column widening may take effect after
 * the call that causes them, so tests poll for a result or apply the search at once with
 * filterNow.
 */
#include "LinkScanFixture.h"
#include "TestSupport.h"

#include "model/KstvLinkInstance.h"
#include "platform/Log.h"
#include "views/links/ByLinkModel.h"
#include "views/links/FlatLinksModel.h"
#include "views/links/LinkResultsModel.h"
#include "views/links/LinkResultsPane.h"
#include "views/widgets/ResultTreeView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using View = LinkResultsPane::View;

// Home links to about and missing, about links to missing and broken. That gives four records,
// four links and three statuses (200, 404, 500), the numbers the tests count on. Members are
// initialised in declaration order, so the fixture comes first, records precede the links that
// take their pointers, and the occurrences are asked for once the links exist.
struct PaneSite {
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    KstvUrl* about = scan.record(QStringLiteral("http://e.com/about"), QStringLiteral("200 OK"));
    KstvUrl* missing = scan.record(QStringLiteral("http://e.com/missing"), QStringLiteral("404 Not Found"));
    KstvUrl* broken = scan.record(QStringLiteral("http://e.com/broken.pdf"), QStringLiteral("500 Server Error"));
    KstvLinkInstance* a = scan.link(home, about, QStringLiteral("About us"));
    KstvLinkInstance* b = scan.link(home, missing, QStringLiteral("Spring sale"));
    KstvLinkInstance* c = scan.link(about, missing, QStringLiteral("Archive"));
    KstvLinkInstance* d = scan.link(about, broken, QStringLiteral("Brochure"));
    ScanStoreOccurrences occurrences = scan.occurrences();
};

int topRows(LinkResultsPane& pane, View view) { return pane.model(view)->rowCount(); }

// A double-click as a person makes it: the first click's press and release, then the second.
void doubleClick(ResultTreeView& tree, const QPoint& position)
{
    // Item views receive mouse input on their viewport, and visualRect gives rectangles in its
    // coordinates, so the events go there and not to the tree.
    QWidget* viewport = tree.viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, position);
    // Qt reports the second press as a double-click event in place of a press, so this event
    // stands for it and the release below ends the gesture.
    QMouseEvent second(QEvent::MouseButtonDblClick, position, viewport->mapToGlobal(position), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &second);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, position);
}

}

// The pane lists the scan in every view; typing narrows the view in front, and each other view
// when it comes forward.
TEST(LinkResultsPane, TypingASearchNarrowsEachView)
{
    PaneSite site;
    site.scan.defaults.set(QStringLiteral("displayLabels"), true);
    LinkResultsPane pane(site.scan.defaults);
    pane.resize(900, 500);
    pane.show();
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    EXPECT_EQ(topRows(pane, View::ByLink), 4);
    EXPECT_EQ(topRows(pane, View::ByPage), 2);
    EXPECT_EQ(topRows(pane, View::ByStatus), 3);
    EXPECT_EQ(topRows(pane, View::Flat), 4);

    QTest::keyClicks(pane.searchField(), QStringLiteral("missing"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return topRows(pane, View::ByLink) == 1; }));
    // Both pages link to /missing, so the flat view keeps those two links and the by-page view
    // keeps both pages.
    pane.setFrontView(View::Flat);
    EXPECT_EQ(topRows(pane, View::Flat), 2);
    pane.setFrontView(View::ByPage);
    EXPECT_EQ(topRows(pane, View::ByPage), 2);

    pane.searchField()->clear();
    pane.badOnlyBox()->setChecked(true);
    EXPECT_EQ(topRows(pane, View::ByPage), 2);
    pane.setFrontView(View::ByStatus);
    EXPECT_EQ(topRows(pane, View::ByStatus), 2) << "the 404 and 500 groups";
    // The item is found by its tag, not its position, so the pop-up's order may change. This
    // filter works together with the bad-only box: of the 404 and 500 targets just /broken.pdf is
    // left, in one group.
    pane.filterPopUp()->setCurrentIndex(pane.filterPopUp()->findData(int(LinkFilterTag::PdfOnly)));
    EXPECT_EQ(topRows(pane, View::ByStatus), 1);

    pane.clear();
    EXPECT_EQ(topRows(pane, View::ByStatus), 0);
    EXPECT_TRUE(pane.searchField()->text().isEmpty());
    EXPECT_FALSE(pane.badOnlyBox()->isChecked());
    EXPECT_EQ(pane.filterPopUp()->currentData().toInt(), 0);

    // The next scan's results come unfiltered in every view.
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    EXPECT_EQ(topRows(pane, View::ByLink), 4);
    EXPECT_EQ(topRows(pane, View::ByPage), 2);
    EXPECT_EQ(topRows(pane, View::ByStatus), 3);
    EXPECT_EQ(topRows(pane, View::Flat), 4);
}

// Copy and the commands act on the front view's selection.
TEST(LinkResultsPane, CopyAndMarkAsFixedTakeTheSelection)
{
    PaneSite site;
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    pane.setFrontView(View::Flat);
    ResultTreeView* flat = pane.treeView(View::Flat);
    // Flat rows follow the order in which the links were recorded, so row 1 is home's "Spring
    // sale" link to /missing. The Rows flag selects all columns of the row, yet the copied text is
    // the URL alone.
    flat->selectionModel()->select(
        pane.model(View::Flat)->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pane.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://e.com/missing"));

    // Select without Clear adds to the selection, so rows 1 and 3 are now both chosen; row 3 is
    // the "Brochure" link to /broken.pdf.
    flat->selectionModel()->select(
        pane.model(View::Flat)->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(pane.selectedRecords(), (QList<KstvUrl*> { site.missing, site.broken }));
}

// The flat view's export follows its hidden and moved columns and its search.
TEST(LinkResultsPane, FlatExportFollowsTheViewsColumns)
{
    PaneSite site;
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    QHeaderView* header = pane.treeView(View::Flat)->header();
    // Leaves logical columns 0 (URL), 1 and 4 (link text) visible, which keeps the expected header
    // line short.
    for (int column = 0; column < header->count(); ++column)
        header->setSectionHidden(column, column != 0 && column != 1 && column != 4);
    // moveSection counts visual positions while setSectionHidden takes logical indexes, hence the
    // visualIndex lookup. The visible order becomes 4, 0, 1 and, once 1 is hidden, 4, 0.
    header->moveSection(header->visualIndex(4), 0);
    header->setSectionHidden(1, true);
    pane.searchField()->setText(QStringLiteral("brochure"));
    pane.filterNow();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("flat.csv"));
    ASSERT_TRUE(pane.exportFlatBadLinks(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Link text before URL repeats the moved header, and the single data row shows that the search
    // was applied. The file is opened without text translation, so quotes and line feeds are
    // compared byte for byte.
    EXPECT_EQ(file.readAll(), QByteArray("\"Link text\",\"URL\"\n\"Brochure\",\"http://e.com/broken.pdf\"\n"));
}

// Redirect chains: the by-link view comes forward sorted by its redirect counts, most first.
TEST(LinkResultsPane, ShowRedirectChainsSortsByRedirectCount)
{
    PaneSite site;
    // Recorded before setResults so that the pane receives it with the others. It is the one
    // record made with a redirect, so a descending sort must put it first.
    KstvUrl* moved = site.scan.redirected(QStringLiteral("http://e.com/old"), QStringLiteral("301 Moved Permanently"),
        QStringLiteral("http://e.com/new"), QStringLiteral("200 OK"));
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    pane.setFrontView(View::Flat);
    pane.showRedirectChains();
    EXPECT_EQ(pane.frontView(), View::ByLink);
    EXPECT_FALSE(pane.treeView(View::ByLink)->isColumnHidden(ByLinkModel::RedirCount));
    const QModelIndex first = pane.model(View::ByLink)->index(0, ByLinkModel::Url);
    EXPECT_EQ(first.data().toString(), moved->getLinkUrl());
}

// Reloads asked for in a burst come as one.
TEST(LinkResultsPane, ReloadsAreGathered)
{
    PaneSite site;
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    // Attached after setResults, so that signals sent during that call are not counted.
    QSignalSpy updates(&pane, &LinkResultsPane::viewsUpdated);
    for (int i = 0; i < 50; ++i)
        pane.scheduleReload();
    // wait returns at the first update, or fails after 30 seconds; the 400 ms that follow leave
    // time for a second update to arrive and push the count over 1.
    ASSERT_TRUE(updates.wait(30000));
    QTest::qWait(400);
    EXPECT_EQ(updates.size(), 1);
}

// A page row of the by-page view opens the page inspector, by double-click and by "Inspect"; a
// link row under it opens the link inspector of its target.
TEST(LinkResultsPane, PageRowsOpenThePageInspector)
{
    PaneSite site;
    LinkResultsPane pane(site.scan.defaults);
    pane.resize(900, 500);
    pane.show();
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    pane.setFrontView(View::ByPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ResultTreeView* tree = pane.treeView(View::ByPage);
    QSignalSpy pages(&pane, &LinkResultsPane::inspectPageRequested);
    QSignalSpy links(&pane, &LinkResultsPane::inspectRequested);

    // Page rows stand in the order of the list given to setResults: home is row 0, about is row 1.
    const QModelIndex aboutRow = pane.model(View::ByPage)->index(1, 0);
    doubleClick(*tree, tree->visualRect(aboutRow).center());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.at(0).at(0).value<KstvUrl*>(), site.about);
    EXPECT_EQ(links.size(), 0);

    QMenu* menu = tree->menuForPosition(tree->visualRect(pane.model(View::ByPage)->index(0, 0)).center());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    const auto inspect = std::find_if(actions.begin(), actions.end(),
        [](const QAction* action) { return action->text() == QStringLiteral("Inspect"); });
    ASSERT_NE(inspect, actions.end());
    (*inspect)->trigger();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(1).at(0).value<KstvUrl*>(), site.home);

    // A child of a collapsed row has no rectangle to click, so the page row is opened first. Under
    // about, "Archive" is row 0 and "Brochure" row 1.
    tree->expand(aboutRow);
    const QModelIndex brochure = pane.model(View::ByPage)->index(1, 0, aboutRow);
    doubleClick(*tree, tree->visualRect(brochure).center());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).at(0).value<KstvUrl*>(), site.broken);
    EXPECT_EQ(pages.size(), 2);
}

// The link-row copy commands put the occurrence's link URL, the URL of the page it appears on and
// its redirect target on the clipboard, in the views that offer them.
TEST(LinkResultsPane, LinkRowCopyCommands)
{
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/start"), QStringLiteral("200 OK"));
    KstvUrl* moved = scan.redirected(QStringLiteral("http://e.com/old"), QStringLiteral("301 Moved Permanently"),
        QStringLiteral("http://e.com/new"), QStringLiteral("200 OK"));
    // With a single link, the rows named in the table below stand for one occurrence, so the
    // expected texts differ by command and not by view.
    scan.link(home, moved, QStringLiteral("Old page"));
    ScanStoreOccurrences occurrences = scan.occurrences();
    LinkResultsPane pane(scan.defaults);
    pane.resize(900, 500);
    pane.show();
    pane.setResults(scan.records, { home }, &occurrences);

    struct Case {
        View view;
        // The occurrence's row: under the first row of `parentRow`, or a top-level row when -1.
        int parentRow;
        int row;
        const char* action;
        // Null: the view does not offer the command.
        const char* copied;
    };
    // In the by-link view the records are the parents: row 0 is the start page and row 1 the
    // redirected record, with its occurrence below it. The flat view has no parents, hence -1.
    const Case cases[] = {
        { View::ByLink, 1, 0, "copyAppearsOnAction", "http://e.com/start" },
        { View::ByLink, 1, 0, "copyLinkUrlAction", nullptr },
        { View::ByLink, 1, 0, "copyRedirectAction", nullptr },
        { View::ByPage, 0, 0, "copyAppearsOnAction", nullptr },
        { View::ByStatus, 0, 0, "copyLinkUrlAction", "http://e.com/old" },
        { View::ByStatus, 0, 0, "copyAppearsOnAction", "http://e.com/start" },
        { View::ByStatus, 0, 0, "copyRedirectAction", "http://e.com/new" },
        { View::Flat, -1, 0, "copyLinkUrlAction", "http://e.com/old" },
        { View::Flat, -1, 0, "copyAppearsOnAction", "http://e.com/start" },
        { View::Flat, -1, 0, "copyRedirectAction", "http://e.com/new" },
    };
    for (const Case& c : cases) {
        const QString what = QStringLiteral("view %1, %2").arg(int(c.view)).arg(QLatin1String(c.action));
        pane.setFrontView(c.view);
        ResultTreeView* tree = pane.treeView(c.view);
        QAbstractItemModel* model = pane.model(c.view);
        QModelIndex row = model->index(c.row, 0);
        if (c.parentRow >= 0) {
            const QModelIndex parent = model->index(c.parentRow, 0);
            tree->expand(parent);
            row = model->index(c.row, 0, parent);
        }
        ASSERT_TRUE(row.isValid()) << what.toStdString();
        QMenu* menu = tree->menuForPosition(tree->visualRect(row).center());
        ASSERT_NE(menu, nullptr) << what.toStdString();
        auto* action = menu->findChild<QAction*>(QLatin1String(c.action));
        ASSERT_NE(action, nullptr) << what.toStdString();
        // A command the view does not offer is still in the menu, only hidden, so findChild must
        // find it in either case.
        EXPECT_EQ(action->isVisible(), c.copied != nullptr) << what.toStdString();
        if (!c.copied)
            continue;
        // A known text goes in first, so a command that copies nothing cannot pass on what an
        // earlier case left behind.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        action->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String(c.copied)) << what.toStdString();
    }
}

// A bad-links export that cannot be written logs what failed, what to do about it and why.
TEST(LinkResultsPane, FailedFlatExportLogsSuggestionAndReason)
{
    PaneSite site;
    site.scan.defaults.set(QStringLiteral("verbosity"), 1);
    Log::setDefaults(&site.scan.defaults);
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("test.log"));
    Log::setFilePath(log);
    LinkResultsPane pane(site.scan.defaults);
    pane.setResults(site.scan.records, { site.home, site.about }, &site.occurrences);
    const bool written = pane.exportFlatBadLinks(folder.filePath(QStringLiteral("missing/bad.csv")));
    // Both settings go back before the assertions, because a failing ASSERT returns at once and
    // the preferences belong to this test's fixture, which is destroyed with it.
    Log::setFilePath({});
    Log::setDefaults(nullptr);

    EXPECT_FALSE(written);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The expected text stops at "Reason: " and leaves the wording after it open; the contains
    // check also allows for other text in the log.
    const QString expected = QStringLiteral("Error writing bad links: The file \"bad.csv\" could not be saved in the "
                                            "folder \"%1\".\nSuggest: Choose a folder that exists.\nReason: ")
                                 .arg(folder.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();
}

// URL columns open wide enough for the addresses on screen, also those of rows a person expands;
// a column the person sized stays as they left it.
TEST(LinkResultsPane, UrlColumnsOpenWideEnoughForTheirAddresses)
{
    LinkScanFixture scan;
    // A 23-character start, 60 of filler and 11 of file name make a page address of 94 characters;
    // the target's has 93.
    const QString longPath = QStringLiteral("http://127.0.0.1:18443/") + QString(60, QLatin1Char('p'));
    KstvUrl* page = scan.record(longPath + QStringLiteral("/index.html"), QStringLiteral("200 OK"));
    KstvUrl* target = scan.record(longPath + QStringLiteral("/gone.html"), QStringLiteral("404 Not Found"));
    scan.link(page, target, QStringLiteral("gone"));
    ScanStoreOccurrences occurrences = scan.occurrences();
    LinkResultsPane pane(scan.defaults);
    pane.resize(1400, 600);
    pane.show();
    pane.setResults(scan.records, { page }, &occurrences);

    // Measures the cell's display text in the tree's own font. The comparison is strict, so a
    // column exactly as wide as its text does not pass.
    auto fits = [](ResultTreeView* tree, const QModelIndex& index) {
        const int needed = tree->fontMetrics().horizontalAdvance(index.data().toString());
        return tree->columnWidth(index.column()) > needed;
    };
    ResultTreeView* byLink = pane.treeView(View::ByLink);
    const QModelIndex pageRow = pane.model(View::ByLink)->index(0, ByLinkModel::Url);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return fits(byLink, pageRow); }, std::chrono::seconds(10)));

    // The page column shows its address only on the rows under a record.
    const QModelIndex targetRow = pane.model(View::ByLink)->index(1, 0);
    byLink->expand(targetRow);
    const QModelIndex appearsOn = pane.model(View::ByLink)->index(0, ByLinkModel::AppearsOn, targetRow);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return fits(byLink, appearsOn); }, std::chrono::seconds(10)));

    pane.setFrontView(View::Flat);
    ResultTreeView* flat = pane.treeView(View::Flat);
    const QModelIndex flatPage = pane.model(View::Flat)->index(0, FlatLinksModel::AppearsOn);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return fits(flat, flatPage); }, std::chrono::seconds(10)));
    flat->header()->resizeSection(FlatLinksModel::AppearsOn, 90);
    pane.filterNow();
    // "gone" matches the one link, so its row and long page address remain after this second
    // filtering and could still cause a widening.
    pane.searchField()->setText(QStringLiteral("gone"));
    pane.filterNow();
    // Lets queued work run before the final check; a widening still pending would otherwise go
    // unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(flat->columnWidth(FlatLinksModel::AppearsOn), 90);
}

// Two windows with preferences of their own show one redirected record each their way, and a
// preference changed in one window reaches its views at the next paint, not the other window's.
TEST(LinkResultsPane, EachWindowShowsStatusesByItsOwnPreferences)
{
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    KstvUrl* moved = scan.redirected(QStringLiteral("http://e.com/old"), QStringLiteral("301 Moved Permanently"),
        QStringLiteral("http://e.com/new"), QStringLiteral("200 OK"));
    scan.link(home, moved);
    ScanStoreOccurrences occurrences = scan.occurrences();

    // Declared before the panes and so destroyed after them, since the panes go on reading these
    // preferences, as the changes further down show.
    Defaults reporting;
    reporting.set(QStringLiteral("dontReportRedirects"), false);
    Defaults finalOnly;
    finalOnly.set(QStringLiteral("dontReportRedirects"), true);
    LinkResultsPane first(reporting);
    LinkResultsPane second(finalOnly);
    for (LinkResultsPane* pane : { &first, &second })
        pane->setResults(scan.records, { home }, &occurrences);

    // What a paint of the moved record's status cell reads, in the by-link and flat views.
    auto shown = [moved](LinkResultsPane& pane, View view) {
        QAbstractItemModel* model = pane.model(view);
        // Status and URL are looked up by identifier, so the same code serves both views whatever
        // their column order; the URL's identifier is compared without regard to case.
        const QList<LinkColumnSpec>& specs = pane.resultsModel(view)->columnSpecs();
        int status = -1;
        int url = -1;
        for (int column = 0; column < specs.size(); ++column) {
            if (specs[column].identifier == QLatin1String("status"))
                status = column;
            if (specs[column].identifier.compare(QLatin1String("linkurl"), Qt::CaseInsensitive) == 0)
                url = column;
        }
        for (int row = 0; row < model->rowCount() && status >= 0 && url >= 0; ++row) {
            if (model->index(row, url).data().toString() == moved->getLinkUrl())
                return model->index(row, status).data().toString();
        }
        // Equals neither expected status, so a lost row or column shows up as a failed comparison
        // with a readable value.
        return QStringLiteral("(no row)");
    };
    const QString both = QStringLiteral("200 OK < 301 Moved Permanently");
    const QString finalStatus = QStringLiteral("200 OK");
    for (View view : { View::ByLink, View::Flat }) {
        EXPECT_EQ(shown(first, view), both) << int(view);
        EXPECT_EQ(shown(second, view), finalStatus) << int(view);
    }

    // Both preferences are swapped with no reload or setResults in between, so the new texts show
    // that the models take the preference into account when a cell is read. Each pane now shows
    // what the other showed before.
    reporting.set(QStringLiteral("dontReportRedirects"), true);
    finalOnly.set(QStringLiteral("dontReportRedirects"), false);
    for (View view : { View::ByLink, View::Flat }) {
        EXPECT_EQ(shown(first, view), finalStatus) << int(view);
        EXPECT_EQ(shown(second, view), both) << int(view);
    }
}
