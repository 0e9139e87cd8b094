/*
 * Connects the request scheduler, which knows only the SchedulerHost interface, to the crawl
 * controller. The object keeps no scan state of its own: it holds a reference to the hub and one
 * optional callback for the end-of-scan test.
 */
#pragma once

#include "crawl/SchedulerHost.h"

#include <functional>

class ZozoRidazavHub;

/// The request scheduler's view of the crawl controller.
class HubSchedulerHost final : public SchedulerHost {
public:
    /// `isFinished` is the end-of-scan test; until the controller has one it does nothing.
    explicit HubSchedulerHost(ZozoRidazavHub& hub, std::function<void()> isFinished = {});

    ScanState& scanState() override;
    ScanRunState runState() const override;
    int requestSlots() const override;
    double requestDelay() const override;
    KstvUrl* urlAt(int index) const override;
    void isFinished() override;
    void recordDone(KstvUrl& record) override;
    void recordStatusChanged(KstvUrl& record) override;
    void beginRecheckOfChosen() override;
    void endRecheck() override;
    std::shared_ptr<const ScanSettings> settings() const override;
    Diagnostic& diagnostic() override;
    ScopeRules& scope() override;
    KstvUrlRules recordRules() const override;
    void relinkRecord(KstvUrl& record, const QString& key) override;
    void addTraceLine(const QString& line) override;
    RequestVerdict requestVerdict(
        const KstvUrl& record, const QString& url, QObject* context, std::function<void()> whenKnown) override;

private:
    // Held by reference, so the hub must outlive this object.
    ZozoRidazavHub& m_hub;
    // Empty by default; calling an empty std::function throws, so it has to be tested before each
    // call.
    std::function<void()> m_isFinished;
};
