#pragma once

#include "crawl/CrawlQueries.h"
#include "crawl/Diagnostic.h"
#include "crawl/ProgressCounters.h"
#include "crawl/ScanLinkStore.h"
#include "crawl/ScanState.h"
#include "crawl/ScopeRules.h"

#include <cstdint>
#include <memory>

class KstvDataObject;
class KstvUrl;
class RobotsTxtReader;
class ScanObserver;
struct ScanSettings;

/// Everything one scan owns: its settings snapshot, its state, its scope, its records (with the
/// list the requests walk and the views show), its counters, its diagnostic and its robots.txt
/// reader. A new scan gets a new session, so nothing of the previous scan can leak into it; a
/// scan that is paused and continued keeps its own.
///
/// Needs no controller: a session can be filled from saved data as well as by a crawl. Main
/// thread only, apart from what its parts allow.
class ScanSession final {
public:
    /// `observer` is told the counters' changes.
    ScanSession(std::shared_ptr<const ScanSettings> settings, ScanObserver& observer);
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    const ScanSettings& settings() const { return *m_settings; }
    /// The same snapshot, shared: what a fetch or a worker keeps while it runs.
    const std::shared_ptr<const ScanSettings>& settingsSnapshot() const { return m_settings; }
    /// Replaces the snapshot (what the start finds out completes it).
    void setSettings(std::shared_ptr<const ScanSettings> settings);

    ScanState& state() { return m_state; }
    const ScanState& state() const { return m_state; }
    ScopeRules& scope() { return m_scope; }
    const ScopeRules& scope() const { return m_scope; }
    CrawlQueries& queries() { return m_queries; }
    const CrawlQueries& queries() const { return m_queries; }
    ScanLinkStore& links() { return m_links; }
    const ScanLinkStore& links() const { return m_links; }
    /// The records in order of discovery.
    qbDataSource& list() { return m_links.list(); }
    const qbDataSource& list() const { return m_links.list(); }
    ProgressCounters& progress() { return m_progress; }
    Diagnostic& diagnostic() { return m_diagnostic; }
    /// Reads the robots.txt of each origin the scan reaches; null when robots.txt is not observed.
    RobotsTxtReader* robotsReader() const { return m_robots.get(); }
    void setRobotsReader(std::unique_ptr<RobotsTxtReader> reader);

    /// Appends `record` to the list within the links limit; a record beyond it is dropped
    /// silently.
    void add(KstvDataObject* record);
    /// The record at `index` of the list; null outside it.
    KstvUrl* urlAt(std::int64_t index) const;
    std::int64_t recordCount() const { return m_links.list().getCount(); }

private:
    std::shared_ptr<const ScanSettings> m_settings;
    ScanState m_state;
    ScopeRules m_scope;
    CrawlQueries m_queries;
    ScanLinkStore m_links;
    ProgressCounters m_progress;
    Diagnostic m_diagnostic;
    std::unique_ptr<RobotsTxtReader> m_robots;
};
