#pragma once

#include <QList>
#include <QString>
#include <QVariant>

/// One column of a link view: the identifier its cells are read by, the header title the column
/// chooser and the exports know it by, and the key a click on its header sorts by.
struct LinkColumnSpec {
    QString identifier;
    QString title;
    QString sortKey;
    /// Sorts by number (the raw sort role answers a number).
    bool numeric = false;
    /// Hidden until the person shows it from the "Columns" pull-down.
    bool hiddenByDefault = false;
};

/// The roles the link models answer beyond the display text.
namespace LinkModelRoles {
enum : int {
    /// The raw value a column sorts by: a number for numeric columns, else the text.
    SortRole = Qt::UserRole + 1,
    /// The row's label colour (a QColor), absent for none.
    LabelColourRole,
    /// The row's kind (LinkRowKind as an int).
    RowKindRole,
};
}

/// What a row of a link view shows.
enum class LinkRowKind : int { Record, Page, Occurrence, Group };

/// The header data every link model answers for its columns.
QVariant linkColumnHeaderData(const QList<LinkColumnSpec>& columns, int section, Qt::Orientation orientation, int role);

/// A cell's tool tip: the text escaped, since tool tips would read markup in crawled texts.
QVariant linkToolTip(const QString& text);

/// Whether the column shows addresses: the link, the page it appears on, the redirect target.
bool isUrlColumn(const LinkColumnSpec& column);

/// The value of `text` for the sort role of a column.
QVariant linkSortValue(const LinkColumnSpec& column, const QString& text);
