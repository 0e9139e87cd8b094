#include "crawl/HubSeoEngineHost.h"

#include "crawl/ScanObserver.h"
#include "crawl/ZozoRidazavHub.h"

int HubSeoEngineHost::getActionWhenFinished() const { return m_hub.actionWhenFinished(); }

bool HubSeoEngineHost::getCountKeywordsForCurrentSite() const { return m_hub.queries().getCountKeywordsForCurrentSite(); }

void HubSeoEngineHost::updateInfoPagesChecked(const QString& text) { m_hub.observer().updateInfoPagesChecked(text); }
