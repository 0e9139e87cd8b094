#pragma once

#include "sites/KstvSiteManagerUi.h"

/// Answers every question with its default and logs it; does nothing for view updates.
class KstvHeadlessSiteManagerUi : public KstvSiteManagerUi {
public:
    void beep() override;
    int runAlert(const KstvAlert& alert) override;
    QString chooseSavePath(const QString& title, const QString& fileExtension) override;
    void sitesChanged() override { }
    void clearSearch() override { }
    void showSite(const QString&) override { }
    void rulesChanged() override { }
    void requestThumbnail(const QVariantMap&, bool) override { }
    void settingsHaveChanged() override { }
    /// Without a window nobody can choose: the request is logged and the switch stays as it is.
    void showChooser(KstvChooser chooser) override;
    void beginNewSite(const QString&) override { }
    void beginOrphanSheet() override;
    void beginPageSearchSheet() override;
};
