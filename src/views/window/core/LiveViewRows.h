#pragma once

#include "lists/TableColumn.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>

class qbDataSource;
struct ModelSettings;

/// The live view of the scanning pane without any widget: while it is switched on it shows the
/// scan's visible URL records in the order of the scan's list, one row each.
class LiveViewRows {
public:
    /// The column whose value the copy and visit actions take.
    static inline const QString urlColumn = QStringLiteral("linkurl");

    /// The columns, by column key.
    static QList<TableColumn> columns();
    /// Rows while the live view is `on`: one per visible record, so every row has a record; none
    /// while it is off.
    static std::int64_t rowCount(bool on, qbDataSource& records);
    /// The cell of `row` in the column `identifier`; empty past the last visible record.
    static QString cellText(
        qbDataSource& records, std::int64_t row, const QString& identifier, const ModelSettings& display);
    /// Sorts the scan's list by a column key as a header click asks; false (nothing sorted) for an
    /// empty key.
    static bool sortByColumn(qbDataSource& records, const QString& key, bool ascending);
    /// The address Visit opens for a URL cell: the text as it is, else its percent-encoded form;
    /// invalid when neither is a URL.
    static QUrl urlToVisit(const QString& text);
};
