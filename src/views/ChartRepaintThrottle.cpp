/*
 * One single-shot timer paces the repaints: a change that finds it idle repaints and starts it,
 * one that finds it running sets a flag, and the timeout repaints only if the flag is set.
 */
#include "views/ChartRepaintThrottle.h"

#include <QWidget>

ChartRepaintThrottle::ChartRepaintThrottle(QWidget& widget, int intervalMs)
    : QObject(&widget)
    , m_widget(&widget)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_pending)
            repaint();
    });
}

void ChartRepaintThrottle::changed()
{
    if (m_timer.isActive()) {
        m_pending = true;
        return;
    }
    repaint();
}

std::function<void()> ChartRepaintThrottle::changeListener()
{
    return [throttle = QPointer<ChartRepaintThrottle>(this)] {
        if (throttle)
            throttle->changed();
    };
}

void ChartRepaintThrottle::repaint()
{
    // Cleared before the timer restarts, so an interval without changes ends in an idle timer.
    m_pending = false;
    ++m_repaints;
    if (m_widget)
        m_widget->update();
    m_timer.start();
}

#include "moc_ChartRepaintThrottle.cpp"
