/*
 * Builds the spelling pane and links its widgets to the manager, which holds the words, pages,
 * counts and expansion state. A double-click in either tab asks the manager for a review request
 * and opens it in the dialog; learned words and the end of a review go back to the manager. Each
 * model reset wipes the views' selection and expansion, so the pane puts them back from
 * m_selectedPage and from the manager. While it does so for the outline, m_restoring stops the
 * change from being reported as the user's own.
 */
#include "seo/spelling/gui/TrvlnSpellingPane.h"

#include "model/KstvUrl.h"
#include "model/UrlStrings.h"
#include "platform/Localiser.h"
#include "seo/spelling/TrvlnSpellingManager.h"
#include "seo/spelling/gui/MisspelledWordsTreeModel.h"
#include "seo/spelling/gui/SpellingPagesTableModel.h"
#include "seo/spelling/gui/SpellingReviewDialog.h"
#include "views/widgets/ExportSavePanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The colours of good results (nothing found, or not checked) and of warnings.
const QColor goodColour(0x2e, 0x7d, 0x32);
const QColor warningColour(0xc0, 0x6a, 0x00);

// Starts from the label's present palette and replaces just the text colour, so the other roles
// stay as the style set them.
void colour(QLabel* label, bool warning)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, warning ? warningColour : goodColour);
    label->setPalette(palette);
}

// The parent widget owns the new button; the row only places it.
QPushButton* addButton(QHBoxLayout* row, const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

} // namespace

TrvlnSpellingPane::TrvlnSpellingPane(TrvlnSpellingManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("spellingPane"));
    m_pagesFound = new QLabel(this);
    m_spellingErrors = new QLabel(this);
    m_spellingErrorsLabel = new QLabel(localised(QStringLiteral("Pages with spelling errors:")), this);
    m_grammarErrors = new QLabel(this);
    m_grammarErrorsLabel = new QLabel(localised(QStringLiteral("Pages with grammar errors:")), this);
    auto* counts = new QGridLayout;
    counts->addWidget(new QLabel(localised(QStringLiteral("Pages examined:")), this), 0, 0);
    counts->addWidget(m_pagesFound, 0, 1);
    counts->addWidget(m_spellingErrorsLabel, 1, 0);
    counts->addWidget(m_spellingErrors, 1, 1);
    counts->addWidget(m_grammarErrorsLabel, 2, 0);
    counts->addWidget(m_grammarErrors, 2, 1);
    counts->setColumnStretch(2, 1);

    m_pageModel = new SpellingPagesTableModel(m_manager, this);
    m_pageTable = new QTableView(this);
    m_pageTable->setObjectName(QStringLiteral("spellingTableView"));
    m_pageTable->setModel(m_pageModel);
    m_pageTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because a double-click and the end of a review each work with a single
    // page row. The word outline below allows several, since words can be learned or removed
    // together.
    m_pageTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pageTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows keep the collection's order until a header is clicked (a sorting-enabled table would
    // sort at once by its first column).
    QHeaderView* header = m_pageTable->horizontalHeader();
    header->setSectionsClickable(true);
    // Section -1 stands for no sorted column. A later click on a header moves the indicator, and
    // that change, not the click itself, is what calls the model's sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sortIndicatorChanged, m_pageModel, &SpellingPagesTableModel::sort);
    m_pageTable->horizontalHeader()->setStretchLastSection(true);
    m_pageTable->verticalHeader()->hide();
    // Widths can be set only after the model has given the view its columns. Column i of the view
    // is column i of the layout.
    const QList<TableColumn>& pageColumns = m_manager.pageTableLayout().columns();
    for (int i = 0; i < pageColumns.size(); ++i)
        m_pageTable->setColumnWidth(i, pageColumns[i].width);

    m_wordModel = new MisspelledWordsTreeModel(m_manager, this);
    m_wordOutline = new QTreeView(this);
    m_wordOutline->setObjectName(QStringLiteral("misspelledWordOutlineView"));
    m_wordOutline->setModel(m_wordModel);
    m_wordOutline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wordOutline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double-click on a word opens its review, so it must not fold or unfold the row as well.
    m_wordOutline->setExpandsOnDoubleClick(false);
    m_wordOutline->header()->setSectionsClickable(false);
    const QList<TableColumn>& wordColumns = m_manager.wordOutlineLayout().columns();
    for (int i = 0; i < wordColumns.size(); ++i)
        m_wordOutline->setColumnWidth(i, wordColumns[i].width);

    auto* wordButtons = new QHBoxLayout;
    m_learnButton
        = addButton(wordButtons, localised(QStringLiteral("Learn")), QStringLiteral("learnAllSelected"), this);
    QPushButton* remove
        = addButton(wordButtons, localised(QStringLiteral("Remove")), QStringLiteral("RemoveWithoutLearning"), this);
    QPushButton* expand
        = addButton(wordButtons, localised(QStringLiteral("Expand all")), QStringLiteral("expandAllButton"), this);
    QPushButton* collapse
        = addButton(wordButtons, localised(QStringLiteral("Collapse all")), QStringLiteral("collapseAllButton"), this);
    QPushButton* copy
        = addButton(wordButtons, localised(QStringLiteral("Copy URL")), QStringLiteral("copyURLInSpellingView"), this);
    QPushButton* visit
        = addButton(wordButtons, localised(QStringLiteral("Visit")), QStringLiteral("visitURLInSpellingView"), this);
    wordButtons->addStretch();
    auto* wordTab = new QWidget(this);
    auto* wordLayout = new QVBoxLayout(wordTab);
    wordLayout->setContentsMargins(0, 0, 0, 0);
    wordLayout->addWidget(m_wordOutline, 1);
    wordLayout->addLayout(wordButtons);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("spellingTabView"));
    // The order of these two calls matters: spellingDoubleClick and exportFrontTab tell the tabs
    // apart by index, 0 for pages and 1 for words.
    m_tabs->addTab(m_pageTable, localised(QStringLiteral("By page")));
    m_tabs->addTab(wordTab, localised(QStringLiteral("By word")));

    auto* exports = new QHBoxLayout;
    exports->addStretch();
    QPushButton* csv = addButton(
        exports, localised(QStringLiteral("Export CSV…")), QStringLiteral("exportSpellingAsCSVMenuItem"), this);
    QPushButton* html = addButton(
        exports, localised(QStringLiteral("Export HTML…")), QStringLiteral("exportSpellingAsHTMLMenuItem"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(exports);

    m_dialog = new SpellingReviewDialog(this);
    m_dialog->setWindowFlag(Qt::Window);

    connect(m_learnButton, &QPushButton::clicked, this, &TrvlnSpellingPane::learnAllSelected);
    connect(remove, &QPushButton::clicked, this, &TrvlnSpellingPane::removeWithoutLearning);
    connect(expand, &QPushButton::clicked, this, &TrvlnSpellingPane::expandAll);
    connect(collapse, &QPushButton::clicked, this, &TrvlnSpellingPane::collapseAll);
    connect(copy, &QPushButton::clicked, this, &TrvlnSpellingPane::copyURLInSpellingView);
    connect(visit, &QPushButton::clicked, this, &TrvlnSpellingPane::visitURLInSpellingView);
    connect(csv, &QPushButton::clicked, this, &TrvlnSpellingPane::exportSpellingAsCSVMenuItem);
    connect(html, &QPushButton::clicked, this, &TrvlnSpellingPane::exportSpellingAsHTMLMenuItem);
    connect(m_pageTable, &QTableView::doubleClicked, this, &TrvlnSpellingPane::spellingDoubleClick);
    connect(m_wordOutline, &QTreeView::doubleClicked, this, &TrvlnSpellingPane::spellingDoubleClick);
    // The user's folding is stored by word in the manager and not by row, so it survives a model
    // reset. The guard skips the expansions that restoreExpansion makes itself.
    connect(m_wordOutline, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_restoring)
            m_manager.setExpanded(m_wordModel->wordOf(index), true);
    });
    connect(m_wordOutline, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_restoring)
            m_manager.setExpanded(m_wordModel->wordOf(index), false);
    });
    // The outline connected its own reset handler when it got the model, so it has already dropped
    // its expanded rows by the time this slot runs.
    connect(m_wordModel, &QAbstractItemModel::modelReset, this, &TrvlnSpellingPane::restoreExpansion);
    // A recount or a finished review rebuilds the page list; the page the person had selected
    // stays selected while it is listed.
    connect(m_pageTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const std::optional<int> row = selectedPageRow();
        m_selectedPage = row ? m_manager.pageAtRow(*row) : nullptr;
    });
    // When the model resets, the selection is cleared without a selectionChanged signal, so
    // m_selectedPage still names the page from before. The pointer is only compared with the
    // listed pages and not followed. If the page is missing from the list nothing is selected, but
    // the pointer is kept, and a later reset that lists the page selects it again.
    connect(m_pageModel, &QAbstractItemModel::modelReset, this, [this] {
        KstvUrl* page = m_selectedPage;
        for (int row = 0; page && row < m_manager.pageRowCount(); ++row) {
            if (m_manager.pageAtRow(row) == page) {
                m_pageTable->selectRow(row);
                break;
            }
        }
    });
    connect(&m_manager, &TrvlnSpellingManager::infoFieldsChanged, this, &TrvlnSpellingPane::refreshInfoFields);
    connect(m_dialog, &SpellingReviewDialog::didLearnWord, this,
        [this](const std::optional<QString>& word) { m_manager.spellingDiallogDidLearnWord(word); });
    // The row is looked up when the review ends and not when it began, so the manager gets the
    // selection of that moment, or no row at all.
    connect(m_dialog, &SpellingReviewDialog::reviewFinished, this,
        [this] { m_manager.spellingDiallogDidFinishReviewing(selectedPageRow()); });
    // Fills the labels for the first time, since infoFieldsChanged reports only what changes after
    // the connection.
    refreshInfoFields();
}

TrvlnSpellingPane::~TrvlnSpellingPane() = default;

void TrvlnSpellingPane::setUrlOpener(std::function<void(const QUrl&)> opener)
{
    // The copy has to come first: moving the opener into the dialog before this would leave the
    // pane with a moved-from function.
    m_openUrl = opener;
    m_dialog->setUrlOpener(std::move(opener));
}

void TrvlnSpellingPane::refreshInfoFields()
{
    const TrvlnSpellingManager::InfoFields& info = m_manager.infoFields();
    m_pagesFound->setText(info.pagesFound);
    m_spellingErrors->setText(info.spelling.text);
    m_grammarErrors->setText(info.grammar.text);
    // The caption takes the same colour as its figure, so both turn to the warning colour
    // together.
    colour(m_spellingErrors, info.spelling.warning);
    colour(m_spellingErrorsLabel, info.spelling.warning);
    colour(m_grammarErrors, info.grammar.warning);
    colour(m_grammarErrorsLabel, info.grammar.warning);
}

// Relies on top-level row n of the outline being word n of the manager's list. The expand call
// emits expanded at once, while the loop is still walking that list, so without the flag each
// restored row would be written back to the manager it was just read from.
void TrvlnSpellingPane::restoreExpansion()
{
    m_restoring = true;
    const QStringList& words = m_manager.words();
    for (int row = 0; row < words.size(); ++row) {
        if (m_manager.isExpanded(words[row]))
            m_wordOutline->expand(m_wordModel->index(row, 0));
    }
    m_restoring = false;
}

std::optional<int> TrvlnSpellingPane::selectedPageRow() const
{
    const QModelIndexList rows = m_pageTable->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().row();
}

// Returns the selected words from top to bottom as the outline shows them. Page rows in the
// selection are passed over, so selecting a page does not count as selecting the word above it.
QStringList TrvlnSpellingPane::selectedWords() const
{
    QModelIndexList rows = m_wordOutline->selectionModel()->selectedRows();
    // The selection model lists rows by how they were selected. With the third word clicked first
    // and the top one added after it, comparing the rows' positions on screen puts the top one
    // first.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return m_wordOutline->visualRect(a).top() < m_wordOutline->visualRect(b).top();
    });
    QStringList words;
    for (const QModelIndex& row : std::as_const(rows)) {
        if (m_wordModel->isWordRow(row))
            words.append(m_wordModel->wordOf(row));
    }
    return words;
}

// The page tab goes by its single selected row. The word tab goes by the current row, because its
// selection can hold several. There a page row gives both its word and its page, while a word row
// gives the word and a null page, which leaves the manager to settle on a page.
void TrvlnSpellingPane::spellingDoubleClick()
{
    std::optional<TrvlnSpellingManager::ReviewRequest> request;
    if (m_tabs->currentIndex() == 0) {
        if (const std::optional<int> row = selectedPageRow())
            request = m_manager.reviewForPageRow(*row);
    } else {
        const QModelIndex current = m_wordOutline->currentIndex();
        if (current.isValid())
            request = m_manager.reviewForWordRow(m_wordModel->wordOf(current), m_wordModel->pageOf(current));
    }
    // With no selected row, no current row or no request from the manager, the double-click does
    // nothing.
    if (!request)
        return;
    m_dialog->showForPage(SpellingReview::Page { request->url, request->page->getData() }, request->word);
}

void TrvlnSpellingPane::learnAllSelected()
{
    // The words are copied out as strings before the manager is called, since a model reset during
    // that call would make the selected indexes invalid.
    const QStringList words = selectedWords();
    m_manager.learnAllSelected(words);
    m_wordOutline->clearSelection();
}

void TrvlnSpellingPane::removeWithoutLearning()
{
    const QStringList words = selectedWords();
    m_manager.removeWithoutLearning(words);
    m_wordOutline->clearSelection();
}

void TrvlnSpellingPane::expandAll() { m_manager.expandAllButton(); }

void TrvlnSpellingPane::collapseAll() { m_manager.collapseAllButton(); }

void TrvlnSpellingPane::copyURLInSpellingView()
{
    const QModelIndexList rows = m_wordOutline->selectionModel()->selectedRows();
    // Only a page row has a page, so with a word row first in the selection the clipboard keeps
    // what it had.
    const KstvUrl* page = rows.isEmpty() ? nullptr : m_wordModel->pageOf(rows.first());
    if (page)
        QApplication::clipboard()->setText(page->getActualurl());
}

void TrvlnSpellingPane::visitURLInSpellingView()
{
    const QModelIndexList rows = m_wordOutline->selectionModel()->selectedRows();
    const KstvUrl* page = rows.isEmpty() ? nullptr : m_wordModel->pageOf(rows.first());
    if (!page)
        return;
    // An address that cannot be made into a valid URL is dropped without opening anything.
    if (const QUrl url = UrlStrings::addressToOpen(page->getActualurl()); url.isValid())
        m_openUrl(url);
}

void TrvlnSpellingPane::exportSpellingAsCSVMenuItem() { exportFrontTab(ExportFormat::Csv); }

void TrvlnSpellingPane::exportSpellingAsHTMLMenuItem() { exportFrontTab(ExportFormat::Html); }

// The tab in front decides which list is exported. An empty word outline beeps and stops before
// any path is asked for; the page tab has no such test and is exported even without rows.
void TrvlnSpellingPane::exportFrontTab(ExportFormat format)
{
    const bool csv = format == ExportFormat::Csv;
    const QString extension = csv ? QStringLiteral("csv") : QStringLiteral("html");
    if (m_tabs->currentIndex() == 1) {
        if (m_manager.wordOutline().numberOfRows() == 0) {
            QApplication::beep();
            return;
        }
        saveLater(csv ? m_manager.exportWordsAsCSV() : m_manager.exportWordsAsHTML(), extension);
        return;
    }
    saveLater(csv ? m_manager.exportSpellingAsCSV() : m_manager.exportSpellingAsHTML(), extension);
}

// The text is already complete when it arrives here and only the saving waits, so the file holds
// the list as it was at the click, even if a recount changes it before a path is chosen.
void TrvlnSpellingPane::saveLater(const QString& text, const QString& extension)
{
    ExportSavePanel::saveLater(this, text, extension, m_chooseSavePath,
        [](const QString& path, const QString& written) { (void)TrvlnSpellingManager::saveExport(path, written); });
}

#include "moc_TrvlnSpellingPane.cpp"
