#include "TestSupport.h"

#include "views/QBPieChartView.h"
#include "views/panes/TaskTableModel.h"
#include "views/panes/v7TasksView.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Click = TaskListRows::Click;

class TasksViewTest : public ::testing::Test {
protected:
    TasksViewTest()
    {
        state.siteId = QStringLiteral("a");
        state.dataSiteId = QStringLiteral("a");
        state.links = 5;
        state.seoPages = 2;
        v7TasksView::Services services;
        services.state = [this] { return state; };
        services.act = [this](Click click) { clicks.append(click); };
        services.toolChosen = [this](int row) { tools.append(row); };
        view = std::make_unique<v7TasksView>(services);
        view->resize(1000, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void clickRow(QTableView* table, int row)
    {
        const QRect cell = table->visualRect(table->model()->index(row, TaskTableModel::Task));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    bool selected(int row) const { return view->tasksTableView()->selectionModel()->isRowSelected(row, {}); }

    TaskListState state;
    QList<Click> clicks;
    QList<int> tools;
    std::unique_ptr<v7TasksView> view;
};

}

// A click acts on its row once: a pane's row stays selected; a sheet's row and the actions row
// are deselected, the actions running later from the main loop; the tools table is not the task
// list's.
TEST_F(TasksViewTest, ClicksActOnceAndDeselectWhereASheetOpens)
{
    clickRow(view->tasksTableView(), 0);
    EXPECT_EQ(clicks, QList<Click> { Click::ShowLinks });
    EXPECT_TRUE(selected(0));

    clicks.clear();
    clickRow(view->tasksTableView(), 6);
    EXPECT_EQ(clicks, QList<Click> { Click::OrphanSheet });
    EXPECT_FALSE(selected(6));

    clicks.clear();
    clickRow(view->tasksTableView(), 4);
    EXPECT_TRUE(clicks.isEmpty()) << "not inside the click";
    EXPECT_FALSE(selected(4));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !clicks.isEmpty(); }));
    EXPECT_EQ(clicks, QList<Click> { Click::TakeActions });

    clicks.clear();
    clickRow(view->toolsTableView(), 2);
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_EQ(tools, QList<int> { 2 });
    view->clickInTableView(view->toolsTableView());
    EXPECT_TRUE(clicks.isEmpty());
}

// The texts follow the state each time the list is refreshed, which also deselects it.
TEST_F(TasksViewTest, RefreshShowsTheStateNow)
{
    TaskTableModel* model = view->tasksModel();
    EXPECT_EQ(model->text(0, TaskTableModel::Availability), "Available (5 links on 2 pages, 0 bad)");
    EXPECT_TRUE(model->lampLit(0));
    clickRow(view->tasksTableView(), 2);
    state.siteId = QStringLiteral("b");
    view->refresh();
    EXPECT_FALSE(selected(2));
    EXPECT_EQ(model->text(0, TaskTableModel::Availability), "No data available");
    EXPECT_FALSE(model->lampLit(0));
    EXPECT_TRUE(model->lampLit(8));
    EXPECT_EQ(view->toolsTableView()->model()->index(0, TaskTableModel::Task).data().toString(), "    Plainify");
    // The secondary split keeps the task table at least 500 wide.
    EXPECT_GE(view->tasksTableView()->width(), 500);
}

// Rows the window has not built are hidden, stay hidden after a refresh and never act, even when
// selected from code; without page tools the tools table is hidden, and the links chart shows.
TEST(TasksViewBuilt, RowsNotBuiltStayHiddenAndInert)
{
    QList<Click> clicks;
    v7TasksView::Services services;
    services.state = [] { return TaskListState {}; };
    services.act = [&](Click click) { clicks.append(click); };
    services.taskBuilt = [](TaskListRows::Task task) { return task != TaskListRows::Task::Reporting; };
    v7TasksView view(services);
    view.resize(1000, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTableView* tasks = view.tasksTableView();
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < TaskListRows::taskCount; ++row)
            EXPECT_EQ(tasks->isRowHidden(row), row == int(TaskListRows::Task::Reporting))
                << "row " << row << ", pass " << pass;
        view.refresh();
    }
    tasks->selectRow(int(TaskListRows::Task::Reporting));
    view.clickInTableView(tasks);
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_FALSE(view.toolsTableView()->isVisible());
    ASSERT_NE(view.linksPieChart(), nullptr);
    EXPECT_TRUE(view.linksPieChart()->isVisible());
}
