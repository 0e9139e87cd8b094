#include "SeoFixture.h"

#include "seo/view/SeoRadarChartDisplay.h"
#include "views/charts/RadarChart.h"

#include <functional>

namespace {

QString repeated(int length) { return QString(length, u'x'); }

struct CounterCase {
    const char* name;
    std::function<void(SeoFixture::PageSpec&)> change;
    std::function<void(SeoCounters&)> expected;
};

}

using SeoEngineTest = SeoFixture;

// Each threshold at and just past its boundary, on one page each, with the default thresholds;
// the links of a page arrive either before it is offered (saved data) or after (a scan).
TEST_F(SeoEngineTest, CountersAtTheThresholds)
{
    const QList<CounterCase> cases {
        { "title of 60", [](PageSpec& p) { p.title = repeated(60); }, [](SeoCounters&) {} },
        { "title of 61", [](PageSpec& p) { p.title = repeated(61); }, [](SeoCounters& c) { c.titlelength = 1; } },
        { "no title", [](PageSpec& p) { p.title.clear(); }, [](SeoCounters& c) { c.notitle = 1; } },
        { "description of 29", [](PageSpec& p) { p.description = repeated(29); },
            [](SeoCounters& c) { c.metadesclength = 1; } },
        { "description of 30", [](PageSpec& p) { p.description = repeated(30); }, [](SeoCounters&) {} },
        { "description of 200", [](PageSpec& p) { p.description = repeated(200); }, [](SeoCounters&) {} },
        { "description of 201", [](PageSpec& p) { p.description = repeated(201); },
            [](SeoCounters& c) { c.metadesclength = 1; } },
        { "no description", [](PageSpec& p) { p.description.clear(); }, [](SeoCounters& c) { c.nodesc = 1; } },
        { "100 links", [](PageSpec& p) { p.links = 100; }, [](SeoCounters&) {} },
        { "101 links", [](PageSpec& p) { p.links = 101; }, [](SeoCounters& c) { c.toomanylinks = 1; } },
        { "249 words", [](PageSpec& p) { p.words = 249; }, [](SeoCounters& c) { c.thincontent = 1; } },
        { "250 words", [](PageSpec& p) { p.words = 250; }, [](SeoCounters&) {} },
        { "words never counted", [](PageSpec& p) { p.words = -1; }, [](SeoCounters&) {} },
        { "3 redirects", [](PageSpec& p) { p.redirects = 3; }, [](SeoCounters&) {} },
        { "4 redirects", [](PageSpec& p) { p.redirects = 4; }, [](SeoCounters& c) { c.redirectchain = 1; } },
        { "keyword stuffed", [](PageSpec& p) { p.keywordStuffed = true; },
            [](SeoCounters& c) { c.keywordstuffed = 1; } },
        { "noindex, thin and untitled",
            [](PageSpec& p) {
                p.noindex = true;
                p.words = 10;
                p.title.clear();
            },
            [](SeoCounters& c) {
                c.pagesExcludedNoIndex = 1;
                c.thincontent = 1;
                c.notitle = 1;
            } },
    };
    for (const bool linksAfterOffer : { false, true }) {
        for (const CounterCase& test : cases) {
            engine.clear();
            PageSpec spec;
            spec.url = pageUrl(0);
            test.change(spec);
            const int links = spec.links;
            if (linksAfterOffer)
                spec.links = 0;
            KstvUrl* page = makePage(spec);
            engine.add(page);
            if (linksAfterOffer) {
                addLinks(page, links);
                engine.linksWereWalked(page);
            }
            SeoCounters expected;
            test.expected(expected);
            EXPECT_EQ(engine.counters(), expected) << test.name << (linksAfterOffer ? ", links after the offer" : "");
            EXPECT_EQ(engine.getCollection(), QList<KstvUrl*> { page }) << test.name;
        }
    }
}

// Two links that end on one final URL give one page; the second is refused unchecked, though its
// four-hop chain still counts.
TEST_F(SeoEngineTest, OnePagePerActualUrl)
{
    PageSpec first;
    first.url = pageUrl(1);
    first.redirects = 1;
    first.title.clear();
    KstvUrl* reached = makePage(first);
    PageSpec second = first;
    second.redirects = 4;
    KstvUrl* again = makePage(second);
    // Both end on "<url>/final".
    ASSERT_EQ(reached->getActualLinkUrl(), again->getActualLinkUrl());

    engine.add(reached);
    engine.add(again);
    EXPECT_EQ(engine.getCollection(), QList<KstvUrl*> { reached });
    EXPECT_EQ(engine.counters().notitle, 1);
    EXPECT_EQ(engine.counters().redirectchain, 1);
}

// A threshold key without any value takes the registered value, never 0; a changed default
// applies to the pages that follow.
TEST_F(SeoEngineTest, ThresholdsFallBackAndFollowChanges)
{
    ASSERT_FALSE(defaults.hasValueForKey(QStringLiteral("metaTitleMax")));
    EXPECT_EQ(engine.thresholds(), SeoThresholds());

    PageSpec spec;
    spec.url = pageUrl(0);
    spec.title = QStringLiteral("Eleven char");
    engine.add(makePage(spec));
    EXPECT_EQ(engine.counters().titlelength, 0);

    defaults.set(QStringLiteral("metaTitleMax"), QStringLiteral("10"));
    defaults.set(QStringLiteral("maxThinContent"), QStringLiteral("600"));
    spec.url = pageUrl(1);
    engine.add(makePage(spec));
    EXPECT_EQ(engine.counters().titlelength, 1);
    EXPECT_EQ(engine.counters().thincontent, 1);
}

// Clearing hands out a new empty collection and leaves the old one with its holders.
TEST_F(SeoEngineTest, ClearLeavesHandedOutCollections)
{
    PageSpec spec;
    spec.url = pageUrl(0);
    spec.title.clear();
    KstvUrl* page = makePage(spec);
    engine.add(page);
    engine.addWordsForLCurl({ QStringLiteral("teh") }, page);
    const QList<KstvUrl*> handedOut = engine.getCollection();

    engine.clear();
    EXPECT_TRUE(engine.getCollection().isEmpty());
    EXPECT_EQ(handedOut, QList<KstvUrl*> { page });
    EXPECT_EQ(engine.counters(), SeoCounters());
    EXPECT_FALSE(engine.getMisspelledWordDictionary().has_value());
    EXPECT_FALSE(engine.hasImageCollection());
    // The page is accepted again after a clear.
    engine.add(page);
    EXPECT_EQ(engine.getTotalPageCount(), 1);
}

// The pages-checked text by finish action.
TEST_F(SeoEngineTest, PagesCheckedText)
{
    struct Case {
        FinishAction action;
        int pages;
        const char* text;
    };
    using enum FinishAction;
    for (const Case& test : { Case { PageSearch, 1, "1 page found" }, Case { PageSearch, 0, "0 pages found" },
             Case { PageSearch, 2, "2 pages found" }, Case { PlainScan, 1, "1 page(s) scanned" },
             Case { EndOfScanActions, 3, "3 page(s) scanned" } }) {
        engine.clear();
        host.finishAction = test.action;
        for (int i = 0; i < test.pages; ++i) {
            PageSpec spec;
            spec.url = pageUrl(i);
            engine.add(makePage(spec));
        }
        engine.incNumberDone();
        EXPECT_EQ(host.pagesChecked.last(), QLatin1String(test.text))
            << finishActionCode(test.action) << " " << test.pages;
    }
}

// The dictionary exists once spelling reported anything; a page reported twice for a word is
// listed once under it.
TEST_F(SeoEngineTest, MisspelledWords)
{
    EXPECT_FALSE(engine.getMisspelledWordDictionary().has_value());
    PageSpec spec;
    spec.url = pageUrl(0);
    KstvUrl* first = makePage(spec);
    spec.url = pageUrl(1);
    KstvUrl* second = makePage(spec);

    engine.addWordsForLCurl({}, first);
    ASSERT_TRUE(engine.getMisspelledWordDictionary().has_value());
    EXPECT_TRUE(engine.getMisspelledWordDictionary()->isEmpty());

    engine.addWordsForLCurl({ QStringLiteral("teh"), QStringLiteral("Teh") }, first);
    engine.addWordsForLCurl({ QStringLiteral("teh") }, second);
    engine.addWordsForLCurl({ QStringLiteral("teh"), QStringLiteral("recieve") }, first);
    const MisspelledWordDictionary words = *engine.getMisspelledWordDictionary();
    EXPECT_EQ(words.value(QStringLiteral("teh")), (QList<KstvUrl*> { first, second }));
    EXPECT_EQ(words.value(QStringLiteral("Teh")), QList<KstvUrl*> { first });
    EXPECT_EQ(words.value(QStringLiteral("recieve")), QList<KstvUrl*> { first });
}

// Saved data carries no mixed-content calls: the count comes back from the insecure list, one per
// insecure file of a mixed-content entry, as the crawl counted them.
TEST_F(SeoEngineTest, MixedContentFromTheInsecureList)
{
    engine.incMixedContent();
    const QList<QVariantMap> insecure {
        { { QStringLiteral("type"), 1 }, { QStringLiteral("url"), pageUrl(0) },
            { QStringLiteral("array"),
                QStringList { QStringLiteral("http://cdn.test/a.css"), QStringLiteral("http://cdn.test/b.js") } } },
        { { QStringLiteral("type"), 0 }, { QStringLiteral("url"), pageUrl(0) },
            { QStringLiteral("array"), QStringList { QStringLiteral("http://site.test/old") } } },
        { { QStringLiteral("type"), 1 }, { QStringLiteral("url"), pageUrl(1) },
            { QStringLiteral("array"), QStringList { QStringLiteral("http://cdn.test/c.png") } } },
    };
    engine.setMixedContentFromInsecureList(insecure);
    EXPECT_EQ(engine.counters().mixedContent, 3);
    engine.setMixedContentFromInsecureList({});
    EXPECT_EQ(engine.counters().mixedContent, 0);
}

// The live chart: six shares in its own order, 0 % for an empty collection (never a NaN that the
// chart would refuse), redrawn only when connected.
TEST_F(SeoEngineTest, LiveRadarChart)
{
    engine.updateScanningRadarChart();
    auto chart = std::make_shared<RadarChart>();
    int redraws = 0;
    chart->setDisplayListener([&redraws] { ++redraws; });
    engine.setScanningRadarChart(std::make_shared<SeoRadarChartDisplay>(chart));

    engine.updateScanningRadarChart();
    EXPECT_EQ(chart->getCurrentPercentages(), QList<float>(6, 0.0f));
    EXPECT_EQ(chart->colour(), SeoRadarChartDisplay::colour());

    for (int i = 0; i < 5; ++i) {
        PageSpec spec;
        spec.url = pageUrl(i);
        if (i == 0) {
            spec.title.clear();
            spec.description = repeated(10);
        }
        if (i == 1)
            spec.title = repeated(61);
        engine.add(makePage(spec));
    }
    engine.updateScanningRadarChart();
    EXPECT_EQ(chart->getCurrentPercentages(), (QList<float> { 20.0f, 0.0f, 20.0f, 20.0f, 0.0f, 0.0f }));
    EXPECT_EQ(redraws, 2);
}
