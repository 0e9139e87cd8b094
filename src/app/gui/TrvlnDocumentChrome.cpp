// The site window's toolbar, its results-choice task list, its sheets and its advice: the parts of
// the document that follow the scan's state rather than the site's.

#include "app/gui/TrvlnDocument.h"

#include "app/gui/WindowAdvice.h"
#include "app/gui/WindowCrawlControl.h"
#include "app/gui/WindowResultTables.h"
#include "app/gui/WindowScanUi.h"
#include "app/gui/WindowSiteManagerUi.h"
#include "app/gui/WindowTaskState.h"
#include "crawl/CrawlEngine.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSiteActions.h"
#include "sites/KstvSitesCollection.h"
#include "sites/gui/KstvSettingsPane.h"
#include "sites/gui/KstvSiteSheets.h"
#include "views/links/LinkResultsPane.h"
#include "views/panes/v7TasksView.h"
#include "views/v7MainTabView.h"
#include "views/window/controls/KstvMainToolbar.h"
#include "views/window/controls/KstvTraceSheet.h"
#include "views/window/core/KstvFrontDataSource.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMutexLocker>

// Puts the toolbar, the results-choice task list, the trace sheet and the advice into the site
// window and turns their clicks into calls on the document's other parts. buildChrome creates the
// pieces and wires them with callbacks that read the document when they run, so toolbar state and
// task rows come from the hub and crawl control rather than from copies. Commands and clicks come
// back through performToolbarCommand and performTask. The tabs, window, settings pane, scan UI,
// observer, manager and hub have to exist before buildChrome runs, because it dereferences or
// wires them directly.
void TrvlnDocument::buildChrome()
{
    const auto runAlert = [this](const KstvAlert& alert) { return m_siteUi->runAlert(alert); };

    WindowAdvice::Services adviceServices;
    // Every window of the process shares this collection, so the advice gets the lock together
    // with the defaults that it guards.
    adviceServices.defaults = &m_services.collection->defaults();
    adviceServices.defaultsLock = &m_services.collection->lock();
    adviceServices.window = m_window;
    adviceServices.runAlert = runAlert;
    adviceServices.paneInView = [this] { return m_tabs->tabInView(); };
    // The filter is applied before the switch, so the insecure-content pane comes to the front
    // with that step already done.
    adviceServices.showInsecureContent = [this] {
        m_resultTables->filterRogueHttp();
        m_tabs->showResultsRogue();
    };
    m_advice = std::make_unique<WindowAdvice>(adviceServices);
    // The scan UI reaches the advice through these two hooks. They look up m_advice when called,
    // so it must stay alive for as long as the scan UI can ask.
    m_scanUi->rogueHttpAsker = [this] { return m_advice->alertToRogueHttp(); };
    m_scanUi->helpOfferer = [this] { m_advice->offerHelpLater(); };

    m_traceSheet = new KstvTraceSheet(m_services.collection->defaults(), m_window);

    v7TasksView::Services taskServices;
    // Gathered afresh on each call. All four objects are dereferenced without a check, so they
    // must exist by the time the view first asks for its state.
    taskServices.state = [this] { return WindowTaskState::gather(*m_hub, *m_crawlControl, *m_manager, *m_spelling); };
    taskServices.act = [this](TaskListRows::Click click) { performTask(click); };
    // The page tools, the sitemap view (which also lists a page search), the end-of-scan actions,
    // the orphan check and the reports are not part of this window yet: their rows stay hidden
    // rather than lead nowhere.
    taskServices.taskBuilt = [](TaskListRows::Task task) {
        using Task = TaskListRows::Task;
        return task != Task::Sitemap && task != Task::Actions && task != Task::SearchPages && task != Task::Orphans
            && task != Task::Reporting;
    };
    m_tasksView = new v7TasksView(taskServices);
    m_tasksView->setObjectName(QStringLiteral("pane4"));
    m_tabs->setPane(MainPane::ResultsChoice, m_tasksView);

    m_toolbar = new KstvMainToolbar(
        KstvToolbarItems::mainToolbarIdentifier,
        [this](KstvToolbarItems::Command command) { performToolbarCommand(command); },
        [](KstvToolbarItems::Command command) { return toolbarCommandBuilt(command); }, m_window);
    const QVariantList saved = m_manager->defaults().array(toolbarArrangementKey);
    // An empty list counts as nothing saved and leaves the toolbar with the arrangement it was
    // constructed with.
    if (!saved.isEmpty()) {
        QStringList arrangement;
        for (const QVariant& identifier : saved)
            arrangement.append(identifier.toString());
        m_toolbar->setArrangement(arrangement);
    }
    // Connected only after the saved arrangement has been applied, so restoring it does not write
    // it straight back. The lock is held for the write because other windows share the collection.
    connect(m_toolbar, &KstvMainToolbar::arrangementChanged, this, [this](const QStringList& arrangement) {
        QMutexLocker lock(&m_manager->collection().lock());
        m_manager->defaults().set(toolbarArrangementKey, QVariantList(arrangement.cbegin(), arrangement.cend()));
    });
    m_window->addToolBar(m_toolbar);
    // Sets the first state by hand, since the connection to paneShown made next only reacts to
    // later pane changes.
    validateToolbar();
    // The export items follow the pane in front (each of the link pane's views has an export).
    connect(m_tabs, &v7MainTabView::paneShown, this, [this] { validateToolbar(); });
    // The chart belongs to the task view, so this has to come after the view is created.
    m_observer->setLinksPieChartView(m_tasksView->linksPieChart());

    // Switching authentication on warns first; "Cancel" switches it off again.
    if (auto* box = qobject_cast<QCheckBox*>(m_settingsPane->controlWidget(QStringLiteral("attemptAuthenticate")))) {
        // Listens to clicked rather than toggled, so setting the box from code raises no warning.
        // After "Cancel", click() runs this handler a second time with on false, and the test on
        // `on` ends it there: tick gives true, the warning is refused, click() gives false,
        // nothing more happens. Using click() instead of setChecked() also lets other listeners to
        // clicked hear of the reversal.
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) {
            if (on && !m_advice->handleAuthenticationButton(true))
                box->click();
        });
    }
}

// Extends menus that must already be on the menu bar under these object names. A menu that is not
// found is skipped silently, so renaming one drops its items without an error. The actions look up
// the toolbar, the advice and the tabs only when triggered.
void TrvlnDocument::addChromeMenuItems()
{
    QMenuBar* bar = m_window->menuBar();
    // Found by name: a menu's title is translated text and says nothing reliable about which it is.
    QMenu* scan = bar->findChild<QMenu*>(QStringLiteral("scanMenu"), Qt::FindDirectChildrenOnly);
    QMenu* view = bar->findChild<QMenu*>(QStringLiteral("viewMenu"), Qt::FindDirectChildrenOnly);
    QMenu* help = bar->findChild<QMenu*>(QStringLiteral("helpMenu"), Qt::FindDirectChildrenOnly);
    if (scan) {
        QAction* trace
            = scan->addAction(localised(QStringLiteral("Trace Connection…")), this, [this] { traceConnection(); });
        trace->setObjectName(QStringLiteral("traceConnectionAction"));
        // A trace needs a record; without one the command would only beep.
        connect(scan, &QMenu::aboutToShow, trace,
            [this, trace] { trace->setEnabled(m_linkResultsPane->currentRecord() != nullptr); });
    }
    if (view) {
        QAction* results = new QAction(localised(QStringLiteral("Results")), view);
        results->setObjectName(QStringLiteral("resultsChoiceAction"));
        results->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_5));
        connect(results, &QAction::triggered, this, [this] { m_tabs->showResultsChoice(); });
        const QList<QAction*> items = view->actions();
        // Inserting before the item at index 3 makes this the fourth entry. With three items or
        // fewer there is no such index, and a null position makes Qt append instead.
        view->insertAction(items.size() > 3 ? items.at(3) : nullptr, results);
        QAction* customise = view->addAction(
            localised(QStringLiteral("Customise Toolbar…")), this, [this] { m_toolbar->customiseToolbar(); });
        customise->setObjectName(QStringLiteral("customiseToolbarAction"));
    }
    if (help) {
        // Null for an empty menu, in which case the inserts below append. Otherwise the two help
        // items and a separator go ahead of the old first item: a menu holding only A becomes
        // help, PDF, separator, A.
        QAction* first = help->actions().value(0);
        QAction* book = new QAction(localised(QStringLiteral("Tarvelin Help")), help);
        book->setObjectName(QStringLiteral("helpBookAction"));
        book->setShortcut(QKeySequence::HelpContents);
        connect(book, &QAction::triggered, this, [this] { m_advice->visitHelp(); });
        QAction* pdf = new QAction(localised(QStringLiteral("Tarvelin Help (PDF)")), help);
        connect(pdf, &QAction::triggered, this, [this] { m_advice->visitHelpPDF(); });
        help->insertActions(first, { book, pdf });
        help->insertSeparator(first);
        help->addAction(localised(QStringLiteral("Kestrovan Products")), this,
            [this] { m_advice->visit(KstvWebPages::Page::ProductFamilyHome); });
        help->addAction(
            localised(QStringLiteral("Donate")), this, [this] { m_advice->visit(KstvWebPages::Page::Donate); });
        QAction* contract = help->addAction(
            localised(QStringLiteral("Support Contract…")), this, [this] { m_advice->showServicePlaceholderPanel(); });
        contract->setObjectName(QStringLiteral("supportContractAction"));
    }
}

// Passed to the toolbar as its filter for items. Any command not named here counts as built, so a
// new one is offered at once; keep this list in step with the cases of performToolbarCommand that
// do nothing.
bool TrvlnDocument::toolbarCommandBuilt(KstvToolbarItems::Command command)
{
    using Command = KstvToolbarItems::Command;
    // Printing, the preferences window and the sitemap export are not part of this version.
    return command != Command::Print && command != Command::Preferences && command != Command::ExportXmlSitemap;
}

// Pushes the present state into the toolbar, so it has to be called again after a change of scan
// state or front pane. The early return allows calls made before the toolbar or the hub exists.
void TrvlnDocument::validateToolbar()
{
    if (!m_toolbar || !m_hub)
        return;
    m_toolbar->validate({ m_hub->crawlFinished(), m_hub->stopPressed(), frontViewExports() });
}

// The checks run from cheap to specific, and a null m_resultTables ends them before anything else
// is touched. The front view's number is raised by one for determine(), which counts the views
// from 1: a view with value 0 is passed as 1.
bool TrvlnDocument::frontViewExports() const
{
    // Of the views that can be in front, only the link views have an export so far.
    return m_resultTables && m_resultTables->canExportLinks()
        && KstvFrontDataSource::isLinkView(
            KstvFrontDataSource::determine(m_tabs->tabInView(), int(m_linkResultsPane->frontView()) + 1));
}

// The tab view's host interface can call this before buildChrome has made the task list, hence the
// null check.
void TrvlnDocument::refreshTasks()
{
    if (m_tasksView)
        m_tasksView->refresh();
}

// There is no default case, so a command added to the enum does nothing here until it gets a case
// of its own.
void TrvlnDocument::performToolbarCommand(KstvToolbarItems::Command command)
{
    using Command = KstvToolbarItems::Command;
    switch (command) {
    case Command::AddSite:
        m_siteActions->beginNewDialog();
        return;
    case Command::Inspect:
        inspectFrontSelection();
        return;
    case Command::InspectBadLinks:
        inspectBadLinks();
        return;
    case Command::BadLinksOnly:
        m_tabs->showResultsLinks();
        // Acts as a toggle: a second use of the command unticks the box again. Going through
        // click() runs the same handlers as a click by the user.
        m_linkResultsPane->badOnlyBox()->click();
        return;
    case Command::RecheckBadLinks:
        // The rule is tested again here against the hub's current state, so a recheck starts only
        // when that state allows it, however the command arrived.
        if (KstvToolbarItems::isEnabled(
                QStringLiteral("refreshItemIdentifier"), { m_hub->crawlFinished(), m_hub->stopPressed() }))
            m_engine->rechecks().reCheckBadItems();
        return;
    case Command::Customise:
        m_toolbar->customiseToolbar();
        return;
    case Command::Help:
        m_advice->visitHelp();
        return;
    case Command::ExportCsv:
    case Command::ExportHtml:
        // Shortcuts and stale buttons reach here too: the rule is checked again.
        if (frontViewExports())
            m_resultTables->exportLinks(
                command == Command::ExportCsv ? LinkExportRules::Format::Csv : LinkExportRules::Format::Html);
        return;
    case Command::Print:
    case Command::Preferences:
    case Command::ExportXmlSitemap:
        // Not built: the toolbar leaves these items out.
        return;
    }
}

// Receives the clicks of the task list through the act callback set in buildChrome. Clicks on
// results bring a pane of the tab view to the front, while the page search and orphan clicks open
// a sheet on the window.
void TrvlnDocument::performTask(TaskListRows::Click click)
{
    using Click = TaskListRows::Click;
    switch (click) {
    case Click::ShowLinks:
        m_tabs->showResultsLinks();
        return;
    case Click::ShowSitemap:
        m_tabs->showResultsSitemap();
        return;
    case Click::ShowSeo:
        m_tabs->showResultsSEO();
        return;
    case Click::ShowSpelling:
        m_tabs->showResultsSpelling();
        return;
    case Click::TakeActions:
    case Click::ReportSheet:
        // Their rows are hidden until the end-of-scan actions and the reports are built.
        return;
    case Click::PageSearchSheet:
        m_sheets->beginPageSearchSheet();
        return;
    case Click::ShowOrphans:
        m_tabs->showResultsOrphans();
        return;
    case Click::OrphanSheet:
        m_sheets->beginOrphanSheet();
        return;
    case Click::ShowInsecure:
        m_tabs->showResultsRogue();
        return;
    }
}

void TrvlnDocument::traceConnection()
{
    KstvUrl* record = m_linkResultsPane->currentRecord();
    // The menu item is disabled without a selected record, but this method is public and can be
    // reached by other routes, so the check is repeated here.
    if (!record) {
        m_siteUi->beep();
        return;
    }
    // The store's generation is read in the same step as the record pointer, so the sheet receives
    // a pair that belongs together.
    m_traceSheet->traceConnection(record, m_hub->store().generation());
}
