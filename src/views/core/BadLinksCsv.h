#pragma once

#include "lists/TableColumn.h"
#include "platform/Result.h"
#include "views/core/LinkCells.h"

#include <QList>
#include <QString>

class FlatRows;
class OccurrenceSource;

/// The bad-links CSV: one line per link occurrence whose target is bad, written through the
/// project's CSV writer in UTF-8 without a byte-order mark, each record on one line. A failed
/// write answers an error whose message is that of `FileWriteFailure`.
class BadLinksCsv {
public:
    /// The file of the end-of-scan action and the full report: every bad occurrence of the scan in
    /// order of discovery with the fixed columns, whatever any view shows; `display` is the
    /// scan's own (bad and shown status as the scan decided them).
    static Result<void> writeScan(
        const OccurrenceSource& occurrences, const ModelSettings& display, const QString& path);

    /// The flat view's own export: the bad occurrences among the rows it shows, in its order,
    /// with `columns` (the view's visible columns in their current order).
    static Result<void> writeView(const FlatRows& rows, const QList<TableColumn>& columns, const QString& path);

    /// The columns of the end-of-scan file.
    static QList<TableColumn> fixedColumns();

    /// The end-of-scan action's file name: "<site>-<date>-Bad-Links.csv".
    static QString endOfScanFileName(const QString& siteName, const QString& date);
};
