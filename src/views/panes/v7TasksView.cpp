/*
 * Lays out the task table beside a column holding the chart and the tools table, and turns clicks
 * into calls on the `Services` functions. A click in the task table leads from the selected row to
 * a `Task`, then, with the state read at that moment, to a `Click` that is handed to `act`.
 * `refresh` resets the task model, hides the unavailable rows again and clears the selection. Row
 * numbers serve as `Task` values throughout, so rows are hidden and not removed.
 */
#include "views/panes/v7TasksView.h"

#include "views/QBPieChartView.h"
#include "views/panes/TaskTableModel.h"
#include "views/window/controls/LimitedSplitter.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

v7TasksView::v7TasksView(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_split = new LimitedSplitter(KstvSplitLimits::Split::Secondary, this);
    m_split->setObjectName(QStringLiteral("secondarySplitView"));
    m_tasksModel = new TaskTableModel(TaskTableModel::Table::Tasks, m_services.state, this);
    // The tools texts and lamps do not depend on the scan, so this model gets no state function.
    m_toolsModel = new TaskTableModel(TaskTableModel::Table::Tools, {}, this);
    m_tasks = makeTable(m_tasksModel);
    m_tasks->setObjectName(QStringLiteral("tasksTableView"));
    m_tasks->setColumnHidden(TaskTableModel::Icon, true);
    m_tools = makeTable(m_toolsModel);
    m_tools->setObjectName(QStringLiteral("toolsTableView"));
    m_tools->setColumnHidden(TaskTableModel::Details, true);
    // `makeTable` stretches the details column, which is hidden here, so the title column takes
    // over the spare width.
    m_tools->horizontalHeader()->setSectionResizeMode(TaskTableModel::Task, QHeaderView::Stretch);
    m_tools->horizontalHeader()->setSectionResizeMode(TaskTableModel::Details, QHeaderView::Fixed);
    m_tools->horizontalHeader()->resizeSection(TaskTableModel::Availability, 170);
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("tasksSide"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_linksPieChart = new QBPieChartView(side);
    m_linksPieChart->setObjectName(QStringLiteral("linksPieChart"));
    m_linksPieChart->setFixedSize(160, 160);
    sideLayout->addWidget(m_linksPieChart, 0, Qt::AlignHCenter);
    m_tools->setParent(side);
    // Changing a widget's parent hides it, so visibility is set after `setParent`.
    m_tools->setVisible(bool(m_services.toolChosen));
    sideLayout->addWidget(m_tools, 1);
    // `isVisibleTo` is used because `isVisible` is false until the pane itself is on screen.
    // Without the tools table the stretch takes the spare height and keeps the chart at the top.
    sideLayout->addStretch(m_tools->isVisibleTo(side) ? 0 : 1);
    m_split->addWidget(m_tasks);
    m_split->addWidget(side);
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 1);
    layout->addWidget(m_split);
    hideTasksNotBuilt();

    connect(m_tasks, &QTableView::clicked, this, [this] { clickInTableView(m_tasks); });
    connect(m_tools, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (m_services.toolChosen)
            m_services.toolChosen(index.row());
        // Clearing the selection makes a tool row act like a button, with no row left highlighted.
        m_tools->clearSelection();
    });
}

QTableView* v7TasksView::makeTable(TaskTableModel* model)
{
    auto* table = new QTableView(this);
    // The model comes first: the header has no sections to size until the model supplies columns.
    table->setModel(model);
    // Whole rows, one at a time: `clickInTableView` reads the first entry of `selectedRows`, which
    // lists fully selected rows.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setWordWrap(true);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setMinimumSectionSize(40);
    // Fixed title and availability columns leave the details the rest, where they wrap.
    QHeaderView* columns = table->horizontalHeader();
    columns->setMinimumSectionSize(24);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->resizeSection(TaskTableModel::Icon, 28);
    columns->resizeSection(TaskTableModel::Task, 160);
    columns->resizeSection(TaskTableModel::Availability, 230);
    columns->resizeSection(TaskTableModel::Led, 28);
    columns->resizeSection(TaskTableModel::Arrow, 28);
    // This follows the call that fixes all sections, which would otherwise undo it. In a task
    // table 900 wide, 160 + 230 + 28 + 28 are taken and the details get 454.
    columns->setSectionResizeMode(TaskTableModel::Details, QHeaderView::Stretch);
    return table;
}

void v7TasksView::hideTasksNotBuilt()
{
    // Without a `taskBuilt` function the condition is false, so a row hidden earlier is shown
    // again.
    for (int row = 0; row < TaskListRows::taskCount; ++row)
        m_tasks->setRowHidden(row, m_services.taskBuilt && !m_services.taskBuilt(TaskListRows::Task(row)));
}

void v7TasksView::refresh()
{
    m_tasksModel->reload();
    // A reset model shows every row again.
    hideTasksNotBuilt();
    m_tasks->clearSelection();
}

void v7TasksView::clickInTableView(QTableView* table)
{
    if (table != m_tasks || !m_services.act)
        return;
    // The row comes from the selection and not from a clicked index, so the method can also be
    // called from code once a row is selected.
    const QModelIndexList rows = m_tasks->selectionModel()->selectedRows();
    if (rows.isEmpty() || m_tasks->isRowHidden(rows.first().row()))
        return;
    const auto task = TaskListRows::Task(rows.first().row());
    // The state is read afresh, since it may have changed after the table was last drawn. With 3
    // orphans for the current site the Orphans row gives `ShowOrphans`, with 0 `OrphanSheet`.
    const TaskListState state = m_services.state ? m_services.state() : TaskListState {};
    const TaskListRows::Click click = TaskListRows::click(task, state);
    switch (click) {
    case TaskListRows::Click::TakeActions:
        // The actions may take a while and show an alert: they run from the main loop, not
        // inside the click.
        m_tasks->clearSelection();
        // `click` is captured by value because this call has returned by the time the lambda runs.
        // With `this` as the context, the queued call is dropped if the pane is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, click] { m_services.act(click); }, Qt::QueuedConnection);
        return;
    case TaskListRows::Click::PageSearchSheet:
    case TaskListRows::Click::OrphanSheet:
    case TaskListRows::Click::ReportSheet:
        m_services.act(click);
        // The task list stays in place behind these, so the row is released once `act` returns.
        m_tasks->clearSelection();
        return;
    default:
        // The pane that opens replaces the task list; the row stays selected.
        m_services.act(click);
        return;
    }
}

#include "moc_v7TasksView.cpp"
