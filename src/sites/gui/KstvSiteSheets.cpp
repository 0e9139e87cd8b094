/*
 * Makes a window's sheets when they are first asked for and starts them. Each begin method gets
 * its sheet from the matching getter, so opening a sheet twice reuses the same object. The site
 * actions are held by reference and must outlive this object.
 */
#include "sites/gui/KstvSiteSheets.h"

#include "sites/KstvConfigManager.h"
#include "sites/KstvScanPanels.h"
#include "sites/KstvSiteActions.h"
#include "sites/gui/KstvNewSiteSheet.h"
#include "sites/gui/KstvOrphanCheckSheet.h"
#include "sites/gui/KstvPageSearchSheet.h"

KstvSiteSheets::KstvSiteSheets(KstvSiteActions& actions, QWidget* window)
    : QObject(window)
    , m_actions(actions)
    , m_window(window)
{
}

KstvSiteSheets::~KstvSiteSheets() = default;

KstvNewSiteSheet* KstvSiteSheets::newSiteSheet()
{
    // The pointer reads null again once the sheet has been destroyed, so the next request makes a
    // new sheet instead of returning a dangling one.
    if (!m_newSite)
        m_newSite = new KstvNewSiteSheet(m_actions, m_window);
    return m_newSite;
}

KstvOrphanCheckSheet* KstvSiteSheets::orphanSheet()
{
    if (!m_orphan)
        m_orphan = new KstvOrphanCheckSheet(m_actions.panels(), m_actions.panels().manager().form(), m_window);
    return m_orphan;
}

KstvPageSearchSheet* KstvSiteSheets::pageSearchSheet()
{
    if (!m_pageSearch)
        m_pageSearch = new KstvPageSearchSheet(m_actions.panels(), m_actions.panels().manager().form(), m_window);
    return m_pageSearch;
}

void KstvSiteSheets::beginNewSite(const QString& urlText) { newSiteSheet()->begin(urlText); }

void KstvSiteSheets::beginOrphanSheet() { orphanSheet()->begin(); }

void KstvSiteSheets::beginPageSearchSheet() { pageSearchSheet()->begin(); }

#include "moc_KstvSiteSheets.cpp"
