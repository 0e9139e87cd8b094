/*
 * Replaces the chart's whole content on each update: the old items are cleared, the colour is set,
 * one item is added per share in list order, then a repaint is requested.
 */
#include "seo/view/SeoRadarChartDisplay.h"

#include "views/charts/RadarChart.h"

SeoRadarChartDisplay::SeoRadarChartDisplay(std::shared_ptr<RadarChart> chart)
    : m_chart(std::move(chart))
{
}

QColor SeoRadarChartDisplay::colour() { return QColor::fromRgbF(0.8f, 0.63f, 0.32f, 0.76f); }

void SeoRadarChartDisplay::showPercentages(const QList<float>& percentages)
{
    m_chart->clear();
    m_chart->setColour(colour());
    for (const float value : percentages)
        m_chart->addItemWithPercent(value);
    m_chart->setNeedsDisplay();
}

QByteArray SeoRadarChartDisplay::pngImage() const { return m_chart->getPNGImage(); }
