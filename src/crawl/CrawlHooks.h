#pragma once

#include "crawl/ScanRunState.h"

class KstvUrl;

/// The parts of the crawl that follow the start: the request scheduler, request building, page
/// processing and the end of a scan. The controller forwards to them; until they are attached it
/// uses this base, which sends nothing and extracts nothing.
class CrawlHooks {
public:
    virtual ~CrawlHooks() = default;

    /// Builds and starts the request of one record.
    virtual void sendAsyncServerResponse(KstvUrl* /*record*/) { }
    /// Fills the free request slots; `finished` is the record whose request just ended, or null.
    virtual void getNextUrlToCrawl(KstvUrl* /*finished*/) { }
    virtual void threadHasFinished(KstvUrl* /*record*/) { }
    virtual void addToRemedialQueue(KstvUrl* /*record*/) { }
    /// Extracts and walks the links of a fetched page.
    virtual void extractLinks(KstvUrl* /*page*/) { }
    /// Drops every request in flight before the scan's records are thrown away.
    virtual void cancelAllRequests() { }
    /// Drops pages waiting to be parsed or filed: the scan's records are about to go.
    virtual void dropPendingPages() { }
    /// Pages whose answer arrived but whose links are not filed yet.
    virtual int pendingPages() const { return 0; }
    /// The scan moved to `state`: a pause holds the text checks of pages still being parsed.
    virtual void runStateChanged(ScanRunState /*state*/) { }
};
