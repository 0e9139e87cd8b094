#include "views/links/FlatLinksModel.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/links/LinkSelection.h"

FlatLinksModel::FlatLinksModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

const QList<LinkColumnSpec>& FlatLinksModel::columnSpecs() const
{
    static const QList<LinkColumnSpec> columns {
        { QStringLiteral("linkurl"), QStringLiteral("URL"), QStringLiteral("linkUrl") },
        { QStringLiteral("status"), QStringLiteral("Status"), QStringLiteral("status") },
        { QStringLiteral("onpageurl"), QStringLiteral("Appears on"), QStringLiteral("onPageUrl") },
        { QStringLiteral("redir"), QStringLiteral("Redirected to"), QStringLiteral("redir") },
        { QStringLiteral("linktext"), QStringLiteral("Link text"), QStringLiteral("linkText") },
        { QStringLiteral("timestamp"), QStringLiteral("Time stamp"), QStringLiteral("timestamp"), false, true },
        { QStringLiteral("distance"), QStringLiteral("Depth"), QStringLiteral("distance"), true },
        { QStringLiteral("nofollow"), QStringLiteral("Nofollow"), QStringLiteral("nofollow") },
        { QStringLiteral("filesize"), QStringLiteral("Size"), QStringLiteral("filesize"), false, true },
        { QStringLiteral("internal"), QStringLiteral("Internal"), QStringLiteral("internal"), false, true },
        { QStringLiteral("redirectCount"), QStringLiteral("Redir count"), QStringLiteral("redirectCount"), true, true },
        { QStringLiteral("rel"), QStringLiteral("Rel"), QStringLiteral("rel"), false, true },
        { QStringLiteral("targetattr"), QStringLiteral("Target"), QStringLiteral("targetAttr"), false, true },
        { QStringLiteral("hreflang"), QStringLiteral("Hreflang"), QStringLiteral("hreflang"), false, true },
    };
    return columns;
}

void FlatLinksModel::setOccurrences(const OccurrenceSource* source)
{
    beginResetModel();
    m_rows.setSource(source);
    endResetModel();
}

void FlatLinksModel::applyFilter(const LinkFilter& filter)
{
    beginResetModel();
    m_rows.filter(filter);
    endResetModel();
}

void FlatLinksModel::setViewOptions(const LinkViewOptions& options)
{
    m_options = options;
    m_rows.setOptions(options);
}

void FlatLinksModel::clearResults()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void FlatLinksModel::reloadResults()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int FlatLinksModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.rowCount()); }

int FlatLinksModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

KstvLinkInstance* FlatLinksModel::occurrenceAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0)
        return nullptr;
    return m_rows.rowAt(std::size_t(index.row()));
}

QVariant FlatLinksModel::data(const QModelIndex& index, int role) const
{
    const KstvLinkInstance* occurrence = occurrenceAt(index);
    if (!occurrence || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    if (role == LinkModelRoles::RowKindRole)
        return int(LinkRowKind::Occurrence);
    const LinkColumnSpec& column = columnSpecs()[index.column()];
    return linkCellData(role, column, LinkCells::occurrenceText(*occurrence, column.identifier, m_options),
        occurrence->target(), m_options.labels);
}

QVariant FlatLinksModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return linkColumnHeaderData(columnSpecs(), section, orientation, role);
}

void FlatLinksModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    beginResetModel();
    m_rows.sortBy({ columnSpecs()[column].sortKey, order == Qt::AscendingOrder });
    endResetModel();
}

QString FlatLinksModel::copyText(const QModelIndexList& indexes) const
{
    return occurrenceCopyText(indexes, [this](const QModelIndex& row) { return occurrenceAt(row); });
}

QList<KstvUrl*> FlatLinksModel::recordsForCommands(const QModelIndexList& indexes) const
{
    return occurrenceTargets(indexes, [this](const QModelIndex& row) { return occurrenceAt(row); });
}

QString FlatLinksModel::urlToVisit(const QModelIndex& index) const { return occurrenceTargetUrl(occurrenceAt(index)); }

const KstvLinkInstance* FlatLinksModel::occurrenceOfRow(const QModelIndex& index) const { return occurrenceAt(index); }

#include "moc_FlatLinksModel.cpp"
