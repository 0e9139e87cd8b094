#include "views/QBPieChartView.h"

#include "views/ChartRepaintThrottle.h"

#include <QPainter>
#include <QPointer>

QBPieChartView::QBPieChartView(QWidget* parent)
    : QWidget(parent)
    , m_chart(std::make_shared<PieChart>())
    , m_throttle(new ChartRepaintThrottle(*this))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QPointer<ChartRepaintThrottle> throttle(m_throttle);
    m_chart->setDisplayListener([throttle] {
        if (throttle)
            throttle->changed();
    });
}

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
