#pragma once

#include "crawl/ScanRunState.h"
#include "model/FinishAction.h"
#include "platform/Result.h"

#include <QList>
#include <QString>

#include <cstdint>

class KstvUrl;
struct ScanSettings;
struct ScanState;

/// What the end-of-scan test and the finishing of a scan need from the crawl controller and the
/// managers it drives.
class ScanFinishHost {
public:
    virtual ~ScanFinishHost() = default;

    virtual ScanState& scanState() = 0;
    virtual ScanRunState runState() const = 0;
    virtual const ScanSettings& settings() const = 0;
    virtual std::int64_t collectionSize() const = 0;
    virtual KstvUrl* urlAt(std::int64_t index) const = 0;
    virtual std::uint64_t numberDone() const = 0;
    virtual void setNumberDone(std::uint64_t done) = 0;
    virtual void incNumberDone(KstvUrl* record) = 0;
    /// Records waiting in the recheck queue and the retry queue.
    virtual int queuedRecords() const = 0;
    /// The scan's time-out, in seconds.
    virtual double timeoutSeconds() const = 0;
    /// Stops the request of a record the time-out watch gave up on.
    virtual void cancelRequest(KstvUrl* record) = 0;
    /// Fills the free request slots (and asks the end-of-scan test when nothing is left).
    virtual void getNextUrlToCrawl() = 0;

    // The finishing, in the order it runs.
    virtual void crawlWillContinue() = 0;
    /// The scan is over: run state finished (the finisher asks nothing again until the state
    /// leaves it), the Go button shows "Go".
    virtual void crawlDidStop() = 0;
    virtual bool archiveOn() const = 0;
    virtual void saveArchive() = 0;
    virtual std::int32_t countBadCollection() = 0;
    virtual std::int64_t dubiousCollectionCount() const = 0;
    virtual void restoreDockIcon() = 0;
    virtual void populateDataSources() = 0;
    virtual void reloadAllData() = 0;
    virtual Result<void> autosaveData() = 0;
    virtual void alertToRogueHttp() = 0;
    /// Offers help 5 seconds from now.
    virtual void offerHelpLater() = 0;
    virtual void takeAction(FinishAction action) = 0;
    virtual void updateCountFields() = 0;
    /// Bad, dubious and other shares in percent.
    virtual void setLinksPieChart(const QList<float>& percentages) = 0;
    virtual void updateDiagnosticIfVisible() = 0;
    /// "Possible problem with starting URL" with `informative`; the diagnosis opens on "OK".
    virtual void warnAboutFewResults(const QString& informative) = 0;
    virtual void showNoResultsWarning() = 0;
    /// Stores the status stamp and today's date in the current site.
    virtual void setStatusAndDateStampForCurrentSite(const QString& stamp) = 0;
};
