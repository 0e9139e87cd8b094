#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

/// The file choosers and panels of the settings form.
enum class KstvChooser {
    /// A folder for the end-of-scan files ("onFinishSaveDirectory").
    SaveDirectory,
    /// The file opened at the end of a scan ("onFinishOpenFile").
    OnFinishOpenFile,
    /// Where the sitemap is saved ("onFinishSaveSitemap").
    SitemapFile,
    /// A settings file or a local file to scan ("openList").
    OpenList,
    /// The sitemap upload details ("ftpDetails").
    FtpPanel,
};

/// A question or notice for the user.
struct KstvAlert {
    QString message;
    QString informativeText;
    /// Titles, already localised, in the order they are shown.
    QStringList buttons;
    /// The answer an unattended run takes (an index into `buttons`).
    int defaultButton = 0;
};

/// What the site manager asks of the window around it: panels, alerts, table reloads, the path
/// bar. A window implements it; without one the manager runs headless (`KstvHeadlessSiteManagerUi`),
/// and a scan started that way never waits for a person.
class KstvSiteManagerUi {
public:
    virtual ~KstvSiteManagerUi() = default;

    virtual void beep() = 0;
    /// Shows the alert and answers the index of the button chosen.
    virtual int runAlert(const KstvAlert& alert) = 0;
    /// A save panel for one file type; "" when cancelled.
    virtual QString chooseSavePath(const QString& title, const QString& fileExtension) = 0;

    /// The sites list should show the collection again (folders, file list, table).
    virtual void sitesChanged() = 0;
    /// The sites list's search field should be emptied (every site of the folder visible).
    virtual void clearSearch() = 0;
    /// The site became current: select its folder and row, scroll it into view, reload the path bar.
    virtual void showSite(const QString& siteId) = 0;
    /// The rules tables should reload (blacklist rules and sitemap rules).
    virtual void rulesChanged() = 0;
    /// A thumbnail of the site's starting page is wanted (`force`: even when one exists).
    virtual void requestThumbnail(const QVariantMap& site, bool force) = 0;
    /// The settings form changed in a way the main tab view reacts to.
    virtual void settingsHaveChanged() = 0;
    /// Shows a chooser as a sheet; its ending comes back through `KstvConfigManager::chooserDidEnd`.
    virtual void showChooser(KstvChooser chooser) = 0;
    /// Shows the new-site sheet with its URL field filled and its name field empty.
    virtual void beginNewSite(const QString& urlText) = 0;
    /// Shows the orphan-check sheet; its buttons answer `KstvScanPanels::orphanSheetOK` and
    /// `orphanSheetCancel`. Without a window nothing is shown.
    virtual void beginOrphanSheet() { }
    /// Shows the page-search sheet; its buttons answer `KstvScanPanels::pageSearchPanelOK` and
    /// `pageSearchPanelCancel`. Without a window nothing is shown.
    virtual void beginPageSearchSheet() { }
};
