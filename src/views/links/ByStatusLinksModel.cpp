#include "views/links/ByStatusLinksModel.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/links/LinkSelection.h"

ByStatusLinksModel::ByStatusLinksModel(QObject* parent)
    : LinkTreeModel(parent)
{
}

const QList<LinkColumnSpec>& ByStatusLinksModel::columnSpecs() const
{
    static const QList<LinkColumnSpec> columns {
        { QStringLiteral("status"), QStringLiteral("Status"), QStringLiteral("status") },
        { QStringLiteral("linkurl"), QStringLiteral("URL"), QStringLiteral("linkurl") },
        { QStringLiteral("onpageurl"), QStringLiteral("Appears on"), QStringLiteral("onpageurl") },
        { QStringLiteral("linktext"), QStringLiteral("Link text"), QStringLiteral("linktext") },
        { QStringLiteral("redir"), QStringLiteral("Redirected to"), QStringLiteral("redir") },
        { QStringLiteral("redirectCount"), QStringLiteral("Redir count"), QStringLiteral("redirectCount"), true, true },
        { QStringLiteral("internal"), QStringLiteral("Internal"), QStringLiteral("internal"), false, true },
        { QStringLiteral("nofollow"), QStringLiteral("Nofollow"), QStringLiteral("nofollow"), false, true },
        { QStringLiteral("rel"), QStringLiteral("Rel"), QStringLiteral("rel"), false, true },
        { QStringLiteral("targetattr"), QStringLiteral("Target"), QStringLiteral("targetAttr"), false, true },
        { QStringLiteral("hreflang"), QStringLiteral("Hreflang"), QStringLiteral("hreflang"), false, true },
    };
    return columns;
}

void ByStatusLinksModel::setOccurrences(const OccurrenceSource* source)
{
    beginResetModel();
    m_groups.setSource(source);
    endResetModel();
}

void ByStatusLinksModel::changeRedirectDisplayMethod(int grouping)
{
    m_options.statusGrouping = grouping;
    beginResetModel();
    m_groups.setOptions(m_options);
    m_groups.rebuild();
    endResetModel();
}

void ByStatusLinksModel::applyFilter(const LinkFilter& filter)
{
    beginResetModel();
    m_groups.filter(filter);
    endResetModel();
}

void ByStatusLinksModel::setViewOptions(const LinkViewOptions& options)
{
    m_options = options;
    m_groups.setOptions(options);
}

void ByStatusLinksModel::clearResults()
{
    beginResetModel();
    m_groups.clear();
    endResetModel();
}

void ByStatusLinksModel::reloadResults()
{
    // Groups are the statuses met when they were built; a changed status regroups at the next
    // filter. The rows' texts and colours show the records as they are now.
    for (int group = 0; group < rowCount(); ++group) {
        const QModelIndex parent = index(group, 0);
        const int children = rowCount(parent);
        if (children > 0)
            Q_EMIT dataChanged(index(0, 0, parent), index(children - 1, ColumnCount - 1, parent));
    }
}

int ByStatusLinksModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_groups.groupCount());
    if (!canHaveChildren(parent))
        return 0;
    return int(m_groups.childCount(std::size_t(parent.row())));
}

KstvLinkInstance* ByStatusLinksModel::occurrenceAt(const QModelIndex& index) const
{
    if (!index.isValid() || isTopLevel(index))
        return nullptr;
    return m_groups.child(std::size_t(topRow(index)), std::size_t(index.row()));
}

LinkRowKind ByStatusLinksModel::rowKind(const QModelIndex& index) const
{
    return isTopLevel(index) ? LinkRowKind::Group : LinkRowKind::Occurrence;
}

QString ByStatusLinksModel::cellText(const KstvLinkInstance& occurrence, const LinkColumnSpec& column) const
{
    // The status is shown by the group row; the page column always shows the page's URL.
    if (column.identifier == QLatin1String("status"))
        return QStringLiteral("");
    if (column.identifier == QLatin1String("onpageurl"))
        return occurrence.parent() ? occurrence.parent()->getActualLinkUrl() : QStringLiteral("");
    return LinkCells::occurrenceText(occurrence, column.identifier, m_options);
}

QVariant ByStatusLinksModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount)
        return {};
    const LinkColumnSpec& column = columnSpecs()[index.column()];
    if (role == LinkModelRoles::RowKindRole)
        return int(rowKind(index));
    if (isTopLevel(index)) {
        if (index.row() >= int(m_groups.groupCount()))
            return {};
        const bool statusColumn = column.identifier == QLatin1String("status");
        const QString text = statusColumn ? m_groups.groupStatus(std::size_t(index.row())) : QString();
        // Group rows are not coloured.
        return linkCellData(role, column, text, nullptr, false);
    }
    const KstvLinkInstance* occurrence = occurrenceAt(index);
    if (!occurrence)
        return {};
    return linkCellData(role, column, cellText(*occurrence, column), occurrence->target(), m_options.labels);
}

void ByStatusLinksModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    beginResetModel();
    m_groups.sortBy({ columnSpecs()[column].sortKey, order == Qt::AscendingOrder });
    endResetModel();
}

QString ByStatusLinksModel::copyText(const QModelIndexList& indexes) const
{
    return occurrenceCopyText(indexes, [this](const QModelIndex& row) { return occurrenceAt(row); });
}

QList<KstvUrl*> ByStatusLinksModel::recordsForCommands(const QModelIndexList& indexes) const
{
    return occurrenceTargets(indexes, [this](const QModelIndex& row) { return occurrenceAt(row); });
}

QString ByStatusLinksModel::urlToVisit(const QModelIndex& index) const
{
    return occurrenceTargetUrl(occurrenceAt(index));
}

const KstvLinkInstance* ByStatusLinksModel::occurrenceOfRow(const QModelIndex& index) const
{
    return occurrenceAt(index);
}

#include "moc_ByStatusLinksModel.cpp"
