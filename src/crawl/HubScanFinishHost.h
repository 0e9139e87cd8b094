#pragma once

#include "crawl/ScanFinishHost.h"

class RequestScheduler;
class ZozoRidazavHub;

/// The end-of-scan watch's view of the crawl controller and its request scheduler.
///
/// Saving and archives belong to subsystems not attached to the crawl yet: those steps are traced
/// and otherwise skipped. The insecure-content alert, the offer of help and the few-results
/// question go to the scan's `ScanUi` (a scheduled scan only logs the question), the links chart
/// and the panes that follow the finish action to its `ScanObserver`, and the status stamp to the
/// current site.
class HubScanFinishHost final : public ScanFinishHost {
public:
    HubScanFinishHost(ZozoRidazavHub& hub, RequestScheduler& scheduler);

    ScanState& scanState() override;
    ScanRunState runState() const override;
    const ScanSettings& settings() const override;
    std::int64_t collectionSize() const override;
    KstvUrl* urlAt(std::int64_t index) const override;
    std::uint64_t numberDone() const override;
    void setNumberDone(std::uint64_t done) override;
    void incNumberDone(KstvUrl* record) override;
    int queuedRecords() const override;
    double timeoutSeconds() const override;
    void cancelRequest(KstvUrl* record) override;
    void getNextUrlToCrawl() override;

    void crawlWillContinue() override { }
    void crawlDidStop() override;
    bool archiveOn() const override;
    void saveArchive() override;
    std::int32_t countBadCollection() override;
    std::int64_t dubiousCollectionCount() const override;
    void restoreDockIcon() override;
    void populateDataSources() override;
    void reloadAllData() override;
    Result<void> autosaveData() override;
    void alertToRogueHttp() override;
    void offerHelpLater() override;
    void takeAction(FinishAction action) override;
    void updateCountFields() override;
    void setLinksPieChart(const QList<float>& percentages) override;
    void updateDiagnosticIfVisible() override;
    void warnAboutFewResults(const QString& informative) override;
    void showNoResultsWarning() override;
    void setStatusAndDateStampForCurrentSite(const QString& stamp) override;

private:
    ZozoRidazavHub& m_hub;
    RequestScheduler& m_scheduler;
};
