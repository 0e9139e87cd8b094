#include "TestSupport.h"

#include "views/core/LinkExportJob.h"
#include "views/core/LinkExportRules.h"
#include "views/core/LinkExportSnapshot.h"
#include "views/core/LinkExportWriter.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Format = LinkExportRules::Format;

QByteArray readExport(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two pages with two links each, like the by-page outline: the first page expanded, the second
// not; a third column hidden in the view.
struct Outline {
    QStandardItemModel model;
    QStandardItem* first = nullptr;
    QStandardItem* second = nullptr;

    Outline()
    {
        model.setColumnCount(3);
        first = new QStandardItem(QStringLiteral("https://site.test/"));
        second = new QStandardItem(QStringLiteral("https://site.test/b"));
        model.appendRow({ first, new QStandardItem(QStringLiteral("200 OK")), new QStandardItem(QStringLiteral("x")) });
        model.appendRow({ second, new QStandardItem(QStringLiteral("404 \"Not\" Found")), new QStandardItem() });
        for (QStandardItem* page : { first, second }) {
            for (const char* link : { "https://site.test/one", "https://site.test/two" })
                page->appendRow({ new QStandardItem(QString::fromLatin1(link)),
                    new QStandardItem(QStringLiteral("200 OK")), new QStandardItem() });
        }
    }

    LinkExportSnapshot::IsExpanded expandedFirst() const
    {
        return [this](const QModelIndex& index) { return model.itemFromIndex(index) == first; };
    }

    static QList<LinkExportSnapshot::Column> shownColumns()
    {
        return { { 0, { QStringLiteral("linkurl"), QStringLiteral("URL") } },
            { 1, { QStringLiteral("status"), QStringLiteral("Status") } } };
    }
};

// The row label reads "1 row" only for exactly one row.
TEST(LinkExportRules, RowCountLabel)
{
    EXPECT_EQ(LinkExportRules::rowCountLabel(1), "1 row");
    EXPECT_EQ(LinkExportRules::rowCountLabel(2), "2 rows");
    EXPECT_EQ(LinkExportRules::rowCountLabel(0), "0 rows");
    EXPECT_EQ(LinkExportRules::rowCountLabel(100000), "100000 rows");
}

// 64,000 rows pass without a question, one more asks, and bad links only never asks.
TEST(LinkExportRules, LargeExportWarning)
{
    EXPECT_FALSE(LinkExportRules::warnsOfLargeExport(64000, false));
    EXPECT_TRUE(LinkExportRules::warnsOfLargeExport(64001, false));
    EXPECT_TRUE(LinkExportRules::warnsOfLargeExport(100000, false));
    EXPECT_FALSE(LinkExportRules::warnsOfLargeExport(100000, true));
}

// The snapshot holds the displayed rows in display order: children only under an expanded row,
// marked as children, with the shown columns only.
TEST(LinkExportSnapshot, CopiesTheDisplayedRows)
{
    Outline outline;
    const LinkExportSnapshot snapshot
        = LinkExportSnapshot::take(outline.model, Outline::shownColumns(), 0, outline.expandedFirst());
    ASSERT_EQ(snapshot.numberOfRows(), 4);
    EXPECT_EQ(LinkExportSnapshot::countRows(outline.model, outline.expandedFirst()), 4);
    EXPECT_EQ(snapshot.rowCells(0), QStringList({ "https://site.test/", "200 OK" }));
    EXPECT_EQ(snapshot.rowCells(1), QStringList({ "https://site.test/one", "200 OK" }));
    EXPECT_TRUE(snapshot.isChildRow(1));
    EXPECT_FALSE(snapshot.isChildRow(3));
    EXPECT_EQ(snapshot.cellText(3, QStringLiteral("status")), "404 \"Not\" Found");
    EXPECT_EQ(snapshot.cellText(3, QStringLiteral("other")), "");
    EXPECT_EQ(snapshot.outlineColumnIndex(), 0);
    // A preview copies its first rows only.
    EXPECT_EQ(LinkExportSnapshot::take(outline.model, Outline::shownColumns(), 0, outline.expandedFirst(), -1, 3)
                  .numberOfRows(),
        3);
    // Nothing expanded: only the top-level rows.
    EXPECT_EQ(LinkExportSnapshot::countRows(outline.model, [](const QModelIndex&) { return false; }), 2);
}

// The written CSV is the snapshot: a header of titles, every field quoted, child rows indented
// by a tab in the outline column; a later change of the model does not reach the file.
TEST(LinkExportWriter, CsvIsTheSnapshot)
{
    Outline outline;
    const LinkExportSnapshot snapshot
        = LinkExportSnapshot::take(outline.model, Outline::shownColumns(), 0, outline.expandedFirst());
    outline.first->setText(QStringLiteral("changed after the snapshot"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("links.csv"));
    std::atomic<bool> cancelled = false;
    QList<int> percents;
    const Result<void> written = LinkExportWriter::write(
        snapshot, Format::Csv, path, [&](int percent) { percents.append(percent); }, cancelled);
    ASSERT_TRUE(written.ok()) << qPrintable(written.error().message);
    EXPECT_EQ(readExport(path),
        "\"URL\",\"Status\"\n"
        "\"https://site.test/\",\"200 OK\"\n"
        "\"\thttps://site.test/one\",\"200 OK\"\n"
        "\"\thttps://site.test/two\",\"200 OK\"\n"
        "\"https://site.test/b\",\"404 \"\"Not\"\" Found\"\n");
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
}

// The HTML export is one page with the style block and one table; crawled texts are escaped.
TEST(LinkExportWriter, HtmlIsOnePageWithOneTable)
{
    QStandardItemModel model;
    model.appendRow(
        { new QStandardItem(QStringLiteral("https://site.test/<b>")), new QStandardItem(QStringLiteral("200 OK")) });
    const LinkExportSnapshot snapshot = LinkExportSnapshot::take(model, Outline::shownColumns(), -1, {});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("links.html"));
    std::atomic<bool> cancelled = false;
    ASSERT_TRUE(LinkExportWriter::write(snapshot, Format::Html, path, {}, cancelled).ok());
    const QString page = QString::fromUtf8(readExport(path));
    EXPECT_TRUE(page.startsWith("<html><head><title>Data Export from Tarvelin</title>")) << qPrintable(page);
    EXPECT_TRUE(page.contains("<style>"));
    EXPECT_EQ(page.count("<table>"), 1);
    EXPECT_TRUE(page.contains("<th class = linkurl>URL</th>"));
    EXPECT_TRUE(page.contains("https://site.test/&lt;b&gt;"));
    EXPECT_FALSE(page.contains("<b>"));
    EXPECT_TRUE(page.endsWith("</body></html>"));
}

// An export cancelled before it ends writes nothing and leaves an older file as it was.
TEST(LinkExportWriter, CancelledExportWritesNothing)
{
    Outline outline;
    const LinkExportSnapshot snapshot = LinkExportSnapshot::take(outline.model, Outline::shownColumns(), 0, {});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("links.csv"));
    std::atomic<bool> cancelled = true;
    const Result<void> fresh = LinkExportWriter::write(snapshot, Format::Csv, path, {}, cancelled);
    ASSERT_FALSE(fresh.ok());
    EXPECT_EQ(fresh.error().kind, ErrorKind::Cancelled);
    EXPECT_FALSE(QFile::exists(path));

    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    // Cancelled while the rows are written: the last progress step sets the flag.
    cancelled = false;
    const Result<void> during = LinkExportWriter::write(
        snapshot, Format::Csv, path, [&](int) { cancelled = true; }, cancelled);
    EXPECT_FALSE(during.ok());
    EXPECT_EQ(readExport(path), "older");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "links.csv" }) << "no temporary file left";
}

// The job writes on its own thread and reports on the starting thread; a cancelled job writes
// nothing; a failed write says so.
TEST(LinkExportJob, WritesOnAThreadAndReportsBack)
{
    Outline outline;
    auto snapshot = std::make_shared<const LinkExportSnapshot>(
        LinkExportSnapshot::take(outline.model, Outline::shownColumns(), 0, outline.expandedFirst()));
    QTemporaryDir folder;

    struct Case {
        const char* name;
        QString path;
        bool cancel;
        bool ok;
    };
    const Case cases[] = {
        { "written", folder.filePath(QStringLiteral("a.csv")), false, true },
        { "cancelled", folder.filePath(QStringLiteral("b.csv")), true, false },
        { "unwritable", folder.filePath(QStringLiteral("missing/c.csv")), false, false },
    };
    for (const Case& c : cases) {
        LinkExportJob job;
        std::optional<Result<void>> outcome;
        QObject::connect(&job, &LinkExportJob::finished, [&](const Result<void>& result) { outcome = result; });
        ASSERT_TRUE(job.start(snapshot, Format::Csv, c.path)) << c.name;
        EXPECT_FALSE(job.start(snapshot, Format::Csv, c.path)) << "one export at a time";
        if (c.cancel)
            job.cancel();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); })) << c.name;
        // A cancel may come after a small file is already written; it never leaves half a file.
        if (!c.cancel) {
            EXPECT_EQ(outcome->ok(), c.ok) << c.name;
        }
        EXPECT_FALSE(job.isRunning());
        if (c.ok) {
            EXPECT_EQ(readExport(c.path).count('\n'), 5) << c.name;
        }
        if (c.cancel && !outcome->ok()) {
            EXPECT_FALSE(QFile::exists(c.path)) << c.name;
        }
    }
}

}
