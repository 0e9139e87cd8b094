/*
 * Stacks the delegate's row widgets from top to bottom in one container and keeps row geometry,
 * container size and scroll bar in step. A refresh rebuilds the stack, while the narrower updates
 * reuse its widgets or swap a single one. Rows are laid out in two passes, heights first and
 * geometry second, because the total decides the scroll bar and the bar can change the width left
 * for the rows. The list holds QPointers, so an entry turns null when its widget is deleted.
 */
#include "sites/gui/QBViewBasedTableView.h"

#include "sites/gui/StripContainer.h"
#include "sites/gui/TarvelinSitesTableRow.h"
#include "sites/gui/qbViewBasedTableViewDelegate.h"

#include <QPropertyAnimation>
#include <QScrollBar>

namespace {

constexpr int relayoutMilliseconds = 150;

}

QBViewBasedTableView::QBViewBasedTableView(QWidget* parent)
    : QScrollArea(parent)
    , m_container(new StripContainer)
{
    // The container's size is set by hand from the sum of the row heights, so the scroll area must
    // not stretch it.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_container->resize(0, 0);
    setWidget(m_container);
}

QBViewBasedTableView::~QBViewBasedTableView() = default;

// A shown scroll bar can narrow the viewport, so the methods that place rows call updateScroller
// before they read this.
int QBViewBasedTableView::tableWidth() const { return viewport()->width(); }

// In a frameless view 300 high, a total of 300 leaves the bar off and 301 turns it on.
void QBViewBasedTableView::updateScroller(int totalHeight)
{
    // Exactly as tall as the view still fits without a scroller.
    setVerticalScrollBarPolicy(
        totalHeight > height() - 2 * frameWidth() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void QBViewBasedTableView::refresh()
{
    m_lastMouseDown = -1;
    // A rebuild can start inside a row's own button or drag, so old rows go once that returns.
    for (const QPointer<TarvelinSitesTableRow>& row : std::as_const(m_rows)) {
        if (row) {
            // Deletion waits for the event loop, and until then an old row would still show among
            // the new ones.
            row->hide();
            row->deleteLater();
        }
    }
    m_rows.clear();
    if (!m_delegate) {
        m_container->resize(tableWidth(), 0);
        updateScroller(0);
        return;
    }

    const qint64 count = m_delegate->numberOfRowsInViewBasedTableView(this);
    QList<int> heights;
    int total = 0;
    for (qint64 number = 0; number < count; ++number) {
        TarvelinSitesTableRow* view = m_delegate->viewForRow(this, number);
        if (!view)
            continue;
        const int height = int(m_delegate->heightForRow(this, number));
        // Reparenting hides a widget, which is why the second pass has to show each row.
        view->setParent(m_container);
        view->setIsUnfocussed(m_delegate->isRowOutOfFocus(this, number));
        m_rows.append(view);
        heights.append(height);
        total += height;
    }
    updateScroller(total);
    const int width = tableWidth();
    m_container->resize(width, total);
    // Heights of 40, 90 and 40 give the tops 0, 40 and 130 in a container 170 high.
    int top = 0;
    for (int index = 0; index < m_rows.size(); ++index) {
        m_rows.at(index)->setGeometry(0, top, width, heights.at(index));
        m_rows.at(index)->show();
        top += heights.at(index);
    }
    m_container->update();
}

void QBViewBasedTableView::refreshExistingRows()
{
    if (!m_delegate)
        return;
    QList<int> heights;
    int total = 0;
    for (int index = 0; index < m_rows.size(); ++index) {
        heights.append(int(m_delegate->heightForRow(this, index)));
        total += heights.last();
    }
    updateScroller(total);
    const int width = tableWidth();
    m_container->resize(width, total);
    int top = 0;
    for (int index = 0; index < m_rows.size(); ++index) {
        TarvelinSitesTableRow* row = m_rows.at(index);
        if (!row)
            continue;
        const QRect frame(0, top, width, heights.at(index));
        top += heights.at(index);
        if (isVisible()) {
            // No start value is set, so the row glides from wherever it is now. As its child, the
            // animation cannot outlive the row.
            auto* animation = new QPropertyAnimation(row, "geometry", row);
            animation->setDuration(relayoutMilliseconds);
            animation->setEndValue(frame);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            row->setGeometry(frame);
        }
        row->setIsUnfocussed(m_delegate->isRowOutOfFocus(this, index));
        row->update();
    }
}

void QBViewBasedTableView::refreshThisRow(TarvelinSitesTableRow* old)
{
    const qsizetype index = m_rows.indexOf(old);
    // Null is refused separately, since the entry of a deleted row is null too and could match it.
    if (!old || index < 0 || !m_delegate)
        return;
    TarvelinSitesTableRow* fresh = m_delegate->viewForRow(this, old->rowIndex());
    if (!fresh)
        return;
    fresh->setParent(m_container);
    // The new row takes over the old place and height without asking the delegate, so a changed
    // height needs refreshExistingRows.
    fresh->setGeometry(old->geometry());
    fresh->setIsUnfocussed(old->isUnfocussed());
    old->hide();
    old->deleteLater();
    m_rows[index] = fresh;
    fresh->show();
    fresh->update();
}

void QBViewBasedTableView::scrollToRow(qint64 row)
{
    if (m_rows.isEmpty())
        return;
    // With five rows, 9 scrolls to row 4; a negative number does nothing, as rowAtIndex answers
    // null.
    if (row >= m_rows.size())
        row = m_rows.size() - 1;
    if (TarvelinSitesTableRow* view = rowAtIndex(row))
        ensureWidgetVisible(view, 0, 0);
}

TarvelinSitesTableRow* QBViewBasedTableView::rowAtIndex(qint64 row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return m_rows.at(row);
}

// Only the vertical position counts. Rows 40 and 90 high answer 0 for y = 39, -1 for y = 40 on
// their border, and 1 for y = 41.
qint64 QBViewBasedTableView::indexOfMouseClick(const QPoint& point) const
{
    int top = 0;
    for (int index = 0; index < m_rows.size(); ++index) {
        const int bottom = top + (m_rows.at(index) ? m_rows.at(index)->height() : 0);
        if (point.y() > top && point.y() < bottom)
            return index;
        top = bottom;
    }
    return -1;
}

void QBViewBasedTableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A new width leaves the row heights alone, so the container's height is still the total.
    updateScroller(m_container->height());
    // Rows always span the table's width.
    const int width = tableWidth();
    m_container->resize(width, m_container->height());
    for (const QPointer<TarvelinSitesTableRow>& row : std::as_const(m_rows)) {
        if (row)
            row->resize(width, row->height());
    }
}

#include "moc_QBViewBasedTableView.cpp"
