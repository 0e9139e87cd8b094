/*
 * Runs the steps around the orphan-check and page-search sheets. Showing a sheet first prepares
 * the settings form, and the sheet's OK then switches to the scanning pane and starts the work
 * through the crawl control. The settings form is shared with the site manager, so the values set
 * here are the ones it stores when it synchronises. An orphan check may reuse links already in
 * memory, whereas a page search starts a new scan.
 */
#include "sites/KstvScanPanels.h"

#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvCrawlControl.h"
#include "sites/KstvMainPanes.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteManagerUi.h"

KstvScanPanels::KstvScanPanels(
    KstvConfigManager& manager, KstvCrawlControl& crawl, KstvMainPanes& panes, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_crawl(crawl)
    , m_panes(panes)
{
    // Done at construction so the page-search fields exist before any sheet is asked for.
    addSearchControls(m_manager.form());
}

// Safe to repeat: each control is added only when missing, because adding one again would replace
// it and lose what was typed or chosen.
void KstvScanPanels::addSearchControls(KstvSettingsForm& form)
{
    using Kind = KstvSettingsForm::Kind;
    if (!form.hasControl(QStringLiteral("filterSitemapByTerm")))
        form.addControl(QStringLiteral("filterSitemapByTerm"), Kind::TextView);
    if (!form.hasControl(QStringLiteral("reverseSearch")))
        form.addControl(QStringLiteral("reverseSearch"), Kind::Checkbox);
    const QString terms = QStringLiteral("multipleSearchTerms");
    if (!form.hasControl(terms))
        form.addControl(terms, Kind::PopUp);
    // The crawl may have added the pop-up without items; a choice needs them.
    if (form.items(terms).isEmpty()) {
        form.setItems(terms,
            { localised(QStringLiteral("Contains this text")), localised(QStringLiteral("Contains any of these lines")),
                localised(QStringLiteral("Matches this regular expression")) });
        // Setting the items clears the selection, so the first choice must be selected afterwards.
        form.selectItemAtIndex(terms, 0);
    }
    const QString source = QStringLiteral("searchEntireSource");
    if (!form.hasControl(source)) {
        form.addControl(source, Kind::Matrix);
        form.selectCellWithTag(source, 0);
    }
}

void KstvScanPanels::showOrphanPanel()
{
    KstvSettingsForm& form = m_manager.form();
    // With the box already ticked there is no question and the sheet is asked for directly.
    if (!form.isOn(QStringLiteral("qsButton"))) {
        KstvAlert question;
        question.message = localised(QStringLiteral("Ignore querystrings"));
        question.informativeText = localised(QStringLiteral(
            "In your settings for this site, 'Ignore querystrings' is not set. The orphaned pages search can't work "
            "without this being set. Would you like to continue with 'Ignore querystrings' checked, or Cancel?"));
        question.buttons = { localised(QStringLiteral("Cancel")), localised(QStringLiteral("Continue")) };
        question.defaultButton = 0;
        // The answer is a button index: 1 is Continue, and anything else leaves the form untouched
        // and opens no sheet. The default is 0, so a user interface that answers with defaults
        // cancels here.
        if (m_manager.ui().runAlert(question) != 1)
            return;
        // The box is ticked before synchronising, so the change is part of what gets synchronised.
        form.setOn(QStringLiteral("qsButton"), true);
        m_manager.synchronise();
    }
    m_manager.ui().beginOrphanSheet();
}

bool KstvScanPanels::orphanSheetOK()
{
    const QString currentId = m_manager.getIDForCurrentSite();
    Log::line(2, QStringLiteral("currentId is %1").arg(currentId));
    // Checked before anything is synchronised or any pane switched, so a refusal leaves the sheet
    // open with nothing else changed.
    if (!m_crawl.orphanFtpDetailsCheckOut()) {
        Log::line(1, QStringLiteral("Orphan details don't check out"));
        m_manager.ui().beep();
        return false;
    }
    m_manager.synchronise();
    m_panes.showScanning();
    // Links in memory count only for the current site's id; when they are there, the check runs on
    // them at once without another crawl.
    if (m_crawl.dataAvailableForLinks(currentId)) {
        m_crawl.takeAction(FinishAction::OrphanCheck);
        return true;
    }
    // Without usable links, a new scan is started with the orphan check as its finish action.
    m_crawl.startNewScan(FinishAction::OrphanCheck);
    return true;
}

void KstvScanPanels::showPageSearchPanel()
{
    // Repeated here so that a form control that is missing by now, or a pop-up without items, is
    // filled in before the sheet shows it.
    addSearchControls(m_manager.form());
    m_manager.ui().beginPageSearchSheet();
}

void KstvScanPanels::pageSearchPanelOK()
{
    // A new scan even while one is paused: the terms were typed for this search.
    MainQueue::performLater(
        [this] {
            m_panes.showScanning();
            m_crawl.startNewScan(FinishAction::PageSearch);
        },
        this);
}

#include "moc_KstvScanPanels.cpp"
