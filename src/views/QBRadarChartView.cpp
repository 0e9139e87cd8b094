/*
 * Links a radar chart to a widget: the chart's setNeedsDisplay reaches update through the
 * throttle, and paintEvent draws the current values.
 */
#include "views/QBRadarChartView.h"

#include "views/ChartRepaintThrottle.h"

#include <QPainter>

QBRadarChartView::QBRadarChartView(QWidget* parent)
    : QWidget(parent)
    , m_chart(std::make_shared<RadarChart>())
    , m_throttle(new ChartRepaintThrottle(*this))
{
    m_chart->setDisplayListener(m_throttle->changeListener());
}

// The shared chart may live on, so its listener is removed.
QBRadarChartView::~QBRadarChartView() { m_chart->setDisplayListener({}); }

void QBRadarChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_chart->paint(painter, size());
}

#include "moc_QBRadarChartView.cpp"
