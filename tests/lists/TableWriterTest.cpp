/*
 * Checks the HTML and CSV exports of a table model against exact expected strings, so a changed
 * space or quote in the output fails a test. Flat exports take their rows from a qbDataSource
 * filled with TestRow records, while outline exports take them from a FakeOutline and use the
 * model for settings and progress. Both kinds share one layout with a hidden middle column. The
 * tests need the model's view built before a row's flag is changed, since that order is what tells
 * the HTML writer's handling of filtered rows from the CSV writer's.
 */
#include "lists/TableWriter.h"
#include "lists/DidovevProgressIndicator.h"
#include "lists/OutlineExportSource.h"
#include "lists/TableLayout.h"
#include "lists/qbDataSource.h"
#include "platform/Defaults.h"

#include "TestRow.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <map>

namespace {

const QString linkKey = QStringLiteral("linkurl");
const QString statusKey = QStringLiteral("status");

// The hidden column sits between the two shown ones, so a writer that confused a column's index
// with its place in the output would put texts under the wrong heading. The identifier matters for
// links: "validator" changes where they point.
TableLayout urlStatusLayout(const QString& identifier = {})
{
    return TableLayout({ { linkKey, QStringLiteral("URL"), 300, false },
                           { QStringLiteral("secret"), QStringLiteral("Hidden"), 50, true },
                           { statusKey, QStringLiteral("Status"), 100, false } },
        identifier);
}

// Writer settings fixed by the test rather than read from the user defaults.
class TestModel : public qbDataSource {
public:
    TestModel() { setWriterOptions({}); }
};

// A model that paints chosen rows, as the result views do.
class PaintingModel : public TestModel {
public:
    std::optional<QColor> tableViewLabelColorForRow(const TableLayout&, int row) const override
    {
        // Looks the row up without inserting, as the method is const; a row with no entry gives no
        // colour and so no style attribute.
        const auto found = colours.find(row);
        if (found == colours.end())
            return std::nullopt;
        return found->second;
    }
    // Keyed by position in the view, counting rows the writer then skips, not by position in the
    // output.
    std::map<int, QColor> colours;
};

// Owns the records, since the model is handed only their addresses. A deque keeps those addresses
// valid while more rows are appended; a vector would move its elements when it grows.
struct Rows {
    std::deque<TestRow> rows;
    TestRow& add(qbDataSource& model, const QString& url, const QString& status)
    {
        TestRow& row = rows.emplace_back();
        row.text(linkKey, url);
        // A null status leaves the key unset, which lets a test cover a missing field; an empty
        // string would be stored like any other text.
        if (!status.isNull())
            row.text(statusKey, status);
        model.add(&row);
        return row;
    }
};

// One line of a FakeOutline. A row that is not expandable counts as a child, and the writers
// indent it in the outline column.
struct OutlineRow {
    bool expandable;
    QString url;
    QString status;
    std::optional<QColor> colour;
};

// Serves fixed rows in place of a real outline. Row numbers are used as indexes unchecked, so they
// must lie between 0 and numberOfRows() - 1.
class FakeOutline : public OutlineExportSource {
public:
    explicit FakeOutline(std::vector<OutlineRow> rows)
        : m_rows(std::move(rows))
        , m_layout(urlStatusLayout())
    {
    }
    const TableLayout& tableLayout() const override { return m_layout; }
    // Column 0 is the URL, so only that cell is expected to carry the indent of a child row.
    int outlineColumnIndex() const override { return 0; }
    qint64 numberOfRows() const override { return qint64(m_rows.size()); }
    bool isRowExpandable(qint64 row) const override { return m_rows[std::size_t(row)].expandable; }
    QString cellText(qint64 row, const QString& column) const override
    {
        const OutlineRow& r = m_rows[std::size_t(row)];
        // The last text answers for the hidden column, so if a writer ever exported that column
        // the words would appear in the output and break the comparison.
        return column == linkKey ? r.url : column == statusKey ? r.status : QStringLiteral("never shown");
    }
    std::optional<QColor> labelColorForRow(qint64 row) const override { return m_rows[std::size_t(row)].colour; }

private:
    std::vector<OutlineRow> m_rows;
    TableLayout m_layout;
};

// Every fifth row, beginning with row 0, is expandable. No text holds a line break, so counting
// line feeds in the CSV counts its lines.
std::vector<OutlineRow> plainOutlineRows(int count)
{
    std::vector<OutlineRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({ i % 5 == 0, QStringLiteral("page %1").arg(i), QStringLiteral("200"), std::nullopt });
    return rows;
}

// Records what the writer tells the progress window, in order.
class RecordingIndicator : public DidovevProgressIndicator {
public:
    // Keeps a reference to the test's list, because the indicator itself is handed over to the
    // model's caller; the list must outlive it.
    explicit RecordingIndicator(QStringList& log)
        : m_log(log)
    {
    }
    // Numbers are logged as they arrive, so a percentage that had not been cut to a whole number
    // would show its fraction.
    void setMaxValue(double value) override { m_log << QStringLiteral("max %1").arg(value); }
    void setValue(double value) override { m_log << QStringLiteral("value %1").arg(value); }
    void setLabelText(const QString& text) override { m_log << QStringLiteral("label ") + text; }
    void show() override { m_log << QStringLiteral("show"); }
    void hide() override { m_log << QStringLiteral("hide"); }

private:
    QStringList& m_log;
};

// Class names made of plain letters stand unquoted, and the hidden column has no heading.
const QString headerHtml = QStringLiteral("<table><tr><th class = linkurl>URL</th><th class = status>Status</th></tr>");

}

// The flat HTML table: exact fragments, alternation over written rows only, row colours.
TEST(TableWriter, HtmlForTable)
{
    PaintingModel model;
    // Index 2 is "plain", the third row of the view though only the second one written. The colour
    // at index 1 belongs to the skipped row and must not turn up anywhere.
    model.colours[2] = QColor(255, 0, 0);
    model.colours[1] = QColor(1, 2, 3);
    Rows rows;
    rows.add(model, QStringLiteral("https://example.com/a"), QStringLiteral("200 OK"));
    TestRow& hidden = rows.add(model, QStringLiteral("https://example.com/b"), QStringLiteral("404"));
    rows.add(model, QStringLiteral("plain"), QStringLiteral("301 Moved"));
    // This call also builds the view, so it has to come before the flag is cleared. Otherwise the
    // view would be built without the row and the writer's own skipping would go untested.
    ASSERT_EQ(model.getNumberVisible(), 3);
    // A record filtered out after the view was built is still in the view; the writer skips it.
    hidden.setVisible(false);

    // "plain" gets the alt class because it is the second row written; if the skipped row were
    // counted, it would be third and have none.
    const QString expected = headerHtml
        + QStringLiteral("<tr><td class = linkurl ><a href = \"https://example.com/a\" >https://example.com/a</a></td>"
                         "<td class = status >200 OK</td></tr>"
                         "<tr><td class = \"linkurl alt\" style = \"background:rgb(255,0,0)\">plain</td>"
                         "<td class = \"status alt\" style = \"background:rgb(255,0,0)\">301 Moved</td></tr>"
                         "</table><br />");
    EXPECT_EQ(model.getDataAsHTMLusingTableView(urlStatusLayout()), expected);
}

// The base model's clear colour paints nothing, and a "validator" table links to the validator.
TEST(TableWriter, HtmlValidatorLinksAndClearColour)
{
    TestModel model;
    Rows rows;
    // The address holds characters that need different treatment in each place: in the link's
    // query a space becomes %20 and & becomes %26, while in the visible text the space stays and &
    // becomes &amp;.
    rows.add(model, QStringLiteral("https://example.com/a b?x=1&y"), QString());
    const QString html = model.getDataAsHTMLusingTableView(urlStatusLayout(QStringLiteral("validator")));
    EXPECT_EQ(html,
        headerHtml
            + QStringLiteral(
                "<tr><td class = linkurl ><a href = \"https://validator.w3.org/check?uri="
                "https%3A%2F%2Fexample.com%2Fa%20b%3Fx%3D1%26y\" >https://example.com/a b?x=1&amp;y</a></td>"
                "<td class = status ></td></tr></table><br />"));
}

// Texts from crawled pages are escaped everywhere and never yield markup or script addresses.
TEST(TableWriter, HtmlEscapesCellTexts)
{
    // 20 + 40 = 60 characters, above the limit of 50, so the visible text shrinks to 23 + 3 + 27 =
    // 53 while the link keeps the whole address.
    const QString sixty = QStringLiteral("https://example.com/") + QString(40, u'p');
    struct Case {
        QString text;
        QString cell;
    };
    const Case cases[] = {
        { QStringLiteral("<script>alert(1)</script>"), QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;") },
        { QStringLiteral("Tom & \"Jerry's\""), QStringLiteral("Tom &amp; &quot;Jerry&#39;s&quot;") },
        { QStringLiteral("https://x.example/\"><img src=x onerror=alert(1)>"),
            QStringLiteral("<a href = \"https://x.example/&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\" >"
                           "https://x.example/&quot;&gt;&lt;img src=x onerror=alert(1)&gt;</a>") },
        { QStringLiteral("javascript:alert(1)//http://x"), QStringLiteral("javascript:alert(1)//http://x") },
        { QStringLiteral(" JaVa\tScript:alert(1)//https://x"), QStringLiteral(" JaVa\tScript:alert(1)//https://x") },
        { QStringLiteral("see https://example.com/page"),
            QStringLiteral("<a href = \"see https://example.com/page\" >see https://example.com/page</a>") },
        { sixty, QStringLiteral("<a href = \"%1\" >%2...%3</a>").arg(sixty, sixty.left(23), sixty.right(27)) },
        { QString(), QString() },
    };
    for (const Case& c : cases) {
        TestModel model;
        TestRow row;
        // The last case stores nothing, so it checks a row that lacks the field altogether.
        if (!c.text.isNull())
            row.text(linkKey, c.text);
        model.add(&row);
        const QString html = model.getDataAsHTMLusingTableView(TableLayout({ { linkKey, QStringLiteral("URL") } }));
        EXPECT_EQ(html,
            QStringLiteral(
                "<table><tr><th class = linkurl>URL</th></tr><tr><td class = linkurl >%1</td></tr></table><br />")
                .arg(c.cell))
            << c.text.toStdString();
    }

    // Titles and class names from a layout are escaped too; odd class names are quoted.
    TestModel model;
    // The model has no rows, so the result is the heading row alone.
    const QString header = model.getDataAsHTMLusingTableView(
        TableLayout({ { QStringLiteral("a b\"><i"), QStringLiteral("<i>T&C</i>") } }));
    EXPECT_EQ(header,
        QStringLiteral(
            "<table><tr><th class = \"a b&quot;&gt;&lt;i\">&lt;i&gt;T&amp;C&lt;/i&gt;</th></tr></table><br />"));
}

// No visible column gives empty rows; no rows gives the header alone.
TEST(TableWriter, EmptyColumnsAndRows)
{
    TestModel model;
    Rows rows;
    rows.add(model, QStringLiteral("a"), QStringLiteral("b"));
    rows.add(model, QStringLiteral("c"), QStringLiteral("d"));
    // The only column is hidden, leaving nothing to write per row. The heading and two records
    // still give three empty HTML rows and three line feeds in the CSV.
    const TableLayout noColumns({ { linkKey, QStringLiteral("URL"), 100, true } });
    EXPECT_EQ(model.getDataAsHTMLusingTableView(noColumns),
        QStringLiteral("<table><tr></tr><tr></tr><tr></tr></table><br />"));
    EXPECT_EQ(model.getDataAsCSVUsingTableView(noColumns), QStringLiteral("\n\n\n"));

    TestModel empty;
    EXPECT_EQ(empty.getDataAsHTMLusingTableView(urlStatusLayout()), headerHtml + QStringLiteral("</table><br />"));
    EXPECT_EQ(empty.getDataAsCSVUsingTableView(urlStatusLayout()), QStringLiteral("\"URL\",\"Status\"\n"));
}

// The outline HTML indents child rows in the outline column, alternates every row and reports
// progress in whole percentages.
TEST(TableWriter, HtmlForOutline)
{
    TestModel model;
    QStringList progress;
    // The factory makes a new indicator on request and passes on its ownership; the list outside
    // it keeps the record after the indicator is gone.
    model.setProgressIndicatorFactory([&progress] { return std::make_unique<RecordingIndicator>(progress); });
    const FakeOutline outline({
        { true, QStringLiteral("https://example.com/"), QStringLiteral("200"), std::nullopt },
        { false, QStringLiteral("https://example.com/a"), QStringLiteral("404"), QColor(0, 128, 255) },
        { false, QStringLiteral("x<y"), QString(), std::nullopt },
    });
    // The indent stands before the link, not inside it, and the alt class falls on the second row
    // because no outline row is skipped.
    const QString expected = headerHtml
        + QStringLiteral("<tr><td class = linkurl ><a href = \"https://example.com/\" >https://example.com/</a></td>"
                         "<td class = status >200</td></tr>"
                         "<tr><td class = \"linkurl alt\" style = \"background:rgb(0,128,255)\">&nbsp;&nbsp;"
                         "<a href = \"https://example.com/a\" >https://example.com/a</a></td>"
                         "<td class = \"status alt\" style = \"background:rgb(0,128,255)\">404</td></tr>"
                         "<tr><td class = linkurl >&nbsp;&nbsp;x&lt;y</td><td class = status ></td></tr>"
                         "</table><br />");
    EXPECT_EQ(model.getDataAsHTMLusingOutlineView(outline), expected);
    // With three rows the steps are 33 and 66, one third and two thirds rounded down. No value of
    // 100 is sent; hiding the window ends the sequence.
    EXPECT_EQ(
        progress, QStringList({ "max 100", "value 0", "label Exporting", "show", "value 33", "value 66", "hide" }));
}

// Flat CSV: every field quoted, inner quotes doubled, LF endings, no BOM, rows of the view written
// whatever their flag; the file form writes the same bytes.
TEST(TableWriter, CsvForTable)
{
    TestModel model;
    Rows rows;
    rows.add(model, QStringLiteral("https://e.com/a"), QStringLiteral("He said \"hi\", then\tleft"));
    // The line break in the address must survive inside the quotes, and the missing status must
    // become an empty quoted field, not a gap.
    TestRow& filtered = rows.add(model, QStringLiteral("https://e.com/b\nx"), QString());
    ASSERT_EQ(model.getNumberVisible(), 2);
    // Same order as in the HTML test, but here the row is still expected in the output.
    filtered.setVisible(false);
    TableLayout layout = urlStatusLayout();
    QList<TableColumn> columns = layout.columns();
    // Index 2 is the status column, because the hidden column counts in the layout's list.
    columns[2].title = QStringLiteral("Status \"now\"");
    layout.setColumns(columns);

    const QString expected = QStringLiteral("\"URL\",\"Status \"\"now\"\"\"\n"
                                            "\"https://e.com/a\",\"He said \"\"hi\"\", then\tleft\"\n"
                                            "\"https://e.com/b\nx\",\"\"\n");
    EXPECT_EQ(model.getDataAsCSVUsingTableView(layout), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    ASSERT_TRUE(model.saveCSVUsingTableView(layout, path).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected.toUtf8()) << "UTF-8 without a byte-order mark";

    // The folder does not exist, and saving must report failure instead of creating it.
    EXPECT_FALSE(model.saveCSVUsingTableView(layout, dir.filePath(QStringLiteral("missing/export.csv"))).ok());
}

// Outline CSV: a tab opens child cells of the outline column; sample reports stop at 10 rows.
TEST(TableWriter, CsvForOutline)
{
    TestModel model;
    const FakeOutline outline({
        { true, QStringLiteral("https://example.com/"), QStringLiteral("200"), std::nullopt },
        { false, QStringLiteral("https://example.com/\"a\""), QString(), std::nullopt },
    });
    EXPECT_EQ(model.getDataAsCSVusingOutlineView(outline),
        QStringLiteral(
            "\"URL\",\"Status\"\n\"https://example.com/\",\"200\"\n\"\thttps://example.com/\"\"a\"\"\",\"\"\n"));

    // The expected count includes the heading: 3 rows give 4 lines, 500 sampled rows give 10 + 1 =
    // 11, and 500 unsampled rows give 501.
    struct Case {
        int rows;
        bool sample;
        int expectedLines;
    };
    for (const Case c : { Case { 3, true, 4 }, Case { 500, true, 11 }, Case { 500, false, 501 } }) {
        model.setWriterOptions({ c.sample, 0, QStringLiteral("Exporting"), ModelSettings {} });
        const QString csv = model.getDataAsCSVusingOutlineView(FakeOutline(plainOutlineRows(c.rows)));
        EXPECT_EQ(csv.count(u'\n'), c.expectedLines) << c.rows << " rows, sample " << c.sample;
    }
}

// A big export reaches the device in bounded chunks instead of one giant write.
TEST(TableWriter, CsvStreamsInChunks)
{
    // Measures each write as it reaches the device, then passes it on so that the content can be
    // compared afterwards.
    class CountingBuffer : public QBuffer {
    public:
        qint64 largestWrite = 0;
        int writes = 0;

    protected:
        qint64 writeData(const char* data, qint64 length) override
        {
            ++writes;
            largestWrite = std::max(largestWrite, length);
            return QBuffer::writeData(data, length);
        }
    };
    TestModel model;
    Rows rows;
    for (int i = 0; i < 20000; ++i)
        rows.add(model, QStringLiteral("https://example.com/page/%1").arg(i), QStringLiteral("200 OK"));
    CountingBuffer device;
    device.open(QIODevice::WriteOnly);
    ASSERT_TRUE(model.writeCSVUsingTableView(urlStatusLayout(), device).ok());
    // The export is about 829,000 bytes, so chunks of at most 131,072 bytes need at least 7
    // writes; a single large write would fail both checks.
    EXPECT_GT(device.writes, 4);
    EXPECT_LE(device.largestWrite, 128 * 1024);
    // Equality with the string form shows that no byte is lost or repeated where one chunk ends
    // and the next begins.
    EXPECT_EQ(QString::fromUtf8(device.data()), model.getDataAsCSVUsingTableView(urlStatusLayout()));
}

// Without explicit settings the writers follow the user defaults.
TEST(TableWriter, OptionsFromUserDefaults)
{
    Defaults defaults;
    EXPECT_FALSE(TableWriterOptions::fromUserDefaults(defaults).sampleReports);
    // The text "YES" must be read as true. The label is not set here, so "Exporting" is what the
    // options give without it.
    defaults.set(QStringLiteral("sampleReports"), QStringLiteral("YES"));
    defaults.set(QStringLiteral("verbosity"), 2);
    const TableWriterOptions options = TableWriterOptions::fromUserDefaults(defaults);
    EXPECT_TRUE(options.sampleReports);
    EXPECT_EQ(options.verbosity, 2);
    EXPECT_EQ(options.progressLabel, QStringLiteral("Exporting"));
}

// Only one whole http(s) address counts as an address: a decorated or embedded one does not.
TEST(TableWriter, HttpAddressIsTheWholeValue)
{
    // This is stricter than the link rule of the HTML table, which accepts an address after other
    // words. Here even a leading space fails, as does a scheme with no host, while the scheme's
    // case does not matter.
    const std::pair<QString, bool> cases[] = {
        { QStringLiteral("http://x.test/"), true },
        { QStringLiteral("HTTPS://x.test/a?b=1"), true },
        { QStringLiteral("(3) http://x.test/"), false },
        { QStringLiteral("http://x.test/ and more"), false },
        { QStringLiteral(" http://x.test/"), false },
        { QStringLiteral("javascript:alert(1)"), false },
        { QStringLiteral("http://"), false },
        { QStringLiteral("ftp://x.test/"), false },
        { QString(), false },
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(TableWriter::isHttpAddress(text), address) << text.toStdString();
}
