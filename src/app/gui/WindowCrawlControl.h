#pragma once

#include "crawl/ScanRunState.h"
#include "sites/KstvCrawlControl.h"

class KstvConfigManager;
class ZozoRidazavHub;

/// The window's crawl controller as the site manager and the site actions see it.
class WindowCrawlControl final : public KstvCrawlControl {
public:
    WindowCrawlControl(ZozoRidazavHub& hub, KstvConfigManager& manager);

    bool isScanning() const override;
    bool isPaused() const override;
    FinishAction actionWhenFinished() const override;
    void setActionWhenFinished(FinishAction action) override;
    void startNewScan(FinishAction action) override;
    void continueScan() override;
    void clear() override;
    bool dataAvailableForLinks(const QString& siteId) const override;
    bool dataOnDiscForSiteId(const QString& siteId) const override;
    void loadDataIfAvailableForSiteID(const QString& siteId) override;
    void takeAction(FinishAction action) override;
    bool orphanFtpDetailsCheckOut() override;
    void beginPlainify() override;
    void showPageWeight() override;

    /// The scan button: pauses a running scan, continues a paused one, else starts a new scan of
    /// the current site for that finish action.
    void go(FinishAction action = FinishAction::PlainScan);
    /// The site the scan in memory belongs to ("" before any scan).
    QString scannedSiteId() const { return m_scannedSiteId; }
    /// What the Go button does for the current site: start a new scan while another site's scan
    /// is paused.
    GoAction goAction() const;

private:
    bool pausedScanBelongsElsewhere() const;

    ZozoRidazavHub& m_hub;
    KstvConfigManager& m_manager;
    QString m_scannedSiteId;
};
