#include "sitemap/XmlSitemapWriter.h"

#include "SitemapTestPages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

namespace {

const QString schemaFolder = QStringLiteral(TARVELIN_TEST_DATA "/schema");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// xmllint's verdict on `path` against one of the test schemas; empty when the file is valid.
QString schemaProblems(const QString& path, const QString& schema)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return QStringLiteral("xmllint is missing (package libxml2-utils)");
    QProcess check;
    check.start(xmllint, { QStringLiteral("--noout"), QStringLiteral("--schema"), schemaFolder + u'/' + schema, path });
    if (!check.waitForFinished(120000))
        return QStringLiteral("xmllint did not finish");
    return check.exitCode() == 0 ? QString() : QString::fromLocal8Bit(check.readAllStandardError());
}

SitemapPage numberedPage(int index)
{
    SitemapPage page;
    page.url = QStringLiteral("https://example.com/page/%1").arg(index);
    page.priority = QStringLiteral("0.5");
    page.changeFrequency = QStringLiteral("weekly");
    return page;
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// A sitemap holds at most 50,000 URL entries per document: one more page splits it into full
// chunks and a last one, with an index at the chosen location that lists every chunk file by
// name, dated today. Every document is valid, and nothing else is left beside them.
TEST(XmlSitemapWriter, SplitsIntoChunksOfFiftyThousandEntries)
{
    const struct {
        int pages;
        QList<int> entriesPerChunk;
    } cases[] = {
        { 1, { 1 } },
        { 50000, { 50000 } },
        { 50001, { 50000, 1 } },
        { 120000, { 50000, 50000, 20000 } },
    };
    for (const auto& testCase : cases) {
        QTemporaryDir folder;
        const QString location = folder.filePath(QStringLiteral("sitemap.xml"));
        GeneratedSitemapPages pages(testCase.pages, [](int index, SitemapPage& page) { page = numberedPage(index); });
        const XmlSitemapFiles files = XmlSitemapWriter::write(pages, location, {});
        const QString context = QStringLiteral("%1 pages").arg(testCase.pages);

        ASSERT_TRUE(files.failures.isEmpty())
            << context.toStdString() << ": " << files.failures.join(u'\n').toStdString();
        ASSERT_EQ(files.chunkCount, testCase.entriesPerChunk.size()) << context.toStdString();
        if (files.chunkCount == 1) {
            EXPECT_EQ(files.writtenFiles, QStringList { location });
            EXPECT_EQ(folderEntries(folder.path()), QStringList { "sitemap.xml" }) << context.toStdString();
            EXPECT_EQ(readAll(location).count("<url>"), testCase.pages);
            EXPECT_EQ(schemaProblems(location, QStringLiteral("sitemap.xsd")), QString());
            continue;
        }
        QStringList names;
        QStringList expectedFiles { location };
        QString expectedIndex
            = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n\n");
        for (int chunk = 1; chunk <= files.chunkCount; ++chunk) {
            const QString name = QStringLiteral("sitemap-%1.xml").arg(chunk);
            names.append(name);
            expectedFiles.append(folder.filePath(name));
            expectedIndex += QStringLiteral("<sitemap>\n<loc>%1</loc>\n<lastmod>%2</lastmod>\n</sitemap>\n")
                                 .arg(name, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            const QByteArray document = readAll(folder.filePath(name));
            EXPECT_EQ(document.count("<url>"), testCase.entriesPerChunk[chunk - 1])
                << context.toStdString() << ", " << name.toStdString();
            // The pages keep their order across the chunks.
            const int firstPage = chunk == 1 ? 0 : (chunk - 1) * XmlSitemapWriter::maxEntriesPerChunk;
            EXPECT_TRUE(document.contains("<loc>https://example.com/page/" + QByteArray::number(firstPage) + "</loc>"))
                << name.toStdString();
            EXPECT_EQ(schemaProblems(folder.filePath(name), QStringLiteral("sitemap.xsd")), QString())
                << name.toStdString();
        }
        expectedIndex += u"\n</sitemapindex>";
        EXPECT_EQ(files.writtenFiles, expectedFiles) << context.toStdString();
        EXPECT_EQ(QString::fromUtf8(readAll(location)), expectedIndex) << context.toStdString();
        EXPECT_EQ(schemaProblems(location, QStringLiteral("siteindex.xsd")), QString()) << context.toStdString();
        names.append(QStringLiteral("sitemap.xml"));
        names.sort();
        EXPECT_EQ(folderEntries(folder.path()), names) << context.toStdString();
    }
}

// A chunk closes after the entry that takes its entries past 10,000,000 characters, not before
// it, and not at exactly the limit; the next page opens the next chunk.
TEST(XmlSitemapWriter, ClosesAChunkAfterTheEntryThatPassesTheSizeLimit)
{
    // An entry with only a location is "\t<url>\n\t\t<loc>", the URL, "</loc>\n" and "\t</url>\n".
    constexpr int entryFrame = 29;
    constexpr int ordinaryEntry = 333;
    constexpr int crossingPage = 30000;
    const struct {
        int crossingEntry;
        QList<int> entriesPerChunk;
    } cases[] = {
        // 29,999 ordinary entries and this one make exactly 10,000,001 characters.
        { 10334, { 30000, 2 } },
        // Exactly 10,000,000: the chunk stays open and the next entry passes the limit.
        { 10333, { 30001, 1 } },
    };
    for (const auto& testCase : cases) {
        QTemporaryDir folder;
        const QString location = folder.filePath(QStringLiteral("sitemap.xml"));
        XmlSitemapOptions options;
        options.priority = false;
        options.changeFrequency = false;
        const auto urlOfLength = [](int index, int length) {
            QString url = QStringLiteral("https://example.com/%1/").arg(index);
            return url + QString(length - url.size(), u'x');
        };
        GeneratedSitemapPages pages(crossingPage + 2, [&](int index, SitemapPage& page) {
            page = {};
            page.url
                = urlOfLength(index, (index + 1 == crossingPage ? testCase.crossingEntry : ordinaryEntry) - entryFrame);
        });
        const XmlSitemapFiles files = XmlSitemapWriter::write(pages, location, options);
        ASSERT_EQ(files.chunkCount, testCase.entriesPerChunk.size()) << testCase.crossingEntry;
        for (int chunk = 1; chunk <= files.chunkCount; ++chunk)
            EXPECT_EQ(readAll(XmlSitemapWriter::chunkPath(location, chunk)).count("<url>"),
                testCase.entriesPerChunk[chunk - 1])
                << testCase.crossingEntry << ", chunk " << chunk;
    }
}

// A small site written with each set of choices matches its expected document byte for byte:
// tabs and line ends, "%20" in a page location only, "&", "<" and ">" escaped in every value,
// the namespaces declared once, and templates of the user's own. Set TARVELIN_REWRITE_EXPECTED=1
// to rewrite the expected files after a deliberate change.
TEST(XmlSitemapWriter, WritesTheSmallSiteAsExpected)
{
    // Dates are written in local time; the site's dates are read the same everywhere this way.
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();

    const auto image = [](const char* url, const char* linkText = "") { return SitemapPage::Media { url, linkText }; };
    QList<SitemapPage> site;
    site.append({ "https://example.com/", "Wed, 21 Oct 2015 07:28:00 GMT", "daily", "1.0",
        { image("https://example.com/img/logo.png", "[alt]: Logo <b>&</b> co"),
            image("https://example.com/img/team photo.jpg") },
        { image("https://example.com/media/intro film.mp4") } });
    site.append({ "https://example.com/about us/", "2023-02-01", "weekly", "0.5",
        { image("https://example.com/img/logo.png", "[alt]: Logo <b>&</b> co"),
            image("https://example.com/img/logo.png") },
        { image("https://example.com/media/intro film.mp4") } });
    site.append({ "https://example.com/search?q=a&amp;b=<c>", "soon", "", "0.3", {}, {} });
    site.append({ "https://example.com/caf\u00e9/\x01"
                  "x",
        "", "monthly", "0.9", { image("https://example.com/a.png?x=1&y=2", "[alt]:") }, {} });

    const QString builtIn = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                                           "<!-- created with Tarvelin from https://tarvelin.example/ -->\n"
                                           "\n"
                                           "\n"
                                           "</urlset>");
    XmlSitemapOptions plain;
    plain.templateText = builtIn;
    plain.builtInTemplate = builtIn;
    XmlSitemapOptions media = plain;
    media.images = true;
    media.videos = true;
    XmlSitemapOptions everyOccurrence = media;
    everyOccurrence.uniqueImages = false;
    everyOccurrence.uniqueVideos = false;
    XmlSitemapOptions bare = plain;
    bare.lastModified = false;
    bare.changeFrequency = false;
    bare.priority = false;
    XmlSitemapOptions declaredImages = media;
    declaredImages.videos = false;
    declaredImages.templateText = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
                                                 "xmlns:image=\"http://www.google.com/schemas/sitemap-image/1.1\">\n"
                                                 "</urlset>\n");
    XmlSitemapOptions spacedClosingTag = plain;
    spacedClosingTag.templateText = QStringLiteral("<urlset>\n<!-- mine -->\n</ urlset>");
    XmlSitemapOptions noClosingTag = media;
    noClosingTag.templateText = QStringLiteral("<urlset>\n");

    const struct {
        const char* name;
        const XmlSitemapOptions& options;
        bool valid;
        int imageDeclarations;
        int videoDeclarations;
    } cases[] = {
        { "plain", plain, true, 0, 0 },
        { "media", media, true, 1, 1 },
        { "every-occurrence", everyOccurrence, true, 1, 1 },
        { "bare", bare, true, 0, 0 },
        { "declared-images", declaredImages, true, 1, 0 },
        // The user's own closing tag is kept as written, well-formed or not.
        { "spaced-closing-tag", spacedClosingTag, false, 0, 0 },
        { "no-closing-tag", noClosingTag, true, 1, 1 },
    };
    const bool rewrite = qEnvironmentVariableIntValue("TARVELIN_REWRITE_EXPECTED") == 1;
    for (const auto& testCase : cases) {
        QTemporaryDir folder;
        const QString location = folder.filePath(QStringLiteral("sitemap.xml"));
        SitemapPageList pages(site);
        const XmlSitemapFiles files = XmlSitemapWriter::write(pages, location, testCase.options);
        ASSERT_EQ(files.chunkCount, 1) << testCase.name;
        const QByteArray written = readAll(location);
        const QString expectedPath
            = QStringLiteral(TARVELIN_TEST_DATA "/expected/%1.xml").arg(QLatin1String(testCase.name));
        if (rewrite) {
            QDir().mkpath(QFileInfo(expectedPath).path());
            QFile expected(expectedPath);
            ASSERT_TRUE(expected.open(QIODevice::WriteOnly) && expected.write(written) == written.size())
                << expectedPath.toStdString();
        }
        EXPECT_EQ(written.toStdString(), readAll(expectedPath).toStdString()) << testCase.name;
        EXPECT_EQ(written.count("xmlns:image="), testCase.imageDeclarations) << testCase.name;
        EXPECT_EQ(written.count("xmlns:video="), testCase.videoDeclarations) << testCase.name;
        if (testCase.valid) {
            EXPECT_EQ(schemaProblems(location, QStringLiteral("sitemap.xsd")), QString()) << testCase.name;
        }
    }

    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
}

// No page, no file: a build without pages leaves the folder as it was.
TEST(XmlSitemapWriter, WritesNothingWithoutPages)
{
    QTemporaryDir folder;
    SitemapPageList pages({});
    const XmlSitemapFiles files = XmlSitemapWriter::write(pages, folder.filePath(QStringLiteral("sitemap.xml")), {});
    EXPECT_EQ(files.chunkCount, 0);
    EXPECT_TRUE(files.writtenFiles.isEmpty());
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
}

// A file that cannot be written is reported, and a sitemap already in place stays whole: a
// build replaces it only with a complete new document.
TEST(XmlSitemapWriter, ReportsFilesThatCannotBeWritten)
{
    QTemporaryDir folder;
    const QString missingFolder = folder.filePath(QStringLiteral("missing/sitemap.xml"));
    GeneratedSitemapPages three(3, [](int index, SitemapPage& page) { page = numberedPage(index); });
    const XmlSitemapFiles failed = XmlSitemapWriter::write(three, missingFolder, {});
    EXPECT_EQ(failed.chunkCount, 1);
    EXPECT_TRUE(failed.writtenFiles.isEmpty());
    ASSERT_FALSE(failed.failures.isEmpty());
    EXPECT_TRUE(failed.failures.first().contains(QLatin1String("missing"))) << failed.failures.first().toStdString();

    // The folder of the location is a file: the chunk files and the index all fail, each reported.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    GeneratedSitemapPages many(50001, [](int index, SitemapPage& page) { page = numberedPage(index); });
    const XmlSitemapFiles split = XmlSitemapWriter::write(many, blocked + QStringLiteral("/sitemap.xml"), {});
    EXPECT_EQ(split.chunkCount, 2);
    EXPECT_TRUE(split.writtenFiles.isEmpty());
    EXPECT_GE(split.failures.size(), 3) << split.failures.join(u'\n').toStdString();
}

// The index names each chunk file as written, escaped so that any file name gives valid XML.
TEST(XmlSitemapWriter, EscapesChunkNamesInTheIndex)
{
    EXPECT_EQ(
        XmlSitemapWriter::chunkPath(QStringLiteral("/maps/site.map.xml"), 2), QStringLiteral("/maps/site.map-2.xml"));
    EXPECT_EQ(XmlSitemapWriter::chunkPath(QStringLiteral("/maps/sitemap"), 1), QStringLiteral("/maps/sitemap-1.xml"));
    EXPECT_EQ(XmlSitemapWriter::indexDocument({ QStringLiteral("a&b<1>.xml") }, QDate(2024, 3, 9)),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n\n"
                       "<sitemap>\n<loc>a&amp;b&lt;1&gt;.xml</loc>\n<lastmod>2024-03-09</lastmod>\n</sitemap>\n"
                       "\n</sitemapindex>"));
}
