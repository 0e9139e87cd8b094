#include "../../inspectors/InspectorScan.h"
#include "TestSupport.h"

#include "lists/qbDataSource.h"
#include "model/KstvUrl.h"
#include "model/ModelSettingsBinding.h"
#include "views/window/tables/InsecureContentModel.h"
#include "views/window/tables/InsecureContentPane.h"
#include "views/window/tables/LiveViewModel.h"
#include "views/window/tables/LiveViewTable.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QList<QVariantMap> insecureEntries()
{
    return {
        { { "type", 0 }, { "url", "https://s.test/" },
            { "array", QStringList { "http://s.test/a", "http://s.test/b" } } },
        { { "type", 3 }, { "url", "https://s.test/c" } },
    };
}

}

// Entries are rows with their explanation, each URL a row under its entry; an entry without URLs
// still shows an expand arrow and has no children.
TEST(InsecureContentPane, ShowsEntriesAndTheirUrls)
{
    InsecureContentPane pane;
    pane.setEntries(insecureEntries());
    const InsecureContentModel& model = *pane.model();
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0, InsecureContentModel::Url);
    EXPECT_EQ(model.data(first).toString(), "https://s.test/");
    EXPECT_EQ(model.data(model.index(0, InsecureContentModel::Comment)).toString(),
        "This page has link(s) to insecure internal page(s). Expand to see the link url(s).");
    ASSERT_EQ(model.rowCount(first), 2);
    const QModelIndex child = model.index(1, InsecureContentModel::Url, first);
    EXPECT_EQ(model.data(child).toString(), "http://s.test/b");
    EXPECT_EQ(model.data(child.siblingAtColumn(InsecureContentModel::Comment)).toString(), "");
    EXPECT_EQ(model.parent(child), first);
    const QModelIndex bare = model.index(1, 0);
    EXPECT_TRUE(model.hasChildren(bare));
    EXPECT_EQ(model.rowCount(bare), 0);
    EXPECT_FALSE(model.hasChildren(child));
}

// The expand-all box expands every entry at once and collapses them all again.
TEST(InsecureContentPane, ExpandAllBox)
{
    InsecureContentPane pane;
    pane.show();
    pane.setEntries(insecureEntries());
    const QModelIndex first = pane.model()->index(0, 0);
    pane.expandAllBox()->setChecked(true);
    EXPECT_TRUE(pane.outline()->isExpanded(first));
    // A new fill keeps the choice.
    pane.setEntries(insecureEntries());
    EXPECT_TRUE(pane.outline()->isExpanded(pane.model()->index(0, 0)));
    pane.expandAllBox()->setChecked(false);
    EXPECT_FALSE(pane.outline()->isExpanded(pane.model()->index(0, 0)));
}

// Copy puts one selected row's URL on the clipboard; two selected rows copy nothing.
TEST(InsecureContentPane, CopyTakesExactlyOneRow)
{
    InsecureContentPane pane;
    pane.show();
    pane.setEntries(insecureEntries());
    pane.expandAllBox()->setChecked(true);
    QItemSelectionModel* selection = pane.outline()->selectionModel();
    const auto select = [&](const QList<QModelIndex>& rows) {
        selection->clearSelection();
        for (const QModelIndex& row : rows)
            selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    const QModelIndex first = pane.model()->index(0, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    select({ pane.model()->index(0, 0, first), pane.model()->index(1, 0) });
    pane.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    select({ pane.model()->index(1, 0, first) });
    pane.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://s.test/b");
    select({ pane.model()->index(1, 0) });
    pane.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://s.test/c");
}

// The live view is empty while off, even with records; on, each refresh takes in the records added
// since the last in one insertion, and the count is that of the visible records.
TEST(LiveViewModel, RefreshTakesInNewRecordsInOneBatch)
{
    InspectorScan scan;
    qbDataSource records;
    bool on = false;
    ModelSettingsBinding display(scan.defaults);
    LiveViewModel model(
        records, [&] { return on; }, display);
    for (int i = 0; i < 3; ++i)
        records.add(scan.page(QStringLiteral("https://s.test/%1").arg(i)));
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);

    on = true;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.refresh();
    EXPECT_EQ(model.rowCount(), 3);
    for (int i = 3; i < 10; ++i)
        records.add(scan.page(QStringLiteral("https://s.test/%1").arg(i)));
    EXPECT_EQ(model.rowCount(), 3) << "no row appears between refreshes";
    model.refresh();
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(model.data(model.index(9, 0)).toString(), "https://s.test/9");

    // Hidden records leave no empty rows behind.
    records.getnthItem(0)->setVisible(false);
    records.invalidateSortedAndFilteredArray();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 9);
    EXPECT_EQ(model.data(model.index(8, 0)).toString(), "https://s.test/9");

    on = false;
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
}

// Copy URL with no row selected puts an empty text on the clipboard and Visit opens nothing;
// with a row selected both take its URL.
TEST(LiveViewTable, CopyAndVisitTheSelectedRow)
{
    InspectorScan scan;
    qbDataSource records;
    records.add(scan.page(QStringLiteral("https://s.test/a b")));
    ModelSettingsBinding display(scan.defaults);
    LiveViewTable table(
        records, [] { return true; }, display);
    QList<QUrl> opened;
    table.setUrlOpener([&](const QUrl& url) { opened.append(url); });
    table.liveModel()->refresh();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    table.copyUrl();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    table.visitUrl();
    EXPECT_TRUE(opened.isEmpty());

    table.selectionModel()->select(
        table.liveModel()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.copyUrl();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://s.test/a b");
    table.visitUrl();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toEncoded(), "https://s.test/a%20b");
}
