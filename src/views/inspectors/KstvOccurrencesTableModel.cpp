/*
 * Supplies a table view with the links to one record, held as positions in the record's inbound
 * list rather than as copies. reload() computes those positions, and sort() only sets the key and
 * direction before calling it. data() then goes from row to position to link and lets
 * KstvLinkInspectorRows produce the text. The record is held by reference, so it must outlive the
 * model.
 */
#include "views/inspectors/KstvOccurrencesTableModel.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"

KstvOccurrencesTableModel::KstvOccurrencesTableModel(
    const KstvUrl& record, std::function<bool()> displayPageTitle, QObject* parent)
    : QAbstractTableModel(parent)
    , m_record(record)
    , m_displayPageTitle(std::move(displayPageTitle))
    , m_columns(KstvLinkInspectorRows::occurrenceColumns())
{
    reload();
}

void KstvOccurrencesTableModel::reload()
{
    beginResetModel();
    // Settled before the order and kept until the next reload, so the cells show the same text the
    // rows were sorted by. An empty function counts as false.
    m_titles = m_displayPageTitle && m_displayPageTitle();
    m_order = KstvLinkInspectorRows::occurrenceOrder(m_record, m_sortKey, m_ascending, m_titles);
    endResetModel();
}

int KstvOccurrencesTableModel::positionAt(int row) const
{
    return row >= 0 && row < m_order.size() ? m_order.at(row) : -1;
}

int KstvOccurrencesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int KstvOccurrencesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant KstvOccurrencesTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const int position = positionAt(index.row());
    // Positions date from the last reload, so they are checked again against the list as it is
    // now.
    const OccurrenceArray& inbound = m_record.getInboundInstances();
    if (position < 0 || position >= inbound.size() || !inbound.at(position) || index.column() >= m_columns.size())
        return QStringLiteral("");
    return KstvLinkInspectorRows::occurrenceCell(
        *inbound.at(position), m_columns.at(index.column()).identifier, m_titles);
}

QVariant KstvOccurrencesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return {};
    return m_columns.at(section).title;
}

void KstvOccurrencesTableModel::sort(int column, Qt::SortOrder order)
{
    // Column -1 yields an empty key and so the list's own order.
    m_sortKey = column >= 0 && column < m_columns.size() ? m_columns.at(column).sortKey : QString();
    m_ascending = order == Qt::AscendingOrder;
    reload();
}

#include "moc_KstvOccurrencesTableModel.cpp"
