#pragma once

#include <QWidget>

class KstvFolderTableModel;
class KstvSiteActions;
class KstvSitesListModel;
class KstvSitesTableController;
class QBViewBasedTableView;
class QLineEdit;
class QMenu;
class QTableView;

/// The sites pane: the folder table beside the search field and the sites table.
class KstvSitesPane final : public QWidget {
    Q_OBJECT
public:
    explicit KstvSitesPane(KstvSitesListModel& list, QWidget* parent = nullptr);
    ~KstvSitesPane() override;

    QTableView* folderTable() const { return m_folderTable; }
    QLineEdit* searchField() const { return m_searchField; }
    QBViewBasedTableView* sitesTable() const { return m_sitesTable; }
    KstvSitesTableController* controller() const { return m_controller; }
    /// Shows or hides the folder table (the folder view).
    void setFolderViewShown(bool shown);
    /// The rows' buttons, menu items and text fields go to the site actions, which find and redraw
    /// rows through this pane's table.
    void bindSiteActions(KstvSiteActions& actions);
    /// A thumbnail file was written for that site: its row shows it.
    void thumbnailWritten(const QString& siteId);
    /// The context menu of a row of the sites table (its site is made current first); null for
    /// no row. The caller owns it.
    QMenu* rowContextMenu(int row);

private:
    void selectFolderRowQuietly(int row);

    KstvSitesListModel& m_list;
    QTableView* m_folderTable = nullptr;
    KstvFolderTableModel* m_folders = nullptr;
    QLineEdit* m_searchField = nullptr;
    QBViewBasedTableView* m_sitesTable = nullptr;
    KstvSitesTableController* m_controller = nullptr;
    KstvSiteActions* m_actions = nullptr;
};
