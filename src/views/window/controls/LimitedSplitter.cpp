#include "views/window/controls/LimitedSplitter.h"

#include <QChildEvent>
#include <QResizeEvent>

#include <algorithm>

LimitedSplitter::LimitedSplitter(KstvSplitLimits::Split kind, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_kind(kind)
{
    setChildrenCollapsible(false);
}

void LimitedSplitter::moveDivider(int position)
{
    const KstvSplitLimits::Range range = limits();
    moveSplitter(std::clamp(position, range.minimum, range.maximum), 1);
}

void LimitedSplitter::resizeEvent(QResizeEvent* event)
{
    applyLimits();
    QSplitter::resizeEvent(event);
}

void LimitedSplitter::childEvent(QChildEvent* event)
{
    QSplitter::childEvent(event);
    if (event->added())
        applyLimits();
}

void LimitedSplitter::applyLimits()
{
    if (count() < 2)
        return;
    // The splitter keeps each pane within its own minimum and maximum width, so the divider's
    // range is the first pane's; the range is clamped, so the maximum never falls below it.
    const KstvSplitLimits::Range range = limits();
    QWidget* first = widget(0);
    first->setMinimumWidth(range.minimum);
    first->setMaximumWidth(range.maximum);
}

#include "moc_LimitedSplitter.cpp"
