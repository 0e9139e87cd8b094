/*
 * Ties one site window to the objects behind it: the site manager, the crawl hub and engine, the
 * result panes, the inspectors and the menus. The constructor builds them in dependency order and
 * joins them with callbacks, and the destructor takes them down in an order of its own. A file may
 * be read first to name the site to select; showing the window then runs the one-time set-up,
 * which selects that site. From then on a switch of site marks the document changed and starts a
 * timer that writes the window's state. Closing writes what is still pending, stops the crawl and
 * stores the form and the sites.
 */
#include "app/gui/TrvlnDocument.h"

#include "app/TrvlnDocumentContent.h"
#include "app/gui/SitesPaneSplit.h"
#include "app/gui/TarvelinMainDocumentWindowType.h"
#include "app/gui/WindowAdvice.h"
#include "app/gui/WindowCrawlControl.h"
#include "app/gui/WindowLinkResults.h"
#include "app/gui/WindowResultTables.h"
#include "app/gui/WindowScanObserver.h"
#include "app/gui/WindowScanUi.h"
#include "app/gui/WindowSiteManagerUi.h"
#include "app/gui/WindowThumbnails.h"
#include "crawl/ConfigManagerCrawlSite.h"
#include "crawl/CrawlEngine.h"
#include "crawl/JsRenderQueue.h"
#include "crawl/RequestScheduler.h"
#include "crawl/ZozoRidazavHub.h"
#include "crawl/gui/CookieGatherer.h"
#include "crawl/gui/DiagnosticWindow.h"
#include "crawl/web/WebEngineRenderService.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "seo/KstvSEOManager.h"
#include "seo/keywords/gui/KeywordAnalysisWindow.h"
#include "seo/spelling/SpellingCountUpdator.h"
#include "seo/spelling/TrvlnSpellingManager.h"
#include "seo/spelling/gui/TrvlnSpellingPane.h"
#include "seo/view/SEOManager.h"
#include "seo/view/SeoRadarChartDisplay.h"
#include "seo/view/gui/SEOPane.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvPaneActions.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteActions.h"
#include "sites/KstvSiteRowLayout.h"
#include "sites/KstvSitesCollection.h"
#include "sites/KstvSitesListModel.h"
#include "sites/gui/KstvSettingsPane.h"
#include "sites/gui/KstvSiteSheets.h"
#include "sites/gui/KstvSitesPane.h"
#include "sites/gui/KstvSitesPathDataSource.h"
#include "sites/gui/KstvSitesTableController.h"
#include "sites/gui/QBViewBasedTableView.h"
#include "sites/gui/ScreenFit.h"
#include "views/QBPathManager.h"
#include "views/QBRadarChartView.h"
#include "views/inspectors/KstvHubInspectorServices.h"
#include "views/inspectors/KstvInspectors.h"
#include "views/links/LinkResultsPane.h"
#include "views/v7MainTabView.h"
#include "views/window/core/KstvFrontDataSource.h"
#include "views/window/core/KstvNextBadLink.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMutexLocker>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

// The order of the steps matters, because most objects take references to earlier ones: the
// manager comes before the list model, both before the panes, the panes before the observer, and
// the observer before the hub. Where two objects need each other, the later one is handed back
// through a setter once it exists. The site-switch signal is connected near the end, so a switch
// during construction would not count as a change.
TrvlnDocument::TrvlnDocument(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    // The assertion works in debug builds only. The lines below dereference the collection without
    // another test, so a caller must supply it in every build, and it has to outlive the document.
    Q_ASSERT_X(services.collection, "TrvlnDocument", "a document needs the shared sites collection");
    m_window = new TarvelinMainDocumentWindowType;
    m_siteUi = std::make_unique<WindowSiteManagerUi>(m_window);
    KstvConfigManager::Services managerServices;
    managerServices.collection = services.collection;
    managerServices.ui = m_siteUi.get();
    managerServices.languages = services.languages;
    m_manager = std::make_unique<KstvConfigManager>(managerServices);
    m_list = std::make_unique<KstvSitesListModel>(*m_manager);
    m_crawlSite = std::make_unique<ConfigManagerCrawlSite>(*m_manager);

    buildWindow();
    buildSpellingPane();
    buildSeoPane();

    // The observer exists before the hub, since the hub's services take a pointer to it. The views
    // it feeds need the hub themselves, so they are attached further down with setResultTables and
    // setLinkResults. The destructor detaches them again before they are freed.
    m_observer = std::make_unique<WindowScanObserver>(*m_tabs, *m_window->statusBar());
    // The callback tests m_hub because this object is made before the hub; until the hub exists
    // the answer is false, that is, attended.
    m_scanUi = std::make_unique<WindowScanUi>(m_window, [this] { return m_hub && m_hub->isUnattended(); });
    ZozoRidazavHub::Services hubServices;
    hubServices.site = m_crawlSite.get();
    hubServices.defaults = &services.collection->defaults();
    // A scan interface passed in by the caller takes the place of the window's own. m_scanUi is
    // created either way, because the diagnosis callbacks below are set on it.
    hubServices.ui = services.scanUi ? services.scanUi : m_scanUi.get();
    hubServices.observer = m_observer.get();
    hubServices.spelling = m_spelling.get();
    hubServices.seoView = m_seo.get();
    hubServices.freeDiscSpace = services.freeDiscSpace;
    m_hub = std::make_unique<ZozoRidazavHub>(hubServices);
    // The SEO engine's live shares are drawn on the scanning pane's radar chart, its summary on the
    // SEO view's.
    m_hub->seoManager()->setScanningRadarChart(
        std::make_shared<SeoRadarChartDisplay>(m_tabs->scanningRadarChart()->chart()));
    m_hub->seoManager()->setSeoRadarChart(std::make_shared<SeoRadarChartDisplay>(m_seoPane->radarChart()->chart()));
    // The hub was given m_seo above, and m_seo now gets the hub's engine as the source of its
    // groups. This can't happen in buildSeoPane, which runs before there is a hub.
    m_seo->setGroupSource(&m_hub->seoEngine());
    WindowResultTables::Services tableServices;
    // The site's ID is asked for through a callback rather than copied, so the tables see the site
    // that is current at the time of the call.
    tableServices.currentSiteId = [this] { return m_manager->getIDForCurrentSite(); };
    tableServices.beep = services.beep ? services.beep : [this] { m_siteUi->beep(); };
    m_resultTables = std::make_unique<WindowResultTables>(
        *m_hub, *m_tabs, *m_linkResultsPane, services.collection->defaults(), m_window, tableServices);
    m_observer->setResultTables(m_resultTables.get());
    // The crawl asks for the live view a few times a second at most, whatever the pace of pages.
    m_engine = std::make_unique<CrawlEngine>(
        *m_hub, [this] { return m_tabs && m_tabs->isLiveview(); },
        [this] {
            // The destructor frees the result tables before the engine, so a refresh that arrives
            // between the two steps finds a null pointer here and does nothing.
            if (m_resultTables)
                m_resultTables->refreshLiveView();
        });
    // Made before m_siteActions, which takes a reference to it.
    m_crawlControl = std::make_unique<WindowCrawlControl>(*m_hub, *m_manager);
    m_linkResults = std::make_unique<WindowLinkResults>(*m_hub, *m_engine, *m_linkResultsPane);
    m_observer->setLinkResults(m_linkResults.get());
    KstvInspectors::Services inspectorServices = KstvHubInspectorServices::make(*m_hub, *m_engine);
    // Without a beep from the caller the inspectors keep the one that
    // KstvHubInspectorServices::make supplied.
    if (services.beep)
        inspectorServices.beep = services.beep;
    m_inspectors = std::make_unique<KstvInspectors>(m_window, inspectorServices);
    connect(m_linkResultsPane, &LinkResultsPane::inspectRequested, this,
        [this](KstvUrl* record) { m_inspectors->showInspector(record); });
    connect(m_linkResultsPane, &LinkResultsPane::inspectPageRequested, this,
        [this](KstvUrl* page) { m_inspectors->showPageInspector(page); });
    m_seoPane->setInspectorOpener([this](KstvUrl* page) { m_inspectors->showPageInspector(page); });
    connect(m_linkResultsPane, &LinkResultsPane::routeRequested, this,
        [this](const KstvLinkInstance* occurrence) { m_inspectors->locateOccurrence(occurrence); });
    // Inspectors show the scan's records: they go before a new scan frees them.
    m_observer->setResultViewsClearedListener([this] { m_inspectors->closeAll(); });
    // Without web services there is no render service, script queue or thumbnail writer. Those
    // pointers stay null, so code that uses them has to test first, as the thumbnailWanted
    // callback does.
    if (services.webServices) {
        // Pages that need their scripts run are rendered by the browser engine, a few at a time.
        m_renderService = std::make_unique<WebEngineRenderService>();
        // The queue refers to the render service, and the engine's scheduler holds a bare pointer
        // to the queue. They must therefore be freed in the opposite order: engine, queue,
        // service.
        m_jsQueue = std::make_unique<JsRenderQueue>(*m_renderService);
        m_engine->scheduler().setJsRenderQueue(m_jsQueue.get());
        m_thumbnails = std::make_unique<WindowThumbnails>(
            AppPaths::subfolder(AppPaths::Subfolder::Thumbs), [this](const QString& siteId) {
                if (m_sitesPane)
                    m_sitesPane->thumbnailWritten(siteId);
            });
    }

    m_siteActions = std::make_unique<KstvSiteActions>(*m_manager, *m_list, *m_crawlControl, *m_tabs);
    m_sitesPane->bindSiteActions(*m_siteActions);
    m_sheets = std::make_unique<KstvSiteSheets>(*m_siteActions, m_window);
    connect(m_siteActions.get(), &KstvSiteActions::pathNeedsReload, this, [this] { refreshPath(); });
    connect(m_siteActions.get(), &KstvSiteActions::windowTitleShouldChange, this,
        [this](const QString&) { updateTitle(); });
    // Two hooks that reach the site actions: userDidSwitchBackToSettings() calls the first and
    // settingsPaneLeft() the second. Both methods test the hook before calling it, so they may run
    // before this point.
    rowButtonsNeedUpdate = [this] { m_siteActions->userDidSwitchBackToSettings(); };
    buttonMirrorsNeedUpdate = [this] { m_siteActions->updateButtonMirrors(); };
    // The two callbacks differ on purpose in what they create: showing a diagnosis builds the
    // window if need be, while updating leaves things alone when no diagnosis window has been
    // opened.
    m_scanUi->diagnosisShower = [this] { diagnosisWindow().showDiagnostic(); };
    m_scanUi->diagnosisUpdater = [this] {
        if (m_diagnosis)
            m_diagnosis->updateDiagnosticIfVisible();
    };

    m_split = std::make_unique<SitesPaneSplit>(*m_sitesPane, *m_list);
    m_paneActions = std::make_unique<KstvPaneActions>(*m_list);
    m_paneActions->setMainPanes(m_tabs);
    m_paneActions->setFolderSplit(m_split.get());
    m_paneActions->setPathReloader([this] {
        if (m_pathBar)
            m_pathBar->reloadData();
    });
    m_paneActions->setWindowRaiser([this] {
        if (m_window) {
            m_window->raise();
            m_window->activateWindow();
        }
    });
    // The finish action is fetched from the hub at each call. A settings file can change it later,
    // in scanSettingsFile(), and the pane actions and the path source would otherwise show an old
    // value.
    m_paneActions->setFinishAction([this] { return m_hub->actionWhenFinished(); });

    m_pathSource = std::make_unique<KstvSitesPathDataSource>(*m_list);
    m_pathSource->setTabView(m_tabs);
    m_pathSource->setTabInView([this] { return m_tabs->tabInView(); });
    m_pathSource->setFinishAction([this] { return m_hub->actionWhenFinished(); });
    m_pathBar->setDataSource(m_pathSource.get());
    m_tabs->setHost(this);

    // From here on the manager's requests reach the window. This has to come before
    // windowControllerDidLoadNib() runs the manager's set-up, which may already ask for sheets or
    // refreshes.
    wireSiteManagerUi();
    buildMenus();
    buildChrome();
    addChromeMenuItems();

    connect(m_manager.get(), &KstvConfigManager::siteDidSwitchTo, this, &TrvlnDocument::siteDidSwitchTo);
    // The timer is single-shot and siteDidSwitchTo() restarts it, so a quick run of switches ends
    // in one write, autosaveDelayMs after the last of them.
    m_autosaveTimer.setSingleShot(true);
    m_autosaveTimer.setInterval(autosaveDelayMs);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] { writeState(); });
    // The window asks this handler before it closes, and that is where pending state is written.
    // The closed signal is passed on afterwards with the document as its argument, so the receiver
    // knows which one has gone.
    m_window->setCloseHandler([this] { return canCloseDocument(); });
    connect(m_window, &TarvelinMainDocumentWindowType::closed, this, [this] { Q_EMIT closed(this); });
}

// The objects hold plain references and pointers to one another, so they are freed by hand in a
// fixed order instead of in the order of their declaration. Nothing is saved here: that is the
// task of canCloseDocument() and appIsQuitting(), which have to run earlier. When adding a member,
// free it before whatever it refers to.
TrvlnDocument::~TrvlnDocument()
{
    // A late timeout would call writeState(), which reads the manager, so the timer stops before
    // anything is taken down.
    m_autosaveTimer.stop();
    // The start's fetches may still be running on the shared thread pool: what they post back is
    // tied to the controller's context, which goes with it, so the window closes at once.
    if (m_hub && m_hub->runState() == ScanRunState::Starting)
        m_hub->fullStop();
    // The engine detaches from the controller, which goes before the displays it reports to; the
    // window's panes refer to the list model and the manager, so the window goes before them.
    delete m_diagnosis.data();
    // Both helper windows are children of m_window and would go with it, but that is too late: the
    // diagnosis window holds callbacks into the hub, which is freed earlier. Deleting a null
    // pointer does nothing, so windows that were not opened need no test.
    delete m_cookies.data();
    m_sheets.reset();
    m_siteActions.reset();
    m_thumbnails.reset();
    // The observer outlives the views attached to it, because the hub still points to it until the
    // hub itself is freed. Clearing the three links first keeps a last report from the engine or
    // the hub from reaching a freed view or inspector.
    if (m_observer) {
        m_observer->setLinkResults(nullptr);
        m_observer->setResultTables(nullptr);
        m_observer->setResultViewsClearedListener({});
    }
    m_linkResults.reset();
    m_resultTables.reset();
    m_inspectors.reset();
    // The engine refers to the hub and its scheduler points to the script queue, so it goes before
    // both.
    m_engine.reset();
    m_jsQueue.reset();
    m_renderService.reset();
    // The hub holds pointers to the crawl site, the scan interface, the observer, the spelling
    // manager and the SEO view. All five are freed further down, after it.
    m_hub.reset();
    m_crawlControl.reset();
    m_paneActions.reset();
    if (m_pathBar)
        m_pathBar->setDataSource(nullptr);
    // The observer refers to the tabs and the status bar, which belong to the window, so it goes
    // just before the window does.
    m_observer.reset();
    delete m_window.data();
    // The SEO and spelling panes were built on references to these managers, which is why the
    // managers outlast the window. The updator goes last of the three because the spelling manager
    // refers to it.
    m_seo.reset();
    m_spelling.reset();
    m_spellingUpdator.reset();
    m_pathSource.reset();
    m_split.reset();
    m_scanUi.reset();
    m_list.reset();
    m_crawlSite.reset();
    // The list model and the crawl site refer to the manager and are gone by now. The manager in
    // turn points to m_siteUi, which therefore comes last.
    m_manager.reset();
    m_siteUi.reset();
}

// Needs the manager and the list model, which the panes take by reference, and has to run before
// the spelling and SEO panes are built, since those are placed in m_tabs.
void TrvlnDocument::buildWindow()
{
    auto* central = new QWidget(m_window);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pathBar = new QBPathManager(central);
    m_tabs = new v7MainTabView(central);
    m_tabs->setObjectName(QStringLiteral("mainTabView"));
    layout->addWidget(m_pathBar);
    // The stretch factor of 1 gives the tabs all spare height, while the path bar above keeps its
    // natural one.
    layout->addWidget(m_tabs, 1);
    m_window->setCentralWidget(central);

    m_sitesPane = new KstvSitesPane(*m_list);
    m_tabs->setPane(MainPane::Sites, m_sitesPane);
    m_settingsPane = new KstvSettingsPane(*m_manager);
    m_tabs->setPane(MainPane::Settings, m_settingsPane);
    m_linkResultsPane = new LinkResultsPane(m_services.collection->defaults());
    m_tabs->setPane(MainPane::LinkResults, m_linkResultsPane);
    // QMainWindow creates its status bar at the first call, so this line makes the bar exist. The
    // observer is later given a reference to it.
    m_window->statusBar();
}

void TrvlnDocument::buildSpellingPane()
{
    // The updator is made first because the spelling manager keeps a reference to it. The user
    // agent is read from the defaults at each request, so a changed setting takes effect without
    // building anything anew.
    m_spellingUpdator = std::make_unique<SpellingCountUpdator>();
    m_spellingUpdator->setUserAgentSource(
        [this] { return m_services.collection->defaults().string(QStringLiteral("userAgentString")); });
    m_spelling = std::make_unique<TrvlnSpellingManager>(*m_spellingUpdator);
    m_spelling->setDefaults(&m_services.collection->defaults());
    // The current site's switches, read when the results are shown.
    m_spelling->setChecks([this] {
        const KstvSettingsForm& form = m_manager->form();
        return TrvlnSpellingManager::Checks { form.isOn(QStringLiteral("checkSpellingButton")),
            form.isOn(QStringLiteral("checkGrammarButton")) };
    });
    m_spellingPane = new TrvlnSpellingPane(*m_spelling);
    m_tabs->setPane(MainPane::Spelling, m_spellingPane);
}

void TrvlnDocument::buildSeoPane()
{
    m_seo = std::make_unique<SEOManager>(m_services.collection->defaults());
    m_seoPane = new SEOPane(*m_seo, m_services.collection->defaults());
    m_tabs->setPane(MainPane::Seo, m_seoPane);
}

// Builds the menus and their shortcuts. Many actions call objects through this document when they
// are triggered, so they follow the current site. An action that also carries a pane-bound
// shortcut is added to that pane as well as to its menu. At the end the run-state listener is set,
// which keeps the Go entry's title in step with the scan.
void TrvlnDocument::buildMenus()
{
    QMenuBar* bar = m_window->menuBar();
    QMenu* file = bar->addMenu(localised(QStringLiteral("File")));
    QAction* newWindow
        = file->addAction(localised(QStringLiteral("New Window")), this, [this] { Q_EMIT newWindowRequested(); });
    newWindow->setShortcut(QKeySequence::New);
    QAction* newSite
        = file->addAction(localised(QStringLiteral("New Site…")), this, [this] { m_siteActions->beginNewDialog(); });
    newSite->setObjectName(QStringLiteral("newSiteAction"));
    newSite->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    QAction* open = file->addAction(localised(QStringLiteral("Open…")), this, [this] { Q_EMIT openFileRequested(); });
    open->setShortcut(QKeySequence::Open);
    file->addAction(localised(QStringLiteral("Export Settings…")), this, [this] { m_manager->exportMenuItem(); });
    QAction* exportHtml = file->addAction(localised(QStringLiteral("Export Links as HTML…")), this,
        [this] { m_resultTables->exportLinks(LinkExportRules::Format::Html); });
    exportHtml->setObjectName(QStringLiteral("exportLinksHtmlAction"));
    QAction* exportCsv = file->addAction(localised(QStringLiteral("Export Links as CSV…")), this,
        [this] { m_resultTables->exportLinks(LinkExportRules::Format::Csv); });
    exportCsv->setObjectName(QStringLiteral("exportLinksCsvAction"));
    file->addSeparator();
    // Delete asks first; its key works in the sites pane only, where a site is what it deletes.
    QAction* deleteSite = file->addAction(localised(QStringLiteral("Delete Site…")), this, [this] {
        // The menu entry can be chosen with another pane in front, so the sites come into view
        // before the question about deleting one is asked.
        m_paneActions->showSites();
        m_siteActions->deleteURL();
    });
    deleteSite->setObjectName(QStringLiteral("deleteSiteAction"));
    deleteSite->setShortcut(QKeySequence::Delete);
    deleteSite->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_sitesPane->addAction(deleteSite);
    file->addSeparator();
    QAction* close = file->addAction(localised(QStringLiteral("Close Window")), m_window, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    QAction* quit = file->addAction(localised(QStringLiteral("Quit")), this, [this] { Q_EMIT quitRequested(); });
    quit->setShortcut(QKeySequence::Quit);

    QMenu* scan = bar->addMenu(localised(QStringLiteral("Scan")));
    scan->setObjectName(QStringLiteral("scanMenu"));
    QAction* go = scan->addAction(localised(goButtonTitle(GoAction::Start)), this, [this] {
        // The scanning pane comes to the front before the scan is asked for, and stays there even
        // when goPressed() only beeps because no site is selected.
        m_tabs->showScanning();
        goPressed();
    });
    go->setObjectName(QStringLiteral("goAction"));
    go->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    scan->addSeparator();
    QAction* diagnosis = scan->addAction(localised(QStringLiteral("Starting URL Diagnosis")), this, [this] {
        diagnosisWindow().showDiagnostic();
        // The window is moved onto the screen after it has been shown. The second call to
        // diagnosisWindow() returns the same window, not another one.
        ScreenFit::keepOnScreen(&diagnosisWindow());
    });
    diagnosis->setObjectName(QStringLiteral("diagnosisAction"));
    if (m_services.webServices)
        scan->addAction(localised(QStringLiteral("Gather Cookies…")), this, [this] { showCookieWindow(); });
    scan->addSeparator();
    QAction* inspectBad
        = scan->addAction(localised(QStringLiteral("Inspect Bad Links")), this, [this] { inspectBadLinks(); });
    inspectBad->setObjectName(QStringLiteral("inspectBadLinksAction"));
    inspectBad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* inspectStart
        = scan->addAction(localised(QStringLiteral("Inspect Starting Page")), this, [this] { inspectStartingPage(); });
    inspectStart->setObjectName(QStringLiteral("inspectStartingPageAction"));
    QAction* keywords = scan->addAction(localised(QStringLiteral("Keyword Analysis of Starting Page")), this,
        [this] { showKeywordAnalysisOfStartingPage(); });
    keywords->setObjectName(QStringLiteral("keywordAnalysisAction"));

    QMenu* edit = bar->addMenu(localised(QStringLiteral("Edit")));
    edit->setObjectName(QStringLiteral("editMenu"));
    QAction* copy = edit->addAction(localised(QStringLiteral("Copy")), this, [this] { copyFromFrontView(); });
    copy->setObjectName(QStringLiteral("copyResultsAction"));
    QAction* find
        = edit->addAction(localised(QStringLiteral("Find in Results")), this, [this] { focusResultsSearch(); });
    find->setObjectName(QStringLiteral("findInResultsAction"));
    // Find is the link pane's own: elsewhere the keys belong to the pane in front.
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_linkResultsPane->addAction(find);
    QAction* info = scan->addAction(localised(QStringLiteral("Inspect Selection")), this, [this] { getInfo(); });
    info->setObjectName(QStringLiteral("inspectSelectionAction"));
    QAction* nextBad
        = scan->addAction(localised(QStringLiteral("Next Bad Link")), this, [this] { selectNextBadLink(); });
    nextBad->setObjectName(QStringLiteral("nextBadLinkAction"));
    nextBad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    nextBad->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_linkResultsPane->addAction(nextBad);
    // Shortcuts run the actions without their menu showing: each action checks its rule again.
    auto enableResultActions = [this, copy, find, info, nextBad] {
        using Action = KstvWindowActionRules::Action;
        // The state is worked out once per opening of a menu and shared by the four tests, so they
        // all judge the same selection and the same scan.
        const KstvWindowActionRules::State state = resultActionState();
        copy->setEnabled(KstvWindowActionRules::isEnabled(Action::Copy, state));
        find->setEnabled(KstvWindowActionRules::isEnabled(Action::FindInResults, state));
        // A spelling selection is not part of the State that resultActionState() fills in, so the
        // spelling tab is asked about separately. Without this the entry could be grey there
        // although getInfo() has something to do.
        info->setEnabled(KstvWindowActionRules::isEnabled(Action::Inspect, state)
            || KstvWindowActionRules::infoTargets(m_tabs->tabInView()).spelling);
        nextBad->setEnabled(KstvWindowActionRules::isEnabled(Action::NextBadLink, state));
    };
    // A disabled action ignores its shortcut. If the actions kept the state they had when the menu
    // closed, a selection made later would not bring their keys back, so all four are enabled
    // again on hiding.
    auto enableAll = [copy, find, info, nextBad] {
        for (QAction* action : { copy, find, info, nextBad })
            action->setEnabled(true);
    };
    connect(edit, &QMenu::aboutToShow, this, enableResultActions);
    connect(scan, &QMenu::aboutToShow, this, enableResultActions);
    connect(edit, &QMenu::aboutToHide, this, enableAll);
    connect(scan, &QMenu::aboutToHide, this, enableAll);

    QMenu* view = bar->addMenu(localised(QStringLiteral("View")));
    view->setObjectName(QStringLiteral("viewMenu"));
    QAction* sites = view->addAction(localised(QStringLiteral("Sites")), this, [this] { m_paneActions->showSites(); });
    sites->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    QAction* settings = view->addAction(
        localised(QStringLiteral("Settings and options")), this, [this] { m_paneActions->showSettings(); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    QAction* scanning
        = view->addAction(localised(QStringLiteral("Scanning")), this, [this] { m_paneActions->showScanning(); });
    scanning->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_3));
    QAction* linkResults
        = view->addAction(localised(QStringLiteral("Link results")), this, [this] { m_tabs->showResultsLinks(); });
    linkResults->setObjectName(QStringLiteral("linkResultsAction"));
    linkResults->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_4));
    QAction* redirects = view->addAction(localised(QStringLiteral("Redirect Chains")), this, [this] {
        m_tabs->showResultsLinks();
        m_linkResultsPane->showRedirectChains();
    });
    redirects->setObjectName(QStringLiteral("showRedirectChainsAction"));
    QAction* seo = view->addAction(localised(QStringLiteral("SEO")), this, [this] { m_tabs->showResultsSEO(); });
    seo->setObjectName(QStringLiteral("showResultsSEOAction"));
    QAction* spelling = view->addAction(
        localised(QStringLiteral("Spelling and Grammar")), this, [this] { m_tabs->showResultsSpelling(); });
    spelling->setObjectName(QStringLiteral("showResultsSpellingAction"));
    QAction* insecure = view->addAction(
        localised(QStringLiteral("Insecure / mixed content")), this, [this] { m_tabs->showResultsRogue(); });
    insecure->setObjectName(QStringLiteral("showResultsRogueAction"));
    view->addSeparator();
    QAction* folders = view->addAction(localised(QStringLiteral("Folders")));
    folders->setCheckable(true);
    // The tick is read from the defaults each time the menu opens, as the folder view can also
    // change elsewhere. setChecked() does not emit triggered, so this update can't itself open or
    // close the folder view.
    connect(view, &QMenu::aboutToShow, folders,
        [this, folders] { folders->setChecked(m_manager->defaults().boolean(QStringLiteral("organiseIntoFolders"))); });
    connect(folders, &QAction::triggered, this, [this](bool on) {
        if (on)
            m_paneActions->openFolderView();
        else
            m_paneActions->closeFolderView(KstvFolderViewRequest::FromControl);
    });

    view->addSeparator();
    QMenu* sortBy = view->addMenu(localised(QStringLiteral("Sort Sites By")));
    sortBy->setObjectName(QStringLiteral("sortSitesMenu"));
    for (const auto& [tag, title] :
        { std::pair { 0, "Name" }, std::pair { 1, "Starting URL" }, std::pair { 2, "Last Checked" } }) {
        // The tag is copied into each entry's callback and also stored as its data; the first
        // drives the sorting, the second the tick below.
        QAction* item = sortBy->addAction(
            localised(QString::fromUtf8(title)), this, [this, tag = tag] { m_list->sortFiles(tag); });
        item->setCheckable(true);
        item->setData(tag);
    }
    connect(sortBy, &QMenu::aboutToShow, this, [this, sortBy] {
        const QString key = m_list->sortKey();
        // Turns the sort key back into an entry's tag: "startingUrl" gives 1, "dateStamp" gives 2,
        // and any other key gives 0, so Name is ticked for a key that has no entry. A new entry
        // needs its tag added here and in the list above.
        const int current = key == QLatin1String("startingUrl") ? 1 : key == QLatin1String("dateStamp") ? 2 : 0;
        for (QAction* item : sortBy->actions())
            item->setChecked(item->data().toInt() == current);
    });
    QMenu* rowSize = view->addMenu(localised(QStringLiteral("Row Size")));
    rowSize->setObjectName(QStringLiteral("rowSizeMenu"));
    for (const auto& [size, title] :
        { std::pair { 30.0, "Small" }, std::pair { 65.0, "Medium" }, std::pair { 110.0, "Large" } }) {
        QAction* item = rowSize->addAction(localised(QString::fromUtf8(title)), this, [this, size = size] {
            {
                // The defaults are written under the collection's lock. The inner block releases
                // it before the thumbnails are resized and the table is refreshed, so that work
                // does not run with the lock held.
                QMutexLocker lock(&m_manager->collection().lock());
                m_manager->defaults().set(QStringLiteral("sitesTableIconSize"), size);
            }
            m_sitesPane->controller()->resizeThumbs();
            m_sitesPane->sitesTable()->refresh();
        });
        item->setCheckable(true);
        item->setData(size);
    }
    connect(rowSize, &QMenu::aboutToShow, this, [this, rowSize] {
        // Size classes are compared, not the numbers themselves, so a stored size other than 30,
        // 65 or 110 still ticks the entry that shares its class.
        const auto current
            = KstvSiteRowLayout::sizeClassForIconSize(KstvSiteRowLayout::iconSize(m_manager->defaults()));
        for (QAction* item : rowSize->actions())
            item->setChecked(KstvSiteRowLayout::sizeClassForIconSize(item->data().toDouble()) == current);
    });

    QMenu* help = bar->addMenu(localised(QStringLiteral("Help")));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* about = help->addAction(localised(QStringLiteral("About Tarvelin")), this, [this] { showAbout(); });
    about->setObjectName(QStringLiteral("aboutAction"));
    about->setMenuRole(QAction::AboutRole);
    QAction* website = help->addAction(localised(QStringLiteral("Tarvelin Website")), this,
        [this] { m_advice->visit(KstvWebPages::Page::ProductHome); });
    website->setObjectName(QStringLiteral("productHomeAction"));
    QAction* support = help->addAction(
        localised(QStringLiteral("Tarvelin Support")), this, [this] { m_advice->visit(KstvWebPages::Page::Support); });
    support->setObjectName(QStringLiteral("supportAction"));

    m_goAction = go;
    // The listener ignores the state it is given and asks the crawl control again. updateGoTitle()
    // thus stays the one place that decides the title, for changes of run state and of site alike.
    m_observer->setRunStateListener([this](ScanRunState, GoAction) {
        updateGoTitle();
        validateToolbar();
    });
}

// Fills in the callbacks through which the site manager reaches the window. Several test their
// target first, because the target may not exist: m_thumbnails, for one, is null without web
// services, and a request for a thumbnail is then dropped.
void TrvlnDocument::wireSiteManagerUi()
{
    m_siteUi->sitesDidChange = [this] {
        if (m_list)
            m_list->websitesListHasChanged();
    };
    m_siteUi->searchCleared = [this] {
        if (m_sitesPane)
            m_sitesPane->searchField()->clear();
    };
    m_siteUi->siteShown = [this](const QString&) { refreshPath(); };
    m_siteUi->rulesDidChange = [this] {
        if (m_settingsPane)
            m_settingsPane->reloadRules();
    };
    m_siteUi->newSite = [this](const QString& urlText) {
        // The sheet belongs over its window: asked for during set-up, it waits for the window.
        if (!m_window->isVisible()) {
            // One address is kept, so a second request before the window appears replaces the
            // first. showWindow() opens the sheet for it.
            m_pendingNewSite = urlText;
            return;
        }
        m_sheets->beginNewSite(urlText);
    };
    m_siteUi->orphanSheet = [this] { m_sheets->beginOrphanSheet(); };
    m_siteUi->pageSearchSheet = [this] { m_sheets->beginPageSearchSheet(); };
    m_siteUi->thumbnailWanted = [this](const QVariantMap& site, bool force) {
        if (m_thumbnails)
            m_thumbnails->request(site, force);
    };
    m_siteUi->chooser = [this](KstvChooser chooser) { showChooser(int(chooser)); };
}

// The version is put in after translation, so a translated text may place %1 wherever its grammar
// needs it.
QString TrvlnDocument::aboutText()
{
    return localised(QStringLiteral("<p><b>Tarvelin</b> %1</p><p>Audits websites: links, SEO, spelling, sitemaps "
                                    "and reports.</p><p>Free software under the GNU General Public License, "
                                    "version 3 or any later version. It comes with no warranty.</p>"))
        .arg(QStringLiteral(TARVELIN_VERSION));
}

void TrvlnDocument::showAbout()
{
    QMessageBox::about(m_window, localised(QStringLiteral("About Tarvelin")), aboutText());
}

// Takes the chooser as a plain number and turns it back into the enum. Each dialog blocks until it
// is answered, and the manager hears of the result in every case, cancelled or not.
void TrvlnDocument::showChooser(int which)
{
    const auto chooser = KstvChooser(which);
    QString path;
    switch (chooser) {
    case KstvChooser::SaveDirectory:
        path = QFileDialog::getExistingDirectory(m_window, localised(QStringLiteral("Choose")));
        break;
    case KstvChooser::OnFinishOpenFile:
    case KstvChooser::OpenList:
        path = QFileDialog::getOpenFileName(m_window, localised(QStringLiteral("Select a file")));
        break;
    case KstvChooser::SitemapFile:
        path = QFileDialog::getSaveFileName(
            m_window, localised(QStringLiteral("Save sitemap")), QString(), QStringLiteral("*.xml"));
        break;
    case KstvChooser::FtpPanel:
        break;
    }
    // A cancelled Qt file dialog returns an empty path, so emptiness serves as the sign of
    // refusal. FtpPanel opens no dialog here and is therefore reported as not accepted, with an
    // empty path.
    m_manager->chooserDidEnd(chooser, !path.isEmpty(), path);
}

void TrvlnDocument::inspectBadLinks()
{
    // Shows the first bad item the hub finds, whatever is selected in the results; without one the
    // user gets a message instead of silence.
    if (KstvUrl* bad = m_hub->getfirstBadItem()) {
        m_inspectors->showInspector(bad);
        return;
    }
    QMessageBox::information(m_window, QStringLiteral("Kestrovan"),
        localised(QStringLiteral("There are no bad links"), Localiser::kestrovanTable));
}

// Gathers what the enabling rules need: the view in front, whether something is selected in it,
// and whether the scan has bad links. For a view that is neither a link view nor the SEO view,
// hasSelection keeps its default. The menus and the commands both use this, so an entry and its
// shortcut follow the same rule.
KstvWindowActionRules::State TrvlnDocument::resultActionState() const
{
    KstvWindowActionRules::State state;
    // The pane's sub-tabs are in the order of the link-results view kinds "1" to "4".
    state.front = KstvFrontDataSource::determine(m_tabs->tabInView(), int(m_linkResultsPane->frontView()) + 1);
    if (KstvFrontDataSource::isLinkView(state.front))
        state.hasSelection
            = m_linkResultsPane->currentRecord() != nullptr || !m_linkResultsPane->selectedRecords().isEmpty();
    else if (state.front == KstvFrontDataSource::View::Seo)
        state.hasSelection = m_seoPane->selectedPage() != nullptr;
    state.hasBadLinks = m_hub->getfirstBadItem() != nullptr;
    return state;
}

void TrvlnDocument::copyFromFrontView()
{
    const KstvWindowActionRules::State state = resultActionState();
    if (!KstvWindowActionRules::isEnabled(KstvWindowActionRules::Action::Copy, state))
        return;
    if (state.front == KstvFrontDataSource::View::Seo)
        m_seoPane->copyURL();
    else
        m_linkResultsPane->copySelection();
}

// The three targets are tested independently, not as alternatives, so infoTargets() decides alone
// which views respond to the tab in front.
void TrvlnDocument::getInfo()
{
    const KstvWindowActionRules::InfoTargets targets = KstvWindowActionRules::infoTargets(m_tabs->tabInView());
    if (targets.links)
        inspectFrontSelection();
    if (targets.seo)
        m_seoPane->SEODoubleClick();
    if (targets.spelling)
        m_spellingPane->spellingDoubleClick();
}

void TrvlnDocument::inspectFrontSelection()
{
    const KstvWindowActionRules::State state = resultActionState();
    if (!KstvFrontDataSource::isLinkView(state.front)
        || !KstvWindowActionRules::isEnabled(KstvWindowActionRules::Action::Inspect, state))
        return;
    // The rule also allows rows that are selected without a current record. Nothing opens in that
    // case, since the inspector shows one record.
    if (KstvUrl* record = m_linkResultsPane->currentRecord())
        m_inspectors->showInspector(record);
}

void TrvlnDocument::selectNextBadLink()
{
    if (!KstvWindowActionRules::isEnabled(KstvWindowActionRules::Action::NextBadLink, resultActionState())) {
        m_inspectors->beep();
        return;
    }
    LinkResultsPane* pane = m_linkResultsPane;
    // The search starts from the current record and accepts just the records the pane shows, so it
    // does not land on one that the pane could not select.
    KstvUrl* next = KstvNextBadLink::fromSelection(
        m_hub->list(), pane->currentRecord(), [pane](const KstvUrl* record) { return pane->showsRecord(record); });
    // Beeps both when no further bad link is found and when the pane can't select the one that
    // was.
    if (!next || !pane->selectRecord(next))
        m_inspectors->beep();
}

void TrvlnDocument::focusResultsSearch()
{
    if (!KstvWindowActionRules::isEnabled(KstvWindowActionRules::Action::FindInResults, resultActionState()))
        return;
    m_linkResultsPane->searchField()->setFocus(Qt::ShortcutFocusReason);
    // The old search text is selected, so typing replaces it while the arrow keys still allow it
    // to be edited.
    m_linkResultsPane->searchField()->selectAll();
}

void TrvlnDocument::inspectStartingPage()
{
    // The scan's first record is its starting page.
    if (m_hub->getCount() == 0) {
        QApplication::beep();
        return;
    }
    m_inspectors->showPageInspector(m_hub->urlAt(0));
}

void TrvlnDocument::showKeywordAnalysisOfStartingPage()
{
    if (m_hub->getCount() == 0) {
        QApplication::beep();
        return;
    }
    // The window copies what it needs of the record, so a later scan may free the record while
    // the window stays open; the window lives as long as this one.
    auto* window = new KeywordAnalysisWindow(m_window);
    window->setPage(KeywordAnalysis::pageOf(*m_hub->urlAt(0)));
    window->show();
    ScreenFit::keepOnScreen(window);
}

// Creates the window on first use and returns the same one afterwards; should it have been
// destroyed meanwhile, a new one is built. It holds a reference to the manager's form, so it must
// not outlive the manager.
DiagnosticWindow& TrvlnDocument::diagnosisWindow()
{
    if (!m_diagnosis) {
        // Each scan has a diagnostic of its own: the window shows the current scan's.
        m_diagnosis = new DiagnosticWindow([this]() -> Diagnostic& { return m_hub->diagnostic(); }, m_manager->form(),
            [this] { return m_manager->getStartingUrlForCurrentSite(); }, m_window);
        m_diagnosis->setPreviewEnabled(m_services.webServices);
    }
    return *m_diagnosis;
}

void TrvlnDocument::showCookieWindow()
{
    if (!m_services.webServices)
        return;
    if (!m_cookies)
        m_cookies = new CookieGatherer(m_window);
    // The address is set at each call, not just on creation, so a window that is already open
    // moves on to the site that is current now.
    m_cookies->initWithURL(m_manager->getStartingUrlForCurrentSite());
}

KstvSettingsPane* TrvlnDocument::settingsPane() const { return m_settingsPane.data(); }

QString TrvlnDocument::passedID() const { return TrvlnDocumentContent::passedID(m_passedData); }

// Reads the state an earlier run left for this window. It has to come before
// windowControllerDidLoadNib(), which uses the passed ID once. On failure both members keep their
// old values, so the document does not take over a path it could not read from and later write to
// it.
bool TrvlnDocument::readFromFile(const QString& path)
{
    Log::line(2, QStringLiteral("instruction to read data of type: %1").arg(TrvlnDocumentContent::documentType));
    const Result<QByteArray> bytes = AppPaths::readFile(path);
    if (!bytes.ok())
        return false;
    const Result<QVariantMap> content = TrvlnDocumentContent::readFromData(bytes.value());
    if (!content.ok()) {
        Log::line(1, QStringLiteral("not a window document: %1").arg(content.error().message));
        return false;
    }
    m_passedData = content.value();
    m_filePath = path;
    return true;
}

// Built from the site that is current now, not from the data that was read in, so what is written
// follows the user's last switch of site.
QByteArray TrvlnDocument::dataOfType() const
{
    Log::line(2, QStringLiteral("TrvlnDocument, returning data for this document"));
    const Result<QByteArray> data
        = TrvlnDocumentContent::dataFor(m_manager->getIDForCurrentSite(), m_manager->getNameForCurrentSite());
    return data.ok() ? data.value() : QByteArray();
}

// Writes the state at once and cancels a pending autosave, which would only repeat the work. A
// document without a file path has nowhere to keep its state; that counts as success, but
// stateWritten is not emitted, as it stands for a file really written.
bool TrvlnDocument::writeState()
{
    m_autosaveTimer.stop();
    m_changeCount = 0;
    if (m_filePath.isEmpty())
        return true;
    const Result<void> written = AppPaths::writeFileAtomically(m_filePath, dataOfType());
    if (!written.ok()) {
        Log::line(1, QStringLiteral("could not write the window's state: %1").arg(written.error().message));
        return false;
    }
    Q_EMIT stateWritten();
    return true;
}

// The one-time set-up, which later calls skip. The passed ID must be known to the manager before
// its setUp(), and the folder list must exist before the selection is restored in it.
void TrvlnDocument::windowControllerDidLoadNib()
{
    if (m_loaded)
        return;
    updateTitle();
    m_manager->setPassedID(passedID());
    m_manager->setUp();
    m_list->initialiseFolderList();
    m_list->restoreSelection(passedID());
    const bool folders = m_manager->defaults().boolean(QStringLiteral("organiseIntoFolders"));
    // The folder list is opened only when there are sites and the user has folders switched on; an
    // empty collection closes it whatever the setting says.
    if (m_manager->collection().isEmpty() || !folders)
        m_paneActions->forceFolderViewClosed();
    else
        m_split->setLeftHidden(false);
    m_sitesPane->sitesTable()->refresh();
    m_pathBar->reloadData();
    // Set-up selected the passed site; that is no change of the document.
    m_changeCount = 0;
    m_autosaveTimer.stop();
    // A settings file handed over before set-up was kept by implementSettings() and is run now
    // that the sites are loaded.
    if (!m_autostart.isEmpty())
        scanSettingsFile(m_autostart);
    m_loaded = true;
    updateTitle();
}

// Set-up runs before the window is shown, so it appears with its site and title in place. A
// new-site sheet that was asked for too early opens last, once there is a visible window for it to
// sit on.
void TrvlnDocument::showWindow()
{
    windowControllerDidLoadNib();
    m_window->show();
    m_window->raise();
    if (m_pendingNewSite) {
        // The address is copied out before the reset, which destroys the stored one. Resetting
        // before the sheet opens keeps a later call from offering the same address again.
        const QString urlText = *m_pendingNewSite;
        m_pendingNewSite.reset();
        m_sheets->beginNewSite(urlText);
    }
}

QString TrvlnDocument::displayName() const
{
    return TrvlnDocumentContent::displayName(QString(), m_manager->getNameForCurrentSite(), m_passedData);
}

// Call this after anything the name depends on has changed, that is, the current site or its name.
// The signal goes out even if the title is the same as before, so listeners should not take it as
// proof of a change.
void TrvlnDocument::updateTitle()
{
    const QString title = displayName();
    if (m_window)
        m_window->setWindowTitle(title);
    Q_EMIT titleChanged(title);
}

// The action appears in two places, the menu entry and the tabs, and both are set from one reading
// so that they can't disagree.
void TrvlnDocument::updateGoTitle()
{
    const GoAction action = m_crawlControl->goAction();
    if (m_goAction)
        m_goAction->setText(localised(goButtonTitle(action)));
    m_tabs->setGoAction(action);
}

// Runs when the manager reports a new current site. Three switches within autosaveDelayMs of each
// other raise the count to 3 but restart the same timer, so a single write follows and sets the
// count back to 0.
void TrvlnDocument::siteDidSwitchTo(const QString&)
{
    // A paused scan belongs to its own site: with another site current the button reads "Go".
    updateGoTitle();
    ++m_changeCount;
    m_autosaveTimer.start();
    updateTitle();
    refreshPath();
}

// Before set-up the path is only remembered, and a second one replaces it; afterwards it is used
// at once.
void TrvlnDocument::implementSettings(const QString& path)
{
    m_autostart = path;
    if (m_loaded)
        scanSettingsFile(path);
}

// The path is taken by value for a reason: windowControllerDidLoadNib() passes m_autostart itself,
// and a reference to it would become empty at the clear() below, before the file is opened.
// Clearing it first means a file is used once.
void TrvlnDocument::scanSettingsFile(const QString path)
{
    m_autostart.clear();
    const KstvOpenSettingsOutcome outcome = m_manager->openSettings(path);
    if (outcome.action == KstvOpenSettingsOutcome::Action::Ignored) {
        // An ignored file leaves the tabs as they are and is answered with a beep alone.
        m_siteUi->beep();
        return;
    }
    m_sitesPane->sitesTable()->refresh();
    // Only the schedule's own copy of a stored site scans at once with its end-of-scan actions;
    // any other settings file just brings its site in.
    if (!outcome.startsScan) {
        m_tabs->showSites();
        return;
    }
    m_tabs->showScanning();
    // The hub is told the finish action before the scan starts, so the parts that ask it through
    // actionWhenFinished() see the right one from the beginning.
    m_hub->setActionWhenFinished(outcome.finishAction);
    m_crawlControl->startNewScan(outcome.finishAction);
}

void TrvlnDocument::openLocalFile(const QString& path) { m_siteUi->beginNewSite(QUrl::fromLocalFile(path).toString()); }

// Finds the site that saved data belongs to and selects it, then tells the user that the results
// themselves are not loaded. It returns true when the site was found. Empty data gives false with
// a log line and no alert; an unknown site gives false with an alert.
bool TrvlnDocument::importDataFromDictionary(const QVariantMap& data)
{
    if (data.isEmpty()) {
        Log::line(1, QStringLiteral("TrvlnDocument, importDataFromDictionary: plist is nil"));
        return false;
    }
    const QString id = data.value(QStringLiteral("selectedSiteID")).toString();
    const QString name = data.value(QStringLiteral("selectedSiteName")).toString();
    // At least one of ID and name has to be present before the manager is asked to select;
    // otherwise the current site stays as it is and counts as not found.
    const bool found = (!id.isEmpty() || !name.isEmpty()) && m_manager->selectAppropriateWebsiteForName(id, name);
    KstvAlert alert;
    alert.buttons = QStringList { localised(QStringLiteral("OK")) };
    if (found) {
        m_tabs->showSites();
        alert.message = localised(QStringLiteral("Saved scan data cannot be opened yet"));
        alert.informativeText = localised(
            QStringLiteral("This version shows the site the data belongs to; scan it again to see its results."));
    } else {
        alert.message = localised(QStringLiteral("Saved scan data cannot be opened yet"));
        alert.informativeText = localised(QStringLiteral("The site this data belongs to is not among your sites."));
    }
    m_siteUi->runAlert(alert);
    return found;
}

// Saves for quitting without closing: the crawl is not stopped here and m_closing stays unset, so
// canCloseDocument() still does its full work when the window closes afterwards. The state is
// written whether or not a change is pending.
void TrvlnDocument::appIsQuitting()
{
    Log::line(2, QStringLiteral("appIsQuitting"));
    m_manager->applicationWillQuit();
    writeState();
    Log::line(2, QStringLiteral("end appIsQuitting"));
}

// Does the saving that closing requires and then agrees to it. m_closing makes a repeated question
// harmless: the second call answers true without stopping or storing anything again.
bool TrvlnDocument::canCloseDocument()
{
    if (m_closing)
        return true;
    Log::line(2, QStringLiteral("canCloseDocumentWithDelegate"));
    m_manager->cleanUp();
    // A switch of site still waiting for its write is written now rather than keeping the
    // window open: the close then always succeeds and nothing is lost.
    if (hasUnsavedChanges()) {
        Log::line(2, QStringLiteral("has unsaved changes: writing them now"));
        writeState();
    } else {
        Log::line(2, QStringLiteral("has no unsaved changes"));
    }
    m_hub->fullStop();
    // The form of a closed window would otherwise never reach the stored site.
    m_manager->synchronise();
    // This has to follow synchronise(), which brings the form's values into the stored site. The
    // other way round, the defaults would receive the site as it was before the last edits.
    m_manager->pushCollectionBackToDefaults();
    m_closing = true;
    return true;
}

void TrvlnDocument::clearSitesTableView() { }

void TrvlnDocument::reloadSitesData()
{
    if (m_sitesPane)
        m_sitesPane->sitesTable()->refresh();
}

void TrvlnDocument::refreshPath()
{
    if (m_paneActions)
        m_paneActions->refreshPath();
}

void TrvlnDocument::userDidSwitchBackToSettings()
{
    if (rowButtonsNeedUpdate)
        rowButtonsNeedUpdate();
}

// Stores the form when the user leaves the settings. The form goes into the site first and the
// collection into the defaults second, so the edits are part of what is stored.
void TrvlnDocument::settingsPaneLeft()
{
    if (buttonMirrorsNeedUpdate)
        buttonMirrorsNeedUpdate();
    m_manager->synchronise();
    m_manager->pushCollectionBackToDefaults();
}

// No synchronise() here, unlike in settingsPaneLeft(): this stores the collection as it stands and
// leaves the form out of it.
void TrvlnDocument::sitesPaneLeft() { m_manager->pushCollectionBackToDefaults(); }

void TrvlnDocument::goPressed()
{
    // The beep covers just the case of starting with no site selected. With any other action the
    // call goes through to the crawl control, so a scan already under way can be handled even when
    // no site is current.
    if (m_manager->getIDForCurrentSite().isEmpty() && m_crawlControl->goAction() == GoAction::Start) {
        m_siteUi->beep();
        return;
    }
    m_crawlControl->go();
}

// Blocks until answered. Ok is the default button, so Return accepts; Escape or closing the box
// counts as Cancel and gives false.
bool TrvlnDocument::confirmLiveView(const QString& title, const QString& message)
{
    const QMessageBox::StandardButton answer
        = QMessageBox::warning(m_window, title, message, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    return answer == QMessageBox::Ok;
}

#include "moc_TrvlnDocument.cpp"
