/*
 * Shows the link results in four tabs over four models and keeps them in step with a shared search
 * field, filter menu and bad-links box. Filtering is lazy: a change marks every tab stale, and
 * only the front one is filtered until another comes forward. Reloads requested by
 * scheduleReload() are gathered by a timer so that they do not run for each request. Menus,
 * copying and selection work on whichever tab is in front, through the LinkResultsModel interface.
 * Listeners learn of changed rows from viewsUpdated.
 */
#include "views/links/LinkResultsPane.h"

#include "model/KstvLinkInstance.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "views/core/BadLinksCsv.h"
#include "views/links/ByLinkModel.h"
#include "views/links/ByPageModel.h"
#include "views/links/ByStatusLinksModel.h"
#include "views/links/FlatLinksModel.h"
#include "views/widgets/ColumnChooserButton.h"
#include "views/widgets/ResultTreeView.h"
#include "views/widgets/StatusLabelDelegate.h"
#include "views/widgets/UrlColumnFitter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Long enough that typing a word filters once, short enough to feel immediate.
constexpr int searchPauseMs = 250;
// Reloads during a scan: at most a few per second.
constexpr int reloadIntervalMs = 300;

struct FilterItem {
    const char* title;
    LinkFilterTag tag;
};

// The first entry is the one clear() returns to. The "http: links" filter is missing here because
// filterRogueHttp() adds it on demand and clear() takes it out again.
constexpr FilterItem filterItems[] = {
    { "All links", LinkFilterTag::All },
    { "Internal only", LinkFilterTag::InternalOnly },
    { "External only", LinkFilterTag::ExternalOnly },
    { "Images only", LinkFilterTag::ImagesOnly },
    { "Redirects only", LinkFilterTag::RedirectsOnly },
    { "PDF only", LinkFilterTag::PdfOnly },
    { "Video only", LinkFilterTag::VideoOnly },
    { "Audio only", LinkFilterTag::AudioOnly },
};

}

LinkResultsPane::LinkResultsPane(Defaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_display(defaults, [this] {
        // Display changes only need the new options and a repaint, not rebuilt rows. The tree
        // check covers tabs that makeTab() has not filled yet.
        readOptions();
        for (const Tab& tab : m_tabs) {
            if (tab.tree)
                tab.tree->viewport()->update();
        }
    })
{
    setObjectName(QStringLiteral("linkResultsPane"));
    m_byLink = new ByLinkModel(this);
    m_byPage = new ByPageModel(this);
    m_byStatus = new ByStatusLinksModel(this);
    m_flat = new FlatLinksModel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* controls = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("linkSearchField"));
    m_search->setPlaceholderText(localised(QStringLiteral("Search")));
    m_search->setClearButtonEnabled(true);
    m_filterPopUp = new QComboBox(this);
    m_filterPopUp->setObjectName(QStringLiteral("linkFilterPopUp"));
    // The tag travels as item data, so currentFilter() does not depend on an entry's position or
    // translated title.
    for (const FilterItem& item : filterItems)
        m_filterPopUp->addItem(localised(QString::fromLatin1(item.title)), int(item.tag));
    m_badOnly = new QCheckBox(localised(QStringLiteral("Bad links only")), this);
    m_badOnly->setObjectName(QStringLiteral("badLinksOnly"));
    controls->addWidget(m_search, 1);
    controls->addWidget(m_filterPopUp);
    controls->addWidget(m_badOnly);
    layout->addLayout(controls);

    // Must come before makeTab(), which hands these menus to each tree.
    buildMenus();
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("linkResultsTabs"));
    // Tabs have to be added in the order of the View values, because frontView() and
    // setFrontView() convert directly between tab index and View.
    m_tabWidget->addTab(makeTab(View::ByLink, m_byLink, m_byLink, int(ColumnChooserKind::ByLink)),
        localised(QStringLiteral("By link")));
    m_tabWidget->addTab(makeTab(View::ByPage, m_byPage, m_byPage, int(ColumnChooserKind::ByPage)),
        localised(QStringLiteral("By page")));
    QWidget* byStatus = makeTab(View::ByStatus, m_byStatus, m_byStatus, int(ColumnChooserKind::ByStatus));
    m_tabWidget->addTab(byStatus, localised(QStringLiteral("By status")));
    QWidget* flat = makeTab(View::Flat, m_flat, m_flat, int(ColumnChooserKind::FlatView));
    m_tabWidget->addTab(flat, localised(QStringLiteral("Flat view")));
    layout->addWidget(m_tabWidget, 1);
    // The flat view has no child rows, so the space for expand arrows is dropped.
    m_tabs[int(View::Flat)].tree->setRootIsDecorated(false);

    // The by-status grouping choice and the flat view's bad-links export sit in their tab's bar.
    m_grouping = new QComboBox(byStatus);
    m_grouping->setObjectName(QStringLiteral("statusGrouping"));
    m_grouping->addItem(localised(QStringLiteral("Initial status")), 0);
    m_grouping->addItem(localised(QStringLiteral("Final status")), 1);
    m_grouping->addItem(localised(QStringLiteral("Final < initial")), 2);
    // The bar is found by the object name makeTab() gives it. Position 0 lies before the stretch,
    // which puts the control at the left and leaves the column chooser at the right.
    if (auto* bar = byStatus->findChild<QHBoxLayout*>(QStringLiteral("tabBar")))
        bar->insertWidget(0, m_grouping);
    auto* exportButton = new QPushButton(localised(QStringLiteral("Export bad links…")), flat);
    exportButton->setObjectName(QStringLiteral("exportBadLinks"));
    if (auto* bar = flat->findChild<QHBoxLayout*>(QStringLiteral("tabBar")))
        bar->insertWidget(0, exportButton);
    connect(exportButton, &QPushButton::clicked, this, &LinkResultsPane::exportFlatBadLinksWithDialog);

    // Fills m_options, from which the next line takes the stored grouping.
    readOptions();
    // A stored value outside the three choices is pulled into range: 5 selects entry 2 and -1
    // selects entry 0. This happens before the signal is connected, so showing the stored choice
    // does not write it back.
    m_grouping->setCurrentIndex(std::clamp(m_options.statusGrouping, 0, 2));
    connect(m_grouping, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The order matters: the choice is stored first, readOptions() then loads it into
        // m_options, and only after that can the model be given the new grouping.
        m_defaults.set(QStringLiteral("byStatusWhichStatus"), m_grouping->itemData(index).toInt());
        readOptions();
        m_byStatus->changeRedirectDisplayMethod(m_options.statusGrouping);
        Q_EMIT viewsUpdated();
    });

    // Every keystroke restarts this timer, so the filter runs once, 250 ms after the last one. The
    // filter menu and the bad-links box skip the pause and filter at once.
    m_searchPause.setSingleShot(true);
    m_searchPause.setInterval(searchPauseMs);
    connect(&m_searchPause, &QTimer::timeout, this, &LinkResultsPane::filterChanged);
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_searchPause.start(); });
    connect(m_filterPopUp, &QComboBox::currentIndexChanged, this, &LinkResultsPane::filterChanged);
    connect(m_badOnly, &QCheckBox::toggled, this, &LinkResultsPane::filterChanged);
    // This is where a tab left stale catches up: its filter is applied when it comes to the front.
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &LinkResultsPane::refreshFront);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &LinkResultsPane::fitMenusToFrontView);
    // The signal only reports later changes, so the tab already in front is fitted by hand.
    fitMenusToFrontView();

    m_reloadGate.setSingleShot(true);
    m_reloadGate.setInterval(reloadIntervalMs);
    // The gate may run out after reloadNow() was called directly; the pending flag then keeps it
    // from reloading a second time.
    connect(&m_reloadGate, &QTimer::timeout, this, [this] {
        if (m_reloadPending)
            reloadNow();
    });
}

LinkResultsPane::~LinkResultsPane() = default;

// The model and results arguments are the same object seen through its two base classes, one for
// the tree and one for the pane's commands. The tab's entry in m_tabs is filled at the end, so
// nothing may look the tab up earlier.
QWidget* LinkResultsPane::makeTab(View view, QAbstractItemModel* model, LinkResultsModel* results, int chooserKind)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setObjectName(QStringLiteral("tabBar"));
    bar->addStretch(1);
    auto* chooser = new ColumnChooserButton(ColumnChooserKind(chooserKind), m_defaults, page);
    bar->addWidget(chooser);
    layout->addLayout(bar);
    auto* tree = new ResultTreeView(page);
    tree->setObjectName(QStringLiteral("linkView%1").arg(int(view) + 1));
    tree->setModel(model);
    tree->setItemDelegate(new StatusLabelDelegate(*tree, LinkModelRoles::LabelColourRole));
    // Rows come in order of discovery until the person clicks a header.
    tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the header's current indicator, so the indicator has
    // to be cleared beforehand to keep the order of discovery.
    tree->setSortingEnabled(true);
    tree->header()->setSectionsMovable(true);
    // The specs set each column's starting state: hidden or shown, 320 pixels for the first column
    // and 140 for the rest, and whether the fitter looks after it as an address column.
    const QList<LinkColumnSpec>& columns = results->columnSpecs();
    QList<int> urlColumns;
    for (int column = 0; column < columns.size(); ++column) {
        tree->setColumnHidden(column, columns[column].hiddenByDefault);
        tree->header()->resizeSection(column, column == 0 ? 320 : 140);
        if (isUrlColumn(columns[column]))
            urlColumns.append(column);
    }
    new UrlColumnFitter(*tree, *tree->header(), urlColumns);
    tree->setMenus(m_recordMenu, m_linkMenu, m_multipleMenu);
    // Only occurrence rows count as link rows; record, page and group rows do not. The captured
    // model is a child of the pane, as the tree is.
    tree->setIsLinkRow([results](const QModelIndex& index) {
        const LinkRowKind kind = results->rowKind(index);
        return kind == LinkRowKind::Occurrence;
    });
    connect(tree, &ResultTreeView::copyRequested, this, &LinkResultsPane::copySelection);
    connect(tree, &QTreeView::doubleClicked, this,
        [this, results](const QModelIndex& index) { inspectRow(*results, index); });
    layout->addWidget(tree, 1);
    // The chooser gets the header only after the default widths and hidden flags are in place, so
    // its own setup has the last word on the columns.
    chooser->setHeader(tree->header());
    chooser->setUpColumns();
    // A new tab starts out not stale, since no filter has been set yet.
    m_tabs[int(view)] = { tree, chooser, model, results, false };
    return page;
}

void LinkResultsPane::buildMenus()
{
    m_recordMenu = new QMenu(this);
    m_linkMenu = new QMenu(this);
    m_multipleMenu = new QMenu(this);
    // The three menus are shared by all four trees, so each action looks up the front tab when it
    // is triggered rather than when the menu is built.
    auto visit = [this] {
        const Tab& tab = m_tabs[int(frontView())];
        const QString url = tab.results->urlToVisit(tab.tree->currentIndex());
        if (!url.isEmpty())
            QDesktopServices::openUrl(QUrl(url));
    };
    auto markFixed = [this] {
        const QList<KstvUrl*> records = selectedRecords();
        if (!records.isEmpty())
            Q_EMIT markAsFixedRequested(records);
    };
    auto recheck = [this] {
        const QList<KstvUrl*> records = selectedRecords();
        if (!records.isEmpty())
            Q_EMIT recheckRequested(records);
    };
    auto inspect = [this] {
        const Tab& tab = m_tabs[int(frontView())];
        inspectRow(*tab.results, tab.tree->currentIndex());
    };
    // Inspect and Visit act on the current row alone, so the menu for several rows leaves them
    // out. Copy, Mark as fixed and Recheck work on the whole selection.
    for (QMenu* menu : { m_recordMenu, m_linkMenu, m_multipleMenu }) {
        if (menu != m_multipleMenu)
            menu->addAction(localised(QStringLiteral("Inspect")), this, inspect);
        menu->addAction(localised(QStringLiteral("Copy")), this, &LinkResultsPane::copySelection);
        if (menu == m_linkMenu) {
            // Returns the action so that fitMenusToFrontView() can later show or hide it for the
            // tab in front.
            auto copy = [this, menu](const char* title, const char* name, OccurrenceText text) {
                QAction* action = menu->addAction(
                    localised(QString::fromLatin1(title)), this, [this, text] { copyOccurrenceText(text); });
                action->setObjectName(QString::fromLatin1(name));
                return action;
            };
            m_copyLinkUrl = copy("Copy URL", "copyLinkUrlAction", OccurrenceText::LinkUrl);
            m_copyAppearsOn = copy("Copy Appears On URL", "copyAppearsOnAction", OccurrenceText::AppearsOn);
            m_copyRedirect = copy("Copy Redirect", "copyRedirectAction", OccurrenceText::Redirect);
        }
        if (menu != m_multipleMenu)
            menu->addAction(localised(QStringLiteral("Visit")), this, visit);
        if (menu == m_linkMenu) {
            QAction* route = menu->addAction(localised(QStringLiteral("Show Route")), this, [this] {
                if (const KstvLinkInstance* occurrence = currentOccurrence())
                    Q_EMIT routeRequested(occurrence);
            });
            route->setObjectName(QStringLiteral("showRouteAction"));
        }
        menu->addSeparator();
        menu->addAction(localised(QStringLiteral("Mark as fixed")), this, markFixed);
        menu->addAction(localised(QStringLiteral("Recheck")), this, recheck);
    }
}

void LinkResultsPane::inspectRow(const LinkResultsModel& results, const QModelIndex& index)
{
    // The model decides both the record and the kind of inspector; a row without a record does
    // nothing.
    const InspectTarget target = results.inspectTarget(index);
    if (!target.record)
        return;
    if (target.kind == InspectorKind::Page)
        Q_EMIT inspectPageRequested(target.record);
    else
        Q_EMIT inspectRequested(target.record);
}

void LinkResultsPane::readOptions()
{
    m_options.labels = m_defaults.boolean(QStringLiteral("displayLabels"));
    // Page titles are on only for the stored value 1; any other number leaves them off.
    m_options.pageTitles = m_defaults.integer(QStringLiteral("displayPageTitle")) == 1;
    m_options.statusGrouping = int(m_defaults.integer(QStringLiteral("byStatusWhichStatus")));
    m_options.model = m_display.values();
    // Each model holds its own copy of the options, so they are handed out after every read. The
    // check skips tabs not built yet, as this can run that early.
    for (const Tab& tab : m_tabs) {
        if (tab.results)
            tab.results->setViewOptions(m_options);
    }
}

void LinkResultsPane::setResults(
    std::vector<KstvUrl*> records, std::vector<KstvUrl*> pages, const OccurrenceSource* occurrences)
{
    // Options go in before the records, because a model puts them to use when it next builds its
    // rows.
    readOptions();
    const LinkFilter filter = currentFilter();
    m_byLink->setRecords(std::move(records));
    m_byPage->setInternalPageArray(std::move(pages));
    m_byStatus->setOccurrences(occurrences);
    m_flat->setOccurrences(occurrences);
    for (Tab& tab : m_tabs) {
        // With no search text, filter or bad-only tick there is nothing to apply, so the tabs
        // count as current. Otherwise all four are marked, and refreshFront() below filters just
        // the one in front.
        tab.stale = !filter.isEmpty();
        // New results start again in order of discovery, whatever column the last ones were sorted
        // by.
        tab.tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    refreshFront();
    // refreshFront() sends this signal only when the front tab was stale, so it is sent here for
    // the unfiltered case as well. Listeners may therefore hear it twice.
    Q_EMIT viewsUpdated();
}

void LinkResultsPane::clear()
{
    // A search pause or reload left running would otherwise fire after the results are gone.
    m_searchPause.stop();
    m_reloadGate.stop();
    m_reloadPending = false;
    for (Tab& tab : m_tabs) {
        tab.results->clearResults();
        tab.stale = false;
    }
    // Resetting the controls would otherwise start the search pause and run filterChanged() over
    // the emptied tabs.
    const QSignalBlocker searchBlock(m_search);
    const QSignalBlocker filterBlock(m_filterPopUp);
    const QSignalBlocker badBlock(m_badOnly);
    m_search->clear();
    // The "http: links" entry belongs to the scan being cleared, so it goes before the menu
    // returns to "All links".
    const int httpItem = m_filterPopUp->findData(int(LinkFilterTag::HttpLinks));
    if (httpItem >= 0)
        m_filterPopUp->removeItem(httpItem);
    m_filterPopUp->setCurrentIndex(0);
    m_badOnly->setChecked(false);
}

void LinkResultsPane::scheduleReload()
{
    m_reloadPending = true;
    // Unlike the search pause, a running gate is not restarted, so a steady stream of requests
    // still reloads. Requests at 0, 100 and 250 ms lead to one reload at 300 ms.
    if (!m_reloadGate.isActive())
        m_reloadGate.start();
}

void LinkResultsPane::reloadNow()
{
    // Cleared first, so a gate still running finds nothing left to do and a request made during
    // the reload is not lost.
    m_reloadPending = false;
    readOptions();
    for (const Tab& tab : m_tabs)
        tab.results->reloadResults();
    Q_EMIT viewsUpdated();
}

void LinkResultsPane::filterRogueHttp()
{
    // May be called repeatedly during a scan; the entry is added once. It is looked up by its
    // translated title, so the text here and in the addItem() call must stay the same.
    if (m_filterPopUp->findText(localised(QStringLiteral("http: links"))) >= 0)
        return;
    const QSignalBlocker block(m_filterPopUp);
    m_filterPopUp->addItem(localised(QStringLiteral("http: links")), int(LinkFilterTag::HttpLinks));
}

LinkFilter LinkResultsPane::currentFilter() const
{
    return { m_search->text(), m_filterPopUp->currentData().toInt(), m_badOnly->isChecked(), m_display.values() };
}

void LinkResultsPane::filterChanged()
{
    // The filter reads the search field as it stands, so a pause still running would only repeat
    // the same work.
    m_searchPause.stop();
    for (Tab& tab : m_tabs)
        tab.stale = true;
    refreshFront();
}

void LinkResultsPane::filterNow() { filterChanged(); }

void LinkResultsPane::refreshFront()
{
    Tab& tab = m_tabs[int(frontView())];
    if (!tab.stale)
        return;
    // Cleared before the filter runs and the signal goes out, so a listener that leads back here
    // does not filter again.
    tab.stale = false;
    tab.results->applyFilter(currentFilter());
    Q_EMIT viewsUpdated();
}

// A tab widget without tabs reports -1, which must not become an index into m_tabs; it is read as
// the first view.
LinkResultsPane::View LinkResultsPane::frontView() const { return View(std::max(0, m_tabWidget->currentIndex())); }

void LinkResultsPane::setFrontView(View view) { m_tabWidget->setCurrentIndex(int(view)); }

ResultTreeView* LinkResultsPane::treeView(View view) const { return m_tabs[int(view)].tree; }
QAbstractItemModel* LinkResultsPane::model(View view) const { return m_tabs[int(view)].model; }
LinkResultsModel* LinkResultsPane::resultsModel(View view) const { return m_tabs[int(view)].results; }
ColumnChooserButton* LinkResultsPane::columnChooser(View view) const { return m_tabs[int(view)].chooser; }

void LinkResultsPane::showRedirectChains()
{
    // Switching first lets the view catch up with its filter. The count column is then shown, in
    // case it is hidden, and sorted downwards so the records with the most redirects come first.
    setFrontView(View::ByLink);
    ResultTreeView* tree = m_tabs[int(View::ByLink)].tree;
    tree->setColumnHidden(ByLinkModel::RedirCount, false);
    tree->sortByColumn(ByLinkModel::RedirCount, Qt::DescendingOrder);
}

QList<KstvUrl*> LinkResultsPane::selectedRecords() const
{
    const Tab& tab = m_tabs[int(frontView())];
    // selectedRows() gives one index per fully selected row, so a row counts once and not once per
    // column.
    return tab.results->recordsForCommands(tab.tree->selectionModel()->selectedRows());
}

KstvUrl* LinkResultsPane::currentRecord() const
{
    const Tab& tab = m_tabs[int(frontView())];
    const QModelIndex current = tab.tree->currentIndex();
    if (!current.isValid())
        return nullptr;
    // Passing the current row alone makes the model apply the same rules as for a selection. Rows
    // that stand for no record give an empty list, and so null.
    const QList<KstvUrl*> records = tab.results->recordsForCommands({ current });
    return records.isEmpty() ? nullptr : records.first();
}

QModelIndex LinkResultsPane::rowOf(View view, const KstvUrl* record) const
{
    // Top-level rows first, then the rows under them, so a record's own row wins over the rows
    // of links to it.
    const Tab& tab = m_tabs[int(view)];
    const QAbstractItemModel* model = tab.model;
    const int rows = model->rowCount();
    // A row matches when the first record its commands would act on is this very object; records
    // are compared by pointer, not by URL.
    auto names = [&](const QModelIndex& index) {
        const QList<KstvUrl*> records = tab.results->recordsForCommands({ index });
        return !records.isEmpty() && records.first() == record;
    };
    // A record whose own row is 5 is found there even if a link to it sits under row 2. Within
    // each pass the first match wins.
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0);
        if (names(index))
            return index;
    }
    // Searches one level of children and no deeper. A record that is not shown costs a visit to
    // every row of the view.
    for (int row = 0; row < rows; ++row) {
        const QModelIndex parent = model->index(row, 0);
        const int children = model->rowCount(parent);
        for (int child = 0; child < children; ++child) {
            const QModelIndex index = model->index(child, 0, parent);
            if (names(index))
                return index;
        }
    }
    return {};
}

bool LinkResultsPane::showsRecord(const KstvUrl* record) const { return rowOf(frontView(), record).isValid(); }

bool LinkResultsPane::selectRecord(const KstvUrl* record)
{
    const QModelIndex index = rowOf(frontView(), record);
    if (!index.isValid())
        return false;
    ResultTreeView* tree = m_tabs[int(frontView())].tree;
    // Sets the current row and the selection together, because currentRecord() reads the one and
    // selectedRecords() the other.
    tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // For a child row under a collapsed parent, scrollTo() also opens the parent so the row can be
    // seen.
    tree->scrollTo(index);
    return true;
}

const KstvLinkInstance* LinkResultsPane::currentOccurrence() const
{
    const Tab& tab = m_tabs[int(frontView())];
    const QModelIndex current = tab.tree->currentIndex();
    return current.isValid() ? tab.results->occurrenceOfRow(current) : nullptr;
}

void LinkResultsPane::copySelection()
{
    const Tab& tab = m_tabs[int(frontView())];
    const QString text = tab.results->copyText(tab.tree->selectionModel()->selectedRows());
    // With nothing to copy, the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void LinkResultsPane::fitMenusToFrontView()
{
    // The by-link view's Copy copies the record's URL already; the by-page view's link rows sit
    // under the page they appear on.
    const View view = frontView();
    // By status and flat show all three copy actions, by link only "Copy Appears On URL", and by
    // page none of them.
    const bool occurrenceViews = view == View::ByStatus || view == View::Flat;
    m_copyLinkUrl->setVisible(occurrenceViews);
    m_copyAppearsOn->setVisible(occurrenceViews || view == View::ByLink);
    m_copyRedirect->setVisible(occurrenceViews);
}

void LinkResultsPane::copyOccurrenceText(OccurrenceText text)
{
    // Looked up when the action is triggered, so the text comes from the current row alone even if
    // others are selected.
    const KstvLinkInstance* occurrence = currentOccurrence();
    if (!occurrence)
        return;
    switch (text) {
    case OccurrenceText::LinkUrl:
        QGuiApplication::clipboard()->setText(occurrence->getLinkUrl());
        return;
    case OccurrenceText::AppearsOn:
        QGuiApplication::clipboard()->setText(occurrence->getOnPageUrl());
        return;
    case OccurrenceText::Redirect:
        QGuiApplication::clipboard()->setText(occurrence->getRedir());
        return;
    }
}

bool LinkResultsPane::exportFlatBadLinks(const QString& path)
{
    Tab& tab = m_tabs[int(View::Flat)];
    // The flat tab may not have been in front since the last filter change, so its rows are
    // brought up to date before they are written.
    if (tab.stale) {
        tab.stale = false;
        tab.results->applyFilter(currentFilter());
    }
    // Columns go out in the order shown. Hidden ones are passed along too, marked as hidden,
    // whereas the export sheet's shownColumns() leaves them out.
    const QHeaderView* header = tab.tree->header();
    const QList<LinkColumnSpec>& specs = m_flat->columnSpecs();
    QList<TableColumn> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        columns.append({ specs[logical].identifier, localised(specs[logical].title), header->sectionSize(logical),
            header->isSectionHidden(logical) });
    }
    const Result<void> written = BadLinksCsv::writeView(m_flat->rows(), columns, path);
    if (!written.ok()) {
        Log::line(1, QStringLiteral("Error writing bad links: ") + written.error().message);
        return false;
    }
    return true;
}

void LinkResultsPane::exportFlatBadLinksWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, localised(QStringLiteral("Export bad links")),
        QStringLiteral("bad-links.csv"), QStringLiteral("CSV (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        exportFlatBadLinks(path);
}

#include "moc_LinkResultsPane.cpp"
