#pragma once

#include "platform/Result.h"
#include "sites/KstvOpenSettingsOutcome.h"
#include "sites/KstvSiteManagerUi.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CredentialStore;
class Defaults;
class KstvSettingsForm;
class KstvSitesCollection;
class KstvSpellLanguages;

/// The site manager of one site window: the settings form of the current site, the window's view
/// of the shared sites collection, settings files, the rule lists and the request rate.
///
/// Its roles live in separate files: KstvConfigManager.cpp (set-up and services),
/// KstvConfigManagerForm.cpp (copying a site into the form and back), KstvConfigManagerSites.cpp
/// (the collection and the current site), KstvConfigManagerFiles.cpp (settings files, import,
/// schedule), KstvConfigManagerRules.cpp (rule lists) and KstvConfigManagerRate.cpp (request rate,
/// spelling languages).
class KstvConfigManager : public QObject {
    Q_OBJECT
public:
    /// What the manager works with; null members take the process-wide ones (the shared sites
    /// collection, defaults and credential store, a headless window, no spelling languages).
    struct Services {
        KstvSitesCollection* collection = nullptr;
        KstvSiteManagerUi* ui = nullptr;
        KstvSpellLanguages* languages = nullptr;
    };

    explicit KstvConfigManager(QObject* parent = nullptr);
    explicit KstvConfigManager(const Services& services, QObject* parent = nullptr);
    ~KstvConfigManager() override;

    KstvSettingsForm& form() { return *m_form; }
    const KstvSettingsForm& form() const { return *m_form; }
    KstvSitesCollection& collection() { return *m_collection; }
    Defaults& defaults();
    CredentialStore& credentials();
    KstvSiteManagerUi& ui() { return *m_ui; }
    /// The site id the document was opened with (from a scan data file); "" when none.
    void setPassedID(const QString& id) { m_passedID = id; }

    // Life of the manager.

    /// Loads the collection (once per process), migrates old user agents, fills the languages and
    /// shows the site the document passed or the one last selected.
    void setUp();
    void cleanUp();
    /// Before a scan starts: the form is written into the current site.
    void prepareForScan();
    /// When the application quits: the form is written back and the collection stored.
    void applicationWillQuit();

    // A site's settings dictionary.

    QVariantMap getBlankSettings() const;
    /// A new site id, unique among the stored sites and the ids this process handed out.
    QString getNewFilename() const;
    /// Makes a site from the blank settings (what the new-site sheet does), stores it at the top
    /// and makes it current; answers its id.
    QString addNewSite(const QString& name, const QString& startingUrl, const QString& folder = {});
    /// Copies a site under a new id (passwords included), stores it at the top; "" when the id is
    /// unknown.
    QString copyWebsite(const QString& id);

    // The settings form.

    void implementSettingsFromDictionary(const QVariantMap& site);
    /// Writes the form into the current site (passwords into the credential store).
    void synchronise();
    void handleControl(const QString& sender);
    /// The ending of a chooser shown for the form: `ok` with the chosen path, or cancelled.
    void chooserDidEnd(KstvChooser chooser, bool ok, const QString& path);
    QString idOfImplementedSettings() const { return m_idOfImplementedSettings; }
    int getSummaryReportFormat() const;
    int getReportType() const;
    QString getSitemapSaveFilename() const { return m_sitemapSaveFilename; }
    QString getSitemapSaveDirectory() const { return m_sitemapSaveDirectory; }
    void setSitemapSaveFilename(const QString& name);
    void setSitemapSaveDirectory(const QString& directory);
    static QStringList trimEachItemInArray(const QStringList& texts);
    static QString filenameFromURL(const QString& url);

    // The collection and the current site.

    std::optional<QVariantMap> currentSelectedWebsite() const;
    std::optional<QVariantMap> websiteWithID(const QString& id) const;
    bool replaceDefaultsWebsiteWithIDWithThisVersion(const QString& id, const QVariantMap& site);
    void deleteDefaultWebsiteWithID(const QString& id);
    void setObjectForKeyForWebsiteWithID(const QVariant& value, const QString& key, const QString& id);
    void pushCollectionBackToDefaults();

    QString getIDForCurrentSite() const;
    QString getNameForCurrentSite() const;
    void setNameForCurrentSite(const QString& name);
    QString getStartingUrlForCurrentSite() const;
    void setStartingUrlForCurrentSite(const QString& url);
    /// The site a scan started for: its end stamps that site, even when another is current by
    /// then. "" stamps the current site.
    void setScannedSiteId(const QString& id) { m_scannedSiteId = id; }
    QString getStatusForCurrentSite() const;
    QString getDateStampAndStatusForCurrentSite() const;
    void setStatusAndDateStampForCurrentSite(const QString& status);
    bool getImagesOnForCurrentSite() const;
    bool getCountKeywordsForCurrentSite() const;
    QString getArchiveDirectoryForCurrentSite() const;
    void setArchiveDirectory(const QString& folder);

    /// A site's thumbnail: the file when it exists, else the named default image at a size.
    struct Thumbnail {
        QString file;
        QString imageName;
        QSize size;
    };
    Thumbnail getThumbForFile(const QVariantMap& site) const;
    std::optional<Thumbnail> getThumbForCurrentSite() const;

    /// The sites the list shows; the sites list model decides which (all, by default).
    void setFileListFilter(std::function<QVariantList(const QVariantList&)> filter);
    void populateFileList();
    const QVariantList& fileList() const { return m_fileList; }
    int expandedRow() const { return m_expandedRow; }
    /// Makes the site of that file-list row current and copies it into the form.
    void selectRow(int row);
    /// As `selectRow` for the row of the first site with that id; false when it is not listed.
    bool selectSiteWithID(const QString& id);

    // Settings files, older versions, schedule.

    void exportMenuItem();
    void exportSelectedMenuItem() { exportMenuItem(); }
    /// Writes the current site (after synchronising the form) to `path`.
    Result<void> exportSettingsTo(const QString& path);
    /// Opens a settings file. Only the schedule's own copy of a stored site scans at once; a
    /// file a person opens with a stored id asks before it scans.
    KstvOpenSettingsOutcome openSettings(const QString& path);
    /// Whether `path` is the copy `schedulePanelOK` writes for that site.
    static bool isScheduleCopy(const QString& path, const QString& siteId);
    bool selectAppropriateWebsiteForName(const QString& id, const QString& name);
    bool selectAppropriateWebsiteFor(const QString& scanDataPath);
    /// Imports version 5 and 6 sites; answers how many were imported.
    int importv5Urls();
    static QString oldDataFolder();
    /// Writes the current site's stored dictionary as the file a scheduled scan opens; answers its
    /// path. The launch agent itself is the scheduler's.
    Result<QString> schedulePanelOK();
    static QString getScheduleForFile(const QVariantMap& site);

    // Rule lists.

    enum RuleList { Ignore = 0, DoNotCheck = 1, DoNotFollow = 2, OnlyFollow = 3 };
    QStringList getIgnoreArray() const { return m_ruleLists[Ignore]; }
    QStringList getCheckBlacklistArray() const { return m_ruleLists[DoNotCheck]; }
    QStringList getFollowBlacklistArray() const { return m_ruleLists[DoNotFollow]; }
    QStringList getFollowWhitelistArray() const { return m_ruleLists[OnlyFollow]; }
    /// Adds the rule typed in the rules window, closes it and stores.
    void addBlacklistRule();
    void deleteBlacklistRule(int row);
    /// Replaces the search string of a row (keeping a "!" rule a "!" rule) and stores.
    void editBlacklistRule(int row, const QString& searchString);
    std::optional<QString> blacklistRuleAtIndex(int row) const;
    int blacklistRulesRowCount() const;
    /// What the rules table shows in a column ("rulename", "scope", "searchstring").
    QString blacklistRulesValue(int row, const QString& column) const;
    void saveRules() { synchronise(); }

    QVariantList getSitemapRules() const { return m_sitemapRules; }
    void addSitemapRule();
    void addThisSitemapRule(const QVariantMap& rule);
    void deleteSitemapRule(int row);
    /// What the sitemap-rules table shows: `match` as a bool, other columns as text.
    QVariant sitemapRulesValue(int row, const QString& column) const;
    void setSitemapRulesValue(int row, const QString& column, const QVariant& value);
    /// The LAST rule matching the URL: `match` YES the whole URL equals `contains`, NO
    /// `contains` occurs in it ignoring case.
    std::optional<QVariantMap> ruleThatApplies(const QString& url) const;
    void archiveOptionsSheetOK();

    // Request rate and spelling languages.

    void recalcRPM(const QString& sender);
    void recalcDelay(const QString& sender);
    void initialiseNewRPMFields() { }
    void populateLanguages();
    void newLanguageSelected();
    QString identifierForLanguage(const QString& displayName) const;
    QStringList sortedArrayOfDisplayLanguages(const QStringList& identifiers) const;

Q_SIGNALS:
    /// Another site is current ("" when none).
    void siteDidSwitchTo(const QString& siteId);
    /// A settings file was opened; the document starts the scan when `startsScan`.
    void settingsFileOpened(const KstvOpenSettingsOutcome& outcome);

private:
    void writeDefault(const QString& key, const QVariant& value);
    void migrateUserAgent();
    QString languageForNewSite() const;
    void showSite(const QString& id);
    QVariantMap importedSite(const QVariantMap& old, const QString& id) const;
    QStringList& ruleList(int list) { return m_ruleLists[size_t(list)]; }
    /// The list and index a rules-table row stands for; nothing beyond the last rule.
    std::optional<std::pair<int, int>> ruleAtRow(int row) const;

    KstvSitesCollection* m_collection = nullptr;
    KstvSiteManagerUi* m_ui = nullptr;
    KstvSpellLanguages* m_languages = nullptr;
    std::unique_ptr<KstvSiteManagerUi> m_ownUi;
    std::unique_ptr<KstvSpellLanguages> m_ownLanguages;
    std::unique_ptr<KstvSettingsForm> m_form;

    QVariantList m_fileList;
    int m_expandedRow = -1;
    std::function<QVariantList(const QVariantList&)> m_fileListFilter;
    QString m_passedID;
    QString m_idOfImplementedSettings;
    QString m_scannedSiteId;
    /// Password fields of the shown site whose stored value could not be read.
    QSet<QString> m_unreadPasswordControls;
    QString m_sitemapSaveDirectory;
    QString m_sitemapSaveFilename;
    std::array<QStringList, 4> m_ruleLists;
    QVariantList m_sitemapRules;
};
