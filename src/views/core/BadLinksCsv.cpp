/*
 * Picks the occurrences whose target is bad and saves them as a CSV file. writeScan and writeView
 * differ only in where the rows, columns and settings come from: both collect borrowed pointers
 * and hand them to the local write(), which owns the file. The pointers are read cell by cell
 * during that call, so the occurrences must stay alive until it returns.
 */
#include "views/core/BadLinksCsv.h"

#include "lists/TableWriter.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "views/core/FileWriteFailure.h"
#include "views/core/FlatRows.h"
#include "views/core/LinkFilter.h"
#include "views/core/OccurrenceSource.h"

#include <QSaveFile>

#include <vector>

namespace {

// An occurrence without a target does not count as bad, so it never reaches the file.
bool targetIsBad(const KstvLinkInstance& occurrence, const ModelSettings& display)
{
    return occurrence.target() && LinkFilter::isBad(*occurrence.target(), display);
}

Result<void> write(const std::vector<const KstvLinkInstance*>& rows, const QList<TableColumn>& columns,
    const LinkViewOptions& options, const QString& path)
{
    // QSaveFile collects the output in a temporary file and replaces `path` only at commit, so a
    // failed export leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error { ErrorKind::Io, FileWriteFailure::message(path, file) };
    QStringList titles;
    for (const TableColumn& column : columns)
        titles.append(column.title);
    const Result<void> written = TableWriter::writeCsvRows(
        titles, qint64(rows.size()),
        [&](qint64 row, int column) {
            return LinkCells::occurrenceText(*rows[std::size_t(row)], columns[column].identifier, options);
        },
        file, TableWriter::CsvLineBreaks::AsSpace);
    if (!written.ok()) {
        // Built before cancelWriting(), which sets an error of its own and would hide the real
        // cause.
        Error failed { ErrorKind::Io, FileWriteFailure::message(path, file) };
        file.cancelWriting();
        return failed;
    }
    if (!file.commit())
        return Error { ErrorKind::Io, FileWriteFailure::message(path, file) };
    return {};
}

}

QList<TableColumn> BadLinksCsv::fixedColumns()
{
    return {
        { QStringLiteral("linkurl"), QStringLiteral("URL") },
        { QStringLiteral("status"), QStringLiteral("Status") },
        { QStringLiteral("onpageurl"), QStringLiteral("Appears on") },
        { QStringLiteral("linktext"), QStringLiteral("Link text") },
        { QStringLiteral("redir"), QStringLiteral("Redirected to") },
    };
}

QString BadLinksCsv::endOfScanFileName(const QString& siteName, const QString& date)
{
    return QStringLiteral("%1-%2-Bad-Links.csv").arg(siteName, date);
}

Result<void> BadLinksCsv::writeScan(
    const OccurrenceSource& occurrences, const ModelSettings& display, const QString& path)
{
    std::vector<const KstvLinkInstance*> rows;
    for (std::size_t i = 0; i < occurrences.occurrenceCount(); ++i) {
        const KstvLinkInstance* occurrence = occurrences.occurrenceAt(i);
        if (targetIsBad(*occurrence, display))
            rows.push_back(occurrence);
    }
    LinkViewOptions options;
    options.model = display;
    return write(rows, fixedColumns(), options, path);
}

Result<void> BadLinksCsv::writeView(const FlatRows& view, const QList<TableColumn>& columns, const QString& path)
{
    std::vector<const KstvLinkInstance*> rows;
    for (std::size_t i = 0; i < view.rowCount(); ++i) {
        const KstvLinkInstance* occurrence = view.rowAt(i);
        if (targetIsBad(*occurrence, view.options().model))
            rows.push_back(occurrence);
    }
    // write() takes titles and cells from one list by index, so hidden columns go first: with A,
    // hidden B and C, column 1 is C in both.
    QList<TableColumn> shown;
    for (const TableColumn& column : columns) {
        if (!column.hidden)
            shown.append(column);
    }
    return write(rows, shown, view.options(), path);
}
