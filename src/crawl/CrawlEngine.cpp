#include "crawl/CrawlEngine.h"

#include "crawl/ZozoRidazavHub.h"

CrawlEngine::CrawlEngine(ZozoRidazavHub& hub, std::function<bool()> liveView, std::function<void()> reload)
    : m_hub(hub)
    , m_pageProcessing(
          hub, [this](KstvUrl* record) { m_scheduler.addToRemedialQueue(record); }, std::move(liveView),
          std::move(reload))
    , m_schedulerHost(hub, [this] { m_finisher.isFinished(); })
    , m_scheduler(m_schedulerHost, &m_pageProcessing)
    , m_finishHost(hub, m_scheduler)
    , m_finisher(m_finishHost)
    , m_recheckHost(hub, m_scheduler)
    , m_rechecks(m_recheckHost)
{
    m_scheduler.setRequestWatch([this](KstvUrl* record) { m_finisher.requestSent(record); },
        [this](KstvUrl* record) { m_finisher.requestEnded(record); }, [this] { m_finisher.reset(); });
    m_hub.setHooks(&m_scheduler);
}

CrawlEngine::~CrawlEngine()
{
    // No answer may arrive for a record once its engine is gone; the controller falls back to
    // its own inert hooks.
    m_scheduler.setRequestWatch({}, {}, {});
    m_scheduler.cancelAllRequests();
    m_hub.setHooks(nullptr);
}
