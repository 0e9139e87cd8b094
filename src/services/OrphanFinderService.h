#pragma once

/// What the crawl asks of the orphaned-page finder.
class OrphanFinderService {
public:
    virtual ~OrphanFinderService() = default;

    virtual bool isRunning() const = 0;
    virtual bool isPaused() const = 0;
    virtual void stop() = 0;
    virtual void cont() = 0;
    virtual void clear() = 0;
    /// Orphaned pages found.
    virtual int numberOfRowsInTableView() const = 0;
    /// Whether the server (or local folder) details of the orphan check can be used.
    virtual bool settingsCheckOut() = 0;
};
