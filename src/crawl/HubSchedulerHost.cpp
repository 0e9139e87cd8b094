#include "crawl/HubSchedulerHost.h"

#include "crawl/CrawlSite.h"
#include "crawl/ZozoRidazavHub.h"
#include "sites/KstvSettingsForm.h"

HubSchedulerHost::HubSchedulerHost(ZozoRidazavHub& hub, std::function<void()> isFinished)
    : m_hub(hub)
    , m_isFinished(std::move(isFinished))
{
}

ScanState& HubSchedulerHost::scanState() { return m_hub.state(); }

int HubSchedulerHost::requestSlots() const { return m_hub.site().form().sliderValue(QStringLiteral("numberOfThreads")); }

double HubSchedulerHost::requestDelay() const { return m_hub.site().form().doubleValue(QStringLiteral("delayField")); }

KstvUrl* HubSchedulerHost::urlAt(int index) const { return m_hub.urlAt(index); }

void HubSchedulerHost::isFinished()
{
    if (m_isFinished)
        m_isFinished();
}

void HubSchedulerHost::endRecheck()
{
    m_hub.reloadAllData();
    m_hub.state().rechecking = false;
}

RequestSettings HubSchedulerHost::requestSettings() const
{
    return RequestSettings::read(m_hub.site().form(), m_hub.defaults(), m_hub.queries());
}

Defaults& HubSchedulerHost::defaults() { return m_hub.defaults(); }

Diagnostic& HubSchedulerHost::diagnostic() { return m_hub.diagnostic(); }
