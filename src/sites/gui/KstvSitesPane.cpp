/*
 * Lays out the folder table beside the search field and the sites table, and ties them to the list
 * model. What the user types or picks goes into the model, and the model's signals come back to
 * set the folder selection. A controller fills the sites table. The site actions arrive later,
 * through `bindSiteActions`; until then the rows have no context menu.
 */
#include "sites/gui/KstvSitesPane.h"

#include "platform/Localiser.h"
#include "sites/KstvSiteActions.h"
#include "sites/KstvSitesListModel.h"
#include "sites/gui/KstvFolderTableModel.h"
#include "sites/gui/KstvSitesTableController.h"
#include "sites/gui/QBViewBasedTableView.h"
#include "sites/gui/StripContainer.h"
#include "sites/gui/TarvelinSitesTableRow.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

KstvSitesPane::KstvSitesPane(KstvSitesListModel& list, QWidget* parent)
    : QWidget(parent)
    , m_list(list)
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    m_folderTable = new QTableView(splitter);
    m_folders = new KstvFolderTableModel(m_list, this);
    m_folderTable->setModel(m_folders);
    m_folderTable->horizontalHeader()->hide();
    m_folderTable->verticalHeader()->hide();
    m_folderTable->verticalHeader()->setDefaultSectionSize(24);
    m_folderTable->horizontalHeader()->setSectionResizeMode(
        KstvFolderTableModel::FolderImage, QHeaderView::ResizeToContents);
    m_folderTable->horizontalHeader()->setStretchLastSection(true);
    m_folderTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_folderTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_folderTable->setShowGrid(false);
    // The view only allows dragging and dropping here; which folders may move, and what a drop
    // does, is up to the table's model.
    m_folderTable->setDragDropMode(QAbstractItemView::DragDrop);
    m_folderTable->setDragEnabled(true);
    m_folderTable->setAcceptDrops(true);
    m_folderTable->setDropIndicatorShown(true);
    m_folderTable->setDefaultDropAction(Qt::MoveAction);

    auto* right = new QWidget(splitter);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    m_searchField = new QLineEdit(right);
    m_searchField->setPlaceholderText(localised(QStringLiteral("Search")));
    m_searchField->setClearButtonEnabled(true);
    m_sitesTable = new QBViewBasedTableView(right);
    layout->addWidget(m_searchField);
    layout->addWidget(m_sitesTable, 1);
    // Index 1 is the right-hand side, so extra width goes to the sites when the window grows and
    // the folder table keeps its width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 160, 480 });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitter);

    // Comes after the table is made, because the controller takes it by reference and sets itself
    // as its delegate at once.
    m_controller = new KstvSitesTableController(m_list, *m_sitesTable, this);

    m_folderTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_folderTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu can live on the stack because `exec` returns only after it has closed.
        QMenu menu;
        menu.addAction(localised(QStringLiteral("New folder")), this, [this] { m_list.newFolder(); });
        menu.addAction(localised(QStringLiteral("Remove folder")), this, [this] { m_list.removeSelectedFolder(); });
        menu.addAction(localised(QStringLiteral("Sort folders by name")), this, [this] { m_list.sortFolders(); });
        // A scroll area reports this position in viewport coordinates, so the viewport has to map
        // it, not the table.
        menu.exec(m_folderTable->viewport()->mapToGlobal(at));
    });

    // `textChanged` also fires for the clear button and for text set by code, so the list follows
    // in those cases too. The text is stored first, since `filter` takes no argument.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_list.setSearchText(text);
        m_list.filter();
    });
    // `setModel` gives the view a new selection model, so this connection must come after it; a
    // model set later would leave it listening to the old one.
    connect(m_folderTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            // An invalid index means that no row is current; the list then keeps the folder it
            // has.
            if (current.isValid())
                m_list.selectFolderRow(current.row());
        });
    // Resets forget the selection; the model's own selection is put back.
    connect(m_folders, &QAbstractItemModel::modelReset, this,
        [this] { selectFolderRowQuietly(m_list.selectedFolderRow()); });
    connect(&m_list, &KstvSitesListModel::folderRowSelected, this, &KstvSitesPane::selectFolderRowQuietly);
}

// Child widgets are destroyed by the base class after this body has run, so the table still exists
// here and the controller can take itself off it.
KstvSitesPane::~KstvSitesPane()
{
    // The controller is the table's delegate; it goes before the table does.
    delete m_controller;
}

void KstvSitesPane::selectFolderRowQuietly(int row)
{
    // With signals blocked, `currentRowChanged` does not reach the constructor's handler, which
    // would otherwise pass the list's own choice back to it as if the user had picked the folder.
    const QSignalBlocker blocker(m_folderTable->selectionModel());
    if (row < 0) {
        m_folderTable->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_folders->index(row, KstvFolderTableModel::FolderName);
    m_folderTable->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The view repaints from the same signals that are blocked above, so the new highlight has to
    // be asked for.
    m_folderTable->viewport()->update();
}

// The splitter gives the width of a hidden child to the other side.
void KstvSitesPane::setFolderViewShown(bool shown) { m_folderTable->setVisible(shown); }

// Call this once per pane: a second call would add a second set of connections, and each row
// action would then be handled twice.
void KstvSitesPane::bindSiteActions(KstvSiteActions& actions)
{
    m_actions = &actions;
    QWidget* rows = m_sitesTable->stripContainer();
    rows->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rows, &QWidget::customContextMenuRequested, this, [this, rows](const QPoint& at) {
        // The index is not checked here; `rowContextMenu` returns null for one outside the list.
        QMenu* menu = rowContextMenu(int(m_sitesTable->indexOfMouseClick(at)));
        if (!menu)
            return;
        // `popup` returns while the menu is still open, so the menu has to delete itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(rows->mapToGlobal(at));
    });
    // The actions keep this lookup and may call it after the table has gone; the guarded pointer
    // then makes it answer null.
    actions.setRowViewLookup([table = QPointer<QBViewBasedTableView>(m_sitesTable)](
                                 int row) -> KstvSiteRowView* { return table ? table->rowAtIndex(row) : nullptr; });
    connect(m_controller, &KstvSitesTableController::rowActionTriggered, &actions, &KstvSiteActions::handleRowAction);
    connect(m_controller, &KstvSitesTableController::currentRowViewMade, &actions,
        [&actions](TarvelinSitesTableRow* view, int row) {
            actions.hookUpBasicSettings(view);
            actions.updateActionButtonsForContext(view, row);
        });
    // Return in an open field saves the edit; a field that loses focus as the edit closes must not
    // open it again.
    connect(m_controller, &KstvSitesTableController::rowTextEdited, &actions, [this, &actions](int row) {
        if (m_list.editMode() && row == m_list.expandedRow())
            actions.endEditingURL();
    });
    // Queued: the request may come from inside the table's own layout pass.
    connect(
        &actions, &KstvSiteActions::rowNeedsRefresh, m_sitesTable,
        [this](int row) {
            // The row is looked up when the queued call runs, not when it was requested, because
            // its view may have been replaced or removed in between.
            if (TarvelinSitesTableRow* view = m_sitesTable->rowAtIndex(row))
                m_sitesTable->refreshThisRow(view);
        },
        Qt::QueuedConnection);
}

void KstvSitesPane::thumbnailWritten(const QString& siteId) { m_controller->thumbnailDidChange(siteId); }

QMenu* KstvSitesPane::rowContextMenu(int row)
{
    // Valid rows run from 0 to one less than the count: with 3 sites, row 3 already gives no menu.
    if (!m_actions || row < 0 || row >= m_list.rowCount())
        return nullptr;
    // The menu acts on the current site, so the row clicked becomes current.
    if (row != m_list.expandedRow())
        m_list.clickRow(row);
    // The pane as parent is only a fallback that deletes the menu with the pane if the caller has
    // not done so before.
    auto* menu = new QMenu(this);
    QAction* remove = menu->addAction(localised(QStringLiteral("Delete Site…")));
    remove->setObjectName(QStringLiteral("deleteSiteContextAction"));
    connect(remove, &QAction::triggered, m_actions, &KstvSiteActions::deleteURL);
    QAction* duplicate = menu->addAction(localised(QStringLiteral("Duplicate")));
    connect(duplicate, &QAction::triggered, m_actions, &KstvSiteActions::userDidPressCopyConfigButton);
    QAction* edit = menu->addAction(localised(QStringLiteral("Edit name and URL")));
    connect(edit, &QAction::triggered, m_actions, &KstvSiteActions::editURL);
    return menu;
}

#include "moc_KstvSitesPane.cpp"
