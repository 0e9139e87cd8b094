/*
 * Turns presses in the sites pane into changes to the stored sites, the settings form, the crawl
 * and the visible panes. Row actions enter through handleRowAction and mostly work on the site the
 * manager holds as current, not on the row pressed. The four menu switches show in three places
 * that have to agree: the site's dictionary, the form's check boxes and the row's mirror items.
 * Creating and deleting a site share one order: change the collection, refill the file list,
 * settle the current row, queue the redraw, then push the collection to the defaults. The current
 * row's view may not exist, so it is tested for null before use.
 */
#include "sites/KstvSiteActions.h"

#include "platform/CredentialStore.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvCrawlControl.h"
#include "sites/KstvMainPanes.h"
#include "sites/KstvScanPanels.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteManagerUi.h"
#include "sites/KstvSiteRowTexts.h"
#include "sites/KstvSiteRowView.h"
#include "sites/KstvSiteSettings.h"
#include "sites/KstvSitesListModel.h"

#include <QStringList>

namespace {

using Mirror = KstvSiteRowView::Mirror;

// Ties one mirror item to its two sources: hookUpBasicSettings reads the stored site through
// siteKey, updateButtonMirrors reads the form through control. A new mirror item needs an entry
// here, or neither method will refresh it.
struct MirrorBinding {
    Mirror item;
    const char* siteKey;
    const char* control;
};

// The row's menu items and the settings they stand for.
constexpr MirrorBinding mirrors[] = {
    { Mirror::SinglePage, "singlePage", "followButton" },
    { Mirror::CheckImages, "checkImages", "imgButton" },
    { Mirror::LinkedFiles, "linkedFiles", "linkedFilesButton" },
    { Mirror::CheckSpelling, "checkSpelling", "checkSpellingButton" },
};

}

/// One setting flipped from the row's menu: the stored value is read, and the controls (and the
/// mirror item, if any) take its opposite.
struct KstvSiteActions::Flip {
    // The stored value under this key decides the new state; the form's present state is not
    // consulted.
    const char* siteKey;
    // All of these get the same new state, which is how grammar follows spelling.
    QStringList controls;
    // Empty for a setting that has no item in the row's menu, as with grammar.
    std::optional<Mirror> mirror;
    /// Grammar only goes into the site; the others are stored at once.
    bool store;
};

KstvSiteActions::KstvSiteActions(KstvConfigManager& manager, KstvSitesListModel& list, KstvCrawlControl& crawl,
    KstvMainPanes& panes, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_list(list)
    , m_crawl(crawl)
    , m_panes(panes)
    , m_panels(new KstvScanPanels(manager, crawl, panes, this))
{
    // The list model reports selection and the need to end an edit by signal, so an edit can end
    // without the user pressing Edit again.
    connect(&m_list, &KstvSitesListModel::rowSelected, this, &KstvSiteActions::URLSelected);
    connect(&m_list, &KstvSitesListModel::endEditingRequested, this, &KstvSiteActions::endEditingURL);
}

KstvSiteActions::~KstvSiteActions() = default;

KstvSiteRowView* KstvSiteActions::currentRowView() const
{
    // Null has three causes: no row is expanded (a negative index), no lookup has been set yet, or
    // the lookup has no view for that row. Callers treat all three alike.
    const int row = m_manager.expandedRow();
    if (row < 0 || !m_rowViewLookup)
        return nullptr;
    return m_rowViewLookup(row);
}

void KstvSiteActions::handleRowAction(KstvSiteRowAction action, int row)
{
    // ShowData is the one action that uses the row number; the rest rely on the current site or on
    // no site at all. There is no default branch, so an action without a case does nothing.
    switch (action) {
    case KstvSiteRowAction::Go:
        userDidPressNewScanButton();
        return;
    case KstvSiteRowAction::Settings:
        userDidPressSettingsButton();
        return;
    case KstvSiteRowAction::ShowData:
        userDidPressShowDataButton(row);
        return;
    case KstvSiteRowAction::ContinueScan:
        userDidPressContinueScanButton();
        return;
    case KstvSiteRowAction::SinglePage:
        userDidSelectThisPageOnly();
        return;
    case KstvSiteRowAction::CheckImages:
        userDidSelectCheckImages();
        return;
    case KstvSiteRowAction::CheckLinkedFiles:
        userDidSelectLinkedFiles();
        return;
    case KstvSiteRowAction::CheckSpelling:
        userDidSelectCheckSpelling();
        return;
    case KstvSiteRowAction::ClearData:
        userDidPressClearDataButton();
        return;
    case KstvSiteRowAction::DuplicateConfig:
        userDidPressCopyConfigButton();
        return;
    case KstvSiteRowAction::SearchSite:
        userDidPressSearchSiteButton();
        return;
    case KstvSiteRowAction::ScanWithActions:
        userDidPressWithActionsButton();
        return;
    case KstvSiteRowAction::OrphanCheck:
        userDidPressOrphanButton();
        return;
    case KstvSiteRowAction::Plainify:
        userDidPressPlainifyButton();
        return;
    case KstvSiteRowAction::PageWeight:
        userDidPressPageWeightButton();
        return;
    case KstvSiteRowAction::EditSite:
        editURL();
        return;
    }
}

void KstvSiteActions::URLSelected()
{
    // With no current site, for example after a deletion has cleared the selection, neither the
    // thumbnail nor the rules are touched.
    const std::optional<QVariantMap> site = m_manager.currentSelectedWebsite();
    if (!site)
        return;
    // The form already shows the site (selecting a row copies it in).
    m_manager.ui().requestThumbnail(*site, true);
    m_manager.ui().rulesChanged();
}

void KstvSiteActions::hookUpBasicSettings(KstvSiteRowView* view)
{
    if (!view)
        return;
    const std::optional<QVariantMap> site = m_manager.currentSelectedWebsite();
    if (!site)
        return;
    // A key missing from the site reads as false, so its item is shown unchecked.
    for (const MirrorBinding& binding : mirrors)
        view->setMirrorChecked(binding.item, site->value(QLatin1String(binding.siteKey)).toBool());
}

void KstvSiteActions::updateActionButtonsForContext(KstvSiteRowView* view, int row)
{
    if (!view)
        return;
    const QVariantMap site = m_list.siteAt(row);
    const KstvSiteRowTexts::LastChecked line = KstvSiteRowTexts::lastChecked(site);
    view->setLastChecked(line.text, line.toolTip);
    view->setActionTags(row);

    // The paused scan may be another site's: the current row still offers to continue it.
    const bool paused = m_crawl.isPaused();
    const QString siteId = KstvSiteSettings::idOf(site);
    // A pause wins over stored data: with a paused scan and data on disc the button reads
    // Continue, not Show data. Only without a pause does either kind of data, on disc or as links,
    // bring up Show data; with neither, the button is hidden.
    if (paused) {
        view->setDataButton(KstvSiteRowView::DataButtonRole::ContinueScan,
            QStringLiteral(" %1").arg(localised(QStringLiteral("Continue"))), QStringLiteral("progbar.png"));
    } else if (dataAvailableForSiteId(siteId) || dataAvailableForLinks(siteId)) {
        view->setDataButton(KstvSiteRowView::DataButtonRole::ShowData,
            QStringLiteral(" %1").arg(localised(QStringLiteral("Show data"), Localiser::horizontalControlTable)),
            QStringLiteral("database.png"));
    } else {
        view->setDataButton(KstvSiteRowView::DataButtonRole::Hidden, {}, {});
    }
    // Clearing is offered only during a pause, whichever site the paused scan belongs to.
    view->setClearDataShown(paused);
}

void KstvSiteActions::userDidSwitchBackToSettings()
{
    const int row = m_manager.expandedRow();
    KstvSiteRowView* view = currentRowView();
    if (!view)
        return;
    // Switches first, then the buttons that depend on the crawl; both read fresh state, so the
    // method can be called again at any time.
    hookUpBasicSettings(view);
    updateActionButtonsForContext(view, row);
}

void KstvSiteActions::startScan(FinishAction action)
{
    // The pane change and the finish action are set at once, while the start itself waits for a
    // later pass of the main queue. The action is captured by value, so the queued call still has
    // it after this method returns.
    m_panes.showScanning();
    m_crawl.setActionWhenFinished(action);
    // The scanning pane draws before the scan's set-up takes the main thread.
    MainQueue::performLater([this, action] { m_crawl.startNewScan(action); }, this);
}

void KstvSiteActions::userDidPressNewScanButton() { startScan(FinishAction::PlainScan); }

void KstvSiteActions::userDidPressWithActionsButton() { startScan(FinishAction::EndOfScanActions); }

void KstvSiteActions::userDidPressContinueScanButton()
{
    // The row's button may have been drawn before the pause ended. A press then opens the results
    // instead of continuing a scan that is no longer paused.
    if (!m_crawl.isPaused()) {
        m_panes.showResultsChoice();
        return;
    }
    m_panes.showScanning();
    MainQueue::performLater([this] { m_crawl.continueScan(); }, this);
}

void KstvSiteActions::userDidPressShowDataButton(int row)
{
    // Loading is skipped when link data is already there for the current site. The results pane
    // opens in either case, even when the row yields no id to load.
    if (!dataAvailableForLinks(m_manager.getIDForCurrentSite())) {
        const QString siteId = KstvSiteSettings::idOf(m_list.siteAt(row));
        if (!siteId.isEmpty())
            m_crawl.loadDataIfAvailableForSiteID(siteId);
    }
    m_panes.showResultsChoice();
}

void KstvSiteActions::userDidPressClearDataButton()
{
    // The clear has to come first, because rewiring the row asks the crawl again about the pause
    // and the data to choose its buttons.
    m_crawl.clear();
    userDidSwitchBackToSettings();
}

void KstvSiteActions::userDidPressSearchSiteButton() { m_panels->showPageSearchPanel(); }

void KstvSiteActions::userDidPressOrphanButton() { m_panels->showOrphanPanel(); }

void KstvSiteActions::userDidPressPlainifyButton() { m_crawl.beginPlainify(); }

void KstvSiteActions::userDidPressPageWeightButton() { m_crawl.showPageWeight(); }

void KstvSiteActions::userDidPressCopyConfigButton()
{
    const std::optional<QVariantMap> site = m_manager.currentSelectedWebsite();
    if (!site)
        return;
    // A full copy is remembered before the dialog opens, so newURL can build from it later,
    // whatever happens to the source site meanwhile. Cancelling the sheet drops it.
    m_copyingSettings = *site;
    beginNewDialog();
}

void KstvSiteActions::userDidPressSettingsButton() { m_panes.showSettings(); }

void KstvSiteActions::flip(const Flip& flip)
{
    // Example: with checkSpelling stored as true, the new state is false, so the spelling and
    // grammar boxes are both cleared and the menu item loses its tick.
    const std::optional<QVariantMap> site = m_manager.currentSelectedWebsite();
    if (!site)
        return;
    // A key the site does not hold reads as NO, so the first flip switches the setting on.
    const bool on = !site->value(QLatin1String(flip.siteKey)).toBool();
    KstvSettingsForm& form = m_manager.form();
    for (const QString& control : flip.controls)
        form.setOn(control, on);
    if (flip.mirror) {
        if (KstvSiteRowView* view = currentRowView())
            view->setMirrorChecked(*flip.mirror, on);
    }
    // Runs after the controls are set, since the form is where the new value is written; called
    // earlier, it would work with the old state.
    m_manager.synchronise();
    if (flip.store)
        m_manager.pushCollectionBackToDefaults();
}

void KstvSiteActions::userDidSelectThisPageOnly()
{
    flip({ "singlePage", { QStringLiteral("followButton") }, Mirror::SinglePage, true });
}

void KstvSiteActions::userDidSelectCheckImages()
{
    flip({ "checkImages", { QStringLiteral("imgButton") }, Mirror::CheckImages, true });
}

void KstvSiteActions::userDidSelectLinkedFiles()
{
    flip({ "linkedFiles", { QStringLiteral("linkedFilesButton") }, Mirror::LinkedFiles, true });
}

void KstvSiteActions::userDidSelectCheckSpelling()
{
    // Grammar is checked on top of spelling, so it follows.
    flip({ "checkSpelling", { QStringLiteral("checkSpellingButton"), QStringLiteral("checkGrammarButton") },
        Mirror::CheckSpelling, true });
}

void KstvSiteActions::userDidSelectCheckGrammar()
{
    // No mirror item and no immediate store: the change waits for a later push of the collection.
    flip({ "checkGrammar", { QStringLiteral("checkGrammarButton") }, std::nullopt, false });
}

void KstvSiteActions::updateButtonMirrors()
{
    KstvSiteRowView* view = currentRowView();
    if (!view)
        return;
    // Reads the form, unlike hookUpBasicSettings, which reads the stored site. isOn accepts only
    // state 1, so a mixed box gives an unchecked item.
    for (const MirrorBinding& binding : mirrors)
        view->setMirrorChecked(binding.item, m_manager.form().isOn(QLatin1String(binding.control)));
}

void KstvSiteActions::beginNewDialog()
{
    // A running scan keeps its site's settings in use; saying so beats a menu item that does
    // nothing.
    if (m_crawl.isScanning()) {
        KstvAlert notice;
        notice.message = localised(QStringLiteral("New Site"));
        notice.informativeText
            = localised(QStringLiteral("A site can be added once the scan running in this window is paused or has "
                                       "finished."));
        notice.buttons = { localised(QStringLiteral("OK")) };
        m_manager.ui().runAlert(notice);
        return;
    }
    // The panes have the last word: a false answer ends the request before any sheet is shown.
    if (!m_panes.userWantsToOpenOrCreateASite())
        return;
    m_manager.ui().beginNewSite(QString());
}

void KstvSiteActions::newSheetOK(const QString& urlText, const QString& nameText)
{
    // Only a truly empty text is refused here; blanks or a malformed address go on to newURL as
    // typed.
    if (urlText.isEmpty()) {
        m_manager.ui().beep();
        return;
    }
    newURL(urlText, nameText);
}

void KstvSiteActions::newSheetCancel() { m_copyingSettings.reset(); }

QString KstvSiteActions::newURL(const QString& urlText, const QString& nameText)
{
    // Tested again although beginNewDialog tests it too, because this method is public and can be
    // reached without that dialog. The empty answer tells the caller that nothing was made.
    if (m_crawl.isScanning())
        return {};
    m_manager.synchronise();
    // A copied dictionary still carries its source's URL, name and id, and the inserts below
    // replace all three. The folder is replaced only when one is selected in the list, so
    // otherwise a copy keeps the folder of its source.
    QVariantMap site = m_copyingSettings ? *m_copyingSettings : m_manager.getBlankSettings();
    // Starting URLs are kept as typed; the scan start reads and may rewrite them.
    site.insert(QStringLiteral("startingUrl"), urlText);
    site.insert(QStringLiteral("name"), nameText);
    // The copy needs an id of its own, since entries and passwords are both looked up by id.
    const QString id = m_manager.getNewFilename();
    site.insert(QStringLiteral("id"), id);
    if (const KstvSiteFolder* folder = m_list.selectedFolder())
        site.insert(QStringLiteral("folder"), folder->name);
    if (m_copyingSettings) {
        // Passwords live in the credential store under the site's id, not in the dictionary.
        const QString sourceId = KstvSiteSettings::idOf(*m_copyingSettings);
        // A failed copy is logged and the site is still made, just without its passwords.
        const Result<void> copied
            = m_manager.credentials().copyPasswords(sourceId, id, KstvSiteSettings::passwordKeys());
        if (!copied.ok())
            Log::line(0, QStringLiteral("passwords of %1 not copied: %2").arg(sourceId, copied.error().message));
    }
    // The order matters: the entry goes into the collection, the list is refilled from it, and
    // only then can the new id be looked for and selected.
    m_manager.replaceDefaultsWebsiteWithIDWithThisVersion(QString(), site);
    m_manager.populateFileList();
    if (!m_manager.selectSiteWithID(id)) {
        // The list (a search or another folder) does not show it: no row is current.
        m_manager.selectRow(-1);
        // With no row to select, nothing else would copy the new site into the form, so it is done
        // directly.
        m_manager.implementSettingsFromDictionary(site);
    }
    m_manager.ui().rulesChanged();
    m_manager.ui().requestThumbnail(site, true);
    // Forgotten once used, so the next new site starts from blank settings unless another copy is
    // asked for.
    m_copyingSettings.reset();
    Q_EMIT windowTitleShouldChange(nameText);
    Q_EMIT pathNeedsReload();
    reloadData();
    m_manager.pushCollectionBackToDefaults();
    return id;
}

void KstvSiteActions::deleteURL()
{
    std::optional<QVariantMap> site = m_manager.currentSelectedWebsite();
    // With no selection, a list of exactly one site leaves no doubt about which is meant; with two
    // or more, the user is told to select first.
    if (!site && m_manager.fileList().size() == 1)
        site = m_manager.fileList().first().toMap();
    if (!site) {
        KstvAlert notice;
        notice.message = localised(QStringLiteral("Delete Configuration"));
        notice.informativeText = localised(QStringLiteral("First, select the website that you want to delete"));
        notice.buttons = { localised(QStringLiteral("OK")) };
        m_manager.ui().runAlert(notice);
        return;
    }
    if (m_crawl.isScanning())
        return;
    KstvAlert question;
    question.message = localised(QStringLiteral("Delete Configuration"));
    question.informativeText = QStringLiteral("%1 %2?").arg(
        localised(QStringLiteral("Are you sure that you want to delete the configuration for")),
        site->value(QStringLiteral("name")).toString());
    question.buttons = { localised(QStringLiteral("Cancel")), localised(QStringLiteral("Continue")) };
    // Unattended, nothing is deleted.
    question.defaultButton = 0;
    // The answer is the index of the button: 0 is Cancel and 1 is Continue, so reordering the
    // buttons means changing this test and the default.
    if (m_manager.ui().runAlert(question) != 1)
        return;
    // The collection also removes the site's passwords once no entry holds its id.
    m_manager.deleteDefaultWebsiteWithID(KstvSiteSettings::idOf(*site));
    m_manager.populateFileList();
    m_list.setEditMode(false);
    // The old row number would now stand for another site: after deleting row 2, the site from row
    // 3 moves up into its place. Clearing the selection keeps later actions from hitting that one.
    m_manager.selectRow(-1);
    reloadData();
    Q_EMIT pathNeedsReload();
    m_manager.pushCollectionBackToDefaults();
}

void KstvSiteActions::editURL()
{
    if (!m_manager.currentSelectedWebsite()) {
        Log::line(0, QStringLiteral("select a site before pressing edit!"));
        return;
    }
    KstvSiteRowView* view = currentRowView();
    if (!view)
        return;
    // Edit works as a toggle: a second press saves the open edit instead of starting a new one.
    if (m_list.editMode()) {
        endEditingURL();
        return;
    }
    Log::line(2, QStringLiteral("putting view for %1 into edit mode").arg(m_manager.getNameForCurrentSite()));
    // The row's view and the list model each hold an edit flag, and both have to change together;
    // endEditingURL resets the pair.
    view->setEditMode(true);
    m_list.setEditMode(true);
}

void KstvSiteActions::endEditingURL()
{
    // Row, view and site are fetched before anything is changed, because the steps below can
    // redraw or rebuild the list.
    const int row = m_manager.expandedRow();
    KstvSiteRowView* view = currentRowView();
    const std::optional<QVariantMap> current = m_manager.currentSelectedWebsite();
    // Closed first: the saving below redraws rows, and a redraw asks heights, which end an open edit.
    m_list.setEditMode(false);
    if (view && current) {
        view->setEditMode(false);
        // Starts from the stored dictionary, so every other setting and the id survive; only the
        // URL and the name are overwritten. The unchanged id is what lets the entry be replaced in
        // place.
        QVariantMap site = *current;
        site.insert(QStringLiteral("startingUrl"), view->startingUrlText());
        site.insert(QStringLiteral("name"), view->nameText());
        Log::line(2,
            QStringLiteral("putting view for %1 out of edit mode and requesting new thumbnail").arg(view->nameText()));
        m_manager.replaceDefaultsWebsiteWithIDWithThisVersion(KstvSiteSettings::idOf(site), site);
        m_manager.populateFileList();
        Q_EMIT pathNeedsReload();
        m_manager.ui().requestThumbnail(site, true);
        reloadData();
        Q_EMIT windowTitleShouldChange(view->nameText());
    } else {
        Log::line(0, QStringLiteral("unable to find view at expandedRow %1").arg(row));
    }
    // Done on both paths, so the expanded row is redrawn even when its view was not found and no
    // text was saved.
    if (row >= 0)
        Q_EMIT rowNeedsRefresh(row);
    m_manager.pushCollectionBackToDefaults();
}

void KstvSiteActions::reloadData()
{
    // Queued: an edit can end inside the table's own layout pass (a row-height query), which a
    // rebuild of the rows must not run under.
    MainQueue::performLater([this] { m_manager.ui().sitesChanged(); }, this);
}

void KstvSiteActions::refreshExpandedRow()
{
    // No signal goes out when the table has not made the row, as there is nothing on screen to
    // redraw.
    if (currentRowView())
        Q_EMIT rowNeedsRefresh(m_manager.expandedRow());
}

bool KstvSiteActions::dataAvailableForSiteId(const QString& siteId) const
{
    // Asks about data saved on disc, whereas dataAvailableForLinks asks the crawl for link data.
    // The row's button accepts either one, but userDidPressShowDataButton tests only the links to
    // decide whether to load.
    return m_crawl.dataOnDiscForSiteId(siteId);
}

bool KstvSiteActions::dataAvailableForLinks(const QString& siteId) const
{
    return m_crawl.dataAvailableForLinks(siteId);
}

#include "moc_KstvSiteActions.cpp"
