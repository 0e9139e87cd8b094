#pragma once

#include "seo/SeoRadarDisplay.h"

#include <QColor>

#include <memory>

class RadarChart;

/// Draws the SEO engine's problem shares on a radar chart, in the one colour of both SEO charts
/// (the scanning pane's live chart and the SEO view's summary chart). Main thread only.
class SeoRadarChartDisplay final : public SeoRadarDisplay {
public:
    explicit SeoRadarChartDisplay(std::shared_ptr<RadarChart> chart);

    /// The colour of both SEO radar charts.
    static QColor colour();

    void showPercentages(const QList<float>& percentages) override;
    QByteArray pngImage() const override;

    const std::shared_ptr<RadarChart>& chart() const { return m_chart; }

private:
    std::shared_ptr<RadarChart> m_chart;
};
