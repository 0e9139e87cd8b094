// The site window's toolbar, its results-choice task list, its sheets and its advice: the parts of
// the document that follow the scan's state rather than the site's.

#include "app/gui/TrvlnDocument.h"

#include "app/gui/WindowAdvice.h"
#include "app/gui/WindowResultTables.h"
#include "app/gui/WindowCrawlControl.h"
#include "app/gui/WindowScanUi.h"
#include "app/gui/WindowSiteManagerUi.h"
#include "app/gui/WindowTaskState.h"
#include "app/gui/WindowUnavailableServices.h"
#include "crawl/CrawlEngine.h"
#include "crawl/ZozoRidazavHub.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteActions.h"
#include "sites/KstvSitesCollection.h"
#include "sites/gui/KstvSettingsPane.h"
#include "sites/gui/KstvSiteSheets.h"
#include "views/links/LinkResultsPane.h"
#include "views/panes/v7TasksView.h"
#include "views/v7MainTabView.h"
#include "views/window/controls/KstvMainToolbar.h"
#include "views/window/controls/KstvReportSheet.h"
#include "views/window/controls/KstvTraceSheet.h"
#include "views/window/controls/KstvUploadSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMutexLocker>

void TrvlnDocument::buildChrome()
{
    const auto runAlert = [this](const KstvAlert& alert) { return m_siteUi->runAlert(alert); };

    WindowAdvice::Services adviceServices;
    adviceServices.defaults = &m_services.collection->defaults();
    adviceServices.defaultsLock = &m_services.collection->lock();
    adviceServices.window = m_window;
    adviceServices.runAlert = runAlert;
    adviceServices.paneInView = [this] { return m_tabs->tabInView(); };
    adviceServices.showInsecureContent = [this] {
        m_resultTables->filterRogueHttp();
        m_tabs->showResultsRogue();
    };
    m_advice = std::make_unique<WindowAdvice>(adviceServices);
    m_scanUi->rogueHttpAsker = [this] { return m_advice->alertToRogueHttp(); };
    m_scanUi->helpOfferer = [this] { m_advice->offerHelpLater(); };

    m_unavailable = std::make_unique<WindowUnavailableServices>(runAlert);
    m_reportSheet = new KstvReportSheet(*m_unavailable, m_window);
    m_uploadSheet = new KstvUploadSheet(
        *m_unavailable,
        [this](const KstvUploadSheet::Details& details) {
            KstvSettingsForm& form = m_manager->form();
            form.setText(QStringLiteral("ftpserverField"), details.server);
            form.setText(QStringLiteral("ftpusernameField"), details.username);
            form.setText(QStringLiteral("ftppasswordField"), details.password);
            form.setText(QStringLiteral("ftpdirectoryField"), details.directory);
            form.setText(QStringLiteral("ftpPortField"), details.port);
            form.setOn(QStringLiteral("ftpUsesTLS"), details.tls);
            m_manager->synchronise();
            m_manager->pushCollectionBackToDefaults();
        },
        m_window);
    m_traceSheet = new KstvTraceSheet(m_services.collection->defaults(), m_window);

    v7TasksView::Services taskServices;
    taskServices.state = [this] { return WindowTaskState::gather(*m_hub, *m_crawlControl, *m_manager, *m_spelling); };
    taskServices.act = [this](TaskListRows::Click click) { performTask(click); };
    taskServices.toolChosen = [this](int tool) {
        if (tool == 0)
            m_crawlControl->beginPlainify();
        else if (tool == 1)
            m_crawlControl->showPageWeight();
        tellUnavailable(localised(QStringLiteral("The page tools")));
    };
    m_tasksView = new v7TasksView(taskServices);
    m_tasksView->setObjectName(QStringLiteral("pane4"));
    m_tabs->setPane(QStringLiteral("4"), m_tasksView);

    m_toolbar = new KstvMainToolbar(KstvToolbarItems::mainToolbarIdentifier,
        [this](KstvToolbarItems::Command command) { performToolbarCommand(command); }, m_window);
    const QVariantList saved = m_manager->defaults().array(toolbarArrangementKey);
    if (!saved.isEmpty()) {
        QStringList arrangement;
        for (const QVariant& identifier : saved)
            arrangement.append(identifier.toString());
        m_toolbar->setArrangement(arrangement);
    }
    connect(m_toolbar, &KstvMainToolbar::arrangementChanged, this, [this](const QStringList& arrangement) {
        QMutexLocker lock(&m_manager->collection().lock());
        m_manager->defaults().set(toolbarArrangementKey, QVariantList(arrangement.cbegin(), arrangement.cend()));
    });
    m_window->addToolBar(m_toolbar);
    validateToolbar();

    // Switching authentication on warns first; "Cancel" switches it off again.
    if (auto* box = qobject_cast<QCheckBox*>(m_settingsPane->controlWidget(QStringLiteral("attemptAuthenticate")))) {
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) {
            if (on && !m_advice->handleAuthenticationButton(true))
                box->click();
        });
    }
}

void TrvlnDocument::addChromeMenuItems()
{
    QMenuBar* bar = m_window->menuBar();
    QMenu* file = nullptr;
    QMenu* scan = nullptr;
    QMenu* view = nullptr;
    QMenu* help = nullptr;
    for (QAction* action : bar->actions()) {
        const QString title = action->text();
        if (title == localised(QStringLiteral("File")))
            file = action->menu();
        else if (title == localised(QStringLiteral("Scan")))
            scan = action->menu();
        else if (title == localised(QStringLiteral("View")))
            view = action->menu();
        else if (title == localised(QStringLiteral("Help")))
            help = action->menu();
    }
    if (file) {
        QAction* report = new QAction(localised(QStringLiteral("Report…")), file);
        report->setObjectName(QStringLiteral("reportAction"));
        connect(report, &QAction::triggered, this, [this] { beginReportDialog(); });
        QAction* upload = new QAction(localised(QStringLiteral("Upload XML Sitemap…")), file);
        upload->setObjectName(QStringLiteral("uploadSitemapAction"));
        connect(upload, &QAction::triggered, this, [this] { beginFTPDialog(); });
        // Before the separator that precedes Close Window.
        const QList<QAction*> items = file->actions();
        QAction* before = items.size() >= 3 ? items.at(items.size() - 3) : nullptr;
        file->insertActions(before, { report, upload });
    }
    if (scan) {
        QAction* trace = scan->addAction(localised(QStringLiteral("Trace Connection…")), this, [this] { traceConnection(); });
        trace->setObjectName(QStringLiteral("traceConnectionAction"));
    }
    if (view) {
        QAction* results = new QAction(localised(QStringLiteral("Results")), view);
        results->setObjectName(QStringLiteral("resultsChoiceAction"));
        results->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_5));
        connect(results, &QAction::triggered, this, [this] { m_tabs->showResultsChoice(); });
        const QList<QAction*> items = view->actions();
        view->insertAction(items.size() > 3 ? items.at(3) : nullptr, results);
        QAction* customise = view->addAction(
            localised(QStringLiteral("Customise Toolbar…")), this, [this] { m_toolbar->customiseToolbar(); });
        customise->setObjectName(QStringLiteral("customiseToolbarAction"));
    }
    if (help) {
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

void TrvlnDocument::validateToolbar()
{
    if (!m_toolbar || !m_hub)
        return;
    m_toolbar->validate({ m_hub->crawlFinished(), m_hub->stopPressed() });
}

void TrvlnDocument::refreshTasks()
{
    if (m_tasksView)
        m_tasksView->refresh();
}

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
        m_linkResultsPane->badOnlyBox()->click();
        return;
    case Command::RecheckBadLinks:
        if (KstvToolbarItems::isEnabled(QStringLiteral("refreshItemIdentifier"),
                { m_hub->crawlFinished(), m_hub->stopPressed() }))
            m_engine->rechecks().reCheckBadItems();
        return;
    case Command::Customise:
        m_toolbar->customiseToolbar();
        return;
    case Command::Help:
        m_advice->visitHelp();
        return;
    case Command::Print:
        tellUnavailable(localised(QStringLiteral("Printing")));
        return;
    case Command::Preferences:
        tellUnavailable(localised(QStringLiteral("The preferences window")));
        return;
    case Command::ExportCsv:
    case Command::ExportHtml:
        tellUnavailable(localised(QStringLiteral("Exporting the results")));
        return;
    case Command::ExportXmlSitemap:
        tellUnavailable(localised(QStringLiteral("Exporting the XML sitemap")));
        return;
    }
}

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
        takeActionsNow();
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
    case Click::ReportSheet:
        beginReportDialog();
        return;
    }
}

void TrvlnDocument::takeActionsNow()
{
    // The end-of-scan actions of this version perform nothing yet, so none is ever reported done.
    m_crawlControl->takeAction(FinishAction::EndOfScanActions);
    KstvAlert alert;
    alert.message = localised(QStringLiteral("No actions taken"));
    alert.informativeText = localised(QStringLiteral(
        "Either there was a problem or you've not selected any finish actions in the settings for this site"));
    alert.buttons = QStringList { localised(QStringLiteral("OK")) };
    m_siteUi->runAlert(alert);
}

void TrvlnDocument::beginReportDialog()
{
    m_reportSheet->begin(m_manager->getSummaryReportFormat(), m_manager->getReportType());
}

void TrvlnDocument::beginFTPDialog()
{
    const KstvSettingsForm& form = m_manager->form();
    KstvUploadSheet::Details details;
    details.server = form.text(QStringLiteral("ftpserverField"));
    details.username = form.text(QStringLiteral("ftpusernameField"));
    details.password = form.text(QStringLiteral("ftppasswordField"));
    details.directory = form.text(QStringLiteral("ftpdirectoryField"));
    details.port = form.text(QStringLiteral("ftpPortField"));
    details.tls = form.isOn(QStringLiteral("ftpUsesTLS"));
    m_uploadSheet->begin(details);
}

void TrvlnDocument::traceConnection()
{
    KstvUrl* record = m_linkResultsPane->currentRecord();
    if (!record) {
        m_siteUi->beep();
        return;
    }
    m_traceSheet->traceConnection(record, m_hub->store().generation());
}

void TrvlnDocument::tellUnavailable(const QString& what)
{
    Log::line(1, QStringLiteral("not available in this version: %1").arg(what));
    KstvAlert alert;
    alert.message = localised(QStringLiteral("Not available yet"));
    alert.informativeText
        = localised(QStringLiteral("%1 is not available in this version of Tarvelin yet.")).arg(what);
    alert.buttons = QStringList { localised(QStringLiteral("OK")) };
    m_siteUi->runAlert(alert);
}
