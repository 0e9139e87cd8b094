/*
 * Connects one scan hub to the insecure-content pane, the live table and the link export sheet.
 * The constructor creates all three; populate and clear then fill and empty the insecure list,
 * while the live table is refreshed and reads its own source. Exporting is allowed only when the
 * data in memory belongs to the current site.
 */
#include "app/gui/WindowResultTables.h"

#include "crawl/ZozoRidazavHub.h"
#include "views/links/LinkExportPreviewer.h"
#include "views/links/LinkResultsPane.h"
#include "views/v7MainTabView.h"
#include "views/window/tables/InsecureContentPane.h"
#include "views/window/tables/LiveViewModel.h"
#include "views/window/tables/LiveViewTable.h"

#include <QPushButton>
#include <QVBoxLayout>

WindowResultTables::WindowResultTables(ZozoRidazavHub& hub, v7MainTabView& tabs, LinkResultsPane& links,
    Defaults& defaults, QWidget* window, Services services)
    : m_hub(hub)
    , m_tabs(&tabs)
    , m_links(&links)
    , m_services(std::move(services))
    , m_display(defaults)
{
    // The pane is handed to the tab view and, unlike the other two views, is not deleted in the
    // destructor.
    m_insecure = new InsecureContentPane;
    tabs.setPane(MainPane::InsecureContent, m_insecure);

    QWidget* container = tabs.liveviewContainer();
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    // The list is asked of the hub at each call instead of being held as a fixed reference. The
    // second function ties the table to the tab's live switch and answers false once m_tabs is
    // null.
    m_liveView = new LiveViewTable([&hub]() -> qbDataSource& { return hub.list(); },
        [this] { return m_tabs && m_tabs->isLiveview(); }, m_display, container);
    layout->addWidget(m_liveView);
    // Switched on, the table shows the scan so far at once; switched off, it empties.
    connect(tabs.liveviewButton(), &QPushButton::clicked, this, &WindowResultTables::refreshLiveView);

    m_export = new LinkExportPreviewer(links, defaults, window);
}

// The sheet and the live view read the scan's records: they go with this object, before the
// controller that holds the records.
WindowResultTables::~WindowResultTables()
{
    delete m_export.data();
    delete m_liveView.data();
}

InsecureContentPane* WindowResultTables::insecurePane() const { return m_insecure; }
LiveViewTable* WindowResultTables::liveView() const { return m_liveView; }
LinkExportPreviewer* WindowResultTables::exportSheet() const { return m_export; }

void WindowResultTables::clear()
{
    if (m_insecure)
        m_insecure->setEntries({});
    refreshLiveView();
}

void WindowResultTables::populate()
{
    if (m_insecure)
        m_insecure->setEntries(m_hub.state().insecureList);
}

void WindowResultTables::refreshLiveView()
{
    if (m_liveView)
        m_liveView->liveModel()->refresh();
}

void WindowResultTables::filterRogueHttp()
{
    // The filter is set first, so the reload that follows finds it in place.
    if (m_links)
        m_links->filterRogueHttp();
    m_hub.publisher().reloadAllData();
}

bool WindowResultTables::canExportLinks() const
{
    // The callback is tested before it is called, so without one the answer is false. Data of site
    // A is refused while B is current, and so is a scan that is starting or running; other run
    // states pass.
    return m_export && m_hub.getCount() > 0 && m_services.currentSiteId
        && m_hub.state().dataBelongsToID == m_services.currentSiteId() && m_hub.runState() != ScanRunState::Running
        && m_hub.runState() != ScanRunState::Starting;
}

void WindowResultTables::exportLinks(LinkExportRules::Format format)
{
    // Checked again at the moment of use, which also guarantees that m_export is not null below.
    if (!canExportLinks()) {
        if (m_services.beep)
            m_services.beep();
        return;
    }
    m_export->showPreview(format);
}

#include "moc_WindowResultTables.cpp"
