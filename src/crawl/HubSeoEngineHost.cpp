/*
 * Answers the SEO engine by asking the hub afresh on each call, so nothing is cached here, and
 * passes its progress text to the hub's observer.
 */
#include "crawl/HubSeoEngineHost.h"

#include "crawl/ScanObserver.h"
#include "crawl/ZozoRidazavHub.h"
#include "sites/ScanSettings.h"

FinishAction HubSeoEngineHost::getActionWhenFinished() const { return m_hub.actionWhenFinished(); }

bool HubSeoEngineHost::getCountKeywordsForCurrentSite() const { return m_hub.settings().countKeywords; }

bool HubSeoEngineHost::imagesChecked() const { return m_hub.settings().parser.checkImages; }

void HubSeoEngineHost::updateInfoPagesChecked(const QString& text) { m_hub.observer().updateInfoPagesChecked(text); }
