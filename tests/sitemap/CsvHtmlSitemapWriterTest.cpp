#include "SitemapFixture.h"

#include "sitemap/CsvSitemapWriter.h"
#include "sitemap/HtmlSitemapWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares `written` with the expected file `name`, or rewrites that file when
// TARVELIN_REWRITE_EXPECTED=1.
void expectGolden(const QByteArray& written, const QString& name)
{
    const QString expectedPath = QStringLiteral(TARVELIN_TEST_DATA "/expected/") + name;
    if (qEnvironmentVariableIntValue("TARVELIN_REWRITE_EXPECTED") == 1) {
        QDir().mkpath(QFileInfo(expectedPath).path());
        QFile expected(expectedPath);
        ASSERT_TRUE(expected.open(QIODevice::WriteOnly) && expected.write(written) == written.size())
            << expectedPath.toStdString();
    }
    EXPECT_EQ(written.toStdString(), fileBytes(expectedPath).toStdString()) << name.toStdString();
}

// Pages at depths 0, 2 and 5 with none between, in an order that is neither by depth nor by URL,
// titles that would break markup or a CSV field, and a page filtered out of the table.
const QList<SitemapFixture::PageSpec> smallSite = {
    SitemapFixture::page("shop/items/Widget", 2).withTitle("Widgets \"on sale\" & more"),
    SitemapFixture::page("").withTitle("Home <of> Things").withChangeFrequency("daily"),
    SitemapFixture::page("about", 2).withTitle("About, us").hidden(),
    SitemapFixture::page("a/b/c/d", 5).withTitle(""),
    SitemapFixture::page("search?q=\"x\"&n=1", 2).withTitle("Search"),
    SitemapFixture::page("Blog/post", 5).withTitle("Post"),
    SitemapFixture::page("private", 1).withTitle("Private").withNoindex(),
};

} // namespace

// The CSV of the given columns quotes every field and doubles quotes inside one; priorities come
// from the rules and depths, or stay empty when the pane shows none; a filtered page has no line.
TEST_F(SitemapFixture, WritesCsvSitemapsOfTheColumnsGiven)
{
    using Column = CsvSitemapWriter::Column;
    const QList<Column> columns = { { "actualurl", "URL" }, { "linkpagetitle", "Page \"title\"" },
        { "changeFrequency", "Change frequency" }, { "priority", "Priority" } };
    const struct {
        const char* name;
        QList<Column> columns;
        CsvSitemapWriter::Priorities priorities;
    } cases[] = {
        { "all-columns.csv", columns, CsvSitemapWriter::Priorities::Shown },
        { "no-priorities.csv", columns, CsvSitemapWriter::Priorities::Hidden },
        { "one-column.csv", { columns[1] }, CsvSitemapWriter::Priorities::Shown },
    };
    setPages(smallSite);
    sitemap.setRules(SitemapRules({ QVariantMap {
        { "contains", "/shop/" }, { "priority", "0.9" }, { "update", "weekly" }, { "match", false } } }));
    QTemporaryDir folder;
    for (const auto& testCase : cases) {
        const QString path = folder.filePath(QString::fromLatin1(testCase.name));
        const Result<void> written = CsvSitemapWriter::write(sitemap, testCase.columns, testCase.priorities, path);
        ASSERT_TRUE(written.ok()) << testCase.name << ": " << written.error().message.toStdString();
        expectGolden(fileBytes(path), QString::fromLatin1(testCase.name));
    }
}

// The flat page lists shallow pages first and keeps the table's order within a depth; the
// hierarchical one goes by URL ignoring case, indented by directory depth. Titles and hrefs are
// escaped, so no title or URL can end the attribute or open a tag.
TEST_F(SitemapFixture, WritesFlatAndHierarchicalHtmlSitemaps)
{
    const struct {
        const char* name;
        HtmlSitemapWriter::Layout layout;
    } cases[] = {
        { "flat.html", HtmlSitemapWriter::Layout::Flat },
        { "hierarchical.html", HtmlSitemapWriter::Layout::Hierarchical },
    };
    setPages(smallSite);
    QTemporaryDir folder;
    for (const auto& testCase : cases) {
        const QString path = folder.filePath(QString::fromLatin1(testCase.name));
        const Result<void> written = HtmlSitemapWriter::write(sitemap, testCase.layout, path);
        ASSERT_TRUE(written.ok()) << testCase.name << ": " << written.error().message.toStdString();
        expectGolden(fileBytes(path), QString::fromLatin1(testCase.name));
    }
    EXPECT_EQ(HtmlSitemapWriter::layoutFor(1), HtmlSitemapWriter::Layout::Hierarchical);
    EXPECT_EQ(HtmlSitemapWriter::layoutFor(0), HtmlSitemapWriter::Layout::Flat);
    EXPECT_EQ(HtmlSitemapWriter::layoutFor(2), HtmlSitemapWriter::Layout::Flat);
}

// Without pages, or when the file cannot be written, the export says so and the file in place is
// left as it was.
TEST_F(SitemapFixture, FailedSitemapExportsLeaveTheFileInPlace)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sitemap.html"));
    {
        QFile previous(path);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly) && previous.write("previous") == 8);
    }
    setPages({ page("gone").withStatus("404 Not Found") });
    const QList<CsvSitemapWriter::Column> columns = { { "actualurl", "URL" } };
    const auto csv = [&](const QString& to) {
        return CsvSitemapWriter::write(sitemap, columns, CsvSitemapWriter::Priorities::Shown, to);
    };
    const auto html
        = [&](const QString& to) { return HtmlSitemapWriter::write(sitemap, HtmlSitemapWriter::Layout::Flat, to); };

    Result<void> written = csv(path);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::InvalidInput);
    written = html(path);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(fileBytes(path), QByteArray("previous"));

    setPages({ page("") });
    const QString unwritable = folder.filePath(QStringLiteral("missing/sitemap.csv"));
    written = csv(unwritable);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::Io);
    written = html(unwritable);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::Io);
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}
