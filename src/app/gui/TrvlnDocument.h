#pragma once

#include "app/gui/TarvelinMainDocumentWindowType.h"
#include "views/panes/core/TaskListRows.h"
#include "views/v7MainTabViewHost.h"
#include "views/window/core/KstvToolbarItems.h"
#include "views/window/core/KstvWindowActionRules.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ConfigManagerCrawlSite;
class CookieGatherer;
class CrawlEngine;
class DiagnosticWindow;
class JsRenderQueue;
class KstvInspectors;
class KstvMainToolbar;
class KstvTraceSheet;
class v7TasksView;
class WindowAdvice;
class KstvSiteActions;
class LinkResultsPane;
class WindowLinkResults;
class WindowResultTables;
class KstvSiteSheets;
class WebEngineRenderService;
class WindowThumbnails;
class KstvConfigManager;
class KstvPaneActions;
class KstvSitesCollection;
class KstvSitesListModel;
class KstvSettingsPane;
class KstvSitesPane;
class KstvSitesPathDataSource;
class KstvSpellLanguages;
class QAction;
class QUrl;
class QBPathManager;
class ScanUi;
class SEOManager;
class SEOPane;
class SpellingCountUpdator;
class SitesPaneSplit;
class TrvlnSpellingManager;
class TrvlnSpellingPane;
class v7MainTabView;
class WindowCrawlControl;
class WindowScanObserver;
class WindowScanUi;
class WindowSiteManagerUi;
class ZozoRidazavHub;

/// One site window: its site manager, crawl controller and engine, the window with its panes,
/// and the document file that remembers the window's current site.
///
/// The file is written one second after the current site changes, and at once when the window
/// closes or the application quits.
class TrvlnDocument final : public QObject, public v7MainTabViewHost {
    Q_OBJECT
public:
    struct Services {
        /// The sites collection every window of the process shares (required).
        KstvSitesCollection* collection = nullptr;
        KstvSpellLanguages* languages = nullptr;
        /// Answers the scan's questions in place of message boxes (tests).
        ScanUi* scanUi = nullptr;
        /// Free space of the system disc (tests); empty: the real one.
        std::function<qint64()> freeDiscSpace;
        /// The browser engine was prepared before the application object (the application, not
        /// tests): pages may be rendered, site thumbnails drawn and the cookie window shown.
        bool webServices = false;
        /// The system beep (tests); empty: the application's.
        std::function<void()> beep;
    };

    static constexpr int autosaveDelayMs = 1000;

    explicit TrvlnDocument(const Services& services, QObject* parent = nullptr);
    ~TrvlnDocument() override;

    // The document file.

    /// Where the document's state is written; "" writes nothing.
    void setFilePath(const QString& path) { m_filePath = path; }
    QString filePath() const { return m_filePath; }
    /// Reads a document file; false (and nothing kept) for a file that is not one.
    bool readFromFile(const QString& path);
    QVariantMap passedData() const { return m_passedData; }
    QString passedID() const;
    /// The file content for the current site.
    QByteArray dataOfType() const;
    /// Writes the state now; false when it could not be written.
    bool writeState();
    /// A switch of the current site not yet written.
    bool hasUnsavedChanges() const { return m_changeCount > 0; }

    // The window.

    /// Set-up once the window exists, in the fixed order; then the window may be shown.
    void windowControllerDidLoadNib();
    bool isLoaded() const { return m_loaded; }
    void showWindow();
    QString displayName() const;

    // Files the application hands over.

    /// Scans a site settings file: at once when the window is set up, else after set-up.
    void implementSettings(const QString& path);
    /// A local file to scan: the new-site sheet opens with its file URL.
    void openLocalFile(const QString& path);
    /// Saved scan data: its site is shown when stored; the data itself cannot be loaded yet.
    bool importDataFromDictionary(const QVariantMap& data);

    /// The application quits: the form goes back into the site and the sites are stored; the
    /// document's own state is written.
    void appIsQuitting();
    /// The window asks to close (answers whether it may): a pending state write happens now, the
    /// scan stops, the form and the sites are stored.
    bool canCloseDocument();

    TarvelinMainDocumentWindowType* window() const { return m_window; }
    KstvConfigManager& configManager() { return *m_manager; }
    KstvSitesListModel& sitesList() { return *m_list; }
    ZozoRidazavHub& hub() { return *m_hub; }
    CrawlEngine& engine() { return *m_engine; }
    WindowCrawlControl& crawlControl() { return *m_crawlControl; }
    v7MainTabView& mainTabView() { return *m_tabs; }
    LinkResultsPane& linkResultsPane() { return *m_linkResultsPane; }
    /// The insecure-content pane, the live view and the link export sheet; its `filterRogueHttp`
    /// is the window's action that offers the "http: links" filter.
    WindowResultTables& resultTables() { return *m_resultTables; }
    KstvPaneActions& paneActions() { return *m_paneActions; }
    KstvSitesPane& sitesPane() { return *m_sitesPane; }
    KstvSettingsPane* settingsPane() const;
    QBPathManager& pathBar() { return *m_pathBar; }
    WindowSiteManagerUi& siteManagerUi() { return *m_siteUi; }
    WindowScanObserver& scanObserver() { return *m_observer; }
    KstvSiteActions& siteActions() { return *m_siteActions; }
    KstvSiteSheets& siteSheets() { return *m_sheets; }
    /// What the About box says: name, version and licence.
    static QString aboutText();
    /// The starting-URL diagnosis of this window's scans (made when first shown).
    DiagnosticWindow& diagnosisWindow();
    /// The spelling and grammar results and their pane ("10").
    TrvlnSpellingManager& spellingManager() { return *m_spelling; }
    TrvlnSpellingPane& spellingPane() { return *m_spellingPane; }
    /// The SEO results and their pane ("9").
    SEOManager& seoView() { return *m_seo; }
    SEOPane& seoPane() { return *m_seoPane; }
    /// The Info command: the selection of the links pane, the SEO pane and the spelling pane in
    /// front is opened as each of them opens a double-clicked row.
    void getInfo();
    /// Null without the browser engine.
    WindowThumbnails* thumbnails() const { return m_thumbnails.get(); }
    /// The window's link and page inspectors and its route window: the result views open them
    /// through `showInspector`, `showPageInspector` and `locateOccurrence`.
    KstvInspectors& inspectors() { return *m_inspectors; }

    // The toolbar, the results-choice task list, the sheets and the advice of the window.

    KstvMainToolbar* mainToolbar() const { return m_toolbar; }
    v7TasksView* tasksView() const { return m_tasksView; }
    WindowAdvice& advice() { return *m_advice; }
    KstvTraceSheet* traceSheet() const { return m_traceSheet; }
    /// The connection trace of the record selected in the link results; a beep without one.
    void traceConnection();
    /// Where the toolbar's arrangement is remembered.
    static inline const QString toolbarArrangementKey = QStringLiteral("mainToolbarItems");

    // v7MainTabViewHost.
    void refreshTasks() override;
    void clearSitesTableView() override;
    void reloadSitesData() override;
    void refreshPath() override;
    void userDidSwitchBackToSettings() override;
    void settingsPaneLeft() override;
    void sitesPaneLeft() override;
    void goPressed() override;
    bool confirmLiveView(const QString& title, const QString& message) override;

    /// Called when the sites pane shows again and when the settings pane is left; the site
    /// actions plug their row-button and mirror updates in here.
    std::function<void()> rowButtonsNeedUpdate;
    std::function<void()> buttonMirrorsNeedUpdate;

Q_SIGNALS:
    void titleChanged(const QString& title);
    /// The window closed; the document may be deleted.
    void closed(TrvlnDocument* document);
    void newWindowRequested();
    void openFileRequested();
    void quitRequested();
    /// The state file was written.
    void stateWritten();

private:
    void buildWindow();
    void buildMenus();
    void buildSpellingPane();
    void buildSeoPane();
    void wireSiteManagerUi();
    void siteDidSwitchTo(const QString& siteId);
    /// Takes the path by value: it is often `m_autostart`, which this clears.
    void scanSettingsFile(const QString path);
    void updateTitle();
    void updateGoTitle();
    void showCookieWindow();
    void showChooser(int chooser);
    void inspectBadLinks();
    void inspectStartingPage();
    // The result actions act through the front view of the link-results pane.
    KstvWindowActionRules::State resultActionState() const;
    void copyFromFrontView();
    void inspectFrontSelection();
    void selectNextBadLink();
    void focusResultsSearch();
    void showKeywordAnalysisOfStartingPage();
    void showAbout();
    // TrvlnDocumentChrome.cpp: the toolbar, the task list, the sheets and the advice.
    void buildChrome();
    void addChromeMenuItems();
    void performToolbarCommand(KstvToolbarItems::Command command);
    void performTask(TaskListRows::Click click);
    void validateToolbar();
    /// Whether the window has what a toolbar command leads to.
    static bool toolbarCommandBuilt(KstvToolbarItems::Command command);
    /// The result view in front has an export of the current site's results.
    bool frontViewExports() const;

    Services m_services;
    QString m_filePath;
    QVariantMap m_passedData;
    QString m_autostart;
    bool m_loaded = false;
    bool m_closing = false;
    int m_changeCount = 0;
    QTimer m_autosaveTimer;

    QPointer<TarvelinMainDocumentWindowType> m_window;
    std::unique_ptr<WindowSiteManagerUi> m_siteUi;
    std::unique_ptr<KstvConfigManager> m_manager;
    std::unique_ptr<KstvSitesListModel> m_list;
    std::unique_ptr<ConfigManagerCrawlSite> m_crawlSite;
    std::unique_ptr<WindowScanUi> m_scanUi;
    std::unique_ptr<WindowScanObserver> m_observer;
    std::unique_ptr<ZozoRidazavHub> m_hub;
    std::unique_ptr<CrawlEngine> m_engine;
    std::unique_ptr<KstvInspectors> m_inspectors;
    std::unique_ptr<WindowCrawlControl> m_crawlControl;
    std::unique_ptr<KstvPaneActions> m_paneActions;
    std::unique_ptr<KstvSitesPathDataSource> m_pathSource;
    std::unique_ptr<SitesPaneSplit> m_split;
    v7MainTabView* m_tabs = nullptr;
    KstvSitesPane* m_sitesPane = nullptr;
    QPointer<KstvSettingsPane> m_settingsPane;
    QBPathManager* m_pathBar = nullptr;
    std::unique_ptr<KstvSiteActions> m_siteActions;
    std::unique_ptr<KstvSiteSheets> m_sheets;
    std::unique_ptr<WindowThumbnails> m_thumbnails;
    std::unique_ptr<WebEngineRenderService> m_renderService;
    std::unique_ptr<JsRenderQueue> m_jsQueue;
    QPointer<DiagnosticWindow> m_diagnosis;
    QPointer<CookieGatherer> m_cookies;
    LinkResultsPane* m_linkResultsPane = nullptr;
    std::unique_ptr<WindowLinkResults> m_linkResults;
    std::unique_ptr<WindowResultTables> m_resultTables;
    std::unique_ptr<SpellingCountUpdator> m_spellingUpdator;
    std::unique_ptr<TrvlnSpellingManager> m_spelling;
    TrvlnSpellingPane* m_spellingPane = nullptr;
    std::unique_ptr<SEOManager> m_seo;
    SEOPane* m_seoPane = nullptr;
    QPointer<QAction> m_goAction;
    std::unique_ptr<WindowAdvice> m_advice;
    KstvMainToolbar* m_toolbar = nullptr;
    v7TasksView* m_tasksView = nullptr;
    KstvTraceSheet* m_traceSheet = nullptr;
    /// A new-site sheet asked for before the window was shown.
    std::optional<QString> m_pendingNewSite;
};
