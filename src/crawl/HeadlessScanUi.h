#pragma once

#include "crawl/ScanUi.h"

/// Answers every question of a scan with its default without waiting, and logs that it did: for
/// scans without a window and for unattended (scheduled) scans.
class HeadlessScanUi final : public ScanUi {
public:
    void beep() override;
    /// Treats the start as a page for this scan only.
    AmbiguousStartAnswer askAmbiguousStartingUrl(const QString& lastComponent) override;
    /// Pauses: an unattended scan keeps what it has rather than filling the disc.
    LowDiscSpaceAnswer askLowDiscSpace() override;
    void showUnsupportedUrl(const QString& text) override;
    void showErrorOpeningFile(const QString& description) override;
    void showMemoryAlert() override;
    /// Logs the warning and answers "Cancel": nobody is there to read a diagnosis.
    bool warnAboutFewResults(const QString& informative) override;
    void showDiagnostic() override { }
};
