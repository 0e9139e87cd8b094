/*
 * Serves the scan's link occurrences as a flat table, one row each. The rows come from m_rows,
 * which reads an occurrence source this model does not own. data() turns an index into an
 * occurrence, then asks for the cell text by the identifier of the column's spec. A source has to
 * be set before there are rows to show, and the copy, inspect and visit commands reach the same
 * rows through occurrenceOfRow().
 */
#include "views/links/FlatLinksModel.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/links/LinkSelection.h"

FlatLinksModel::FlatLinksModel(QObject* parent)
    : LinkRowsModel(parent)
{
}

const QList<LinkColumnSpec>& FlatLinksModel::columnSpecs() const
{
    // The order must match the Column enum, because data() uses the column number as an index into
    // this list. The two trailing flags are numeric and hiddenByDefault: "distance" sorts by
    // number and starts visible, while "redirectCount" sorts by number and starts hidden.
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
    resetWith([&] { m_rows.setSource(source); });
}

void FlatLinksModel::reloadResults() { refreshRows(); }

// A valid parent is itself a row of the table, and rows here have no children.
int FlatLinksModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.rowCount()); }

KstvLinkInstance* FlatLinksModel::occurrenceAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0)
        return nullptr;
    return m_rows.rowAt(std::size_t(index.row()));
}

QVariant FlatLinksModel::data(const QModelIndex& index, int role) const
{
    const KstvLinkInstance* occurrence = occurrenceAt(index);
    // ColumnCount equals the number of specs, 14, so this bound also guards the list access below.
    if (!occurrence || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    if (role == LinkModelRoles::RowKindRole)
        return int(LinkRowKind::Occurrence);
    const LinkColumnSpec& column = columnSpecs()[index.column()];
    return linkCellData(role, column, LinkCells::occurrenceText(*occurrence, column.identifier, m_options),
        occurrence->target(), m_options.labels, m_options.model);
}

const KstvLinkInstance* FlatLinksModel::occurrenceOfRow(const QModelIndex& index) const { return occurrenceAt(index); }

#include "moc_FlatLinksModel.cpp"
