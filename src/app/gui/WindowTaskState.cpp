/*
 * Builds a snapshot of scan results and site settings for the task list. gather() reads the hub,
 * the crawl control, the site manager's form and the spelling manager afresh on each call and
 * keeps nothing between calls, so the state does not follow later changes. actionsSet() condenses
 * the end-of-scan settings of the same form into one flag.
 */
#include "app/gui/WindowTaskState.h"

#include "app/gui/WindowCrawlControl.h"
#include "crawl/ZozoRidazavHub.h"
#include "seo/SeoEngineService.h"
#include "seo/spelling/TrvlnSpellingManager.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSettingsForm.h"

TaskListState WindowTaskState::gather(
    ZozoRidazavHub& hub, const WindowCrawlControl& crawl, KstvConfigManager& manager, TrvlnSpellingManager& spelling)
{
    const KstvSettingsForm& form = manager.form();
    TaskListState state;
    // The selected site and the site the scan data belongs to are recorded separately, because
    // they can differ.
    state.siteId = manager.getIDForCurrentSite();
    state.dataSiteId = crawl.scannedSiteId();
    state.links = hub.getCount();
    state.seoPages = hub.seoEngine().getTotalPageCount();
    state.badLinks = hub.progress().badCollectionCount();
    // The sitemap view is not part of this window yet: its page count is unknown, not 0.
    state.spellingResults = spelling.dataAvailableForSpelling();
    state.orphans = hub.getOrphanPagesCount();
    state.spellingOn = form.isOn(QStringLiteral("checkSpellingButton"));
    state.grammarOn = form.isOn(QStringLiteral("checkGrammarButton"));
    state.actionsSet = actionsSet(form);
    state.insecureEntries = hub.queries().hasInsecureContent();
    state.httpsScan = hub.queries().getScanningHttpsSite();
    // Taken from the hub's finish action, whereas the search term below comes from the form.
    state.pageSearch = hub.actionWhenFinished() == FinishAction::PageSearch;
    state.searchTerm = form.text(QStringLiteral("filterSitemapByTerm"));
    return state;
}

bool WindowTaskState::actionsSet(const KstvSettingsForm& form)
{
    const auto on = [&form](const char* name) { return form.isOn(QString::fromLatin1(name)); };
    // Trimmed first, so a field holding only spaces counts as empty.
    const auto filled = [&form](const char* name) { return !form.text(QString::fromLatin1(name)).trimmed().isEmpty(); };
    const bool saveFolder = filled("onFinishSaveDirectory");
    // Any one complete action is enough. The four save options share one folder: a ticked summary
    // with no folder gives false, and so does a folder with no save option ticked. The alert needs
    // no further field.
    return on("onFinishAlert") || (on("onFinishOpen") && filled("onFinishOpenFile"))
        || (saveFolder
            && (on("onFinishSaveSummary") || on("onFinishSaveSitemap") || on("onFinishSaveBadLinks")
                || on("onFinishSaveSEO")))
        || (on("onFinishSendEmail") && filled("onFinishEmailAddress"))
        || (on("onFinishSendiMessage") && filled("onFinishiMessageAddress"))
        || (on("onFinishFTPSitemap") && filled("ftpserverField"));
}
