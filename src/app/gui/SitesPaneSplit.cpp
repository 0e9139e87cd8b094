/*
 * Lets the folder view read and change the divider between the folder table and the sites list.
 * The splitter is found as the table's parent, and an event filter on it renews the table's width
 * limits at each resize. Widths are read from and set on the splitter, hiding goes through the
 * pane, and the selected row is read from the list model.
 */
#include "app/gui/SitesPaneSplit.h"

#include "sites/KstvSitesListModel.h"
#include "sites/gui/KstvFolderTableModel.h"
#include "sites/gui/KstvSitesPane.h"
#include "views/window/core/KstvSplitLimits.h"

#include <QEvent>

#include <QSplitter>
#include <QTableView>

#include <algorithm>

SitesPaneSplit::SitesPaneSplit(KstvSitesPane& pane, KstvSitesListModel& list)
    : m_pane(pane)
    , m_list(list)
    , m_splitter(qobject_cast<QSplitter*>(pane.folderTable()->parentWidget()))
{
    // The cast gives null when the table's parent is not a splitter. No limits are set then,
    // widths come from the widgets themselves and `setLeftWidth` does nothing.
    if (m_splitter) {
        m_splitter->installEventFilter(this);
        applyLimits();
    }
}

bool SitesPaneSplit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_splitter && event->type() == QEvent::Resize)
        applyLimits();
    return QObject::eventFilter(watched, event);
}

// Needs a splitter; both callers make sure of it.
void SitesPaneSplit::applyLimits()
{
    // The splitter keeps the folder table within its own minimum and maximum widths, so the
    // divider stays between them whether dragged or pushed by a resize.
    const KstvSplitLimits::Range range = KstvSplitLimits::range(KstvSplitLimits::Split::Main, m_splitter->width());
    m_pane.folderTable()->setMinimumWidth(range.minimum);
    m_pane.folderTable()->setMaximumWidth(range.maximum);
}

bool SitesPaneSplit::isLeftHidden() const { return m_pane.folderTable()->isHidden(); }

int SitesPaneSplit::leftWidth() const
{
    // A hidden table counts as width 0, whatever size the splitter holds for it.
    if (isLeftHidden())
        return 0;
    return m_splitter ? m_splitter->sizes().value(0) : m_pane.folderTable()->width();
}

int SitesPaneSplit::totalWidth() const { return m_splitter ? m_splitter->width() : m_pane.width(); }

void SitesPaneSplit::setLeftHidden(bool hidden) { m_pane.setFolderViewShown(!hidden); }

void SitesPaneSplit::setLeftWidth(int width)
{
    if (!m_splitter)
        return;
    const KstvSplitLimits::Range range = KstvSplitLimits::range(KstvSplitLimits::Split::Main, m_splitter->width());
    const int left = std::clamp(width, range.minimum, range.maximum);
    // With a 1000-pixel splitter and a clamped width of 300, the list gets 700. The floor of 1
    // keeps its size positive when the table's share fills the splitter.
    m_splitter->setSizes({ left, std::max(1, m_splitter->width() - left) });
}

void SitesPaneSplit::selectFolderRow(int row)
{
    QTableView* table = m_pane.folderTable();
    // A row outside the model, including -1, leaves the current selection alone.
    if (row >= 0 && row < table->model()->rowCount())
        table->setCurrentIndex(table->model()->index(row, KstvFolderTableModel::FolderName));
}

int SitesPaneSplit::selectedFolderRow() const { return m_list.selectedFolderRow(); }
