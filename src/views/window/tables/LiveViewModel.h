#pragma once

#include "lists/TableColumn.h"

#include <QAbstractTableModel>

#include <functional>

class ModelSettingsBinding;
class qbDataSource;

/// The live view's rows: the scan's visible URL records while the live view is on, none while it
/// is off. The row count changes only in `refresh()`, which the window calls a few times a second
/// while a scan runs, never once per record.
class LiveViewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    /// `isOn` answers whether the live view is switched on; `display` is the window's display
    /// preferences, read at each paint.
    LiveViewModel(qbDataSource& records, std::function<bool()> isOn, const ModelSettingsBinding& display,
        QObject* parent = nullptr);
    /// `records` answers the current scan's list each time: a new scan brings a new one.
    LiveViewModel(std::function<qbDataSource&()> records, std::function<bool()> isOn,
        const ModelSettingsBinding& display, QObject* parent = nullptr);

    /// Takes in the records added since the last refresh and redraws the others' cells.
    void refresh();
    /// How many refreshes there were.
    int refreshCount() const { return m_refreshCount; }
    /// The column key of a column.
    QString identifier(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// A header click sorts the scan's list by the column's key.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    qbDataSource& records() const { return m_records(); }

    std::function<qbDataSource&()> m_records;
    std::function<bool()> m_isOn;
    const ModelSettingsBinding& m_display;
    QList<TableColumn> m_columns;
    int m_rows = 0;
    int m_refreshCount = 0;
};
