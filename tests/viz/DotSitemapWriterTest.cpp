#include "DotTestPages.h"

#include "viz/DotSitemapWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Graphviz's verdict on `text`; empty when it lays the graph out as SVG.
QString graphvizProblems(const QString& text)
{
    const QString dot = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (dot.isEmpty())
        return QStringLiteral("dot is missing (package graphviz)");
    QProcess check;
    check.start(dot, { QStringLiteral("-Tsvg") });
    check.write(text.toUtf8());
    check.closeWriteChannel();
    if (!check.waitForFinished(120000))
        return QStringLiteral("dot did not finish");
    const QByteArray svg = check.readAllStandardOutput();
    if (check.exitCode() != 0 || !svg.contains("<svg"))
        return QString::fromLocal8Bit(check.readAllStandardError());
    return QString();
}

struct GraphCase {
    const char* name;
    std::function<DotTestPages()> pages;
    DotSitemapOptions options;
};

QList<GraphCase> graphCases()
{
    DotSitemapOptions colour;
    colour.colour = true;
    DotSitemapOptions clean;
    clean.clean = true;
    DotSitemapOptions firstLevel;
    firstLevel.depthLimit = 1;
    DotSitemapOptions all;
    all.colour = true;
    all.clean = true;
    all.depthLimit = 3;
    return {
        { "plain", [] { return smallSite(); }, {} },
        // Every edge leaving a page takes its colour from that page's depth, whatever the target's.
        { "colour", [] { return smallSite(); }, colour },
        // Only links to deeper pages: no self link, no link back up or across a level.
        { "clean", [] { return smallSite(); }, clean },
        // Only the starting page's links.
        { "first-level", [] { return smallSite(); }, firstLevel },
        { "all-options", [] { return smallSite(); }, all },
        // The port stays in front of each path; the home page keeps only the port and "/".
        { "port", [] { return smallSite(QStringLiteral("http://127.0.0.1:8080")); }, {} },
        { "no-links",
            [] {
                return DotTestPages({ { QStringLiteral("https://example.com/"), 0, { 5, -1 } },
                    { QStringLiteral("https://example.com/a"), 1, {} } });
            },
            {} },
        { "escaped", [] { return awkwardSite(); }, colour },
    };
}

} // namespace

// The graph text for a small site, byte for byte: CR line ends, the graph named by the home
// page's URL, nodes by their paths, and the colour, clean-up and depth-limit choices.
// TARVELIN_REWRITE_EXPECTED=1 writes the expected files from the output.
TEST(DotSitemapWriter, WritesTheExpectedGraphs)
{
    const bool rewrite = qEnvironmentVariableIntValue("TARVELIN_REWRITE_EXPECTED") == 1;
    for (const GraphCase& testCase : graphCases()) {
        const std::optional<QString> text = DotSitemapWriter::write(testCase.pages(), testCase.options);
        ASSERT_TRUE(text.has_value()) << testCase.name;
        const QByteArray written = text->toUtf8();
        const QString expectedPath
            = QStringLiteral(TARVELIN_TEST_DATA "/expected/%1.dot").arg(QLatin1String(testCase.name));
        if (rewrite) {
            QDir().mkpath(QFileInfo(expectedPath).path());
            QFile expected(expectedPath);
            ASSERT_TRUE(expected.open(QIODevice::WriteOnly) && expected.write(written) == written.size())
                << expectedPath.toStdString();
        }
        EXPECT_EQ(written.toStdString(), readBytes(expectedPath).toStdString()) << testCase.name;
        EXPECT_FALSE(written.contains('\n')) << testCase.name;
    }
}

// Graphviz itself lays out every graph the writer makes, whatever the URLs hold.
TEST(DotSitemapWriter, WritesGraphsGraphvizAccepts)
{
    for (const GraphCase& testCase : graphCases()) {
        const std::optional<QString> text = DotSitemapWriter::write(testCase.pages(), testCase.options);
        ASSERT_TRUE(text.has_value()) << testCase.name;
        EXPECT_EQ(graphvizProblems(*text), QString()) << testCase.name;
    }
}

// A page set without pages gives no text at all, so no empty graph is exported or drawn.
TEST(DotSitemapWriter, WritesNothingWithoutPages)
{
    EXPECT_FALSE(DotSitemapWriter::write(DotTestPages({}), {}).has_value());
}

TEST(DotSitemapWriter, NamesNodesByWhatFollowsTheHost)
{
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        { "http://example.com/", "http://example.com/" },
        { "http://example.com", "http://example.com" },
        { "http://example.com/a", "/a" },
        { "http://example.com/?q", "/?q" },
        { "http://example.com?q=1", "?q=1" },
        { "https://EXAMPLE.com/Dir/Page.html#top", "/Dir/Page.html#top" },
        { "https://example.com:8443/a?b=c", ":8443/a?b=c" },
        { "http://example.com:8080/", ":8080/" },
        { "http://[::1]:8080/a", ":8080/a" },
        { "http://bücher.example/ä", "/ä" },
        // Without its host, the user part would read as part of the path.
        { "http://user@example.com/a", "http://user@example.com/a" },
        { "mailto:someone@example.com", "mailto:someone@example.com" },
        { "not a url", "not a url" },
        { "://example.com/a", "://example.com/a" },
        { "", "" },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(DotSitemapWriter::nodeName(QString::fromUtf8(testCase.url)), QString::fromUtf8(testCase.name))
            << testCase.url;
    }
}

// The export is written whole as UTF-8; a location that cannot take it is reported.
TEST(DotSitemapWriter, SavesTheTextAsUtf8)
{
    QTemporaryDir folder;
    const QString text = QStringLiteral("digraph \"http://example.com/\" {\r\"/ä\" -> \"/b\";\r}");
    const QString path = folder.filePath(QStringLiteral("site.dot"));
    EXPECT_TRUE(DotSitemapWriter::save(text, path).ok());
    EXPECT_EQ(readBytes(path), text.toUtf8());

    const Result<void> failed = DotSitemapWriter::save(text, folder.filePath(QStringLiteral("missing/site.dot")));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, ErrorKind::Io);
    EXPECT_TRUE(failed.error().message.contains(QLatin1String("missing"))) << failed.error().message.toStdString();
}
