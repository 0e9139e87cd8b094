#pragma once

#include "views/core/OccurrenceSource.h"

#include <QObject>
#include <QPointer>

#include <vector>

class CrawlEngine;
class KstvUrl;
class LinkResultsPane;
class ZozoRidazavHub;

/// Feeds the window's link-results pane from its scan: empties it when a scan starts, hands it the
/// finished scan's records, pages and occurrences, and sends its mark-as-fixed and recheck
/// commands to the crawl.
class WindowLinkResults final : public QObject {
    Q_OBJECT
public:
    WindowLinkResults(ZozoRidazavHub& hub, CrawlEngine& engine, LinkResultsPane& pane);
    ~WindowLinkResults() override;

    void clear();
    void populate();
    void reload();

private:
    ZozoRidazavHub& m_hub;
    CrawlEngine& m_engine;
    QPointer<LinkResultsPane> m_pane;
    ScanStoreOccurrences m_occurrences;
};
