#pragma once

#include "views/charts/RadarChart.h"

#include <QWidget>

#include <memory>

class ChartRepaintThrottle;

/// Shows a radar chart. The chart's data may be shared with whoever fills it (the SEO engine fills
/// the live chart of the scanning pane); the view repaints a few times a second at most.
class QBRadarChartView final : public QWidget {
    Q_OBJECT
public:
    explicit QBRadarChartView(QWidget* parent = nullptr);
    ~QBRadarChartView() override;

    /// The chart shown; never null.
    const std::shared_ptr<RadarChart>& chart() const { return m_chart; }
    /// PNG data of a 300 by 300 copy on white.
    QByteArray getPNGImage() const { return m_chart->getPNGImage(); }
    const ChartRepaintThrottle& throttle() const { return *m_throttle; }

    QSize sizeHint() const override { return QSize(160, 160); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<RadarChart> m_chart;
    ChartRepaintThrottle* m_throttle;
};
