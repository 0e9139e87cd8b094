#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class KstvLinkInstance;
class KstvUrl;

/// What the link inspector's two tables show for one URL record: its occurrences (every link to
/// it, with the page carrying each) and its redirect chain.
class KstvLinkInspectorRows {
public:
    /// A column of the occurrences table: its identifier (which value a cell shows), its title (by
    /// which the column chooser knows it), its sort key (empty: the column does not sort) and
    /// whether it starts hidden.
    struct Column {
        QString identifier;
        QString title;
        QString sortKey;
        bool hiddenByDefault = false;
    };

    /// Every column of the occurrences table, in the table's order. "Appears on" and "Link text"
    /// are always shown; the column chooser shows or hides the others.
    static QList<Column> occurrenceColumns();
    /// The redirect chain table's columns: "url", "status", "reason".
    static QStringList redirectColumns();

    /// The positions, in the record's inbound list, of the occurrences in table order for a sort
    /// on `sortKey` ("appearson", "linktext", "nofollow", ...); any other key (or "") keeps the
    /// list's own order. Sorting is stable. Computed once per reload: a page linked from every page
    /// of a site has thousands of occurrences.
    static QList<int> occurrenceOrder(
        const KstvUrl& record, const QString& sortKey, bool ascending, bool displayPageTitle);

    /// The cell of `occurrence` in the column `identifier`.
    static QString occurrenceCell(const KstvLinkInstance& occurrence, const QString& identifier, bool displayPageTitle);

    /// The chosen occurrences (positions in the inbound list) as tab-separated rows of the given
    /// columns, in the given order.
    static QString occurrencesCopyText(
        const KstvUrl& record, const QList<int>& positions, const QStringList& identifiers, bool displayPageTitle);

    /// One row more than the record has redirect hops: each URL that was requested.
    static int redirectRowCount(const KstvUrl& record);
    /// The redirect chain cell in `row` of the column `identifier` ("" past the last row).
    static QString redirectCell(const KstvUrl& record, int row, const QString& identifier);
    /// The localised reason of a hop ("http", "html meta refresh", "response header field").
    static QString reasonText(int reason);
    /// Every row of the chain with the values of `identifiers`, tab separated; "" without rows.
    static QString redirectChainCopyText(const KstvUrl& record, const QStringList& identifiers);
};
