#pragma once

#include "views/panes/core/TaskListRows.h"

#include <QWidget>

#include <functional>

class LimitedSplitter;
class QBPieChartView;
class QTableView;
class TaskTableModel;

/// The results-choice pane: the task table, from which the person reaches everything a scan has
/// produced, beside the links chart of the finished scan and the tools table of the page tools. Its
/// texts and lamps come from the state the window gathers each time the table is drawn.
class v7TasksView final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        /// The state of the window now (required).
        std::function<TaskListState()> state;
        /// Performs what a task row stands for.
        std::function<void(TaskListRows::Click)> act;
        /// A tools row was clicked: 0 robot-eye viewer, 1 page-speed test, 2 URL monitor. Without
        /// it the window has no page tools and the tools table stays hidden.
        std::function<void(int)> toolChosen;
        /// Whether the window has what a task row leads to; a row it has not is hidden. Empty:
        /// every row shows.
        std::function<bool(TaskListRows::Task)> taskBuilt;
    };

    explicit v7TasksView(Services services, QWidget* parent = nullptr);

    /// Redraws every task row and deselects the task table (each time the pane is shown).
    void refresh();
    /// The task table's action on its selected row; a click in any other table, or on a hidden
    /// row, is ignored.
    void clickInTableView(QTableView* table);

    QTableView* tasksTableView() const { return m_tasks; }
    QTableView* toolsTableView() const { return m_tools; }
    TaskTableModel* tasksModel() const { return m_tasksModel; }
    LimitedSplitter* splitter() const { return m_split; }
    /// The links chart of the finished scan, beside the tasks it leads to.
    QBPieChartView* linksPieChart() const { return m_linksPieChart; }

private:
    QTableView* makeTable(TaskTableModel* model);
    void hideTasksNotBuilt();

    Services m_services;
    LimitedSplitter* m_split = nullptr;
    TaskTableModel* m_tasksModel = nullptr;
    TaskTableModel* m_toolsModel = nullptr;
    QTableView* m_tasks = nullptr;
    QTableView* m_tools = nullptr;
    QBPieChartView* m_linksPieChart = nullptr;
};
