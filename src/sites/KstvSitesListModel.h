#pragma once

#include "sites/KstvSiteFolder.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class Defaults;
class KstvConfigManager;

/// The model behind the sites pane: the folders, which sites the list shows and in what order,
/// the current site (the expanded row), and the folder and site moves of drag and drop.
///
/// The manager keeps the file list and the current row; this model decides what the list holds
/// (it installs the manager's file-list filter) and tells the window what to redraw through its
/// signals. The folder table's rows are the visible folders.
class KstvSitesListModel final : public QObject {
    Q_OBJECT
public:
    explicit KstvSitesListModel(KstvConfigManager& manager, QObject* parent = nullptr);
    ~KstvSitesListModel() override;

    KstvConfigManager& manager() { return m_manager; }

    // Folders.

    void initialiseFolderList();
    /// What the folder table and the path bar show for a folder: its name, or "Top level" for
    /// the top-level folder (whose name is empty).
    static QString folderDisplayName(const QString& name);
    void addFolderToListIfNecessary(const QString& name);
    /// The stored place of a folder in "FoldwiseFolderSorting"; -1 when none.
    int getSortForFolder(const QString& name) const;
    const QList<KstvSiteFolder>& folderList() const { return m_folders; }
    /// Index in the folder list of the first folder with that name; -1 when none.
    int indexOfFolder(const QString& name) const;
    const KstvSiteFolder* folderWithName(const QString& name) const;
    int visibleFolderCount() const;
    /// The n-th visible folder (from 0); null outside the visible folders.
    const KstvSiteFolder* getNthVisibleFolder(int n) const;
    /// The row of the folder table that shows that folder-list entry; -1 when hidden.
    int visibleRowOfFolderIndex(int index) const;
    void makeAllFoldersVisible();
    void updateFolderListWithVisibleFiles();

    /// The folder table's selected row; -1 when none.
    int selectedFolderRow() const { return m_selectedFolderRow; }
    const KstvSiteFolder* selectedFolder() const { return getNthVisibleFolder(m_selectedFolderRow); }
    /// A folder row was selected in the folder table (by a click or at set-up): folder mode goes on
    /// and the list shows that folder. A row of -1 only clears the selection.
    void selectFolderRow(int row);
    /// At set-up: in folder mode selects the folder of the passed site (else the stored
    /// "newUISelectedFolder", else the first row), then makes the passed site (else the stored
    /// "newUISelectedID") current as a click would, when the list shows it.
    void restoreSelection(const QString& passedSiteId);

    void sortFolders();
    /// Adds a folder with a free "New folder" name; answers its name.
    QString newFolder();
    /// Removes the selected folder; refused with an alert while the list shows any site.
    bool removeSelectedFolder();
    void renameFolder(int row, const QString& name);
    /// The site of list row `sourceRow` moves into the folder of folder-table row `folderRow`.
    void moveSiteToFolder(int sourceRow, int folderRow);
    /// The site with that id (from any window's list) moves into the folder of that row.
    void moveSiteWithIDToFolder(const QString& siteId, int folderRow);
    /// Folder-table row `sourceRow` moves above folder-table row `aboveRow`.
    void moveFolder(int sourceRow, int aboveRow);

    // The file list.

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text) { m_searchText = text; }
    /// The search field's and folder table's action: writes the form back and rebuilds the
    /// list; the current site stays current when the list still shows it.
    void filter();
    /// Rebuilds the list keeping the current site by id.
    void populateFileList();
    void setEmptyFileList();
    /// Rebuilds the list keeping the current site by id (none when the list no longer shows
    /// it) and redraws the tables. Runs by itself, after the change, whenever the shared sites
    /// collection changes.
    void websitesListHasChanged();
    /// The folder-table row of the current site's folder; -1 when none.
    int folderRowOfCurrentSite() const;
    /// Chooses the sort key by tag: 1 "startingUrl", 2 "dateStamp", anything else "name".
    void sortFiles(int tag);
    QString sortKey() const;
    int indexOfFileID(const QString& id) const;
    /// The sites the list shows for these settings, in display order.
    QVariantList sitesToShow(const QVariantList& sites) const;

    // Rows of the sites table.

    int rowCount() const;
    QVariantMap siteAt(int row) const;
    int expandedRow() const;
    bool isRowOutOfFocus(int row) const;
    /// Height of a row; ends an open edit first, as a height change would lose it.
    int heightForRow(int row);
    /// A click on a row's main button: the row becomes current, or collapses when it already is.
    void clickRow(int row);
    bool editMode() const { return m_editMode; }
    void setEditMode(bool on) { m_editMode = on; }

Q_SIGNALS:
    /// Rebuild every row of the sites table.
    void sitesTableNeedsRefresh();
    /// Lay the existing rows out again (heights and focus changed).
    void sitesTableNeedsRelayout();
    void folderTableChanged();
    /// The folder table should select this row (-1: none) without the model being told again.
    void folderRowSelected(int row);
    void pathNeedsReload();
    /// The name or starting URL being edited in the current row should be saved and closed.
    void endEditingRequested();
    /// A row became current (the site's settings are in the form); the window follows it with the
    /// row buttons, rule tables, Go button and thumbnail.
    void rowSelected(int row);

private:
    Defaults& defaults();
    const Defaults& defaults() const;
    void sortFoldersBySort();
    void storeFolderOrder();
    void reselectFolder(const QString* name);
    void keepCurrentSiteWhileRebuilding();
    KstvSiteFolder* mutableVisibleFolder(int n);

    KstvConfigManager& m_manager;
    QList<KstvSiteFolder> m_folders;
    int m_selectedFolderRow = -1;
    QString m_searchText;
    bool m_editMode = false;
    bool m_refreshQueued = false;
};
