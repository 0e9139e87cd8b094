/*
 * Presents crawled pages as top rows, each with the links found on it as children. m_rows holds
 * the page list and applies the filter; pageAt() and linkAt() turn a model index into a page or a
 * link, and the display, copy, inspect and visit functions start from them. Replacing the pages
 * and reloading both go through resetWith(), because either may change which rows exist.
 */
#include "views/links/ByPageModel.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/core/ClipboardText.h"
#include "views/links/LinkSelection.h"

ByPageModel::ByPageModel(QObject* parent)
    : LinkRowsModel(parent)
{
}

const QList<LinkColumnSpec>& ByPageModel::columnSpecs() const
{
    // The order and number of the entries must match the Column enum, since data() picks an entry
    // by column number.
    static const QList<LinkColumnSpec> columns {
        { QStringLiteral("linkUrl"), QStringLiteral("URL"), QStringLiteral("linkUrl") },
        { QStringLiteral("linkText"), QStringLiteral("Link text"), QStringLiteral("linkText") },
        { QStringLiteral("status"), QStringLiteral("Status"), QStringLiteral("status") },
        { QStringLiteral("redir"), QStringLiteral("Redirected to"), QString() },
        { QStringLiteral("redirectCount"), QStringLiteral("Redir count"), QStringLiteral("redirectCount"), true, true },
        { QStringLiteral("internal"), QStringLiteral("Internal"), QStringLiteral("internal"), false, true },
        { QStringLiteral("nofollow"), QStringLiteral("Nofollow"), QStringLiteral("nofollow"), false, true },
        { QStringLiteral("rel"), QStringLiteral("Rel"), QStringLiteral("rel"), false, true },
        { QStringLiteral("targetattr"), QStringLiteral("Target"), QStringLiteral("targetAttr"), false, true },
        { QStringLiteral("hreflang"), QStringLiteral("Hreflang"), QStringLiteral("hreflang"), false, true },
    };
    return columns;
}

void ByPageModel::setInternalPageArray(std::vector<KstvUrl*> pages)
{
    // Only the vector of pointers is handed on; the model takes no ownership of the records here.
    resetWith([&] { m_rows.setPages(std::move(pages)); });
}

void ByPageModel::reloadResults()
{
    // The page list follows the records' current statuses: a page whose only bad link was marked
    // fixed leaves a bad-only list at this reload.
    resetWith([&] { m_rows.filter(m_rows.currentFilter()); });
}

int ByPageModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.rowCount());
    if (!canHaveChildren(parent))
        return 0;
    // Counts the same list that linkAt() reads, so the number of children and the rows that can be
    // resolved agree.
    return int(m_rows.children(std::size_t(parent.row())).size());
}

KstvUrl* ByPageModel::pageAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // For a link row this gives the page above it, which urlToVisit() makes use of.
    return m_rows.pageAt(std::size_t(topRow(index)));
}

KstvLinkInstance* ByPageModel::linkAt(const QModelIndex& index) const
{
    // Top rows give null: they stand for a page and not for a link.
    if (!index.isValid() || isTopLevel(index))
        return nullptr;
    const auto children = m_rows.children(std::size_t(topRow(index)));
    return std::size_t(index.row()) < children.size() ? children[std::size_t(index.row())] : nullptr;
}

LinkRowKind ByPageModel::rowKind(const QModelIndex& index) const
{
    return isTopLevel(index) ? LinkRowKind::Page : LinkRowKind::Occurrence;
}

QString ByPageModel::linkText(const KstvLinkInstance& link, const LinkColumnSpec& column) const
{
    const QString& id = column.identifier;
    // This text comes from the link itself; the other columns share the wording of LinkCells with
    // the other views.
    if (id == QLatin1String("internal"))
        return link.getTargetInternal();
    return LinkCells::occurrenceText(link, id, m_options);
}

QVariant ByPageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount)
        return {};
    if (role == LinkModelRoles::RowKindRole)
        return int(rowKind(index));
    const LinkColumnSpec& column = columnSpecs()[index.column()];
    // The record that linkCellData() receives with the text: the page itself for a page row, but
    // the link's target for a link row. A link row is therefore presented by the state of what it
    // points to, not of the page it was found on.
    const KstvUrl* shownRecord = nullptr;
    QString text;
    if (isTopLevel(index)) {
        shownRecord = pageAt(index);
        if (!shownRecord)
            return {};
        // A page row fills the URL column alone; the remaining columns describe links and stay
        // blank.
        text = column.identifier == QLatin1String("linkUrl") ? shownRecord->getLinkUrl() : QStringLiteral("");
    } else {
        const KstvLinkInstance* link = linkAt(index);
        if (!link)
            return {};
        shownRecord = link->target();
        text = linkText(*link, column);
    }
    return linkCellData(role, column, text, shownRecord, m_options.labels, m_options.model);
}

QString ByPageModel::copyText(const QModelIndexList& indexes) const
{
    QStringList urls;
    // Both kinds of row contribute here: a page its own URL, a link the URL it points to. With a
    // page and one of its links selected, two URLs are copied in display order; a selected page
    // does not bring along links that are not selected.
    for (const QModelIndex& row : linkRowsInDisplayOrder(indexes)) {
        if (isTopLevel(row)) {
            if (const KstvUrl* page = pageAt(row))
                urls.append(page->getLinkUrl());
        } else if (const KstvLinkInstance* link = linkAt(row)) {
            urls.append(link->getLinkUrl());
        }
    }
    // Nothing selected gives a null string and not a joined empty list.
    return urls.isEmpty() ? QString() : ClipboardText::join(urls);
}

InspectTarget ByPageModel::inspectTarget(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    if (isTopLevel(index))
        return { pageAt(index), InspectorKind::Page };
    const KstvLinkInstance* link = linkAt(index);
    // If the row no longer has a link, the target is null while the kind stays Link, so callers
    // have to check the target.
    return { link ? link->target() : nullptr, InspectorKind::Link };
}

QString ByPageModel::urlToVisit(const QModelIndex& index) const
{
    // pageAt() serves both kinds of row, so visiting a link row opens the page that contains the
    // link and not the link's target.
    const KstvUrl* page = pageAt(index);
    return page ? page->getActualLinkUrl() : QString();
}

const KstvLinkInstance* ByPageModel::occurrenceOfRow(const QModelIndex& index) const { return linkAt(index); }

#include "moc_ByPageModel.cpp"
