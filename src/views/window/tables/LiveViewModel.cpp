/*
 * Keeps a row count that the view can rely on while the scan's list changes underneath. A refresh
 * compares the list's current count with the stored one and announces a reset, an insertion or
 * changed cells. Cell text is not cached: each request reads the current list and display
 * settings. Sorting reorders the scan's own list, not a copy.
 */
#include "views/window/tables/LiveViewModel.h"

#include "lists/qbDataSource.h"
#include "model/ModelSettingsBinding.h"
#include "views/window/core/LiveViewRows.h"

#include <algorithm>

// The wrapper captures the list by reference, so the list must outlive this model.
LiveViewModel::LiveViewModel(
    qbDataSource& records, std::function<bool()> isOn, const ModelSettingsBinding& display, QObject* parent)
    : LiveViewModel([&records]() -> qbDataSource& { return records; }, std::move(isOn), display, parent)
{
}

LiveViewModel::LiveViewModel(std::function<qbDataSource&()> records, std::function<bool()> isOn,
    const ModelSettingsBinding& display, QObject* parent)
    : QAbstractTableModel(parent)
    , m_records(std::move(records))
    , m_isOn(std::move(isOn))
    , m_display(display)
    , m_columns(LiveViewRows::columns())
{
}

void LiveViewModel::refresh()
{
    ++m_refreshCount;
    const bool on = m_isOn && m_isOn();
    // Qt counts rows as int, so a larger 64-bit count is capped before the conversion.
    const int rows = int(std::min<std::int64_t>(LiveViewRows::rowCount(on, records()), INT32_MAX));
    if (rows < m_rows) {
        // A new scan or a stricter filter: the old rows mean nothing any more.
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    const int old = m_rows;
    if (rows > old) {
        // The last row is inclusive: going from 10 to 15 rows inserts 10 to 14, and the update
        // below then covers rows 0 to 9.
        beginInsertRows({}, old, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    // Rows already shown change as their records are checked; the view repaints only those in
    // sight.
    if (old > 0)
        Q_EMIT dataChanged(index(0, 0), index(old - 1, columnCount() - 1), { Qt::DisplayRole });
}

QString LiveViewModel::identifier(int column) const { return m_columns.value(column).identifier; }

int LiveViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int LiveViewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant LiveViewModel::data(const QModelIndex& index, int role) const
{
    // The check uses the announced count, so records added since the last refresh stay out of
    // reach until the next one.
    if (!index.isValid() || index.row() >= m_rows || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QString text = LiveViewRows::cellText(records(), index.row(), identifier(index.column()), m_display.values());
    return role == Qt::ToolTipRole ? QVariant(text.toHtmlEscaped()) : QVariant(text);
}

QVariant LiveViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_columns.value(section).title;
}

void LiveViewModel::sort(int column, Qt::SortOrder order)
{
    // The reset makes views drop their selection and indexes, which would otherwise point at
    // different records after reordering. The row count is left to refresh().
    beginResetModel();
    LiveViewRows::sortByColumn(records(), identifier(column), order == Qt::AscendingOrder);
    endResetModel();
}

#include "moc_LiveViewModel.cpp"
