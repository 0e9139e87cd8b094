/*
 * Builds the controls, tables and summary over one manager and keeps both sides in step. User
 * input goes to the manager, whose signals come back to move the tabs and the pop-up and to refill
 * the labels and the summary. Column visibility lives in the table headers and is copied into the
 * manager's layouts. Page actions start from the selected row and ask the manager for its page at
 * that moment, so the pane keeps no page pointer between events. Construction order matters: the
 * tables must exist before the column choosers, and the initial values are set before the signals
 * are connected.
 */
#include "seo/view/gui/SEOPane.h"

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "seo/keywords/KeywordAnalysis.h"
#include "seo/keywords/gui/KeywordAnalysisWindow.h"
#include "seo/view/gui/SeoImagePreview.h"
#include "seo/view/gui/SeoTableModel.h"
#include "views/QBRadarChartView.h"
#include "views/progress/DidovevProgressWindow.h"
#include "views/widgets/ColumnChooserButton.h"
#include "views/widgets/ExportSavePanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The tabs in the order of their identifiers "1", "2" and "3".
int tabIndex(SEOManager::Tab tab) { return int(tab) - 1; }

// Reverses tabIndex for 0, 1 and 2. Main, at index 1, is reached through the default, which also
// takes the -1 that a tab widget reports when it has no current tab.
SEOManager::Tab tabAt(int index)
{
    switch (index) {
    case 0:
        return SEOManager::Tab::Images;
    case 2:
        return SEOManager::Tab::MetaData;
    default:
        return SEOManager::Tab::Main;
    }
}

QPushButton* addButton(QHBoxLayout* row, const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

// Each edit restarts this pause, so edits at 0, 300 and 600 ms lead to one search at about 1000
// ms.
constexpr int searchPauseMs = 400;

} // namespace

SEOPane::SEOPane(SEOManager& manager, Defaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_defaults(defaults)
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("seoPane"));
    // window() is evaluated when a progress window is made, not now: the pane may be placed in its
    // final window only after construction.
    m_manager.setProgressIndicatorFactory([this] { return std::make_unique<DidovevProgressWindow>(window()); });

    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("highlightSelector"));
    // Each item carries its tag as data, because a position in the pop-up need not equal the tag.
    // Code that goes from one to the other uses itemData or findData.
    for (int tag : SeoFilter::offeredTags())
        m_filter->addItem(localised(SeoFilter::title(tag)), tag);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SEOSearchBox"));
    m_search->setPlaceholderText(localised(QStringLiteral("Search term")));
    m_search->setClearButtonEnabled(true);
    m_contentBox = new QCheckBox(localised(QStringLiteral("Count in content")), this);
    m_contentBox->setObjectName(QStringLiteral("SEOCountKeywordsInContentCheckBox"));
    m_contentBox->setChecked(m_defaults.boolean(QStringLiteral("SEOCountKeywordsInContent")));
    // The toggled signal is connected further down, so restoring the stored choice does not reach
    // the manager by itself; it is passed on here.
    m_manager.setCountKeywordsInContent(m_contentBox->isChecked());
    m_pagesIncluded = new QLabel(this);
    m_pagesIncluded->setObjectName(QStringLiteral("tfPagesIncludedInSEO"));
    m_pagesFound = new QLabel(this);
    m_pagesFound->setObjectName(QStringLiteral("tfPagesFound"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(localised(QStringLiteral("Show:")), this));
    controls->addWidget(m_filter);
    controls->addWidget(m_search, 1);
    controls->addWidget(m_contentBox);
    auto* counts = new QGridLayout;
    counts->addWidget(new QLabel(localised(QStringLiteral("Pages included:")), this), 0, 0);
    counts->addWidget(m_pagesIncluded, 0, 1);
    counts->addWidget(new QLabel(localised(QStringLiteral("Pages found:")), this), 1, 0);
    counts->addWidget(m_pagesFound, 1, 1);
    counts->setColumnStretch(2, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("seoTabView"));
    // Each call appends a tab, so these three must stay in this order: tabIndex and tabAt rely on
    // images, main and meta data being at 0, 1 and 2.
    addTable(SEOManager::Table::Images, QStringLiteral("imagesTableView"), localised(QStringLiteral("Images")));
    addTable(SEOManager::Table::Main, QStringLiteral("seoTableView"), localised(QStringLiteral("SEO")));
    addTable(SEOManager::Table::MetaData, QStringLiteral("metaDataTableView"), localised(QStringLiteral("Meta data")));
    // Done before currentChanged is connected, so taking over the manager's tab is not reported
    // back to it.
    m_tabs->setCurrentIndex(tabIndex(m_manager.selectedTab()));

    m_mainColumns = new ColumnChooserButton(ColumnChooserKind::Seo, m_defaults, this);
    m_mainColumns->setObjectName(QStringLiteral("seoColumnManager"));
    // The chooser works on the header of an existing table, so addTable must have run for it.
    m_mainColumns->setHeader(table(SEOManager::Table::Main)->horizontalHeader());
    m_mainColumns->setUpColumns();
    m_metaColumns = new ColumnChooserButton(ColumnChooserKind::MetaData, m_defaults, this);
    m_metaColumns->setObjectName(QStringLiteral("metadataColumnManager"));
    m_metaColumns->setHeader(table(SEOManager::Table::MetaData)->horizontalHeader());
    m_metaColumns->setUpColumns();
    // Setting up the choosers may have changed which columns are hidden, and columnsChanged is not
    // connected yet, so the layouts are brought into line with the headers once by hand.
    syncHiddenColumns(SEOManager::Table::Main);
    syncHiddenColumns(SEOManager::Table::MetaData);
    // A column shown or hidden from a chooser changes what the exports write.
    connect(m_mainColumns, &ColumnChooserButton::columnsChanged, this,
        [this] { syncHiddenColumns(SEOManager::Table::Main); });
    connect(m_metaColumns, &ColumnChooserButton::columnsChanged, this,
        [this] { syncHiddenColumns(SEOManager::Table::MetaData); });
    controls->addWidget(m_mainColumns);
    controls->addWidget(m_metaColumns);
    // Captures nothing but the pane, so the tab connection below can keep its own copy after the
    // constructor returns. On the images tab both choosers are hidden.
    auto updateChooser = [this] {
        m_mainColumns->setVisible(m_manager.selectedTab() == SEOManager::Tab::Main);
        m_metaColumns->setVisible(m_manager.selectedTab() == SEOManager::Tab::MetaData);
    };
    updateChooser();

    m_summary = new QPlainTextEdit(this);
    m_summary->setObjectName(QStringLiteral("tvSEOStats"));
    m_summary->setReadOnly(true);
    m_chart = new QBRadarChartView(this);
    m_chart->setObjectName(QStringLiteral("seoRadarChart"));
    m_chart->setFixedSize(180, 180);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(m_chart);
    auto* summaryBox = new QWidget(this);
    summaryBox->setLayout(summaryRow);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(summaryBox);
    // Extra height is shared three parts to the tables and one part to the summary.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* copy = addButton(buttons, localised(QStringLiteral("Copy URL")), QStringLiteral("copyURL"), this);
    QPushButton* visit = addButton(buttons, localised(QStringLiteral("Visit")), QStringLiteral("visitURL"), this);
    QPushButton* validate
        = addButton(buttons, localised(QStringLiteral("Validate")), QStringLiteral("validateURL"), this);
    QPushButton* summary
        = addButton(buttons, localised(QStringLiteral("Copy Summary")), QStringLiteral("summaryToClip"), this);
    buttons->addStretch();
    QPushButton* csv
        = addButton(buttons, localised(QStringLiteral("Export CSV…")), QStringLiteral("exportSEOAsCSV"), this);
    QPushButton* html
        = addButton(buttons, localised(QStringLiteral("Export HTML…")), QStringLiteral("exportSEOAsHTML"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(counts);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    m_searchPause.setSingleShot(true);
    m_searchPause.setInterval(searchPauseMs);
    // Reads the field when the pause ends, so the manager gets the latest text and not the text of
    // the edit that started the timer.
    connect(&m_searchPause, &QTimer::timeout, this, [this] { m_manager.setSearchTerm(m_search->text()); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { m_searchPause.start(); });
    // Return searches at once. Without the stop, a pause still running would set the same term a
    // second time.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_searchPause.stop();
        m_manager.setSearchTerm(m_search->text());
    });
    // activated comes from a choice by the user and not from setCurrentIndex. The filterTagChanged
    // handler below can therefore move the pop-up without calling handleSwitch again.
    connect(m_filter, &QComboBox::activated, this,
        [this](int index) { m_manager.handleSwitch(m_filter->itemData(index).toInt()); });
    connect(m_contentBox, &QCheckBox::toggled, this, [this](bool on) { m_manager.setCountKeywordsInContent(on); });
    // currentChanged also fires when code switches the tab. The manager must hear of it before
    // updateChooser runs, since that reads the manager's selected tab.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this, updateChooser](int index) {
        m_manager.setSelectedTab(tabAt(index));
        updateChooser();
    });
    // Setting the index that is already current emits nothing, so a tab change that began in the
    // widget stops here instead of going round again.
    connect(&m_manager, &SEOManager::tabChanged, this,
        [this](SEOManager::Tab tab) { m_tabs->setCurrentIndex(tabIndex(tab)); });
    connect(&m_manager, &SEOManager::filterTagChanged, this, [this](int tag) {
        const int index = m_filter->findData(tag);
        // A tag the pop-up does not offer gives -1, and setting that would blank the pop-up; the
        // shown item stays instead.
        if (index >= 0)
            m_filter->setCurrentIndex(index);
    });
    connect(&m_manager, &SEOManager::fieldsChanged, this, &SEOPane::refreshFields);
    connect(
        &m_manager, &SEOManager::imagesChanged, this, [this] { m_imagesInfo->setText(m_manager.imagesInfoText()); });
    connect(copy, &QPushButton::clicked, this, &SEOPane::copyURL);
    connect(visit, &QPushButton::clicked, this, &SEOPane::visitURL);
    connect(validate, &QPushButton::clicked, this, &SEOPane::validateURL);
    connect(summary, &QPushButton::clicked, this, &SEOPane::summaryToClip);
    connect(csv, &QPushButton::clicked, this, &SEOPane::exportSEOAsCSV);
    connect(html, &QPushButton::clicked, this, &SEOPane::exportSEOAsHTML);
    // Signals sent before the connections above were made never reached the pane, so the texts are
    // fetched once directly.
    refreshFields();
    m_imagesInfo->setText(m_manager.imagesInfoText());
}

SEOPane::~SEOPane() = default;

// Makes one table with its model, stores it in m_tables under the value of `which`, which must lie
// in 0 to 2, and appends it as a tab. The images table shares its tab page with the info label, so
// that label exists only after the images call.
void SEOPane::addTable(SEOManager::Table which, const QString& name, const QString& title)
{
    auto* model = new SeoTableModel(m_manager, which, this);
    auto* view = new QTableView(this);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows keep the collection's order until a header is clicked (a sorting-enabled table would
    // sort at once by its first column).
    QHeaderView* header = view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(true);
    // Connected after the indicator was set to no section, so building the table does not trigger
    // a sort. From here on a header click reaches the manager through the model.
    connect(header, &QHeaderView::sortIndicatorChanged, model, &SeoTableModel::sort);
    const QList<TableColumn>& columns = m_manager.layout(which).columns();
    // Header section i is entry i of the layout, so widths and hidden flags are matched by index;
    // syncHiddenColumns copies the flags back in the same way.
    for (int i = 0; i < columns.size(); ++i) {
        view->setColumnWidth(i, columns[i].width);
        view->setColumnHidden(i, columns[i].hidden);
    }
    connect(view, &QTableView::doubleClicked, this, &SEOPane::SEODoubleClick);
    connect(view, &QTableView::customContextMenuRequested, this,
        [this, view](const QPoint& position) { showContextMenu(view, position); });
    m_tables[int(which)] = view;

    if (which != SEOManager::Table::Images) {
        m_tabs->addTab(view, title);
        return;
    }
    m_imagesInfo = new QLabel(this);
    m_imagesInfo->setObjectName(QStringLiteral("tfImagesInfo"));
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 1);
    layout->addWidget(m_imagesInfo);
    m_tabs->addTab(page, title);
}

// Null until addTable has stored the table.
QTableView* SEOPane::table(SEOManager::Table which) const { return m_tables[int(which)]; }

SeoImagePreview* SEOPane::imagePreview() const { return m_preview.data(); }

void SEOPane::syncHiddenColumns(SEOManager::Table which)
{
    QTableView* view = table(which);
    if (!view)
        return;
    // Edits a copy and hands back the full list: only the hidden flags change, while each column's
    // identifier, title and width stay as the layout had them. The header is asked by logical
    // index, so columns moved on screen still match.
    QList<TableColumn> columns = m_manager.layout(which).columns();
    for (int i = 0; i < columns.size(); ++i)
        columns[i].hidden = view->isColumnHidden(i);
    m_manager.layout(which).setColumns(columns);
}

void SEOPane::refreshFields()
{
    m_pagesIncluded->setText(m_manager.pagesIncludedText());
    m_pagesFound->setText(m_manager.pagesFoundText());
    // Replacing the text would lose the reader's selection and scroll position, so an unchanged
    // summary is left alone.
    if (m_summary->toPlainText() != m_manager.shortSummary()) {
        m_summary->setPlainText(m_manager.shortSummary());
        m_summary->moveCursor(QTextCursor::Start);
    }
}

// setCurrentIndex does not emit activated, so the manager is called directly. A tag that is not
// offered changes neither the pop-up nor the manager.
void SEOPane::selectFilterTag(int tag)
{
    const int index = m_filter->findData(tag);
    if (index < 0)
        return;
    m_filter->setCurrentIndex(index);
    m_manager.handleSwitch(tag);
}

// While the images tab is in front this still answers from the main table, whose selection
// survives being out of sight. The first row is enough, since addTable allows one selected row at
// a time.
std::optional<int> SEOPane::selectedPageRow() const
{
    QTableView* view = table(
        m_manager.selectedTab() == SEOManager::Tab::MetaData ? SEOManager::Table::MetaData : SEOManager::Table::Main);
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().row();
}

// Null without a selection; the row is looked up anew at each call, so callers should use the
// pointer at once and test it first.
KstvUrl* SEOPane::selectedPage() const
{
    const std::optional<int> row = selectedPageRow();
    return row ? m_manager.pageAtRow(*row) : nullptr;
}

// Works from the selection and not from a clicked index, so a menu command can call it as well as
// a double click. The manager chooses the action and is told the row even when there is none,
// because the image preview needs no page row.
void SEOPane::SEODoubleClick()
{
    const std::optional<int> row = selectedPageRow();
    KstvUrl* page = row ? m_manager.pageAtRow(*row) : nullptr;
    switch (m_manager.doubleClickAction(row)) {
    case SEOManager::DoubleClick::Nothing:
        return;
    case SEOManager::DoubleClick::ImagePreview:
        showImagePreview();
        return;
    // `page` is dereferenced in this case, so the manager must answer KeywordAnalysis only for a
    // row that has a page.
    case SEOManager::DoubleClick::KeywordAnalysis: {
        // The window copies what it needs of the page: a later scan may free the record.
        auto* keywords = new KeywordAnalysisWindow(this);
        // Every use opens another window, so each one has to free itself when closed; any still
        // open go with the pane, their parent.
        keywords->setAttribute(Qt::WA_DeleteOnClose);
        keywords->setPage(KeywordAnalysis::pageOf(*page));
        keywords->show();
        keywords->raise();
        return;
    }
    case SEOManager::DoubleClick::PageInspector:
        // Without an opener set through setInspectorOpener the double click does nothing.
        if (m_showInspector)
            m_showInspector(page);
        return;
    }
}

// Uses the images table's own selection. With no row selected, or no image at that row, the
// address is empty and the preview window opens without a picture.
void SEOPane::showImagePreview()
{
    const QModelIndexList rows = table(SEOManager::Table::Images)->selectionModel()->selectedRows();
    const KstvLinkInstance* image = rows.isEmpty() ? nullptr : m_manager.getnthVisibleImage(rows.first().row());
    const QString url = image ? image->getLinkUrl() : QString();
    Log::line(1, QStringLiteral("double-clicked image is %1").arg(url));
    // One preview window is kept and reused. The pointer turns null if the window is destroyed,
    // and the next call then makes a new one.
    if (!m_preview)
        m_preview = new SeoImagePreview(this);
    m_preview->showImage(url);
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

// Without a selected page the clipboard keeps its content.
void SEOPane::copyURL()
{
    if (const KstvUrl* page = selectedPage())
        QApplication::clipboard()->setText(page->getActualLinkUrl());
}

void SEOPane::openAddress(const QString& text)
{
    // Text that yields no valid address is dropped without a message.
    if (const QUrl url = UrlStrings::addressToOpen(text); url.isValid())
        m_openUrl(url);
}

void SEOPane::visitURL()
{
    if (const KstvUrl* page = selectedPage())
        openAddress(page->getActualLinkUrl());
}

void SEOPane::validateURL()
{
    // Strict mode makes QUrl reject a malformed address instead of repairing it, so
    // validatorAddress has to return one that is already encoded.
    if (const KstvUrl* page = selectedPage())
        m_openUrl(QUrl(SEOManager::validatorAddress(page->getActualLinkUrl()), QUrl::StrictMode));
}

void SEOPane::summaryToClip() { QApplication::clipboard()->setText(m_summary->toPlainText()); }

void SEOPane::showContextMenu(QTableView* view, const QPoint& position)
{
    QMenu menu(this);
    // The actions use the selected row; `position` serves only to place the menu.
    if (view != table(SEOManager::Table::Images)) {
        menu.addAction(localised(QStringLiteral("Copy URL")), this, &SEOPane::copyURL);
        menu.addAction(localised(QStringLiteral("Visit")), this, &SEOPane::visitURL);
        menu.addAction(localised(QStringLiteral("Validate")), this, &SEOPane::validateURL);
        menu.addAction(localised(QStringLiteral("Inspect")), this, &SEOPane::SEODoubleClick);
    } else {
        menu.addAction(localised(QStringLiteral("Preview")), this, &SEOPane::showImagePreview);
    }
    menu.addSeparator();
    menu.addAction(localised(QStringLiteral("Copy Summary")), this, &SEOPane::summaryToClip);
    // The position is in viewport coordinates, which exclude the header. exec returns once the
    // menu has closed, so the menu can live on the stack.
    menu.exec(view->viewport()->mapToGlobal(position));
}

// The text is built now and only the saving waits, so a filter or sort changed while the save
// panel is open does not alter the file.
void SEOPane::exportSEOAsCSV() { saveLater(m_manager.exportSEOAsCSV(), QStringLiteral("csv")); }

void SEOPane::exportSEOAsHTML() { saveLater(m_manager.exportSEOAsHTML(), QStringLiteral("html")); }

void SEOPane::saveLater(const QString& text, const QString& extension)
{
    // The callback captures the format alone and calls a static method, so writing the file does
    // not need the pane. Any extension other than "csv" is written as HTML.
    ExportSavePanel::saveLater(this, text, extension, m_chooseSavePath,
        [format = extension == QLatin1String("csv") ? SEOManager::ExportFormat::Csv : SEOManager::ExportFormat::Html](
            const QString& path, const QString& written) { (void)SEOManager::saveExport(path, written, format); });
}

#include "moc_SEOPane.cpp"
