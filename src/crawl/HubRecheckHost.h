#pragma once

#include "crawl/RecheckQueue.h"

class RequestScheduler;
class ZozoRidazavHub;

/// The rechecks' view of the crawl controller and its request scheduler. No link inspector is
/// attached yet: there is no current record and nothing to update.
class HubRecheckHost final : public RecheckHost {
public:
    HubRecheckHost(ZozoRidazavHub& hub, RequestScheduler& scheduler);

    ScanState& scanState() override;
    ScanRunState runState() const override;
    std::int64_t collectionSize() const override;
    std::int32_t countBadCollection() override;
    std::int32_t badCollectionCount() const override;
    void setBadCollectionCount(std::int32_t count) override;
    void setNumberDone(std::uint64_t done) override;
    int requestSlots() const override;
    bool getNextUrlToCrawl() override;
    void appendToRecheckQueue(KstvUrl* record) override;
    void getNextUrlToRecheck() override;
    void showRechecking() override;
    void showLinksChecked(const QString& text) override;
    void updateCountFields() override;
    void autosaveData() override;
    void reloadAllData() override;
    void updateInspector() override { }
    KstvUrl* currentItem() const override { return nullptr; }

private:
    ZozoRidazavHub& m_hub;
    RequestScheduler& m_scheduler;
};
