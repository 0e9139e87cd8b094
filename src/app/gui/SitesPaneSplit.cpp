#include "app/gui/SitesPaneSplit.h"

#include "sites/KstvSitesListModel.h"
#include "sites/gui/KstvFolderTableModel.h"
#include "sites/gui/KstvSitesPane.h"

#include <QSplitter>
#include <QTableView>

#include <algorithm>

SitesPaneSplit::SitesPaneSplit(KstvSitesPane& pane, KstvSitesListModel& list)
    : m_pane(pane)
    , m_list(list)
    , m_splitter(qobject_cast<QSplitter*>(pane.folderTable()->parentWidget()))
{
}

bool SitesPaneSplit::isLeftHidden() const { return m_pane.folderTable()->isHidden(); }

int SitesPaneSplit::leftWidth() const
{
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
    m_splitter->setSizes({ width, std::max(1, m_splitter->width() - width) });
}

void SitesPaneSplit::selectFolderRow(int row)
{
    QTableView* table = m_pane.folderTable();
    if (row >= 0 && row < table->model()->rowCount())
        table->setCurrentIndex(table->model()->index(row, KstvFolderTableModel::FolderName));
}

int SitesPaneSplit::selectedFolderRow() const { return m_list.selectedFolderRow(); }
