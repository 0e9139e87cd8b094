#include "sites/gui/QBViewBasedTableView.h"
#include "sites/gui/StripContainer.h"
#include "sites/gui/TarvelinSitesTableRow.h"
#include "sites/gui/qbViewBasedTableViewDelegate.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

/// Rows of given heights; a height of 0 leaves the row out.
class FixedDelegate : public qbViewBasedTableViewDelegate {
public:
    qint64 numberOfRowsInViewBasedTableView(QBViewBasedTableView*) override { return heights.size(); }
    TarvelinSitesTableRow* viewForRow(QBViewBasedTableView*, qint64 row) override
    {
        if (heights.at(row) == 0)
            return nullptr;
        ++made;
        auto* view = new TarvelinSitesTableRow(KstvSiteRowLayout::SizeClass::Small);
        view->setRowIndex(row);
        return view;
    }
    float heightForRow(QBViewBasedTableView*, qint64 row) override { return float(heights.at(row)); }
    bool isRowOutOfFocus(QBViewBasedTableView*, qint64 row) override { return row != focused; }
    void clickInViewBasedTableView(QObject*) override { }
    void setDraggingSourceIndex(qint64) override { }

    QList<int> heights;
    qint64 focused = -1;
    int made = 0;
};

class TableFixture : public ::testing::Test {
protected:
    TableFixture()
    {
        table.resize(300, 200);
        table.setDelegate(&delegate);
    }
    QBViewBasedTableView table;
    FixedDelegate delegate;
};

}

// No rows: an empty container, no scroller and no row views.
TEST_F(TableFixture, EmptyTable)
{
    table.refresh();
    EXPECT_EQ(table.stripContainer()->height(), 0);
    EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(table.rowAtIndex(0), nullptr);
    table.scrollToRow(3);
}

// Rows the delegate leaves out take no place; the rest stack top-down without gaps.
TEST_F(TableFixture, SkippedRowsLeaveNoGap)
{
    delegate.heights = { 40, 0, 60, 30 };
    delegate.focused = 2;
    table.refresh();
    ASSERT_EQ(table.rowViewCount(), 3);
    EXPECT_EQ(table.stripContainer()->height(), 130);
    EXPECT_EQ(table.rowAtIndex(1)->rowIndex(), 2);
    EXPECT_EQ(table.rowAtIndex(1)->geometry(), QRect(0, 40, table.viewport()->width(), 60));
    EXPECT_TRUE(table.rowAtIndex(0)->isUnfocussed());
    EXPECT_FALSE(table.rowAtIndex(1)->isUnfocussed());
    EXPECT_EQ(table.rowAtIndex(3), nullptr);
    EXPECT_EQ(table.rowAtIndex(-1), nullptr);
}

// The scroller shows only when the rows are taller than the table.
TEST_F(TableFixture, ScrollerOnlyWhenNeeded)
{
    delegate.heights = { 100, 100 };
    table.refresh();
    EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    delegate.heights = { 100, 101 };
    table.refresh();
    EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Hit tests count only points strictly inside a row.
TEST_F(TableFixture, HitTest)
{
    delegate.heights = { 40, 60 };
    table.refresh();
    struct Case {
        int y;
        qint64 row;
    };
    const Case cases[] = { { 0, -1 }, { 1, 0 }, { 39, 0 }, { 40, -1 }, { 41, 1 }, { 99, 1 }, { 100, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(table.indexOfMouseClick(QPoint(5, c.y)), c.row) << c.y;
}

// A relayout keeps the row views and takes the new heights and focus; one row can be remade alone.
TEST_F(TableFixture, RelayoutAndSingleRowRefresh)
{
    delegate.heights = { 40, 60 };
    table.refresh();
    TarvelinSitesTableRow* first = table.rowAtIndex(0);
    delegate.heights = { 120, 60 };
    delegate.focused = 0;
    table.refreshExistingRows();
    EXPECT_EQ(table.rowAtIndex(0), first);
    EXPECT_EQ(first->height(), 120);
    EXPECT_EQ(table.rowAtIndex(1)->y(), 120);
    EXPECT_TRUE(table.rowAtIndex(1)->isUnfocussed());

    const int made = delegate.made;
    TarvelinSitesTableRow* second = table.rowAtIndex(1);
    table.refreshThisRow(second);
    EXPECT_EQ(delegate.made, made + 1);
    EXPECT_NE(table.rowAtIndex(1), second);
    EXPECT_EQ(table.rowAtIndex(1)->geometry(), second->geometry());
    EXPECT_TRUE(table.rowAtIndex(1)->isUnfocussed());
}

// Only a click inside the trigger area clicks the main button.
TEST(SiteRow, TriggerArea)
{
    TarvelinSitesTableRow row(KstvSiteRowLayout::SizeClass::Medium);
    row.resize(500, 153);
    int clicks = 0;
    QObject::connect(row.mainButton(), &QAbstractButton::clicked, [&clicks] { ++clicks; });
    row.clickAt(QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    row.clickAt(QPoint(20, 120)) /* the buttons' strip of an expanded row */;
    row.clickAt(QPoint(495, 20));
    EXPECT_EQ(clicks, 1);
}

// A drag starts once the summed movement is not negative.
TEST(SiteRow, DragThreshold)
{
    struct Case {
        QPointF movement;
        bool starts;
    };
    const Case cases[] = { { { -3, -2 }, false }, { { 0, 0 }, false }, { { 5, -5 }, false }, { { 0, 0.001 }, true },
        { { -1, 2 }, true } };
    for (const Case& c : cases)
        EXPECT_EQ(TarvelinSitesTableRow::movementStartsDrag(c.movement), c.starts)
            << c.movement.x() << "," << c.movement.y();
}

// Switching the edit look on and off leaves the fields plain labels again.
TEST(SiteRow, EditLook)
{
    TarvelinSitesTableRow row(KstvSiteRowLayout::SizeClass::Large);
    row.editMode(true);
    EXPECT_FALSE(row.name()->isReadOnly());
    EXPECT_TRUE(row.startingUrl()->hasFrame());
    row.name()->setText("abc");
    row.name()->selectAll();
    row.editMode(false);
    for (QLineEdit* field : { row.name(), row.startingUrl() }) {
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_FALSE(field->hasFrame());
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(field->hasSelectedText());
    }
}
