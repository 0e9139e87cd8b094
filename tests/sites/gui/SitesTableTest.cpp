/*
 * Drives the sites list through its widgets and models, from stored sites down to pixel heights,
 * and checks both what is shown and what reaches the manager or the defaults. Most tests build on
 * one fixture, which stores sites, builds the list model over the manager and hangs a table and
 * its controller on that list. Tests then click, drop or edit, and read the outcome back from the
 * list, the manager or the row widgets. The help popover and the screen fitting need no sites and
 * run without the fixture.
 */
#include "../SitesFixture.h"

#include "sites/KstvRowDragData.h"
#include "sites/KstvSitesListModel.h"
#include "sites/gui/KstvFolderTableModel.h"
#include "sites/gui/KstvPlainSitesTableModel.h"
#include "sites/gui/KstvSitesPane.h"
#include "sites/gui/KstvSitesPathDataSource.h"
#include "sites/gui/KstvSitesTableController.h"
#include "sites/gui/Manual.h"
#include "sites/gui/QBViewBasedTableView.h"
#include "sites/gui/ScreenFit.h"
#include "sites/gui/TarvelinSitesTableRow.h"
#include "views/QBPathManager.h"
#include "views/window/core/KstvWebPages.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

QVariantMap site(const QString& id, const QString& name, const QString& folder, const QString& schedule = {})
{
    QVariantMap map { { "id", id }, { "name", name }, { "startingUrl", "https://" + id + ".test/" },
        { "folder", folder } };
    // An empty name means the key is absent altogether, not stored as an empty text. Such a site
    // sorts first and its row shows "error".
    if (name.isEmpty())
        map.remove("name");
    if (!schedule.isEmpty())
        map.insert("schedule", schedule);
    return map;
}

class SitesTableFixture : public SitesFixture {
protected:
    // The order matters: the sites are stored before the list model is built over the manager, and
    // the controller is attached before the list is filled. The final refresh builds the row
    // views, so a test can ask for rows as soon as this returns. Folders are switched off, so
    // sites from different folders are all listed.
    void start(const QVariantList& sites)
    {
        startWithStoredSites(sites);
        defaults->set("organiseIntoFolders", false);
        list = std::make_unique<KstvSitesListModel>(*manager);
        list->initialiseFolderList();
        table.resize(600, 400);
        controller = std::make_unique<KstvSitesTableController>(*list, table);
        list->populateFileList();
        table.refresh();
    }

    // Runs the event loop twice, so that work queued while the first pass handles its events is
    // also done before a test looks at the rows.
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order: the controller goes first, then the list and last
    // the table, so the two objects it was given by reference outlive it.
    QBViewBasedTableView table;
    std::unique_ptr<KstvSitesListModel> list;
    std::unique_ptr<KstvSitesTableController> controller;
};

}

// Each listed site gets a filled row; a click on its main button makes it current and expands it.
TEST_F(SitesTableFixture, RowsAndClicks)
{
    // Stored as b then a, but expected as a then b, so row numbers below are display positions and
    // not the stored order.
    start({ site("b", "Beta", "W"), site("a", "", "W") });
    ASSERT_EQ(table.rowViewCount(), 2);
    // A site without a name sorts first.
    TarvelinSitesTableRow* unnamed = table.rowAtIndex(0);
    TarvelinSitesTableRow* beta = table.rowAtIndex(1);
    EXPECT_EQ(unnamed->name()->text(), "error");
    EXPECT_EQ(beta->name()->text(), "Beta");
    EXPECT_EQ(beta->startingUrl()->text(), "https://b.test/");
    EXPECT_TRUE(beta->stopwatchView()->isHidden());
    EXPECT_EQ(beta->goButton()->text().front(), QChar(' ')) << "row titles are localised with a lead space";

    // Collects each reported action with its row, so both the kind and the order of the signals
    // can be compared at the end.
    QList<std::pair<KstvSiteRowAction, int>> actions;
    QObject::connect(
        controller.get(), &KstvSitesTableController::rowActionTriggered, [&actions](KstvSiteRowAction action, int row) {
            actions.append({ action, row });
        });

    // Row 1 grows from 77 to 153 while row 0 keeps its 77, so Beta still starts at y = 77. The
    // pointer comparison shows that the row widget was kept, which is what makes it valid to go on
    // using beta below.
    beta->mainButton()->click();
    settle();
    EXPECT_EQ(list->expandedRow(), 1);
    EXPECT_EQ(manager->getIDForCurrentSite(), "b");
    EXPECT_EQ(table.rowAtIndex(1), beta) << "a click lays out again without rebuilding";
    EXPECT_EQ(beta->height(), 153);
    EXPECT_EQ(unnamed->height(), 77);
    EXPECT_EQ(beta->y(), 77);
    EXPECT_TRUE(unnamed->isUnfocussed());

    // The orphan check is not visible in the menu, as checked further down, yet triggering its
    // action directly still reports it with row 1.
    beta->goButton()->click();
    beta->orphanCheck()->trigger();
    EXPECT_EQ(actions,
        (QList<std::pair<KstvSiteRowAction, int>> {
            { KstvSiteRowAction::Go, 1 }, { KstvSiteRowAction::OrphanCheck, 1 } }));
    table.grab().save("/tmp/tarvelin-sites-table.png");
    // The row menu offers only what leads somewhere today.
    for (QAction* unbuilt :
        { beta->searchSite(), beta->scanWithActions(), beta->orphanCheck(), beta->plainify(), beta->pageWeight() })
        EXPECT_FALSE(unbuilt->isVisible()) << unbuilt->text().toStdString();
    EXPECT_TRUE(beta->duplicateConfig()->isVisible());

    // A second click on the expanded row collapses it: no row is expanded (-1) and the height
    // returns to 77.
    beta->mainButton()->click();
    settle();
    EXPECT_EQ(list->expandedRow(), -1);
    EXPECT_EQ(beta->height(), 77);
    EXPECT_EQ(beta->mainButton()->arrowType(), Qt::RightArrow);
}

// Thumbnails move within a size class and rows are rebuilt when the class changes.
TEST_F(SitesTableFixture, ResizingThumbnails)
{
    start({ site("a", "A", "") });
    TarvelinSitesTableRow* row = table.rowAtIndex(0);
    // A size of 40 stays in the row's present class, so the same widget remains and only its image
    // moves: 40 high and 53 wide, close to 4:3.
    defaults->set("sitesTableIconSize", 40.0);
    controller->resizeThumbs();
    EXPECT_EQ(table.rowAtIndex(0), row);
    EXPECT_EQ(row->imageView()->geometry(), QRect(8, 2, 53, 40));
    // A size of 12 falls into the Small class, which hides the image and makes the row 44 high.
    // The old pointer is only compared from here on; everything else is read from the row fetched
    // anew.
    defaults->set("sitesTableIconSize", 12.0);
    controller->resizeThumbs();
    settle();
    ASSERT_NE(table.rowAtIndex(0), row);
    EXPECT_EQ(table.rowAtIndex(0)->sizeClass(), KstvSiteRowLayout::SizeClass::Small);
    EXPECT_TRUE(table.rowAtIndex(0)->imageView()->isHidden());
    EXPECT_EQ(table.rowAtIndex(0)->height(), 44);
}

// The folder table takes a site on a folder row and a folder between rows, and refuses the rest;
// a dropped site is found by its id (the drag may come from another window, whose rows differ).
TEST_F(SitesTableFixture, FolderTableDrops)
{
    start({ site("a", "A", "One"), site("b", "B", "Two") });
    KstvFolderTableModel folders(*list);
    ASSERT_EQ(folders.rowCount(), 2);
    // The two drags carry different things: a site travels as its id, a folder as its row number,
    // here row 1, "Two".
    QMimeData fileDrag;
    fileDrag.setData(KstvRowDragData::fileType, KstvRowDragData::encodeIds({ "a" }));
    QMimeData folderDrag;
    folderDrag.setData(KstvRowDragData::folderType, KstvRowDragData::encode({ 1 }));
    const QModelIndex secondRow = folders.index(1, KstvFolderTableModel::FolderName);

    // In Qt's drop arguments, row and column -1 with a valid parent mean a drop onto that item,
    // while a row number with an invalid parent means a drop between rows. Each drag is tried both
    // ways, and each is accepted in just one.
    EXPECT_TRUE(folders.canDropMimeData(&fileDrag, Qt::MoveAction, -1, -1, secondRow));
    EXPECT_FALSE(folders.canDropMimeData(&fileDrag, Qt::MoveAction, 1, 0, {}));
    EXPECT_TRUE(folders.canDropMimeData(&folderDrag, Qt::MoveAction, 0, 0, {}));
    EXPECT_FALSE(folders.canDropMimeData(&folderDrag, Qt::MoveAction, -1, -1, secondRow));

    // Dropping site a on the second row rewrites its folder from "One" to "Two" in the manager.
    // The folder drop then puts "Two" at position 0, so the rename below reaches the first entry
    // of the list's own folders.
    folders.dropMimeData(&fileDrag, Qt::MoveAction, -1, -1, secondRow);
    EXPECT_EQ(manager->websiteWithID("a")->value("folder").toString(), "Two");
    folders.dropMimeData(&folderDrag, Qt::MoveAction, 0, 0, {});
    EXPECT_EQ(folders.data(folders.index(0, KstvFolderTableModel::FolderName), Qt::DisplayRole).toString(), "Two");

    EXPECT_TRUE(folders.setData(folders.index(0, KstvFolderTableModel::FolderName), "Renamed", Qt::EditRole));
    EXPECT_EQ(list->folderList().first().name, "Renamed");
}

// The top-level folder (empty name) shows a name of its own and keeps its empty name.
TEST_F(SitesTableFixture, TopLevelFolderHasAName)
{
    start({ site("a", "A", "") });
    KstvFolderTableModel folders(*list);
    ASSERT_EQ(folders.rowCount(), 1);
    const QModelIndex top = folders.index(0, KstvFolderTableModel::FolderName);
    // The shown name exists for the display role only. The edit role still gives the empty name,
    // and renaming is refused, so "Top level" can't end up stored as a folder name.
    EXPECT_EQ(folders.data(top, Qt::DisplayRole).toString(), "Top level");
    EXPECT_EQ(folders.data(top, Qt::EditRole).toString(), "");
    EXPECT_FALSE(folders.setData(top, "Renamed", Qt::EditRole));
    EXPECT_FALSE(
        folders.data(folders.index(0, KstvFolderTableModel::FolderImage), Qt::DecorationRole).value<QIcon>().isNull());
}

// The help popover: sized by its text, one at a time, and more help names the last topic.
TEST(Manual, PopoverAndMoreHelp)
{
    QWidget window;
    auto* button = new QToolButton(&window);
    window.show();
    // Declared before the manual, so it outlives the opener that holds a reference to it.
    QList<QUrl> opened;
    Manual manual;
    manual.setUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });

    manual.showTopic("threads", button);
    ASSERT_NE(manual.popover(), nullptr);
    EXPECT_EQ(manual.popover()->width(), 438);
    QFrame* first = manual.popover();
    // Showing another topic replaces the popover. The earlier pointer serves only for comparing
    // addresses and must not be used as a widget any more.
    manual.showTopic("customheaders", button);
    EXPECT_EQ(
        manual.shownText(), "These field names and values are included in the server request header sent to all urls.");
    EXPECT_EQ(manual.popover()->height(), 84);
    EXPECT_NE(manual.popover(), first);
    QApplication::processEvents();

    // Neither of these topics changes the context, which stays with the custom headers. The page
    // opened by moreHelp() is therefore the second url, and its subject is the context with
    // underscores for spaces.
    manual.showTopic("seo", button);
    manual.showTopic("authentication", button);
    EXPECT_EQ(manual.context(), "Custom header fields");
    manual.moreHelp();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.at(1).toString().endsWith("?subject=Custom_header_fields"))
        << opened.at(1).toString().toStdString();
    // The page is the support page the Help menu opens.
    EXPECT_EQ(opened.at(1).adjusted(QUrl::RemoveQuery), KstvWebPages::url(KstvWebPages::Page::Support));
    manual.closePopover();
    EXPECT_EQ(manual.popover(), nullptr);

    // Without a browser, "More help" says where the page is.
    EXPECT_TRUE(manual.moreHelpFailure().isEmpty());
    // An opener that answers false stands for a failed launch: the failure text then holds the
    // address with its subject and also appears in the popover.
    manual.setUrlOpener([](const QUrl&) { return false; });
    manual.showTopic("threads", button);
    manual.moreHelp();
    EXPECT_TRUE(manual.moreHelpFailure().contains("subject=")) << manual.moreHelpFailure().toStdString();
    EXPECT_TRUE(manual.shownText().contains(manual.moreHelpFailure()));
    manual.closePopover();
}

// A popover or window reaching past the screen's edge is moved (and if need be shrunk) into it.
TEST(ScreenFit, FramesStayOnScreen)
{
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        QRect frame, expected;
    };
    // The second frame would end at 900 + 438 = 1338, so its left edge becomes 1000 - 438 = 562.
    // The fourth would end at 700 + 300 = 1000, so its top becomes 800 - 300 = 500. Only the last,
    // larger than the screen both ways, loses size.
    const Case cases[] = {
        { QRect(100, 100, 400, 300), QRect(100, 100, 400, 300) },
        { QRect(900, 100, 438, 200), QRect(562, 100, 438, 200) },
        { QRect(-50, -20, 300, 200), QRect(0, 0, 300, 200) },
        { QRect(100, 700, 400, 300), QRect(100, 500, 400, 300) },
        { QRect(10, 10, 1200, 900), QRect(0, 0, 1000, 800) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenFit::fittedInto(c.frame, screen), c.expected);
}

// The pane wires the folder table and the search field to the list.
TEST_F(SitesTableFixture, PaneFoldersAndSearch)
{
    // The pane brings its own table, so start() and the fixture's table and controller are not
    // used. The list is a fixture member and outlives the local pane.
    startWithStoredSites({ site("a", "Alpha", "One"), site("b", "Beta", "Two"), site("c", "Gamma", "Two") });
    list = std::make_unique<KstvSitesListModel>(*manager);
    KstvSitesPane pane(*list);
    pane.resize(700, 400);
    list->initialiseFolderList();
    list->populateFileList();
    pane.sitesTable()->refresh();

    QTableView* folders = pane.folderTable();
    ASSERT_EQ(folders->model()->rowCount(), 2);
    // Selecting "Two" switches folders on by itself and narrows the list from three sites to Beta
    // and Gamma.
    folders->setCurrentIndex(folders->model()->index(1, KstvFolderTableModel::FolderName));
    EXPECT_TRUE(defaults->boolean("organiseIntoFolders"));
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(pane.sitesTable()->rowViewCount(), 2);

    // The search ignores case and works within the selected folder: "gam" leaves only Gamma.
    pane.searchField()->setText("gam");
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(pane.sitesTable()->rowViewCount(), 1);

    list->sortFolders();
    EXPECT_EQ(folders->currentIndex().row(), 1) << "the selection survives the folder table's reload";
    pane.grab().save("/tmp/tarvelin-sites-pane.png");
}

// The plain table: the status column and the row heights of the icon size.
TEST_F(SitesTableFixture, PlainTable)
{
    QVariantMap scanned = site("a", "A", "");
    scanned.insert("status", "3 of 3 links checked, 0 bad");
    start({ scanned });
    KstvPlainSitesTableModel plain(*list);
    EXPECT_EQ(plain.data(plain.index(0, KstvPlainSitesTableModel::Status), Qt::DisplayRole).toString(),
        "Last checked , 3 of 3 links checked, 0 bad");
    EXPECT_EQ(plain.data(plain.index(0, KstvPlainSitesTableModel::Url), Qt::DisplayRole).toString(), "https://a.test/");
    EXPECT_EQ(plain.data(plain.index(0, KstvPlainSitesTableModel::Website), Qt::SizeHintRole).toSize().height(), 136);
    // The same model answers with the new height straight away, without being reloaded.
    defaults->set("sitesTableIconSize", 50.0);
    EXPECT_EQ(plain.data(plain.index(0, KstvPlainSitesTableModel::Website), Qt::SizeHintRole).toSize().height(), 50);
    // Two cells of one row give one id, not two. The caller owns the returned data, hence the
    // unique_ptr.
    std::unique_ptr<QMimeData> dragged(plain.mimeData({ plain.index(0, 1), plain.index(0, 2) }));
    EXPECT_EQ(KstvRowDragData::decodeIds(dragged->data(KstvRowDragData::fileType)), QStringList({ "a" }));
}

namespace {

// Stands in for the pane switcher and counts calls. Q_INVOKABLE makes showSites callable by name
// through the meta-object, and a Q_OBJECT class inside a .cpp file needs the moc include at the
// end.
class TabView : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void showSites(QObject*) { ++sitesShown; }
    int sitesShown = 0;
};

}

// The path bar follows the folder, the current site and the pane, and its segments call the pane switcher.
TEST_F(SitesTableFixture, PathBarSegments)
{
    start({ site("a", "Alpha", "One") });
    // The bar is declared after the source and the source after the tabs, so each is destroyed
    // before the object it points to.
    TabView tabs;
    KstvSitesPathDataSource source(*list);
    source.setTabView(&tabs);
    source.setTabInView([] { return std::optional<MainPane>(MainPane::Seo); });
    QBPathManager bar;
    bar.setDataSource(&source);
    bar.reloadData();
    QStringList titles;
    for (QAbstractButton* button : bar.segmentButtons())
        titles.append(button->text());
    EXPECT_EQ(titles, QStringList({ " Sites", " Results selection", " SEO" }));

    // With folders on but none selected, the current site's name takes the place of "Sites" in the
    // first segment. The buttons are fetched again after the reload, and clicking the first still
    // leads to the sites pane.
    list->clickRow(0);
    defaults->set("organiseIntoFolders", true);
    bar.reloadData();
    titles.clear();
    for (QAbstractButton* button : bar.segmentButtons())
        titles.append(button->text());
    EXPECT_EQ(titles, QStringList({ " Alpha", " Results selection", " SEO" })) << "folders on, none selected";
    bar.segmentButtons().first()->click();
    EXPECT_EQ(tabs.sitesShown, 1);
}

#include "SitesTableTest.moc"
