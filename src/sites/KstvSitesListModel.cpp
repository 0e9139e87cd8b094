/*
 * Decides which folders and sites a window's two tables show, and carries out the user's actions
 * on them. The folder list is gathered from the shared collection's sites; the site rows are the
 * manager's file list, for which sitesToShow() serves as the filter, reading the selected folder,
 * search text and sort key. An action therefore changes that state first, then has the list
 * rebuilt, then emits signals for the views. Folder rows count visible folders only, while indexes
 * into m_folders count hidden ones too, so the two must be converted. Changes to the shared
 * collection come back as a queued refresh.
 */
#include "sites/KstvSitesListModel.h"

#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSiteRowLayout.h"
#include "sites/KstvSiteSettings.h"
#include "sites/KstvSitesCollection.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>

namespace {

const QString organiseKey = QStringLiteral("organiseIntoFolders");
const QString sortKeyKey = QStringLiteral("websitesSortKey");
const QString folderSortingKey = QStringLiteral("FoldwiseFolderSorting");

// A site without a `folder` key gives "", the name of the top-level folder, so such sites are
// listed there.
QString folderOf(const QVariantMap& site) { return site.value(QStringLiteral("folder")).toString(); }

// Accepts a real date or ISO text. Anything else gives an invalid date, which sitesToShow() treats
// as no date.
QDateTime dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

}

KstvSitesListModel::KstvSitesListModel(KstvConfigManager& manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
{
    m_manager.setFileListFilter([this](const QVariantList& sites) { return sitesToShow(sites); });
    // Another window (or a merge with another process) changed the shared sites: this window's
    // table follows once the change is over, never in the middle of the edit that made it.
    connect(&m_manager.collection(), &KstvSitesCollection::changed, this, [this] {
        // Several changes before the event loop runs again lead to one refresh: the first queues
        // it and the others return here.
        if (m_refreshQueued)
            return;
        m_refreshQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the refresh, so a change made during it queues another one
                // instead of being swallowed.
                m_refreshQueued = false;
                websitesListHasChanged();
            },
            Qt::QueuedConnection);
    });
}

// The filter captured `this`, so it must be taken out of the manager before this object is gone.
KstvSitesListModel::~KstvSitesListModel() { m_manager.setFileListFilter({}); }

Defaults& KstvSitesListModel::defaults() { return m_manager.defaults(); }
const Defaults& KstvSitesListModel::defaults() const { return const_cast<KstvConfigManager&>(m_manager).defaults(); }

// Folders.

void KstvSitesListModel::initialiseFolderList()
{
    // Names come from all sites of the collection, not from the shown rows; the stored folder
    // order supplies only their positions.
    for (const QVariant& site : m_manager.collection().sites())
        addFolderToListIfNecessary(folderOf(site.toMap()));
    // With no sites at all the table still gets its top-level folder, so there is a row to select.
    if (m_folders.isEmpty())
        addFolderToListIfNecessary(QString());
    sortFoldersBySort();
    Q_EMIT folderTableChanged();
}

// For display only. Lookups and the sites' `folder` values need the raw name, which is "" for the
// top level.
QString KstvSitesListModel::folderDisplayName(const QString& name)
{
    return name.isEmpty() ? localised(QStringLiteral("Top level")) : name;
}

// Adding a known name does nothing, so this can be called once per site. A folder without a stored
// position goes last: with positions 0 and 4 in use it gets 5, and in an empty list it gets 0.
void KstvSitesListModel::addFolderToListIfNecessary(const QString& name)
{
    int largest = -1;
    for (const KstvSiteFolder& folder : m_folders) {
        largest = std::max(largest, folder.sort);
        if (folder.name == name)
            return;
    }
    int sort = getSortForFolder(name);
    if (sort == -1)
        sort = largest + 1;
    m_folders.append(KstvSiteFolder { name, true, sort });
}

// Answers -1 when no stored entry has both this name and a position, which the caller takes as
// "put it last".
int KstvSitesListModel::getSortForFolder(const QString& name) const
{
    for (const QVariant& entry : defaults().array(folderSortingKey)) {
        const QVariantMap folder = entry.toMap();
        if (folder.value(QStringLiteral("name")).toString() == name && folder.contains(QStringLiteral("sort")))
            return int(KstvSiteSettings::integerOf(folder.value(QStringLiteral("sort"))));
    }
    return -1;
}

int KstvSitesListModel::indexOfFolder(const QString& name) const
{
    for (int index = 0; index < m_folders.size(); ++index) {
        if (m_folders.at(index).name == name)
            return index;
    }
    return -1;
}

// The pointer leads into m_folders and holds only until folders are added, removed or sorted; keep
// the name, not the pointer, across such steps.
const KstvSiteFolder* KstvSitesListModel::folderWithName(const QString& name) const
{
    const int index = indexOfFolder(name);
    return index < 0 ? nullptr : &m_folders.at(index);
}

int KstvSitesListModel::visibleFolderCount() const
{
    return int(
        std::count_if(m_folders.begin(), m_folders.end(), [](const KstvSiteFolder& folder) { return folder.visible; }));
}

const KstvSiteFolder* KstvSitesListModel::getNthVisibleFolder(int n) const
{
    if (n < 0)
        return nullptr;
    for (const KstvSiteFolder& folder : m_folders) {
        // The count goes down on visible folders only, because the test stops early at a hidden
        // one. With A visible, B hidden and C visible, n = 1 passes A, skips B and returns C.
        if (folder.visible && n-- == 0)
            return &folder;
    }
    return nullptr;
}

KstvSiteFolder* KstvSitesListModel::mutableVisibleFolder(int n)
{
    return const_cast<KstvSiteFolder*>(getNthVisibleFolder(n));
}

// The reverse of getNthVisibleFolder(). With A visible, B hidden and C visible, index 2 gives row
// 1, and index 1 gives -1 because B has no row.
int KstvSitesListModel::visibleRowOfFolderIndex(int index) const
{
    if (index < 0 || index >= m_folders.size() || !m_folders.at(index).visible)
        return -1;
    int row = 0;
    for (int i = 0; i < index; ++i)
        row += m_folders.at(i).visible ? 1 : 0;
    return row;
}

void KstvSitesListModel::makeAllFoldersVisible()
{
    for (KstvSiteFolder& folder : m_folders)
        folder.visible = true;
    Q_EMIT folderTableChanged();
}

// Leaves visible only folders with at least one site in the current file list. The others stay in
// m_folders and keep their positions.
void KstvSitesListModel::updateFolderListWithVisibleFiles()
{
    for (KstvSiteFolder& folder : m_folders)
        folder.visible = false;
    for (const QVariant& site : m_manager.fileList()) {
        const int index = indexOfFolder(folderOf(site.toMap()));
        if (index >= 0)
            m_folders[index].visible = true;
    }
    Q_EMIT folderTableChanged();
}

void KstvSitesListModel::selectFolderRow(int row)
{
    // Set before filter(), since sitesToShow() reads the selected folder while the list is
    // rebuilt. A row with no visible folder becomes -1 and the list is left as it was.
    m_selectedFolderRow = getNthVisibleFolder(row) ? row : -1;
    if (m_selectedFolderRow < 0)
        return;
    {
        QMutexLocker locker(&m_manager.collection().lock());
        // Choosing a folder also turns folder mode on; without it sitesToShow() would ignore the
        // folder.
        defaults().set(organiseKey, true);
    }
    filter();
    Q_EMIT pathNeedsReload();
}

// A passed id that matches a site wins over the remembered folder and site. The folder is selected
// first because that rebuilds the file list in which the site's row is then looked up.
void KstvSitesListModel::restoreSelection(const QString& passedSiteId)
{
    const std::optional<QVariantMap> passed
        = passedSiteId.isEmpty() ? std::nullopt : m_manager.websiteWithID(passedSiteId);
    if (defaults().boolean(organiseKey)) {
        const QString folderName
            = passed ? folderOf(*passed) : defaults().string(QStringLiteral("newUISelectedFolder"));
        const int row = visibleRowOfFolderIndex(indexOfFolder(folderName));
        // Falls back to the first row when the folder is unknown or hidden.
        selectFolderRow(row < 0 ? 0 : row);
        Q_EMIT folderRowSelected(m_selectedFolderRow);
    }
    const QString siteId = passed ? passedSiteId : defaults().string(QStringLiteral("newUISelectedID"));
    const int row = siteId.isEmpty() ? -1 : indexOfFileID(siteId);
    // clickRow() on the expanded row would close it, so a site that is already open is left alone.
    if (row >= 0 && row != expandedRow())
        clickRow(row);
}

// Stable, so folders with equal positions keep their present order.
void KstvSitesListModel::sortFoldersBySort()
{
    std::stable_sort(m_folders.begin(), m_folders.end(),
        [](const KstvSiteFolder& a, const KstvSiteFolder& b) { return a.sort < b.sort; });
}

void KstvSitesListModel::storeFolderOrder()
{
    QVariantList stored;
    for (const KstvSiteFolder& folder : m_folders)
        stored.append(folder.toVariant());
    QMutexLocker locker(&m_manager.collection().lock());
    defaults().set(folderSortingKey, stored);
}

// A null pointer means no folder was selected, whereas a pointer to "" means the top level. The
// row is worked out anew from the name because sorting or moving may have shifted it.
void KstvSitesListModel::reselectFolder(const QString* name)
{
    Q_EMIT folderTableChanged();
    if (!name)
        return;
    m_selectedFolderRow = visibleRowOfFolderIndex(indexOfFolder(*name));
    Q_EMIT folderRowSelected(m_selectedFolderRow);
}

void KstvSitesListModel::sortFolders()
{
    const KstvSiteFolder* selected = selectedFolder();
    // The name is copied because the pointer refers to a place in the list, which may hold another
    // folder after the sort.
    const std::optional<QString> selectedName = selected ? std::optional(selected->name) : std::nullopt;
    std::stable_sort(m_folders.begin(), m_folders.end(), [](const KstvSiteFolder& a, const KstvSiteFolder& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // The order is stored as position numbers, so they are rewritten from 0 to match the
    // alphabetical order.
    for (int index = 0; index < m_folders.size(); ++index)
        m_folders[index].sort = index;
    storeFolderOrder();
    reselectFolder(selectedName ? &*selectedName : nullptr);
}

QString KstvSitesListModel::newFolder()
{
    const QString base = localised(QStringLiteral("New folder"));
    QString name = base;
    // Hidden folders count as well, so the name is unique in the whole list. If "New folder" and
    // "New folder 1" exist, the result is "New folder 2".
    for (int number = 1; folderWithName(name); ++number)
        name = QStringLiteral("%1 %2").arg(base).arg(number);
    m_folders.append(KstvSiteFolder { name, true, int(m_folders.size()) });
    Q_EMIT folderTableChanged();
    return name;
}

bool KstvSitesListModel::removeSelectedFolder()
{
    // Every site counts, not only the rows a search leaves shown: a folder removed over hidden
    // sites would leave them in no folder the table offers.
    const KstvSiteFolder* chosen = selectedFolder();
    const bool holdsSites = rowCount() > 0
        || (chosen
            && std::any_of(m_manager.collection().sites().cbegin(), m_manager.collection().sites().cend(),
                [&](const QVariant& entry) { return folderOf(entry.toMap()) == chosen->name; }));
    if (holdsSites) {
        KstvAlert alert;
        alert.message = localised(QStringLiteral("Delete Folder"));
        alert.informativeText = localised(
            QStringLiteral("First, empty this folder by dragging the sites into other folders, then try again"));
        alert.buttons = QStringList { localised(QStringLiteral("OK")) };
        m_manager.ui().runAlert(alert);
        return false;
    }
    const KstvSiteFolder* selected = selectedFolder();
    if (!selected)
        return false;
    // The row is noted before the removal, after which `selected` must not be used. Removing row 3
    // selects row 2, and removing row 0 selects the new row 0 if a folder remains.
    const int row = m_selectedFolderRow;
    m_folders.removeAt(indexOfFolder(selected->name));
    Q_EMIT folderTableChanged();
    const int previous = std::max(row - 1, 0);
    m_selectedFolderRow = -1;
    selectFolderRow(previous);
    Q_EMIT folderRowSelected(m_selectedFolderRow);
    return true;
}

void KstvSitesListModel::renameFolder(int row, const QString& name)
{
    // The table's rows are the visible folders, so the row is counted among those.
    KstvSiteFolder* folder = mutableVisibleFolder(row);
    if (!folder || folder->name == name)
        return;
    folder->name = name;
    sortFoldersBySort();
    Q_EMIT folderTableChanged();
    Q_EMIT sitesTableNeedsRefresh();
}

void KstvSitesListModel::moveSiteToFolder(int sourceRow, int folderRow)
{
    if (sourceRow < 0 || sourceRow >= rowCount())
        return;
    moveSiteWithIDToFolder(KstvSiteSettings::idOf(siteAt(sourceRow)), folderRow);
}

void KstvSitesListModel::moveSiteWithIDToFolder(const QString& siteId, int folderRow)
{
    const KstvSiteFolder* folder = getNthVisibleFolder(folderRow);
    const std::optional<QVariantMap> found = siteId.isEmpty() ? std::nullopt : m_manager.websiteWithID(siteId);
    if (!found || !folder)
        return;
    const QVariantMap& site = *found;
    if (Log::enabled(2))
        Log::line(2,
            QStringLiteral("file dropped to folder from %1 to %2")
                .arg(site.value(QStringLiteral("name")).toString(), folder->name));
    // Stored before the list is rebuilt, so the filter already sees the site in its new folder.
    // Pushing the collection comes last.
    m_manager.setObjectForKeyForWebsiteWithID(folder->name, QStringLiteral("folder"), KstvSiteSettings::idOf(site));
    populateFileList();
    Q_EMIT sitesTableNeedsRefresh();
    m_manager.pushCollectionBackToDefaults();
}

// `aboveRow` is the gap the folder is dropped into, named by the row below it. Going up, the
// folder takes the place of that row; going down, it takes the place of the row just above the
// gap, as its own removal shifts the rows between up by one.
void KstvSitesListModel::moveFolder(int sourceRow, int aboveRow)
{
    if (Log::enabled(2))
        Log::line(2, QStringLiteral("folder reordered from %1 to %2").arg(sourceRow).arg(aboveRow));
    const KstvSiteFolder* selected = selectedFolder();
    const std::optional<QString> selectedName = selected ? std::optional(selected->name) : std::nullopt;

    KstvSiteFolder* moved = mutableVisibleFolder(sourceRow);
    const bool up = aboveRow < sourceRow;
    const KstvSiteFolder* target = getNthVisibleFolder(up ? aboveRow : aboveRow - 1);
    if (moved && target) {
        // Indexes into the whole list, so hidden folders lying between the two places are
        // renumbered too.
        const int movedIndex = int(moved - m_folders.data());
        const int targetIndex = int(target - m_folders.data());
        if (up) {
            const int old = moved->sort;
            moved->sort = target->sort;
            // Example: A0 B1 C2 D3, with D moved above B. D takes 1, B becomes 2 and C becomes 3,
            // giving A D B C. Folders at or past D's old position keep their numbers, and stopping
            // there relies on m_folders being in position order.
            for (int index = targetIndex; index < m_folders.size(); ++index) {
                if (index == movedIndex)
                    continue;
                if (m_folders[index].sort >= old)
                    break;
                ++m_folders[index].sort;
            }
        } else {
            const int value = target->sort;
            moved->sort = value;
            // Example: A0 B1 C2 D3, with A dropped between C and D. A takes 2, B becomes 0 and C
            // becomes 1, giving B C A D; D lies past the target and ends the loop.
            for (int index = movedIndex + 1; index < m_folders.size(); ++index) {
                if (m_folders[index].sort > value)
                    break;
                --m_folders[index].sort;
            }
        }
        sortFoldersBySort();
    }
    storeFolderOrder();
    reselectFolder(selectedName ? &*selectedName : nullptr);
}

// The file list.

QString KstvSitesListModel::sortKey() const
{
    const QString key = defaults().string(sortKeyKey);
    return key.isEmpty() ? QStringLiteral("name") : key;
}

QVariantList KstvSitesListModel::sitesToShow(const QVariantList& sites) const
{
    QVariantList shown;
    const bool inFolders = defaults().boolean(organiseKey);
    const KstvSiteFolder* folder = selectedFolder();
    // In folder mode with no folder selected, no site is shown rather than all of them.
    if (inFolders && !folder)
        return shown;
    for (const QVariant& entry : sites) {
        const QVariantMap site = entry.toMap();
        if (inFolders && folderOf(site) != folder->name)
            continue;
        // The search looks in the name and the starting URL, ignoring case; a match in either
        // keeps the site.
        if (!m_searchText.isEmpty()
            && !site.value(QStringLiteral("name")).toString().contains(m_searchText, Qt::CaseInsensitive)
            && !site.value(QStringLiteral("startingUrl")).toString().contains(m_searchText, Qt::CaseInsensitive))
            continue;
        shown.append(entry);
    }

    const QString key = sortKey();
    if (key == QLatin1String("dateStamp")) {
        // Sites never scanned have no date; they go after every dated site.
        std::stable_sort(shown.begin(), shown.end(), [&key](const QVariant& a, const QVariant& b) {
            const QDateTime left = dateOf(a.toMap().value(key));
            const QDateTime right = dateOf(b.toMap().value(key));
            // Two undated sites must compare as equal, false both ways, or the sort's ordering
            // rule would be broken. They then keep their collection order.
            if (!left.isValid() || !right.isValid())
                return left.isValid() && !right.isValid();
            return left < right;
        });
        return shown;
    }
    // A site lacking the key compares as "" and comes first. Texts differing only in case count as
    // equal and keep their collection order.
    std::stable_sort(shown.begin(), shown.end(), [&key](const QVariant& a, const QVariant& b) {
        return a.toMap().value(key).toString().compare(b.toMap().value(key).toString(), Qt::CaseInsensitive) < 0;
    });
    return shown;
}

void KstvSitesListModel::populateFileList() { m_manager.populateFileList(); }

void KstvSitesListModel::setEmptyFileList()
{
    if (m_manager.expandedRow() >= 0)
        m_manager.selectRow(-1);
}

void KstvSitesListModel::filter()
{
    // The form's edits reach the site before the list is rebuilt, and the current site stays
    // current when the new list still shows it.
    if (!m_manager.getIDForCurrentSite().isEmpty())
        m_manager.synchronise();
    keepCurrentSiteWhileRebuilding();
    Q_EMIT sitesTableNeedsRefresh();
}

void KstvSitesListModel::keepCurrentSiteWhileRebuilding()
{
    // Read before the rebuild, so that a site dropped by it can be told from there having been
    // none; in the latter case no deselection is sent.
    const QString kept = m_manager.getIDForCurrentSite();
    populateFileList();
    // The list no longer shows it: nothing is current, and the window hears so.
    if (!kept.isEmpty() && m_manager.getIDForCurrentSite().isEmpty())
        m_manager.selectRow(-1);
}

// Unlike filter(), this does not synchronise the form first, as it answers a change already made
// in the collection.
void KstvSitesListModel::websitesListHasChanged()
{
    keepCurrentSiteWhileRebuilding();
    Q_EMIT sitesTableNeedsRefresh();
    Q_EMIT folderTableChanged();
}

// Gives -1 when no site is current, or when its folder is unknown or hidden.
int KstvSitesListModel::folderRowOfCurrentSite() const
{
    const std::optional<QVariantMap> current = m_manager.currentSelectedWebsite();
    return current ? visibleRowOfFolderIndex(indexOfFolder(folderOf(*current))) : -1;
}

void KstvSitesListModel::sortFiles(int tag)
{
    // These are the keys of the site dictionaries, because sitesToShow() looks values up by the
    // stored key. Any tag other than 1 and 2 sorts by name.
    const QString key = tag == 1 ? QStringLiteral("startingUrl")
        : tag == 2               ? QStringLiteral("dateStamp")
                                 : QStringLiteral("name");
    {
        QMutexLocker locker(&m_manager.collection().lock());
        defaults().set(sortKeyKey, key);
    }
    populateFileList();
    Q_EMIT sitesTableNeedsRefresh();
}

// The row is counted in the shown list, so a site that the folder or search leaves out gives -1
// even though it exists.
int KstvSitesListModel::indexOfFileID(const QString& id) const
{
    const QVariantList& sites = m_manager.fileList();
    for (int row = 0; row < sites.size(); ++row) {
        if (KstvSiteSettings::idOf(sites.at(row).toMap()) == id)
            return row;
    }
    return -1;
}

// Rows of the sites table.

int KstvSitesListModel::rowCount() const { return int(m_manager.fileList().size()); }

QVariantMap KstvSitesListModel::siteAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_manager.fileList().at(row).toMap();
}

int KstvSitesListModel::expandedRow() const { return m_manager.expandedRow(); }

bool KstvSitesListModel::isRowOutOfFocus(int row) const
{
    const int current = expandedRow();
    // With no row expanded, no row is out of focus. The upper bound covers an expanded row that
    // lies past the end of the present list.
    return current >= 0 && current < rowCount() && row != current;
}

// More than a query: in edit mode each call emits endEditingRequested, so a directly connected
// slot must not ask for a height while edit mode is still on, or the calls would nest without end.
int KstvSitesListModel::heightForRow(int row)
{
    if (m_editMode)
        Q_EMIT endEditingRequested();
    const auto sizeClass = KstvSiteRowLayout::sizeClassForIconSize(KstvSiteRowLayout::iconSize(defaults()));
    return KstvSiteRowLayout::rowHeight(sizeClass, row == expandedRow());
}

// With row 4 expanded, a click on 4 closes it, or only ends editing if that is under way; a click
// on 7 ends editing and then expands 7.
void KstvSitesListModel::clickRow(int row)
{
    if (row == expandedRow()) {
        if (m_editMode) {
            Q_EMIT endEditingRequested();
            return;
        }
        m_manager.selectRow(-1);
    } else {
        if (m_editMode)
            Q_EMIT endEditingRequested();
        // A click outside the rows still ends editing, but leaves the selection and layout
        // unchanged.
        if (row < 0 || row >= rowCount())
            return;
        // The manager switches rows before the signals go out, so slots already see the new site
        // as current.
        m_manager.selectRow(row);
        Q_EMIT rowSelected(row);
        Q_EMIT pathNeedsReload();
    }
    Q_EMIT sitesTableNeedsRelayout();
}

#include "moc_KstvSitesListModel.cpp"
