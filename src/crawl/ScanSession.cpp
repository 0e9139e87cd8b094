/*
 * Holds one scan's settings snapshot, which is never null, and appends records to its list within
 * the links limit.
 */
#include "crawl/ScanSession.h"

#include "crawl/RobotsTxtReader.h"
#include "model/KstvUrl.h"
#include "platform/Log.h"
#include "sites/ScanSettings.h"

// The queries and the counters are built from m_settings, so it must stay declared ahead of them.
ScanSession::ScanSession(std::shared_ptr<const ScanSettings> settings, ScanObserver& observer)
    : m_settings(settings ? std::move(settings) : std::make_shared<const ScanSettings>())
    , m_queries(m_settings, m_state)
    , m_progress(observer, m_settings)
{
}

ScanSession::~ScanSession() = default;

void ScanSession::setSettings(std::shared_ptr<const ScanSettings> settings)
{
    // A null snapshot is ignored, because settings() dereferences the pointer unchecked.
    if (settings)
        m_settings = std::move(settings);
}

void ScanSession::setRobotsReader(std::unique_ptr<RobotsTxtReader> reader) { m_robots = std::move(reader); }

void ScanSession::add(KstvDataObject* record)
{
    if (!record) {
        Log::line(1, QStringLiteral("*** attempt to add null link ***"));
        return;
    }
    // With a limit of 500, the record arriving at count 499 is added and the next is dropped; a
    // limit of 0 admits none.
    const qint64 limit = m_settings->linksLimit;
    // Compared as unsigned numbers, as the limit always was: a negative field means no limit.
    if (quint64(recordCount()) < quint64(limit))
        m_links.list().add(record);
}

KstvUrl* ScanSession::urlAt(std::int64_t index) const
{
    return static_cast<KstvUrl*>(m_links.list().getnthItem(index));
}
