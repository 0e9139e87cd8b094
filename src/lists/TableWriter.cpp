/*
 * Streams tables, outlines and plain row callbacks to a device as HTML or CSV. Each export makes a
 * ChunkedWriter, writes a header from the columns, walks the rows and returns the result of
 * `finish`, which is where a device error comes out. HTML cells pass through writeCellStart for
 * class and colour and writeCellText for escaping and links; CSV cells pass through writeCsvField,
 * which quotes them all. The device must already be open for writing, and output written before a
 * failure stays in it.
 */
#include "lists/TableWriter.h"

#include "lists/CsvWriter.h"
#include "lists/DidovevProgressIndicator.h"
#include "lists/ExportProgress.h"
#include "lists/OutlineExportSource.h"
#include "lists/TableLayout.h"
#include "lists/qbDataSource.h"
#include "model/KstvDataObject.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>

namespace {

// Writes UTF-8 into a buffer that goes to the device whenever it fills, so a million-row export
// never exists as one string.
class ChunkedWriter {
public:
    // The spare 1024 bytes let the append that crosses the chunk limit usually fit without a
    // reallocation; a longer one just grows the buffer.
    explicit ChunkedWriter(QIODevice& device)
        : m_device(device)
        , m_encoder(QStringEncoder::Utf8)
    {
        m_buffer.reserve(chunkSize + 1024);
    }

    void write(QStringView text)
    {
        const qsizetype used = m_buffer.size();
        // The size is not known before encoding, so the buffer is grown to the encoder's upper
        // bound, filled, and cut back to the end the encoder returns.
        m_buffer.resize(used + m_encoder.requiredSpace(text.size()));
        char* end = m_encoder.appendToBuffer(m_buffer.data() + used, text);
        m_buffer.resize(end - m_buffer.constData());
        flushWhenFull();
    }

    void write(QLatin1StringView ascii)
    {
        // The bytes go in without encoding, which is right for ASCII alone; other text must use
        // the QStringView overload.
        m_buffer.append(ascii.data(), ascii.size());
        flushWhenFull();
    }

    void write(char c)
    {
        m_buffer.append(c);
        flushWhenFull();
    }

    // Must be the last call of an export: there is no flush on destruction, so the part below one
    // chunk would otherwise be lost.
    Result<void> finish()
    {
        flush();
        if (m_failed)
            return makeError(ErrorKind::Io, QStringLiteral("Cannot write the export: %1").arg(m_device.errorString()));
        return {};
    }

private:
    static constexpr qsizetype chunkSize = 64 * 1024;

    void flushWhenFull()
    {
        if (m_buffer.size() >= chunkSize)
            flush();
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // A short write counts as a failure. The flag stays set, so later chunks are dropped
        // instead of leaving a gap in the output, and the row walk runs on until `finish` reports
        // the error.
        if (!m_failed && m_device.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
        // clear() frees the storage; keep one chunk's room so appends do not reallocate.
        m_buffer.reserve(chunkSize + 1024);
    }

    QIODevice& m_device;
    QStringEncoder m_encoder;
    QByteArray m_buffer;
    bool m_failed = false;
};

void writeEscapedHtml(ChunkedWriter& out, QStringView text)
{
    // Unescaped stretches are written whole. For a<b the loop stops at index 1, writes a and the
    // entity, moves runStart to 2, and the last write sends b.
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* entity = nullptr;
        switch (c) {
        case u'&':
            entity = "&amp;";
            break;
        case u'<':
            entity = "&lt;";
            break;
        case u'>':
            entity = "&gt;";
            break;
        case u'"':
            entity = "&quot;";
            break;
        case u'\'':
            entity = "&#39;";
            break;
        default:
            continue;
        }
        out.write(text.mid(runStart, i - runStart));
        out.write(QLatin1StringView(entity));
        runStart = i + 1;
    }
    out.write(text.mid(runStart));
}

// A column key is normally a plain word and is written unquoted, as the report stylesheets
// expect; anything that could end the attribute early is quoted instead.
void writeClassValue(ChunkedWriter& out, const QString& identifier)
{
    // An empty key needs quotes as well, since the attribute would otherwise have no value. The
    // text is escaped in both cases, so a quote inside it cannot close the attribute.
    const bool needsQuotes = identifier.isEmpty() || std::any_of(identifier.begin(), identifier.end(), [](QChar c) {
        return c.isSpace() || c == u'"' || c == u'\'' || c == u'=' || c == u'<' || c == u'>' || c == u'`';
    });
    if (needsQuotes)
        out.write('"');
    writeEscapedHtml(out, identifier);
    if (needsQuotes)
        out.write('"');
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Browsers drop surrounding controls and spaces and any tab or line break before reading a
// scheme, so "java\tscript:" is still a script address; only http(s) and relative addresses pass.
bool isSafeLinkAddress(QStringView text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar c : text) {
        if (c != u'\t' && c != u'\n' && c != u'\r')
            cleaned.append(c);
    }
    qsizetype start = 0;
    while (start < cleaned.size() && cleaned[start].unicode() <= 0x20)
        ++start;
    // Without a leading letter there is no scheme, so "/page" and "//host/page" count as relative.
    if (start == cleaned.size() || !isAsciiLetter(cleaned[start]))
        return true;
    qsizetype i = start + 1;
    while (i < cleaned.size()) {
        const QChar c = cleaned[i];
        if (isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.') {
            ++i;
            continue;
        }
        break;
    }
    // A scheme counts only if its run of characters ends at a colon: "page.html" runs to the end
    // and is relative, while "java\tscript:x" has become "javascript:x" and is judged by its
    // scheme below.
    if (i == cleaned.size() || cleaned[i] != u':')
        return true;
    const QString scheme = cleaned.mid(start, i - start).toLower();
    return scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https");
}

bool isLinkText(const QString& text)
{
    return text.contains(QLatin1StringView("http://")) || text.contains(QLatin1StringView("https://"));
}

// Plain still makes links, of any text that contains an address. Validator links the same texts to
// the markup validator instead, and WholeAddress links a text only when all of it is one address.
enum class LinkForm { Plain, Validator, WholeAddress };

QString shortenedInTheMiddle(const QString& text)
{
    if (text.size() <= 50)
        return text;
    // A text of 60 characters keeps its first 23 and last 27, so it loses 10 in the middle and is
    // shown with 53.
    return text.left(23) + QStringLiteral("...") + text.right(27);
}

void writeCellText(
    ChunkedWriter& out, const QString& text, LinkForm form, const std::function<QString(const QString&)>& shorten)
{
    const bool link = form == LinkForm::WholeAddress ? TableWriter::isHttpAddress(text) : isLinkText(text);
    if (!link) {
        writeEscapedHtml(out, text);
        return;
    }
    if (form == LinkForm::Validator) {
        out.write(QLatin1StringView("<a href = \""));
        out.write(QLatin1StringView(TableWriter::validatorCheckUrl));
        out.write(QLatin1StringView("?uri="));
        writeEscapedHtml(out, QString::fromLatin1(QUrl::toPercentEncoding(text)));
        out.write(QLatin1StringView("\" >"));
        writeEscapedHtml(out, text);
        out.write(QLatin1StringView("</a>"));
        return;
    }
    // A refused address is still shown, as escaped text without a link.
    if (!isSafeLinkAddress(text)) {
        writeEscapedHtml(out, text);
        return;
    }
    out.write(QLatin1StringView("<a href = \""));
    writeEscapedHtml(out, text);
    out.write(QLatin1StringView("\" >"));
    // Only the label is shortened; the href above keeps the full address, so the link still works.
    writeEscapedHtml(out, shorten(text));
    out.write(QLatin1StringView("</a>"));
}

void writeCellText(ChunkedWriter& out, qbDataSource& model, const QString& text, LinkForm form)
{
    // Model exports take their label shortening from the model, while writeHtmlRows passes
    // shortenedInTheMiddle.
    writeCellText(out, text, form,
        [&model](const QString& address) { return model.truncateURLByAddingElipsisInMiddle(address); });
}

// A fully transparent colour means "no colour"; writing its components would paint the row black.
bool paintsRow(const std::optional<QColor>& colour) { return colour && colour->isValid() && colour->alpha() > 0; }

void writeCellStart(ChunkedWriter& out, const QString& identifier, bool altRow, const std::optional<QColor>& colour)
{
    out.write(QLatin1StringView("<td class = "));
    // The alt class makes two words, so the value must be quoted: a key url gives class = "url
    // alt" on striped rows and class = url on the others. The space after it separates a style
    // attribute that may follow.
    if (altRow) {
        out.write('"');
        writeEscapedHtml(out, identifier);
        out.write(QLatin1StringView(" alt\" "));
    } else {
        writeClassValue(out, identifier);
        out.write(' ');
    }
    if (paintsRow(colour)) {
        // Integer arithmetic gives the exact truncation of component × 255.
        const QRgba64 rgb = colour->rgba64();
        // Components run from 0 to 65535. 32896 * 255 / 65535 gives 128, and the largest product,
        // 65535 * 255, still fits an int.
        out.write(QStringLiteral("style = \"background:rgb(%1,%2,%3)\"")
                      .arg(rgb.red() * 255 / 65535)
                      .arg(rgb.green() * 255 / 65535)
                      .arg(rgb.blue() * 255 / 65535));
    }
    out.write('>');
}

// Copies the columns that are not hidden and translates the outline column's index to the copy.
// With the first of three columns hidden, index 2 becomes 1; if the outline column itself is
// hidden the result stays -1, and no cell is indented.
QList<TableColumn> visibleColumns(const TableLayout& table, int outlineColumn = -1, int* visibleOutlineColumn = nullptr)
{
    QList<TableColumn> columns;
    if (visibleOutlineColumn)
        *visibleOutlineColumn = -1;
    for (int i = 0; i < table.columns().size(); ++i) {
        const TableColumn& column = table.columns()[i];
        if (column.hidden)
            continue;
        if (i == outlineColumn && visibleOutlineColumn)
            *visibleOutlineColumn = int(columns.size());
        columns.append(column);
    }
    return columns;
}

// Leaves the table element open: the caller writes the rows and the closing tag.
void writeHtmlHeader(ChunkedWriter& out, const QList<TableColumn>& columns)
{
    out.write(QLatin1StringView("<table><tr>"));
    for (const TableColumn& column : columns) {
        out.write(QLatin1StringView("<th class = "));
        writeClassValue(out, column.identifier);
        out.write('>');
        writeEscapedHtml(out, column.title);
        out.write(QLatin1StringView("</th>"));
    }
    out.write(QLatin1StringView("</tr>"));
}

void writeCsvField(ChunkedWriter& out, const QString& text, bool indent = false,
    TableWriter::CsvLineBreaks lineBreaks = TableWriter::CsvLineBreaks::Keep)
{
    // One scratch buffer per thread: exports run on threads of their own.
    thread_local QString field;
    // appendField adds to what is there, so the previous field must be removed first.
    field.clear();
    // The tab goes inside the quotes, as part of the field's value.
    QString value = indent ? QString(u'\t' + text) : text;
    if (lineBreaks == TableWriter::CsvLineBreaks::AsSpace && (value.contains(u'\n') || value.contains(u'\r'))) {
        // Pairs are replaced first so that a CR LF becomes one space; replacing the single
        // characters first would give two.
        value.replace(QLatin1StringView("\r\n"), QLatin1StringView(" "));
        value.replace(u'\r', u' ');
        value.replace(u'\n', u' ');
    }
    CsvWriter::appendField(field, value, CsvWriter::Quoting::Always);
    out.write(field);
}

// Titles go through writeCsvField with its defaults, so line breaks in a title are kept inside the
// quotes.
void writeCsvHeader(ChunkedWriter& out, const QList<TableColumn>& columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out.write(',');
        writeCsvField(out, columns[i].title);
    }
    out.write('\n');
}

}

bool TableWriter::isHttpAddress(QStringView text)
{
    const bool http = text.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive);
    if (!http)
        return false;
    // A space or control character means the value is more than an address.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7f; }))
        return false;
    const QUrl url(text.toString(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

Result<void> TableWriter::writeHtmlRows(const QList<TableColumn>& columns, qint64 rowCount,
    const std::function<QString(qint64 row, int column)>& cell, QIODevice& device, HtmlLinks links)
{
    ChunkedWriter out(device);
    // Any other `links` value selects Plain, which links a text that merely contains an address.
    const LinkForm form = links == HtmlLinks::WhenTextIsAddress ? LinkForm::WholeAddress : LinkForm::Plain;
    writeHtmlHeader(out, columns);
    // All columns passed in are written, hidden ones too, because the callback's column number is
    // an index into this same list.
    for (qint64 row = 0; row < rowCount; ++row) {
        out.write(QLatin1StringView("<tr>"));
        for (int column = 0; column < columns.size(); ++column) {
            writeCellStart(out, columns[column].identifier, row % 2 == 1, std::nullopt);
            writeCellText(out, cell(row, column), form, shortenedInTheMiddle);
            out.write(QLatin1StringView("</td>"));
        }
        out.write(QLatin1StringView("</tr>"));
    }
    out.write(QLatin1StringView("</table>"));
    return out.finish();
}

// Runs a writer against memory and returns its output as a string. The UTF-8 bytes and the decoded
// string exist together for a moment, so this suits small exports rather than very long tables.
QString TableWriter::collectText(const std::function<Result<void>(QIODevice&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writing to memory cannot fail short of running out of it.
    (void)write(buffer);
    buffer.close();
    return QString::fromUtf8(bytes);
}

// The td.alt rule matches the class that writeCellStart gives to every second row. exportPage does
// not add this block, so a caller who wants the styling must put it in the page's body.
QString TableWriter::exportStyleBlock()
{
    return QStringLiteral("<style> table{padding:2px;margin:2px;border:none; font-family:arial,sans-serif;"
                          "text-align:left;font-weight:normal;} th{background:#eee;font-weight:normal;} "
                          "td{height:1em;white-space:nowrap;overflow:hidden;} td.alt{background:#f0f0ff;} "
                          "p{font-family:arial,sans-serif;}</style>");
}

QString TableWriter::exportPage(const QString& title, const QString& body)
{
    // The title is escaped but the body goes in as it stands, so it must be finished HTML. Both
    // are filled in by one `arg` call, so a %2 within the title is not taken for the body's place.
    return QStringLiteral("<html><head><title>%1</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=UTF-8\" /></head><body>%2</body></html>")
        .arg(title.toHtmlEscaped(), body);
}

Result<void> TableWriter::writeHtmlForTable(qbDataSource& model, const TableLayout& table, QIODevice& device)
{
    ChunkedWriter out(device);
    const QList<TableColumn> columns = visibleColumns(table);
    const LinkForm linkForm
        = table.getQBIdentifier() == QLatin1StringView("validator") ? LinkForm::Validator : LinkForm::Plain;
    // The options are read once, so every row is written with the same display settings.
    const ModelSettings display = model.writerOptions().display;
    writeHtmlHeader(out, columns);

    const std::int64_t rowCount = model.numberOfRowsInTableView(table);
    std::int64_t written = 0;
    for (std::int64_t row = 0; row < rowCount; ++row) {
        const KstvDataObject* record = model.getnthVisibleItem(row);
        // A row without a record, or one the model does not show, leaves no trace in the output.
        if (!record || !model.tableViewShowsRecord(*record))
            continue;
        const std::optional<QColor> colour = model.tableViewLabelColorForRow(table, int(row));
        // Stripes follow the rows written, not the model's row numbers: if row 1 of 0, 1, 2 is
        // skipped, row 2 is the second one written and gets the alt class.
        const bool altRow = written % 2 == 1;
        out.write(QLatin1StringView("<tr>"));
        for (const TableColumn& column : columns) {
            writeCellStart(out, column.identifier, altRow, colour);
            writeCellText(out, model, model.tableViewCellText(table, *record, column.identifier, display), linkForm);
            out.write(QLatin1StringView("</td>"));
        }
        out.write(QLatin1StringView("</tr>"));
        ++written;
    }
    out.write(QLatin1StringView("</table><br />"));
    return out.finish();
}

Result<void> TableWriter::writeHtmlForOutline(
    qbDataSource& model, const OutlineExportSource& outline, QIODevice& device)
{
    ChunkedWriter out(device);
    int outlineColumn = -1;
    const QList<TableColumn> columns
        = visibleColumns(outline.tableLayout(), outline.outlineColumnIndex(), &outlineColumn);
    writeHtmlHeader(out, columns);

    const qint64 rowCount = outline.numberOfRows();
    // Lives until the function returns, so the progress window is hidden only after `finish` has
    // flushed the last chunk.
    ExportProgress progress(model, rowCount);
    for (qint64 row = 0; row < rowCount; ++row) {
        const std::optional<QColor> colour = outline.labelColorForRow(row);
        const bool childRow = !outline.isRowExpandable(row);
        const bool altRow = row % 2 == 1;
        out.write(QLatin1StringView("<tr>"));
        for (int i = 0; i < columns.size(); ++i) {
            writeCellStart(out, columns[i].identifier, altRow, colour);
            // Child rows are indented in the outline column alone, with non-breaking spaces
            // because a browser would collapse plain ones at the start of a cell.
            if (i == outlineColumn && childRow)
                out.write(QLatin1StringView("&nbsp;&nbsp;"));
            writeCellText(out, model, outline.cellText(row, columns[i].identifier), LinkForm::Plain);
            out.write(QLatin1StringView("</td>"));
        }
        out.write(QLatin1StringView("</tr>"));
        progress.rowDone(row);
    }
    out.write(QLatin1StringView("</table><br />"));
    return out.finish();
}

// Reads values straight from the record by column key, where the HTML writer asks the model for
// the table's cell text and whether the record is shown. Rows are therefore left out only when
// there is no record.
Result<void> TableWriter::writeCsvForTable(
    qbDataSource& model, const TableLayout& table, QIODevice& device, CsvRows rows)
{
    ChunkedWriter out(device);
    const QList<TableColumn> columns = visibleColumns(table);
    const TableWriterOptions options = model.writerOptions();
    // The gate is the writer's own verbosity setting, so the lines themselves go out unconditionally.
    const bool logGaps = options.verbosity > 0;
    writeCsvHeader(out, columns);

    std::int64_t rowCount = model.numberOfRowsInTableView(table);
    if (rows == CsvRows::SampleWhenAsked && options.sampleReports)
        rowCount = std::min<std::int64_t>(rowCount, 10);
    // In a sample the limit applies to row numbers, so a missing record among the first ten makes
    // the sample shorter.
    for (std::int64_t row = 0; row < rowCount; ++row) {
        const KstvDataObject* record = model.getnthVisibleItem(row);
        if (!record) {
            if (logGaps)
                Log::line(0, QStringLiteral("nil item"));
            continue;
        }
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out.write(',');
            const QString text = record->getFieldByName(columns[i].identifier, options.display);
            if (text.isNull() && logGaps)
                Log::line(0, QStringLiteral("nil data for field %1").arg(columns[i].identifier));
            // A null text is still written, as an empty quoted field, so the later columns stay in
            // place.
            writeCsvField(out, text);
        }
        out.write('\n');
    }
    return out.finish();
}

Result<void> TableWriter::writeCsvForOutline(qbDataSource& model, const OutlineExportSource& outline, QIODevice& device)
{
    ChunkedWriter out(device);
    int outlineColumn = -1;
    const QList<TableColumn> columns
        = visibleColumns(outline.tableLayout(), outline.outlineColumnIndex(), &outlineColumn);
    writeCsvHeader(out, columns);

    const qint64 rowCount = outline.numberOfRows();
    // Sampling depends on the model's option alone here; there is no CsvRows argument as in
    // writeCsvForTable.
    const qint64 rowsToWrite = model.writerOptions().sampleReports ? std::min<qint64>(rowCount, 10) : rowCount;
    ExportProgress progress(model, rowCount);
    for (qint64 row = 0; row < rowsToWrite; ++row) {
        const bool childRow = !outline.isRowExpandable(row);
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out.write(',');
            // The tab marks child rows in the outline column, as the non-breaking spaces do in the
            // HTML.
            writeCsvField(out, outline.cellText(row, columns[i].identifier), i == outlineColumn && childRow);
        }
        out.write('\n');
        progress.rowDone(row);
    }
    return out.finish();
}

// The number of titles sets the number of columns, and `cell` is called for each of them, row by
// row from left to right. The line-break choice applies to titles and cells alike.
Result<void> TableWriter::writeCsvRows(const QStringList& titles, qint64 rowCount,
    const std::function<QString(qint64 row, int column)>& cell, QIODevice& device, CsvLineBreaks lineBreaks)
{
    ChunkedWriter out(device);
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (i > 0)
            out.write(',');
        writeCsvField(out, titles[i], false, lineBreaks);
    }
    out.write('\n');
    for (qint64 row = 0; row < rowCount; ++row) {
        for (int column = 0; column < titles.size(); ++column) {
            if (column > 0)
                out.write(',');
            writeCsvField(out, cell(row, column), false, lineBreaks);
        }
        out.write('\n');
    }
    return out.finish();
}
