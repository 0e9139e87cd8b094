#pragma once

#include "views/charts/PieChart.h"

#include <QWidget>

#include <memory>

class ChartRepaintThrottle;

/// Shows a pie chart (the links chart of a scan: bad, dubious and the rest); not opaque. It
/// repaints a few times a second at most.
class QBPieChartView final : public QWidget {
    Q_OBJECT
public:
    explicit QBPieChartView(QWidget* parent = nullptr);
    ~QBPieChartView() override;

    const std::shared_ptr<PieChart>& chart() const { return m_chart; }
    /// Three shares (bad, dubious, the rest) in the links chart's colours; anything else empties it.
    void setLinkShares(const QList<float>& shares);
    QByteArray getPNGImage() const { return m_chart->getPNGImage(); }

    QSize sizeHint() const override { return QSize(160, 160); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<PieChart> m_chart;
    ChartRepaintThrottle* m_throttle;
};
