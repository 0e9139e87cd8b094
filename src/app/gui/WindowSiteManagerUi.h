#pragma once

#include "sites/KstvSiteManagerUi.h"

#include <QPointer>
#include <QWidget>

#include <functional>

/// The site manager's panels and alerts as window-modal dialogs over the window, and its view
/// updates passed on to whoever the window sets as handler. A handler left empty does nothing,
/// so the sheets of the site actions plug in by setting `newSite`.
class WindowSiteManagerUi final : public KstvSiteManagerUi {
public:
    explicit WindowSiteManagerUi(QWidget* window);

    void beep() override;
    int runAlert(const KstvAlert& alert) override;
    QString chooseSavePath(const QString& title, const QString& fileExtension) override;
    void sitesChanged() override;
    void clearSearch() override;
    void showSite(const QString& siteId) override;
    void rulesChanged() override;
    void requestThumbnail(const QVariantMap& site, bool force) override;
    void settingsHaveChanged() override;
    void showChooser(KstvChooser chooser) override;
    void beginNewSite(const QString& urlText) override;
    void beginOrphanSheet() override;
    void beginPageSearchSheet() override;

    /// Alerts are answered here instead of by a message box (tests).
    std::function<int(const KstvAlert&)> alertAnswerer;
    std::function<void()> sitesDidChange;
    std::function<void()> searchCleared;
    std::function<void(const QString&)> siteShown;
    std::function<void()> rulesDidChange;
    std::function<void(const QVariantMap&, bool)> thumbnailWanted;
    std::function<void()> settingsDidChange;
    /// Shows the chooser and reports its end to the site manager.
    std::function<void(KstvChooser)> chooser;
    /// Shows the new-site sheet.
    std::function<void(const QString&)> newSite;
    std::function<void()> orphanSheet;
    std::function<void()> pageSearchSheet;

private:
    QPointer<QWidget> m_window;
};
