#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

/// Repaints a chart widget at most once per interval however often its values change: the first
/// change repaints at once, later ones within the interval are folded into one repaint at its end.
/// A scan changes the live charts once per page, far more often than anyone can see.
class ChartRepaintThrottle final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIntervalMs = 250;

    explicit ChartRepaintThrottle(QWidget& widget, int intervalMs = defaultIntervalMs);

    /// The chart's values changed.
    void changed();
    /// A call of `changed` for a chart to hold: it does nothing once the throttle is gone, since a
    /// chart may outlive its view in the hands of whoever fills it.
    std::function<void()> changeListener();
    /// Repaints asked of the widget so far.
    int repaintCount() const { return m_repaints; }

private:
    void repaint();

    QPointer<QWidget> m_widget;
    QTimer m_timer;
    bool m_pending = false;
    int m_repaints = 0;
};
