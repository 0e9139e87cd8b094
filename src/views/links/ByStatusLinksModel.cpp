/*
 * Presents link occurrences grouped by status text: a top row is a group, a child row one
 * occurrence. m_rows builds the groups from an occurrence source and the view's options, and the
 * model maps rows to groups and children by position. A new source or a new grouping choice
 * therefore goes through resetWith(), while reloadResults() leaves the groups alone and refreshes
 * what the rows show.
 */
#include "views/links/ByStatusLinksModel.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/links/LinkSelection.h"

ByStatusLinksModel::ByStatusLinksModel(QObject* parent)
    : LinkRowsModel(parent)
{
}

const QList<LinkColumnSpec>& ByStatusLinksModel::columnSpecs() const
{
    // The entries follow the Column enum one for one, because data() looks them up by column
    // number. The identifiers are lower case here, as in "onpageurl", and cellText() compares
    // exactly that spelling.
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
    // Just the pointer is passed on; the model neither copies the occurrences nor takes ownership
    // of the source.
    resetWith([&] { m_rows.setSource(source); });
}

void ByStatusLinksModel::changeRedirectDisplayMethod(int grouping)
{
    // The model keeps its own copy of the choice, because cellText() and data() read m_options as
    // well as the rows.
    m_options.statusGrouping = grouping;
    resetWith([&] {
        // The rows get the options before the rebuild; in the other order they would be grouped by
        // the previous choice.
        m_rows.setOptions(m_options);
        m_rows.rebuild();
    });
}

void ByStatusLinksModel::reloadResults()
{
    // Groups are the statuses met when they were built; a changed status regroups at the next
    // filter. The rows' texts and colours show the records as they are now.
    for (int group = 0; group < rowCount(); ++group)
        refreshRows(index(group, 0));
}

int ByStatusLinksModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.groupCount());
    if (!canHaveChildren(parent))
        return 0;
    return int(m_rows.childCount(std::size_t(parent.row())));
}

KstvLinkInstance* ByStatusLinksModel::occurrenceAt(const QModelIndex& index) const
{
    if (!index.isValid() || isTopLevel(index))
        return nullptr;
    // The group comes from the top row and the position inside it from the index's own row.
    // Callers must expect null, as data() does.
    return m_rows.child(std::size_t(topRow(index)), std::size_t(index.row()));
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
    // The "internal" column gets no case of its own here; like the rest it is left to LinkCells.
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
        // An index may be older than the last regrouping, so its row is checked before
        // groupStatus() is asked for it.
        if (index.row() >= int(m_rows.groupCount()))
            return {};
        const bool statusColumn = column.identifier == QLatin1String("status");
        // The status text stands in the first column alone; the other cells of a group row get a
        // null string.
        const QString text = statusColumn ? m_rows.groupStatus(std::size_t(index.row())) : QString();
        // Group rows are not coloured.
        return linkCellData(role, column, text, nullptr, false, m_options.model);
    }
    const KstvLinkInstance* occurrence = occurrenceAt(index);
    if (!occurrence)
        return {};
    // The target's record is passed, not the page's, so the row's presentation follows the URL
    // that the status belongs to.
    return linkCellData(
        role, column, cellText(*occurrence, column), occurrence->target(), m_options.labels, m_options.model);
}

const KstvLinkInstance* ByStatusLinksModel::occurrenceOfRow(const QModelIndex& index) const
{
    // Gives null for a group row, since a group stands for no single occurrence.
    return occurrenceAt(index);
}

#include "moc_ByStatusLinksModel.cpp"
