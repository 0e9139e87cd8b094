#include "SpellingFixture.h"

#include "lists/TableWriterOptions.h"
#include "platform/AppPaths.h"
#include "seo/spelling/SpellingCountUpdator.h"
#include "seo/spelling/TrvlnSpellingManager.h"

#include <QDir>

class SpellingExportsTest : public SpellingFixture {
protected:
    SpellingExportsTest()
    {
        manager.setDefaults(&defaults);
        manager.setChecks([this] { return checks; });
        manager.setWriterOptions(options);
        manager.pageTableLayout().setColumns(
            { { "actualurl", "URL" }, { "spelling", "Spelling" }, { "grammar", "Grammar" } });
    }

    /// `count` pages with errors, numbered from 0.
    void loadPages(int count)
    {
        QList<KstvUrl*> list;
        for (int i = 0; i < count; ++i)
            list.append(page(QStringLiteral("http://127.0.0.1/page%1.html").arg(i), QString(), i + 1, i % 2));
        manager.clear();
        manager.setCollection(list);
    }

    TrvlnSpellingManager::Checks checks { true, true };
    TableWriterOptions options;
    SpellingCountUpdator updator;
    TrvlnSpellingManager manager { updator };
};

// The by-page CSV has a header line and one quoted line per page; with "sampleReports" at most 10
// data lines. It writes the counts even when a switch is off.
TEST_F(SpellingExportsTest, ByPageCsv)
{
    loadPages(2);
    checks = { true, false };
    EXPECT_EQ(manager.exportSpellingAsCSV(),
        "\"URL\",\"Spelling\",\"Grammar\"\n"
        "\"http://127.0.0.1/page0.html\",\"1\",\"0\"\n"
        "\"http://127.0.0.1/page1.html\",\"2\",\"1\"\n");

    const struct {
        int pages;
        bool sample;
        int lines;
    } cases[] = { { 40, true, 11 }, { 40, false, 41 }, { 3, true, 4 }, { 0, true, 1 } };
    for (const auto& c : cases) {
        loadPages(c.pages);
        options.sampleReports = c.sample;
        manager.setWriterOptions(options);
        const QString csv = manager.exportSpellingAsCSV();
        EXPECT_EQ(csv.count(u'\n'), c.lines) << c.pages << " pages, sample " << c.sample;
        EXPECT_TRUE(csv.startsWith("\"URL\",")) << csv.left(40).toStdString();
    }
}

// The by-page HTML is one page with the style block and one table: rows alternate plain and "alt",
// addresses are links shortened in the middle, and a count whose switch is off is empty.
TEST_F(SpellingExportsTest, ByPageHtml)
{
    loadPages(3);
    KstvUrl* longPage = page(QStringLiteral("http://127.0.0.1/a/rather/long/path/to/a/page/with/errors.html"), {}, 1);
    manager.setCollection({ pages[0].get(), pages[1].get(), longPage });
    checks = { true, false };
    const QString html = manager.exportSpellingAsHTML();
    EXPECT_TRUE(html.startsWith("<html><head><title>Data Export from Tarvelin</title><meta http-equiv=\"Content-Type\" "
                                "content=\"text/html; charset=UTF-8\" /></head><body><style> table{"))
        << html.left(200).toStdString();
    EXPECT_TRUE(html.endsWith("</table><br /></body></html>"));
    EXPECT_TRUE(html.contains("<th class = actualurl>URL</th>"));
    EXPECT_TRUE(html.contains("<tr><td class = actualurl ><a href = \"http://127.0.0.1/page0.html\" >"));
    EXPECT_TRUE(html.contains("<td class = \"spelling alt\" >2</td><td class = \"grammar alt\" ></td>"));
    EXPECT_TRUE(html.contains(
        "<td class = spelling >1</td><td class = grammar ></td></tr><tr><td class = \"actualurl alt\" >"));
    EXPECT_TRUE(html.contains(">http://127.0.0.1/a/rath.../to/a/page/with/errors.html</a>")) << html.toStdString();
}

// The by-word CSV and HTML write the outline as shown: a collapsed word is one line, an expanded
// one is followed by its pages with a tab (a space in HTML) in the word column. An empty outline
// exports nothing.
TEST_F(SpellingExportsTest, ByWordExports)
{
    EXPECT_EQ(manager.exportWordsAsHTML(), "");
    KstvUrl* one = page(QStringLiteral("http://127.0.0.1/one"), {}, 1);
    KstvUrl* two = page(QStringLiteral("http://127.0.0.1/two"), {}, 1);
    manager.setCollection({ one, two });
    manager.setMisspelledWords(MisspelledWords({ { "zorp", { one, two } }, { "Ablo", { two } } }));
    EXPECT_EQ(manager.exportWordsAsCSV(),
        "\"Word\",\"Occurrences and pages\"\n\"Ablo\",\"occurs on 1 page\"\n\"zorp\",\"occurs on 2 pages\"\n");
    EXPECT_EQ(manager.getmisspelledWordReportAllExanded(),
        "\"Word\",\"Occurrences and pages\"\n\"Ablo\",\"occurs on 1 page\"\n\"\t\",\"http://127.0.0.1/two\"\n"
        "\"zorp\",\"occurs on 2 pages\"\n\"\t\",\"http://127.0.0.1/one\"\n\"\t\",\"http://127.0.0.1/two\"\n");

    const QString html = manager.exportWordsAsHTML();
    EXPECT_TRUE(html.startsWith("<html><head><title>Data Export from Kestrovan</title>"));
    EXPECT_TRUE(html.contains("<body><style> table{"));
    EXPECT_TRUE(html.contains("<td class = \"duffword alt\" >&nbsp;&nbsp;</td><td class = \"url alt\" ><a href = "
                              "\"http://127.0.0.1/two\" >http://127.0.0.1/two</a></td>"))
        << html.toStdString();
}

// The report fragments count pages (not single errors) from the results themselves: a switch that
// is off gives 0, and a recount shows in the next fragment.
TEST_F(SpellingExportsTest, ReportFragments)
{
    loadPages(4);
    EXPECT_EQ(manager.getBadSpellingAndGrammarShortSummary(),
        "<h1>Spelling &amp; grammar</h1>\n<p>4 page(s) included, 4 spelling issues, 2 grammar issues</p>\n");
    EXPECT_EQ(
        manager.getBadSpellingShortSummary(), "<h1>Spelling</h1>\n<p>4 page(s) included, 4 with spelling issues</p>\n");

    checks = { true, false };
    pages[0]->setSpellingCount(0);
    manager.clearSpellingCollection();
    EXPECT_EQ(manager.getBadSpellingAndGrammarShortSummary(),
        "<h1>Spelling &amp; grammar</h1>\n<p>4 page(s) included, 3 spelling issues, 0 grammar issues</p>\n");
}

// An export is written whole as UTF-8; a path that cannot be written is an error.
TEST_F(SpellingExportsTest, SavingAnExport)
{
    const QString path = QDir(home.path()).filePath("export.csv");
    ASSERT_TRUE(TrvlnSpellingManager::saveExport(path, QStringLiteral("\"Wörd\"\n")).ok());
    EXPECT_EQ(AppPaths::readFile(path).value(), QStringLiteral("\"Wörd\"\n").toUtf8());
    EXPECT_FALSE(TrvlnSpellingManager::saveExport(path + "/inside.csv", "x").ok());
}
