/*
 * Links a pie chart to a widget: the chart's listener goes through the throttle to the widget's
 * update, and paintEvent then draws the chart at the current size.
 */
#include "views/QBPieChartView.h"

#include "views/ChartRepaintThrottle.h"

#include <QPainter>

QBPieChartView::QBPieChartView(QWidget* parent)
    : QWidget(parent)
    , m_chart(std::make_shared<PieChart>())
    , m_throttle(new ChartRepaintThrottle(*this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_chart->setDisplayListener(m_throttle->changeListener());
}

// Others may still hold the shared chart, so the view takes its listener off.
QBPieChartView::~QBPieChartView() { m_chart->setDisplayListener({}); }

void QBPieChartView::setLinkShares(const QList<float>& shares)
{
    m_chart->setLinkShares(shares);
    m_chart->setNeedsDisplay();
}

void QBPieChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_chart->paint(painter, size());
}

#include "moc_QBPieChartView.cpp"
