/*
 * Shows, hides and remembers table columns by their title. The ColumnSet helpers turn a title into
 * a column index and change that column; ColumnChoice decides by its kind which titles may be
 * chosen and under which key the choice is kept. honourOldDefaults() brings saved settings into a
 * column set, menuEntries() lists what can be chosen, and toggle() changes one column and saves at
 * once. Since titles are the identity throughout, renaming a column detaches it from its saved
 * choice.
 */
#include "views/core/ColumnChoice.h"

#include "platform/Defaults.h"

#include <QVariantMap>

// The first column with exactly this title wins; -1 means there is none, which the methods below
// test for.
int ColumnSet::columnWithTitle(const QString& title) const
{
    for (int column = 0; column < columnCount(); ++column) {
        if (columnTitle(column) == title)
            return column;
    }
    return -1;
}

bool ColumnSet::columnWithTitleIsVisible(const QString& title) const
{
    const int column = columnWithTitle(title);
    // A title that no column has counts as visible.
    return column < 0 || !isColumnHidden(column);
}

void ColumnSet::showColumnWithTitle(const QString& title)
{
    // An unknown title is ignored, so saved settings may name columns this table does not have.
    const int column = columnWithTitle(title);
    if (column >= 0)
        setColumnHidden(column, false);
}

void ColumnSet::hideColumnWithTitle(const QString& title)
{
    const int column = columnWithTitle(title);
    if (column >= 0)
        setColumnHidden(column, true);
}

ColumnChoice::ColumnChoice(ColumnChooserKind kind, Defaults& defaults)
    : m_kind(kind)
    , m_defaults(defaults)
{
}

// Titles the user may not switch off or on. They are compared exactly, letter case included, so a
// title in another language is refused only if that spelling is listed too, as "Statut" is beside
// "Status".
QStringList ColumnChoice::refusedTitles() const
{
    switch (m_kind) {
    case ColumnChooserKind::FlatView:
    case ColumnChooserKind::ByLink:
        return { QStringLiteral("URL"), QStringLiteral("Status"), QStringLiteral("Statut"),
            QStringLiteral("Appears on"), QStringLiteral("Apparaît sur") };
    case ColumnChooserKind::ByStatus:
        return { QStringLiteral("URL"), QStringLiteral("Status"), QStringLiteral("Appears on") };
    case ColumnChooserKind::Seo:
    case ColumnChooserKind::MetaData:
        return { QStringLiteral("URL") };
    case ColumnChooserKind::LinkInspector:
        return { QStringLiteral("Link text"), QStringLiteral("Appears on") };
    // Every column of this view may be chosen.
    case ColumnChooserKind::ByPage:
        break;
    }
    return {};
}

bool ColumnChoice::shouldAllowSelectionOfColumnNamed(const QString& title) const
{
    return !refusedTitles().contains(title);
}

QString ColumnChoice::storedKey() const
{
    switch (m_kind) {
    case ColumnChooserKind::ByLink:
        return QStringLiteral("ByLinkColumns");
    case ColumnChooserKind::ByPage:
        return QStringLiteral("ByPageColumns");
    case ColumnChooserKind::ByStatus:
        return QStringLiteral("ByStatusColumns");
    case ColumnChooserKind::MetaData:
        return QStringLiteral("MetaDataColumns");
    case ColumnChooserKind::LinkInspector:
        return QStringLiteral("LinkInspectorColumns");
    // The flat view took its choice only from older keys, so a choice made now was lost at the
    // next start; it keeps it under a key of its own like the other link views.
    case ColumnChooserKind::FlatView:
        return QStringLiteral("FlatViewColumns");
    case ColumnChooserKind::Seo:
        // An empty key tells the callers that this kind has no stored dictionary, and they then
        // neither read nor write one.
        break;
    }
    return {};
}

// Pairs of an older setting's key and the title of the column it governed; each such key holds a
// single yes or no.
QList<QPair<QString, QString>> ColumnChoice::olderKeys() const
{
    switch (m_kind) {
    case ColumnChooserKind::FlatView:
        return {
            { QStringLiteral("KstvFlatViewColsRedir"), QStringLiteral("Redirected to") },
            { QStringLiteral("KstvFlatViewColsLinkText"), QStringLiteral("Link text") },
            { QStringLiteral("KstvFlatViewColsTimeStamp"), QStringLiteral("Time stamp") },
            { QStringLiteral("KstvFlatViewColsDistance"), QStringLiteral("Depth") },
            { QStringLiteral("KstvFlatViewColsNofollow"), QStringLiteral("Nofollow") },
        };
    case ColumnChooserKind::Seo:
        return {
            { QStringLiteral("TarvelinSEOViewColsCanonical"), QStringLiteral("Canonical") },
            { QStringLiteral("TarvelinSEOViewColsResponseTime"), QStringLiteral("Response time") },
            { QStringLiteral("TarvelinSEOViewColsImageCount"), QStringLiteral("Image count") },
            { QStringLiteral("TarvelinSEOViewColsImageWeight"), QStringLiteral("Image weight") },
            { QStringLiteral("TarvelinSEOViewColsLinkCount"), QStringLiteral("Link count") },
            { QStringLiteral("TarvelinSEOViewColsWordCount"), QStringLiteral("Word count") },
            { QStringLiteral("TarvelinSEOViewColsContent"), QStringLiteral("Content") },
            { QStringLiteral("TarvelinSEOViewColsBacklinks"), QStringLiteral("Internal backlinks") },
            { QStringLiteral("TarvelinSEOViewColsLastModified"), QStringLiteral("Last modified") },
            { QStringLiteral("TarvelinSEOViewColsRobots"), QStringLiteral("Robots") },
        };
    default:
        break;
    }
    return {};
}

void ColumnChoice::honourOldDefaults(ColumnSet& columns)
{
    bool migrated = false;
    for (const auto& [key, title] : olderKeys()) {
        // An absent key is not the same as false: the column then keeps the state it has, whereas
        // a stored false hides it.
        if (!m_defaults.hasValueForKey(key))
            continue;
        if (m_defaults.boolean(key))
            columns.showColumnWithTitle(title);
        else
            columns.hideColumnWithTitle(title);
        // Removed once applied, so the next call no longer finds it and goes on to the stored
        // dictionary.
        m_defaults.remove(key);
        migrated = true;
    }
    if (migrated) {
        // After a migration the dictionary is not read: the columns as they now stand are saved,
        // which would replace an existing one.
        saveDefaults(columns);
        return;
    }
    const QString key = storedKey();
    if (key.isEmpty())
        return;
    const QVariantMap stored = m_defaults.dictionary(key);
    // Maps title to visibility. A column missing from the dictionary, such as one added since the
    // last save, keeps its present state.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (it.value().toBool())
            columns.showColumnWithTitle(it.key());
        else
            columns.hideColumnWithTitle(it.key());
    }
}

void ColumnChoice::saveDefaults(const ColumnSet& columns)
{
    const QString key = storedKey();
    if (key.isEmpty())
        return;
    QVariantMap choice;
    for (int column = 0; column < columns.columnCount(); ++column) {
        const QString title = columns.columnTitle(column);
        // Refused titles are left out, so a saved choice does not hide a column the user could not
        // bring back from the menu.
        if (shouldAllowSelectionOfColumnNamed(title))
            choice.insert(title, !columns.isColumnHidden(column));
    }
    // Replaces the whole dictionary, so entries for titles this column set lacks are dropped.
    m_defaults.set(key, choice);
}

// Entries follow the column order; the flag is true for a visible column.
QList<QPair<QString, bool>> ColumnChoice::menuEntries(const ColumnSet& columns) const
{
    QList<QPair<QString, bool>> entries;
    for (int column = 0; column < columns.columnCount(); ++column) {
        const QString title = columns.columnTitle(column);
        if (shouldAllowSelectionOfColumnNamed(title))
            entries.append({ title, !columns.isColumnHidden(column) });
    }
    return entries;
}

// Does not test for refused titles itself; callers should pass titles that menuEntries() offered.
// For a title no column has, the visible answer above makes it return false without changing a
// column.
bool ColumnChoice::toggle(ColumnSet& columns, const QString& title)
{
    const bool nowVisible = !columns.columnWithTitleIsVisible(title);
    if (nowVisible)
        columns.showColumnWithTitle(title);
    else
        columns.hideColumnWithTitle(title);
    saveDefaults(columns);
    return nowVisible;
}
