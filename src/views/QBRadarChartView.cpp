#include "views/QBRadarChartView.h"

#include "views/ChartRepaintThrottle.h"

#include <QPainter>
#include <QPointer>

QBRadarChartView::QBRadarChartView(QWidget* parent)
    : QWidget(parent)
    , m_chart(std::make_shared<RadarChart>())
    , m_throttle(new ChartRepaintThrottle(*this))
{
    // The chart may outlive the view in the hands of whoever fills it.
    QPointer<ChartRepaintThrottle> throttle(m_throttle);
    m_chart->setDisplayListener([throttle] {
        if (throttle)
            throttle->changed();
    });
}

QBRadarChartView::~QBRadarChartView() { m_chart->setDisplayListener({}); }

void QBRadarChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_chart->paint(painter, size());
}
