/*
 * Presents URL records as a two-level tree for Qt's views: a top row is a record, a child row one
 * of the links pointing to it. m_rows holds the records and answers which one stands at a row;
 * recordAt() and occurrenceAt() translate a model index into the object behind it, and data(), the
 * copy command and the visit command build on these two. A cell's text is chosen by the identifier
 * of its column, so the column list and the Column enum have to agree.
 */
#include "views/links/ByLinkModel.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/core/ClipboardText.h"
#include "views/links/LinkSelection.h"

ByLinkModel::ByLinkModel(QObject* parent)
    : LinkRowsModel(parent)
{
}

const QList<LinkColumnSpec>& ByLinkModel::columnSpecs() const
{
    // data() uses the column number as an index into this list, so the entries must stand in the
    // order of the Column enum and match it in number. The identifiers are compared
    // case-sensitively in recordText() and occurrenceText(), so a changed spelling here would miss
    // its branch there.
    static const QList<LinkColumnSpec> columns {
        { QStringLiteral("linkUrl"), QStringLiteral("URL"), QStringLiteral("linkUrl") },
        { QStringLiteral("status"), QStringLiteral("Status"), QStringLiteral("status") },
        { QStringLiteral("onPageUrl"), QStringLiteral("Appears on"), QStringLiteral("onpageurl") },
        { QStringLiteral("linkText"), QStringLiteral("Link text"), QStringLiteral("linktext") },
        { QStringLiteral("redir"), QStringLiteral("Redirected to"), QStringLiteral("redir") },
        { QStringLiteral("redirectCount"), QStringLiteral("Redir count"), QStringLiteral("redirectCount"), true, true },
        { QStringLiteral("internal"), QStringLiteral("Internal"), QStringLiteral("internal"), false, true },
        { QStringLiteral("timestamp"), QStringLiteral("Time stamp"), QStringLiteral("timeStamp"), false, true },
        { QStringLiteral("filesize"), QStringLiteral("Size"), QStringLiteral("filesize"), false, true },
        { QStringLiteral("distance"), QStringLiteral("Depth"), QStringLiteral("distance"), true, true },
        { QStringLiteral("nofollow"), QStringLiteral("Nofollow"), QStringLiteral("nofollow"), false, true },
        { QStringLiteral("rel"), QStringLiteral("Rel"), QStringLiteral("rel"), false, true },
        { QStringLiteral("targetattr"), QStringLiteral("Target"), QStringLiteral("targetAttr"), false, true },
        { QStringLiteral("hreflang"), QStringLiteral("Hreflang"), QStringLiteral("hreflang"), false, true },
    };
    return columns;
}

void ByLinkModel::setRecords(std::vector<KstvUrl*> records)
{
    // The vector of pointers is moved into the rows, while the records themselves stay where they
    // are.
    resetWith([&] { m_rows.setRecords(std::move(records)); });
}

void ByLinkModel::reloadResults()
{
    // Marking as fixed drops a record's redirect hops, so its rows are read again whole; the
    // list itself waits for the next filter.
    refreshRows();
}

int ByLinkModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.rowCount());
    // Occurrence rows are leaves; the tree ends at its second level.
    if (!canHaveChildren(parent))
        return 0;
    const KstvUrl* record = m_rows.rowAt(std::size_t(parent.row()));
    return record ? int(record->getInboundInstances().size()) : 0;
}

KstvUrl* ByLinkModel::recordAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // topRow() leads from a child to the row of its record, so this works for both kinds of row,
    // and occurrenceAt() depends on that.
    return m_rows.rowAt(std::size_t(topRow(index)));
}

KstvLinkInstance* ByLinkModel::occurrenceAt(const QModelIndex& index) const
{
    // A null result for a top row is how urlToVisit() tells a record from an occurrence.
    if (!index.isValid() || isTopLevel(index))
        return nullptr;
    const KstvUrl* record = recordAt(index);
    if (!record)
        return nullptr;
    const auto children = m_rows.children(*record);
    // The row is checked against the list as it is now, so an index past its end gives null and
    // data() then returns an empty value.
    return std::size_t(index.row()) < children.size() ? children[std::size_t(index.row())] : nullptr;
}

LinkRowKind ByLinkModel::rowKind(const QModelIndex& index) const
{
    return isTopLevel(index) ? LinkRowKind::Record : LinkRowKind::Occurrence;
}

QString ByLinkModel::recordText(const KstvUrl& record, const LinkColumnSpec& column) const
{
    const QString& id = column.identifier;
    // These belong to a single link, and a record can have many links with different values, so
    // the cells stay blank here and are filled in the child rows.
    if (id == QLatin1String("linkText") || id == QLatin1String("nofollow") || id == QLatin1String("rel"))
        return QStringLiteral("");
    if (id == QLatin1String("internal"))
        return LinkCells::scopeText(record);
    if (id == QLatin1String("redirectCount"))
        return LinkCells::redirectCountText(record.getRedirectCount());
    return record.getFieldByName(id, m_options.model);
}

// Gives the cells that differ from link to link. The others, such as the URL and the status, are
// the same for each child of a record; they stay blank here because the row above shows them.
QString ByLinkModel::occurrenceText(const KstvLinkInstance& occurrence, const LinkColumnSpec& column) const
{
    const QString& id = column.identifier;
    if (id == QLatin1String("onPageUrl"))
        return occurrence.parent() ? occurrence.parent()->getActualLinkUrl() : QStringLiteral("");
    if (id == QLatin1String("linkText") || id == QLatin1String("nofollow") || id == QLatin1String("rel")
        || id == QLatin1String("targetattr") || id == QLatin1String("hreflang"))
        return LinkCells::occurrenceText(occurrence, id, m_options);
    return QStringLiteral("");
}

QVariant ByLinkModel::data(const QModelIndex& index, int role) const
{
    // The column has to be checked before columnSpecs() is indexed with it. A valid index has no
    // negative column, so the upper bound is enough.
    if (!index.isValid() || index.column() >= ColumnCount)
        return {};
    // The row kind does not depend on a column, so it is answered before any text is worked out.
    if (role == LinkModelRoles::RowKindRole)
        return int(rowKind(index));
    const LinkColumnSpec& column = columnSpecs()[index.column()];
    if (isTopLevel(index)) {
        const KstvUrl* record = recordAt(index);
        if (!record)
            return {};
        // Passing the record, together with the labels option, is what allows the row to be
        // coloured; the occurrence branch below passes null and false instead.
        return linkCellData(role, column, recordText(*record, column), record, m_options.labels, m_options.model);
    }
    const KstvLinkInstance* occurrence = occurrenceAt(index);
    if (!occurrence)
        return {};
    // Only record rows are coloured.
    return linkCellData(role, column, occurrenceText(*occurrence, column), nullptr, false, m_options.model);
}

QString ByLinkModel::copyText(const QModelIndexList& indexes) const
{
    QStringList urls;
    // Goes through recordsForCommands(), so selected occurrence rows add nothing, and a selection
    // of just such rows gives a null string.
    for (const KstvUrl* record : recordsForCommands(indexes))
        urls.append(record->getActualurl());
    return urls.isEmpty() ? QString() : ClipboardText::join(urls);
}

QList<KstvUrl*> ByLinkModel::recordsForCommands(const QModelIndexList& indexes) const
{
    QList<KstvUrl*> records;
    for (const QModelIndex& row : linkRowsInDisplayOrder(indexes)) {
        // Child rows are skipped, not replaced by their record: a command acts on a record only if
        // its own row is selected.
        if (isTopLevel(row))
            records.append(recordAt(row));
    }
    return records;
}

QString ByLinkModel::urlToVisit(const QModelIndex& index) const
{
    // For an occurrence the place to visit is the page the link stands on, not the link's target.
    // For a record row it is the record's own URL, and an invalid index gives a null string.
    if (const KstvLinkInstance* occurrence = occurrenceAt(index))
        return occurrence->parent() ? occurrence->parent()->getActualLinkUrl() : QString();
    const KstvUrl* record = recordAt(index);
    return record ? record->getActualLinkUrl() : QString();
}

const KstvLinkInstance* ByLinkModel::occurrenceOfRow(const QModelIndex& index) const { return occurrenceAt(index); }

#include "moc_ByLinkModel.cpp"
