#pragma once

#include "views/panes/core/TaskListState.h"

#include <QAbstractTableModel>

#include <functional>

/// The task table or the tools table of the results-choice pane. Every cell is worked out when
/// the view asks for it, from the state as it is then: nothing is cached, so a reset brings every
/// text and lamp up to date.
class TaskTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Table { Tasks, Tools };
    /// The column identifiers of both tables; "icon" shows in the tools table only.
    enum Column { Icon, Task, Details, Availability, Led, Arrow, ColumnCount };

    TaskTableModel(Table table, std::function<TaskListState()> state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// The text of a cell as shown.
    QString text(int row, Column column) const;
    /// Whether the cell's lamp is lit.
    bool lampLit(int row) const;
    void reload();

private:
    Table m_table;
    std::function<TaskListState()> m_state;
};
