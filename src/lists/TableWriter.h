#pragma once

#include "platform/Result.h"

#include <QList>
#include <QStringList>

#include <functional>

struct TableColumn;

class OutlineExportSource;
class QIODevice;
class TableLayout;
class qbDataSource;

/// Writes what a table or outline shows as an HTML table fragment or as CSV, straight to a device
/// in chunks, in UTF-8 without a byte-order mark.
///
/// Every text that comes from rows or layouts is escaped in HTML, and link addresses are quoted
/// attribute values, so nothing read from a crawled page can add markup to an export or report.
class TableWriter {
public:
    /// How many rows a flat table's CSV holds.
    enum class CsvRows {
        All,
        /// At most 10 data rows while the model's writer options ask for sample reports.
        SampleWhenAsked,
    };

    /// The flat table: rows are the model's visible records, cells their column-key texts.
    static Result<void> writeHtmlForTable(qbDataSource& model, const TableLayout& table, QIODevice& out);
    /// Every displayed row of an outline, child rows indented in the outline column.
    static Result<void> writeHtmlForOutline(qbDataSource& model, const OutlineExportSource& outline, QIODevice& out);
    static Result<void> writeCsvForTable(
        qbDataSource& model, const TableLayout& table, QIODevice& out, CsvRows rows = CsvRows::All);
    static Result<void> writeCsvForOutline(qbDataSource& model, const OutlineExportSource& outline, QIODevice& out);

    /// What a CSV field does with a carriage return or line feed inside it.
    enum class CsvLineBreaks {
        /// Kept inside the quoted field (RFC 4180 section 2, rule 6).
        Keep,
        /// Each line break (CR LF, CR or LF) becomes one space, so every record is one line.
        AsSpace,
    };

    /// Rows of any source: a header line of `titles`, then `rowCount` lines of `cell(row, column)`.
    /// Fields are quoted with inner double quotes doubled (RFC 4180 section 2, rule 7).
    static Result<void> writeCsvRows(const QStringList& titles, qint64 rowCount,
        const std::function<QString(qint64 row, int column)>& cell, QIODevice& out,
        CsvLineBreaks lineBreaks = CsvLineBreaks::Keep);
    /// Which cell values an HTML table writes as links.
    enum class HtmlLinks {
        /// Any value holding "http://" or "https://" (the link views' tables).
        WhenTextHasAddress,
        /// Only a value that is itself one http(s) address, so a decorated value such as
        /// "(3) http://x" stays text.
        WhenTextIsAddress,
    };
    /// Rows of any source as an HTML table fragment: a header row of `columns` (class = the
    /// column identifier), then `rowCount` rows of `cell(row, column)`, every second row with the
    /// class "alt". Every text is escaped; a link's text is its address shortened in the middle.
    static Result<void> writeHtmlRows(const QList<TableColumn>& columns, qint64 rowCount,
        const std::function<QString(qint64 row, int column)>& cell, QIODevice& out, HtmlLinks links);
    /// Whether `text` is one absolute http or https address with a host and nothing around it.
    static bool isHttpAddress(QStringView text);
    /// The text a writer writes, collected in memory and read back from UTF-8.
    static QString collectText(const std::function<Result<void>(QIODevice&)>& write);
    /// The style block that heads an exported HTML page (alternate rows tinted by "td.alt").
    static QString exportStyleBlock();
    /// A whole HTML page in UTF-8 around `body` (markup), with `title` escaped.
    static QString exportPage(const QString& title, const QString& body);

    /// The markup validator's check page that cells of a "validator" table link to.
    static constexpr const char* validatorCheckUrl = "https://validator.w3.org/check";
};
