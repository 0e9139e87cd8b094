/*
 * Checks three widgets against one small outline model: which context menu a right-click in the
 * result tree gets, how the coloured status label is painted, and how the column chooser hides a
 * column. The model outlives the view in each test, because a Qt view keeps a pointer to its model
 * without owning it. The label test reads pixels from a grab of the viewport, so the view must be
 * sized and shown first.
 */
#include "platform/Defaults.h"
#include "views/widgets/ColumnChooserButton.h"
#include "views/widgets/ResultTreeView.h"
#include "views/widgets/StatusLabelDelegate.h"

#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

constexpr int colourRole = Qt::UserRole + 7;

/// Three parent rows with two children each; the second parent is coloured red.
std::unique_ptr<QStandardItemModel> outline()
{
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    model->setHorizontalHeaderLabels({ QStringLiteral("URL"), QStringLiteral("Link text"), QStringLiteral("Status") });
    for (int row = 0; row < 3; ++row) {
        auto* parent = new QStandardItem(QStringLiteral("page %1").arg(row));
        for (int child = 0; child < 2; ++child)
            parent->appendRow(new QStandardItem(QStringLiteral("link %1").arg(child)));
        // The colour goes on the items of all three columns, so the delegate finds it whichever
        // cell of the row it paints.
        QList<QStandardItem*> items { parent, new QStandardItem(QString()), new QStandardItem(QString()) };
        if (row == 1) {
            for (QStandardItem* item : items)
                item->setData(QColor(Qt::red), colourRole);
        }
        // The model takes ownership of the items here, and the children go with their parent.
        model->appendRow(items);
    }
    return model;
}

}

// A right-click selects the row under the pointer and opens the menu of its kind; with several
// rows selected it keeps them and opens the menu for several rows.
TEST(ResultTreeView, ContextMenuByRowKindAndSelection)
{
    auto model = outline();
    ResultTreeView view;
    view.setModel(model.get());
    view.resize(400, 400);
    // A child of a collapsed parent has an empty visual rectangle, so the link row could not be
    // hit without this.
    view.expandAll();
    QMenu primary, secondary, multiple;
    view.setMenus(&primary, &secondary, &multiple);
    view.setIsLinkRow([](const QModelIndex& index) { return index.parent().isValid(); });
    view.show();

    const QModelIndex first = model->index(0, 0);
    const QModelIndex second = model->index(1, 0);
    // The Rows flag matters: selectedRows() reports a row when its cells are selected in all
    // columns.
    view.selectionModel()->select(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(view.menuForPosition(view.visualRect(second).center()), &primary);
    EXPECT_EQ(view.selectionModel()->selectedRows(), QModelIndexList { second });

    const QModelIndex link = model->index(0, 0, second);
    EXPECT_EQ(view.menuForPosition(view.visualRect(link).center()), &secondary);

    view.selectionModel()->clearSelection();
    for (const QModelIndex& row : { first, second, model->index(2, 0) })
        view.selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The link row is not among the three selected rows, yet clicking it neither changes the
    // selection nor brings up the link menu.
    EXPECT_EQ(view.menuForPosition(view.visualRect(link).center()), &multiple);
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 3);
    // Nine rows are expanded, and this point lies below them, where no index exists. The selection
    // alone then decides the menu.
    EXPECT_EQ(view.menuForPosition(QPoint(5, 390)), &multiple);
    view.selectionModel()->clearSelection();
    EXPECT_EQ(view.menuForPosition(QPoint(5, 390)), nullptr) << "below the last row";
}

// The label shows on an unselected row, inset, and gives way to the selection highlight.
TEST(StatusLabelDelegate, LabelsUnselectedRowsOnly)
{
    // The inset is one pixel at the left, top and right and none at the bottom: 20 + 20 and 21 +
    // 19 both end at 40.
    EXPECT_EQ(StatusLabelDelegate::labelRect(QRect(0, 20, 100, 20)), QRectF(1, 21, 98, 19));
    auto model = outline();
    ResultTreeView view;
    view.setModel(model.get());
    view.setItemDelegate(new StatusLabelDelegate(view, colourRole));
    view.resize(400, 300);
    view.show();
    const QRect row = view.visualRect(model->index(1, 0));
    // The probe sits well right of the first cell's centre, so it samples background and not the
    // letters of "page 1".
    const QPoint probe(row.center().x() + 120, row.center().y());
    // Each call renders the viewport again, so it sees the selection as it is at that moment.
    auto pixel = [&] { return view.viewport()->grab().toImage().pixelColor(probe); };
    EXPECT_EQ(pixel(), QColor(Qt::red));
    view.selectionModel()->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_NE(pixel(), QColor(Qt::red));
    view.selectionModel()->clearSelection();
    EXPECT_EQ(pixel(), QColor(Qt::red));
    const QPoint margin(row.left() + 20, row.top());
    EXPECT_NE(view.viewport()->grab().toImage().pixelColor(margin), QColor(Qt::red)) << "the top pixel stays clear";
}

// The pull-down lists what the chooser allows, ticked as the columns are; a pick hides the column
// and stores the choice.
TEST(ColumnChooserButton, PicksToggleColumnsAndStore)
{
    auto model = outline();
    ResultTreeView view;
    view.setModel(model.get());
    Defaults defaults;
    ColumnChooserButton chooser(ColumnChooserKind::ByLink, defaults);
    chooser.setHeader(view.header());
    chooser.setUpColumns();
    // The signal is emitted by hand, which fills the menu without opening a popup.
    chooser.menu()->aboutToShow();
    QList<QAction*> entries = chooser.menu()->actions();
    ASSERT_EQ(entries.size(), 1) << "URL and Status are refused";
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Link text"));
    EXPECT_TRUE(entries[0]->isChecked());
    entries[0]->trigger();
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_EQ(defaults.dictionary(QStringLiteral("ByLinkColumns")).value(QStringLiteral("Link text")), QVariant(false));
    chooser.menu()->aboutToShow();
    // The entries are read from the menu again, since the pointers taken earlier may not survive a
    // refill.
    EXPECT_FALSE(chooser.menu()->actions()[0]->isChecked());
}
