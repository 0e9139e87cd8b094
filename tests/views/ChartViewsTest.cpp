#include "views/ChartRepaintThrottle.h"
#include "views/QBPieChartView.h"
#include "views/QBRadarChartView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

// A burst of changes repaints at once and then once more when the interval is over, however many
// changes came in between.
TEST(ChartViews, RepaintsAreThrottled)
{
    QBRadarChartView view;
    const std::shared_ptr<RadarChart> chart = view.chart();
    for (int i = 0; i < 500; ++i) {
        chart->clear();
        for (int value = 0; value < 6; ++value)
            chart->addItemWithPercent(float(i % 100));
        chart->setNeedsDisplay();
    }
    EXPECT_EQ(view.throttle().repaintCount(), 1);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return view.throttle().repaintCount() == 2; }));
}

// A chart kept by whoever fills it outlives its view safely.
TEST(ChartViews, ChartOutlivesItsView)
{
    std::shared_ptr<RadarChart> chart;
    {
        QBRadarChartView view;
        chart = view.chart();
    }
    chart->addItemWithPercent(10.0f);
    chart->setNeedsDisplay();
    EXPECT_EQ(chart->getCurrentPercentages().size(), 1);
}

// The pie view takes the scan's three shares; anything else empties it.
TEST(ChartViews, PieTakesLinkShares)
{
    QBPieChartView view;
    view.setLinkShares({ 10.0f, 5.0f, 85.0f });
    EXPECT_EQ(view.chart()->getCurrentPercentages(), (QList<float> { 10.0f, 5.0f, 85.0f }));
    EXPECT_EQ(view.chart()->colours().first(), PieChart::badColour());
    view.setLinkShares({});
    EXPECT_TRUE(view.chart()->getCurrentPercentages().isEmpty());
}
