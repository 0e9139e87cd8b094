#include "SeoFixture.h"

#include "seo/view/SeoRadarChartDisplay.h"
#include "views/charts/RadarChart.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

/// Translates one text of the main table.
class OneTextTranslator final : public QTranslator {
public:
    OneTextTranslator(QString english, QString translated)
        : m_english(std::move(english))
        , m_translated(std::move(translated))
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QLatin1String(source) == m_english ? m_translated : QString();
    }

private:
    QString m_english;
    QString m_translated;
};

}

class SeoSummaryTest : public SeoFixture {
protected:
    KstvUrl* addPage(const QString& title, std::int64_t size,
        const QString& description = QStringLiteral("A description well within the limits."))
    {
        PageSpec spec;
        spec.url = pageUrl(m_next++);
        spec.title = title;
        spec.size = size;
        spec.description = description;
        KstvUrl* page = makePage(spec);
        engine.add(page);
        return page;
    }

    int m_next = 0;
};

// Three self-canonical pages titled alike with sizes 1000, 1000 and 2000 form one possible-
// duplicate group of all three; equal titles of different sizes only a title group; a page whose
// canonical names another URL is in no group and counts nowhere.
TEST_F(SeoSummaryTest, DuplicateGroups)
{
    KstvUrl* a = addPage(QStringLiteral("Same"), 1000);
    KstvUrl* b = addPage(QStringLiteral("Same"), 1000);
    KstvUrl* c = addPage(QStringLiteral("Same"), 2000);
    KstvUrl* d = addPage(QStringLiteral("Twin"), 500, QStringLiteral("A shared description, long enough."));
    KstvUrl* e = addPage(QStringLiteral("Twin"), 600, QStringLiteral("A shared description, long enough."));
    PageSpec elsewhere;
    elsewhere.url = pageUrl(99);
    elsewhere.title = QStringLiteral("Twin");
    elsewhere.size = 500;
    elsewhere.canonical = pageUrl(3);
    KstvUrl* f = makePage(elsewhere);
    engine.add(f);
    KstvUrl* g = addPage(QString(), 700);
    KstvUrl* h = addPage(QString(), 700);

    // Counted without the tables, then again from the tables once they are asked for.
    const auto expectCounts = [this](const char* how) {
        engine.getShortSummary();
        EXPECT_EQ(engine.counters().possduplicates, 5) << how; // a, b, c, g, h
        EXPECT_EQ(engine.counters().duplicatetitle, 5) << how; // a, b, c, d, e
        EXPECT_EQ(engine.counters().duplicatedesc, 7) << how; // all but f
    };
    expectCounts("without tables");

    const auto duplicates = engine.getDuplicates();
    EXPECT_EQ(duplicates.value(QStringLiteral("Same")), (QList<KstvUrl*> { a, b, c }));
    EXPECT_FALSE(duplicates.contains(QStringLiteral("Twin")));
    EXPECT_EQ(duplicates.value(QString()), (QList<KstvUrl*> { g, h }));
    EXPECT_EQ(duplicates.size(), 2);

    const auto titles = engine.getDuplicateTitles();
    EXPECT_EQ(titles.value(QStringLiteral("Same")), (QList<KstvUrl*> { a, b, c }));
    EXPECT_EQ(titles.value(QStringLiteral("Twin")), (QList<KstvUrl*> { d, e }));
    EXPECT_FALSE(titles.contains(QString()));

    const auto descriptions = engine.getDuplicateDescriptions();
    EXPECT_EQ(descriptions.value(QStringLiteral("A shared description, long enough.")), (QList<KstvUrl*> { d, e }));
    EXPECT_EQ(descriptions.value(QStringLiteral("A description well within the limits.")),
        (QList<KstvUrl*> { a, b, c, g, h }));

    expectCounts("from the tables");
}

// A table asked for during a scan is built again once more pages have come.
TEST_F(SeoSummaryTest, GroupTablesFollowNewPages)
{
    KstvUrl* first = addPage(QStringLiteral("Same"), 1000);
    EXPECT_EQ(engine.getDuplicateTitles().value(QStringLiteral("Same")), QList<KstvUrl*> { first });
    EXPECT_TRUE(engine.getDuplicates().isEmpty());
    KstvUrl* second = addPage(QStringLiteral("Same"), 1000);
    EXPECT_EQ(engine.getDuplicateTitles().value(QStringLiteral("Same")), (QList<KstvUrl*> { first, second }));
    EXPECT_EQ(engine.getDuplicates().value(QStringLiteral("Same")), (QList<KstvUrl*> { first, second }));
}

// Every line in its order and words, the keyword and image lines by what was checked, and the CSV
// with the same rows; asking twice gives the same.
TEST_F(SeoSummaryTest, SummaryTextAndCsv)
{
    host.countKeywords = true;
    host.images = true;
    const QList<std::function<void(PageSpec&)>> pages {
        [](PageSpec& p) { p.title.clear(); },
        [](PageSpec& p) { p.description.clear(); },
        [](PageSpec& p) { p.title = QString(70, u't'); },
        [](PageSpec& p) { p.description = QStringLiteral("short"); },
        [](PageSpec& p) { p.keywordStuffed = true; },
        [](PageSpec& p) { p.words = 12; },
        [](PageSpec& p) { p.links = 101; },
        [](PageSpec& p) { p.noindex = true; },
        [](PageSpec& p) { p.redirects = 5; },
        [](PageSpec& p) {
            p.images = { QStringLiteral("[alt]: "), QStringLiteral("[alt]: a cat"), QStringLiteral("logo") };
        },
    };
    for (qsizetype i = 0; i < pages.size(); ++i) {
        PageSpec spec;
        spec.url = pageUrl(int(i));
        spec.title = QStringLiteral("Title %1").arg(i);
        spec.description = QStringLiteral("Description number %1, long enough here.").arg(i);
        spec.size = 1000 + i;
        pages.at(i)(spec);
        engine.add(makePage(spec));
    }
    engine.incMixedContent();

    const QString expected = QStringLiteral("1 pages without title\n"
                                            "1 pages without description\n"
                                            "1 pages with long title\n"
                                            "1 pages with long or short description\n"
                                            "1 pages with high keyword density\n"
                                            "1 pages with thin content\n"
                                            "1 pages with more than 100 links\n"
                                            "1 pages with mixed content\n"
                                            "1 images with no alt text\n"
                                            "1 pages with robots noindex\n"
                                            "1 pages with redirect chain\n");
    EXPECT_EQ(engine.getShortSummary(), expected);
    EXPECT_EQ(engine.getShortSummary(), expected);
    EXPECT_EQ(engine.getShortSummaryAsCSV(),
        QStringLiteral("count,test\n"
                       "1,pages without title\n"
                       "1,pages without description\n"
                       "1,pages with long title\n"
                       "1,pages with long or short description\n"
                       "1,pages with high keyword density\n"
                       "1,pages with thin content\n"
                       "1,pages with more than 100 links\n"
                       "1,pages with mixed content\n"
                       "1,images with no alt text\n"
                       "1,pages with robots noindex\n"
                       "1,pages with redirect chain\n"));

    host.countKeywords = false;
    host.images = false;
    const QString unchecked = engine.getShortSummary();
    EXPECT_TRUE(unchecked.contains(QStringLiteral(
        "1 pages with long or short description\nkeyword density not checked\n1 pages with thin content\n")));
    EXPECT_TRUE(unchecked.contains(
        QStringLiteral("1 pages with mixed content\nimages not checked\n1 pages with robots noindex\n")));
    EXPECT_FALSE(unchecked.contains(QStringLiteral("keyword density\n")));
    const QString csv = engine.getShortSummaryAsCSV();
    EXPECT_FALSE(csv.contains(QStringLiteral("keyword")));
    EXPECT_FALSE(csv.contains(QStringLiteral("images")));
    EXPECT_TRUE(csv.contains(QStringLiteral("1,pages with long or short description\n1,pages with thin content\n")));
}

// The image list holds, page by page, the images whose text carries the alt marker and those
// without an alt attribute (an empty text); an empty alt text and a missing one both count as none.
TEST_F(SeoSummaryTest, ImageList)
{
    host.images = true;
    EXPECT_FALSE(engine.hasImageCollection());
    PageSpec spec;
    spec.url = pageUrl(0);
    spec.images = { QStringLiteral("[alt]: "), QStringLiteral("no marker"), QStringLiteral("[alt]: x") };
    KstvUrl* first = makePage(spec);
    spec.url = pageUrl(1);
    // The empty link text is an image without an alt attribute.
    spec.images = { QStringLiteral("[alt]:"), QString(), QStringLiteral("[alt]: A harbour at dusk") };
    KstvUrl* second = makePage(spec);
    engine.add(first);
    engine.add(second);

    engine.getShortSummary();
    const QList<KstvLinkInstance*> images = engine.getImageCollection();
    QStringList texts;
    for (const KstvLinkInstance* image : images)
        texts << image->linkText();
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("[alt]: "), QStringLiteral("[alt]: x"), QStringLiteral("[alt]:"), QString(),
            QStringLiteral("[alt]: A harbour at dusk") }));
    EXPECT_EQ(images.first()->parent(), first);
    EXPECT_EQ(engine.counters().noalt, 3);
    EXPECT_TRUE(engine.getShortSummary().contains(QStringLiteral("3 images with no alt text\n")));
}

// With no pages the text names only the checks not made, the summary chart holds the single 100
// and draws nothing but its background, and the CSV is its header.
TEST_F(SeoSummaryTest, EmptyCollection)
{
    auto chart = std::make_shared<RadarChart>();
    engine.setSeoRadarChart(std::make_shared<SeoRadarChartDisplay>(chart));
    EXPECT_EQ(engine.getShortSummary(), QStringLiteral("keyword density not checked\nimages not checked\n"));
    EXPECT_EQ(engine.getShortSummaryAsCSV(), QStringLiteral("count,test\n"));
    EXPECT_EQ(chart->getCurrentPercentages(), QList<float> { 100.0f });
    EXPECT_FALSE(engine.getseoRadarChartPNGImage().isEmpty());
}

// The summary chart: every problem as a share of the pages, keywords and images as checked, the
// images without alt text as a share of the image list.
TEST_F(SeoSummaryTest, SummaryChart)
{
    EXPECT_TRUE(engine.getseoRadarChartPNGImage().isEmpty());
    auto chart = std::make_shared<RadarChart>();
    engine.setSeoRadarChart(std::make_shared<SeoRadarChartDisplay>(chart));
    host.countKeywords = true;
    host.images = true;
    PageSpec spec;
    spec.url = pageUrl(0);
    spec.title.clear();
    spec.images = { QStringLiteral("[alt]: "), QStringLiteral("[alt]: a"), QStringLiteral("[alt]: b"),
        QStringLiteral("[alt]: c") };
    engine.add(makePage(spec));
    spec.url = pageUrl(1);
    spec.title = QStringLiteral("Titled");
    spec.description = QStringLiteral("Another description within the limits.");
    spec.images.clear();
    engine.add(makePage(spec));
    engine.getShortSummary();
    EXPECT_EQ(chart->getCurrentPercentages(),
        (QList<float> { 50.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 25.0f }));
}

// A translated label holding a comma is quoted in the CSV, never split into two fields.
TEST_F(SeoSummaryTest, CsvQuotesASeparatorInALabel)
{
    OneTextTranslator translator(QStringLiteral("pages without title"), QStringLiteral("pages, untitled"));
    QCoreApplication::installTranslator(&translator);
    PageSpec spec;
    spec.url = pageUrl(0);
    spec.title.clear();
    engine.add(makePage(spec));
    engine.getShortSummary();
    const QString csv = engine.getShortSummaryAsCSV();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(csv, QStringLiteral("count,test\n1,\"pages, untitled\"\n"));
}
