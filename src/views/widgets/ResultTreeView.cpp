/*
 * Turns a right-click into one of three caller-supplied menus and the Copy shortcut into a signal.
 * contextMenuEvent asks menuForPosition, which may first change the selection, and pops up the
 * menu it gets.
 */
#include "views/widgets/ResultTreeView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

ResultTreeView::ResultTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setAllColumnsShowFocus(true);
}

void ResultTreeView::setMenus(QMenu* primary, QMenu* secondary, QMenu* multiple)
{
    m_primary = primary;
    m_secondary = secondary;
    m_multiple = multiple;
}

QMenu* ResultTreeView::menuForPosition(const QPoint& position)
{
    // With several rows selected the selection stays as it is, also when the click is elsewhere.
    if (selectionModel() && selectionModel()->selectedRows().size() > 1)
        return m_multiple;
    const QModelIndex row = indexAt(position);
    if (!row.isValid())
        return nullptr;
    // The clicked row replaces the selection before its menu is chosen; a click below the last row
    // has already returned and leaves the selection alone.
    selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setCurrentIndex(row);
    // Without a callback each row counts as primary; calling an empty std::function would throw.
    return m_isLinkRow && m_isLinkRow(row) ? m_secondary : m_primary;
}

void ResultTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = menuForPosition(event->pos()))
        menu->popup(event->globalPos());
}

void ResultTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        Q_EMIT copyRequested();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

#include "moc_ResultTreeView.cpp"
