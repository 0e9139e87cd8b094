#pragma once

#include "crawl/HeadlessScanUi.h"
#include "crawl/ScanUi.h"

#include <QPointer>
#include <QWidget>

#include <functional>

/// A scan's questions as message boxes over the window. While the scan runs unattended (a
/// scheduled scan) every question takes its logged default at once instead.
class WindowScanUi final : public ScanUi {
public:
    /// `unattended` answers whether the scan in progress runs without a person.
    WindowScanUi(QWidget* window, std::function<bool()> unattended);

    void beep() override;
    AmbiguousStartAnswer askAmbiguousStartingUrl(const QString& lastComponent) override;
    LowDiscSpaceAnswer askLowDiscSpace() override;
    void showUnsupportedUrl(const QString& text) override;
    void showErrorOpeningFile(const QString& description) override;
    void showMemoryAlert() override;
    bool warnAboutFewResults(const QString& informative) override;
    void showDiagnostic() override;
    void updateDiagnosticIfVisible() override;
    bool askToSeeRogueHttpLinks() override;
    void offerHelpLater() override;

    /// Opens the window's starting-URL diagnosis (the crawl's diagnosis window plugs in here).
    std::function<void()> diagnosisShower;
    std::function<void()> diagnosisUpdater;
    /// The alert about http links on an https site, and the help offer (the window's advice).
    std::function<bool()> rogueHttpAsker;
    std::function<void()> helpOfferer;

private:
    bool unattended() const { return !m_window || (m_unattended && m_unattended()); }

    QPointer<QWidget> m_window;
    std::function<bool()> m_unattended;
    HeadlessScanUi m_headless;
};
