#include "AppGuiFixture.h"

#include "FixtureSite.h"

#include "crawl/ZozoRidazavHub.h"
#include "views/ChartRepaintThrottle.h"
#include "views/QBPieChartView.h"
#include "views/QBRadarChartView.h"
#include "views/v7MainTabView.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

constexpr int chartSitePages = 40;

}

// A scan in the window draws the SEO engine's shares into the scanning pane's radar chart as pages
// arrive, and the pages-checked text follows; the chart repaints far less often than pages come.
TEST_F(AppGuiFixture, LiveRadarChartDuringAScan)
{
    // Every other page has no title.
    ScriptedHttpServer server;
    serveLinkedPages(server, QStringLiteral("Live charts"), chartSitePages, std::chrono::milliseconds(100),
        [](int i) { return i % 2 == 0 ? QString() : QStringLiteral("<title>Page %1</title>").arg(i); });
    ASSERT_TRUE(server.start());
    defaults->set(QStringLiteral("showPiecharts"), true);

    TrvlnDocument* document = launchWithNewSite(server.url("/"), QStringLiteral("Live charts"));
    ASSERT_NE(document, nullptr);
    v7MainTabView& tabs = document->mainTabView();
    QBRadarChartView* radar = tabs.scanningRadarChart();
    ASSERT_NE(radar, nullptr);
    document->window()->findChild<QAction*>("goAction")->trigger();

    // Samples while the scan runs: the untitled share moves as pages come in.
    QList<QList<float>> samples;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const QList<float> values = radar->chart()->getCurrentPercentages();
            if (!values.isEmpty() && (samples.isEmpty() || samples.last() != values))
                samples.append(values);
            return samples.size() >= 3 || document->hub().runState() == ScanRunState::Finished;
        },
        std::chrono::seconds(60)));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return document->hub().runState() == ScanRunState::Finished; }, std::chrono::seconds(60)));
    EXPECT_GE(samples.size(), 3);
    for (const QList<float>& values : samples)
        EXPECT_EQ(values.size(), 6);

    // Home plus every page: half of the pages have no title.
    const QList<float> last = radar->chart()->getCurrentPercentages();
    ASSERT_EQ(last.size(), 6);
    EXPECT_FLOAT_EQ(last.at(0), float(chartSitePages / 2) / float(chartSitePages + 1) * 100.0f);
    EXPECT_EQ(tabs.pagesCheckedLabel()->text(), QStringLiteral("%1 page(s) scanned").arg(chartSitePages + 1));
    EXPECT_LT(radar->throttle().repaintCount(), chartSitePages);

    // The first sector (no title, from 3 o'clock) is painted in the chart colour.
    const QImage image = radar->grab().toImage();
    const QPoint inFirstSector(image.width() / 2 + 20, image.height() / 2 - 8);
    const QColor painted = image.pixelColor(inFirstSector);
    EXPECT_GT(painted.red(), painted.blue() + 40) << painted.name().toStdString();

    // The links chart beside it: nothing bad, nothing dubious, the rest clear.
    EXPECT_EQ(tabs.scanningPieChart()->chart()->getCurrentPercentages(), (QList<float> { 0.0f, 0.0f, 100.0f }));
}
