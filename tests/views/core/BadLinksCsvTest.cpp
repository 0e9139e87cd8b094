/*
 * Checks the CSV files written for bad links, comparing them byte for byte with the expected text.
 * A test builds a small scan in the fixture, writes it to a temporary folder either directly from
 * the occurrences or through a filtered flat view, and reads the file back. The last test takes
 * the failing path and checks the error returned instead of a file.
 */
#include "LinkScanFixture.h"

#include "model/KstvLinkInstance.h"
#include "views/core/BadLinksCsv.h"
#include "views/core/FlatRows.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns a marker text when the file cannot be opened, so a missing file shows up as a mismatch
// and cannot be confused with an empty one.
QByteArray readCsv(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The scan export starts with this line even when no rows follow. The view export builds its
// header from its own columns and does not use it.
const QByteArray fixedHeader = "\"URL\",\"Status\",\"Appears on\",\"Link text\",\"Redirected to\"\n";

}

TEST(BadLinksCsv, CleanScanGivesTheHeaderOnly)
{
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    // Both ends of the link answered 200 OK, so the scan has an occurrence but nothing bad to
    // list.
    scan.link(home, scan.record(QStringLiteral("http://e.com/a"), QStringLiteral("200 OK")));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bad.csv"));
    ASSERT_TRUE(BadLinksCsv::writeScan(scan.occurrences(), ModelSettings {}, path).ok());
    EXPECT_EQ(readCsv(path), fixedHeader);
}

// Quotes are doubled, line breaks become one space, the text is UTF-8 without a byte-order mark,
// and the end-of-scan file holds every bad occurrence whatever a view was filtered to.
TEST(BadLinksCsv, EndOfScanFileHoldsEveryBadOccurrence)
{
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    KstvUrl* missing = scan.record(QStringLiteral("http://e.com/café"), QStringLiteral("404 Not Found"));
    KstvUrl* gone = scan.record(QStringLiteral("http://e.com/gone"), QStringLiteral("410 Gone"));
    // The quote inside the text must come out doubled within the quoted field: a"b is written as
    // "a""b".
    scan.link(home, missing, QStringLiteral("a\"b"));
    // The \r\n pair counts as one break and gives one space, as does the lone \n, so the field
    // reads "two lines here".
    scan.link(home, gone, QStringLiteral("two\r\nlines\nhere"));
    // This good link is absent from the expected file, which shows that the export selects by
    // status.
    scan.link(home, scan.record(QStringLiteral("http://e.com/ok"), QStringLiteral("200 OK")));

    // A view searched for something else does not shape the end-of-scan file.
    ScanStoreOccurrences occurrences = scan.occurrences();
    // The view's search matches "gone" but not the café address. Since writeScan receives the
    // occurrences and not the view, both bad rows are still expected.
    FlatRows view;
    view.setSource(&occurrences);
    view.filter({ QStringLiteral("gone"), 0, true, ModelSettings {} });

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bad.csv"));
    ASSERT_TRUE(BadLinksCsv::writeScan(occurrences, ModelSettings {}, path).ok());
    // Rows are expected in the order the links were added, and é must appear as its UTF-8 bytes.
    // The last field is an empty quoted string because neither link was redirected.
    const QByteArray expected = fixedHeader
        + QStringLiteral("\"http://e.com/café\",\"404 Not Found\",\"http://e.com/\",\"a\"\"b\",\"\"\n").toUtf8()
        + "\"http://e.com/gone\",\"410 Gone\",\"http://e.com/\",\"two lines here\",\"\"\n";
    const QByteArray written = readCsv(path);
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
}

// The flat view's export follows its rows and its visible columns in their order.
TEST(BadLinksCsv, ViewExportFollowsHiddenAndMovedColumns)
{
    LinkScanFixture scan;
    KstvUrl* home = scan.record(QStringLiteral("http://e.com/"), QStringLiteral("200 OK"));
    scan.link(home, scan.record(QStringLiteral("http://e.com/doc.pdf"), QStringLiteral("404 Not Found")),
        QStringLiteral("PDF"));
    scan.link(home, scan.record(QStringLiteral("http://e.com/page"), QStringLiteral("500 Server Error")),
        QStringLiteral("Page"));
    scan.link(
        home, scan.record(QStringLiteral("http://e.com/fine.pdf"), QStringLiteral("200 OK")), QStringLiteral("Fine"));
    ScanStoreOccurrences occurrences = scan.occurrences();
    FlatRows view;
    view.setSource(&occurrences);
    // The /page row drops out because it does not contain "pdf". The fine.pdf row does contain it
    // but answered 200 OK, and the expected file leaves it out too.
    view.filter({ QStringLiteral("pdf"), 0, false, ModelSettings {} });

    // The fourth value marks the status column as hidden, so it disappears from the header and the
    // rows alike. The link text comes first here, and the file must keep that order.
    const QList<TableColumn> columns {
        { QStringLiteral("linktext"), QStringLiteral("Link text") },
        { QStringLiteral("status"), QStringLiteral("Status"), 100, true },
        { QStringLiteral("linkurl"), QStringLiteral("URL") },
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("view.csv"));
    ASSERT_TRUE(BadLinksCsv::writeView(view, columns, path).ok());
    EXPECT_EQ(readCsv(path), QByteArray("\"Link text\",\"URL\"\n\"PDF\",\"http://e.com/doc.pdf\"\n"));
}

// The folder in the path does not exist, so the write must fail with an Io error whose message has
// three lines.
TEST(BadLinksCsv, UnwritablePathIsAnError)
{
    LinkScanFixture scan;
    const Result<void> written
        = BadLinksCsv::writeScan(scan.occurrences(), ModelSettings {}, QStringLiteral("/nonexistent/dir/bad.csv"));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::Io);
    // What failed, what to do and why, as the export log writes them.
    const QStringList parts = written.error().message.split(QLatin1Char('\n'));
    // This has to be an ASSERT, because the lines below index into parts and a shorter list would
    // be read out of bounds.
    ASSERT_EQ(parts.size(), 3) << written.error().message.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("The file \"bad.csv\" could not be saved in the folder \"/nonexistent/dir\"."));
    EXPECT_EQ(parts[1], QStringLiteral("Suggest: Choose a folder that exists."));
    // The reason's wording is left open. "Reason: " is 8 characters long, so a size above 8 means
    // that some text follows it.
    EXPECT_TRUE(parts[2].startsWith(QStringLiteral("Reason: ")) && parts[2].size() > 8) << parts[2].toStdString();
}
