#pragma once

#include "crawl/ScanRunState.h"

#include <QList>
#include <QString>

#include <cstdint>

class KstvUrl;
struct ScanState;

/// What rechecks and marking as fixed need from the crawl controller, its scheduler and its
/// views.
class RecheckHost {
public:
    virtual ~RecheckHost() = default;

    virtual ScanState& scanState() = 0;
    virtual ScanRunState runState() const = 0;
    virtual std::int64_t collectionSize() const = 0;
    virtual std::int32_t countBadCollection() = 0;
    virtual std::int32_t badCollectionCount() const = 0;
    virtual void setBadCollectionCount(std::int32_t count) = 0;
    virtual void setNumberDone(std::uint64_t done) = 0;
    /// The request slots, read afresh.
    virtual int requestSlots() const = 0;
    /// One scheduler pass over the collection; YES when it sent something and stopped at full slots.
    virtual bool getNextUrlToCrawl() = 0;
    virtual void appendToRecheckQueue(KstvUrl* record) = 0;
    virtual void getNextUrlToRecheck() = 0;
    /// The run state becomes rechecking: window to the front, spinner, running controls.
    virtual void showRechecking() = 0;
    virtual void showLinksChecked(const QString& text) = 0;
    virtual void updateCountFields() = 0;
    virtual void autosaveData() = 0;
    virtual void reloadAllData() = 0;
    virtual void updateInspector() = 0;
    /// The record shown in the link inspector; null when none.
    virtual KstvUrl* currentItem() const = 0;
};

/// The crawl controller's rechecks (of the bad records, of a selection, of one record) and marking
/// records as fixed. Main thread only.
class RecheckQueue {
public:
    explicit RecheckQueue(RecheckHost& host)
        : m_host(host)
    {
    }

    /// Walks the whole collection again: every record that is neither good nor exempt is
    /// requested. Only a finished or paused scan, and not while chosen records are rechecked.
    void reCheckBadItems();
    /// Does nothing.
    void reCheckAllItems() { }
    /// Queues the records the front link view has selected; only a finished or paused scan (a
    /// paused one requests them when it continues).
    void recheckMenuItem(const QList<KstvUrl*>& selection);
    void addToRecheckQueue(KstvUrl* record);
    /// Marks the records the front link view answered; autosaves when there was at least one.
    void markAsFixedMenuItem(const QList<KstvUrl*>& selection);
    void markAsFixedFromInspector();
    void markThisUrlAsFixed(KstvUrl* record);

private:
    RecheckHost& m_host;
};
