/*
 * Keeps the results of one scan as raw page pointers and a word dictionary, and derives from them
 * a filtered page list, a word order and a flat list of outline rows. The derived data is built on
 * first use and cached, so code that changes a source has to drop the matching cache before it
 * emits the signal that makes views read again. Removing a word hands its pages to the updator,
 * and when that reports the end of its run the page list and count fields are built anew. Exports
 * and summaries read through the same accessors as the views, so they share the caches, the sort
 * order and the expansion.
 */
#include "seo/spelling/TrvlnSpellingManager.h"

#include "lists/RecordSorter.h"
#include "lists/TableWriter.h"
#include "model/KstvUrl.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/SpellChecker.h"
#include "seo/spelling/SpellingCountUpdator.h"

#include <QBuffer>

namespace {

QString occurrenceText(qsizetype pages)
{
    // The singular is a whole sentence of its own, so a translation can word it freely. Zero takes
    // the plural form: 0 gives "occurs on 0 pages".
    if (pages == 1)
        return localised(QStringLiteral("occurs on 1 page"));
    // The text is looked up with its placeholder still in place, because the number would
    // otherwise become part of the lookup key. The number goes in afterwards.
    QString text = localised(QStringLiteral("occurs on %i pages"));
    return text.replace(QLatin1String("%i"), QString::number(pages));
}

} // namespace

TrvlnSpellingManager::TrvlnSpellingManager(SpellingCountUpdator& updator, QObject* parent)
    : QObject(parent)
    , m_updator(updator)
    , m_pageLayout({ { QStringLiteral("actualurl"), localised(QStringLiteral("URL")), 320 },
                       { QStringLiteral("linkpagetitle"), localised(QStringLiteral("Title")), 220 },
                       { QStringLiteral("spelling"), localised(QStringLiteral("Spelling")), 80 },
                       { QStringLiteral("grammar"), localised(QStringLiteral("Grammar")), 80 } },
          QStringLiteral("spelling"))
    , m_wordLayout({ { wordColumn, localised(QStringLiteral("Word")), 200 },
                       { urlColumn, localised(QStringLiteral("Occurrences and pages")), 420 } },
          QStringLiteral("misspelledWords"))
{
    // The recount runs apart from the call that asked for it, so this signal is what brings the
    // page list and count fields up to date after a word is removed.
    connect(&m_updator, &SpellingCountUpdator::spellingRunnerDidFinish, this, &TrvlnSpellingManager::recountEnded);
}

TrvlnSpellingManager::~TrvlnSpellingManager() = default;

// Data ---------------------------------------------------------------------------------------------

void TrvlnSpellingManager::clear()
{
    qbDataSource::clear();
    // The updator is told to forget its pages along with this object's own pointers to them, so
    // that neither side goes on using pages of the old scan.
    m_updator.forgetPages();
    m_pages.clear();
    m_pageList.reset();
    m_words = {};
    m_wordOrder.reset();
    m_expanded.clear();
    m_outline.invalidate();
    // Dropping the sort descriptor means the next scan's list appears in collection order until a
    // column is sorted again. setCollection, by contrast, keeps the chosen sort.
    m_pageSort.reset();
    m_spellingPagesCount = 0;
    m_grammarPagesCount = 0;
    Q_EMIT wordsChanged();
    Q_EMIT pagesChanged();
}

void TrvlnSpellingManager::setCollection(const QList<KstvUrl*>& pages)
{
    m_pages = pages;
    // The old list has to go before updateInfoFields, which builds the new list and takes the
    // counts from it. With the cache left in place, the fields would show the previous
    // collection's counts.
    m_pageList.reset();
    m_wordOrder.reset();
    m_outline.invalidate();
    updateInfoFields();
    // Views cannot keep rows of a collection that has gone.
    Q_EMIT pagesChanged();
}

void TrvlnSpellingManager::setMisspelledWordDictionary(const QHash<QString, QList<KstvUrl*>>& words)
{
    setMisspelledWords(MisspelledWords(words));
}

void TrvlnSpellingManager::setMisspelledWords(MisspelledWords words)
{
    m_words = std::move(words);
    m_wordOrder.reset();
    // Expansion is stored by word text, so it is cleared here; otherwise a word that also occurs
    // in the new dictionary would open already expanded.
    m_expanded.clear();
    m_outline.invalidate();
    Q_EMIT wordsChanged();
}

void TrvlnSpellingManager::reloadData()
{
    // Only the signals are sent. The caches stay, so views read the same lists again unless
    // something else has reset them.
    Q_EMIT wordsChanged();
    Q_EMIT pagesChanged();
}

bool TrvlnSpellingManager::dataAvailableForSpelling()
{
    // Words count as data even while both switches are off; only the page list depends on the
    // switches.
    if (!words().isEmpty())
        return true;
    const QList<KstvUrl*>* list = getSpellingCollection();
    return list && !list->isEmpty();
}

// The by-page table ---------------------------------------------------------------------------------

const QList<KstvUrl*>* TrvlnSpellingManager::getSpellingCollection()
{
    // The switches are read on each call, ahead of the cache, so turning both off hides the list
    // at once without discarding it. The returned pointer refers to the cached list itself and
    // must not be kept across a reset of m_pageList.
    const Checks now = checks();
    if (!now.spelling && !now.grammar)
        return nullptr;
    // One pass fills the list and both counts. Take a page with 2 spelling errors, a reviewed page
    // with 1 grammar error and a page without errors: the list gets the first page only, while the
    // counts become 1 and 1.
    if (!m_pageList) {
        QList<KstvUrl*> list;
        m_spellingPagesCount = 0;
        m_grammarPagesCount = 0;
        for (KstvUrl* page : std::as_const(m_pages)) {
            const bool spelling = page->getSpellingCount() > 0;
            const bool grammar = page->getGrammarCount() > 0;
            // The reviewed mark affects the list alone. The counts below ignore it, so marking a
            // page reviewed does not change the count fields.
            if (!page->spellingReviewed() && (spelling || grammar))
                list.append(page);
            m_spellingPagesCount += spelling ? 1 : 0;
            m_grammarPagesCount += grammar ? 1 : 0;
        }
        m_pageList = std::move(list);
        // The sort descriptor outlives the list, so a rebuilt list is put back into the order the
        // user chose.
        sortPageList();
    }
    return &*m_pageList;
}

void TrvlnSpellingManager::clearSpellingCollection() { m_pageList.reset(); }

void TrvlnSpellingManager::sortPageList()
{
    // The empty check also protects rows.front() below, which needs at least one row.
    if (!m_pageList || !m_pageSort || m_pageList->isEmpty())
        return;
    std::vector<KstvDataObject*> rows(m_pageList->begin(), m_pageList->end());
    // The first row answers for the whole column whether its key is numeric. The two count columns
    // are named explicitly, so they sort naturally, with 9 before 10, whatever that row answers.
    const bool numeric
        = rows.front()->keyIsNumber(m_pageSort->key) || m_pageSort->key == u"spelling" || m_pageSort->key == u"grammar";
    RecordSorter::sort(rows, m_pageSort->key, m_pageSort->ascending,
        numeric ? RecordSorter::Comparison::Natural : RecordSorter::Comparison::CaseInsensitiveText, display());
    // The sorter works on base-class pointers. The downcast is valid because rows was filled from
    // this same list of KstvUrl pointers and has only been reordered.
    for (qsizetype i = 0; i < m_pageList->size(); ++i)
        (*m_pageList)[i] = static_cast<KstvUrl*>(rows[std::size_t(i)]);
}

void TrvlnSpellingManager::sortPagesBy(const QString& key, bool ascending)
{
    // The descriptor is stored even when no list is built yet; getSpellingCollection applies it on
    // the next build.
    m_pageSort = SortDescriptor { key, ascending, SortCaseInsensitive };
    sortPageList();
    Q_EMIT pagesChanged();
}

int TrvlnSpellingManager::pageRowCount()
{
    const QList<KstvUrl*>* list = getSpellingCollection();
    return list ? int(list->size()) : 0;
}

KstvUrl* TrvlnSpellingManager::pageAtRow(int row)
{
    const QList<KstvUrl*>* list = getSpellingCollection();
    // Rows from a view can be out of date after a rebuild, so an index outside the list gives null
    // and callers have to check for it.
    if (!list || row < 0 || row >= list->size())
        return nullptr;
    return list->at(row);
}

QString TrvlnSpellingManager::pageCellText(const KstvUrl& page, const QString& identifier) const
{
    return pageCellText(page, identifier, display());
}

QString TrvlnSpellingManager::pageCellText(
    const KstvUrl& page, const QString& identifier, const ModelSettings& display) const
{
    const Checks now = checks();
    // A count is blanked while its switch is off, so that an unchecked page is not shown with a
    // number. Other columns are unaffected.
    if ((identifier == u"spelling" && !now.spelling) || (identifier == u"grammar" && !now.grammar))
        return QString();
    return page.getFieldByName(identifier, display);
}

ModelSettings TrvlnSpellingManager::display() const
{
    // The settings are read afresh on each call, so a changed preference takes effect at the next
    // sort or cell read.
    return ModelSettings::fromDefaults(m_defaults ? *m_defaults : Defaults::shared());
}

std::int64_t TrvlnSpellingManager::numberOfRowsInTableView(const TableLayout&) { return pageRowCount(); }

KstvDataObject* TrvlnSpellingManager::getnthVisibleItem(std::int64_t index) { return pageAtRow(int(index)); }

QString TrvlnSpellingManager::tableViewCellText(
    const TableLayout&, const KstvDataObject& record, const QString& identifier, const ModelSettings& display) const
{
    // The records handed out by getnthVisibleItem are KstvUrl objects, which is what makes this
    // downcast valid.
    return pageCellText(static_cast<const KstvUrl&>(record), identifier, display);
}

// The filtering has already been done while building the page list, so no row is held back here.
bool TrvlnSpellingManager::tableViewShowsRecord(const KstvDataObject&) const { return true; }

// The count fields ------------------------------------------------------------------------------------

TrvlnSpellingManager::CountField TrvlnSpellingManager::countField(bool checked, int count) const
{
    // "Not checked" keeps a disabled check apart from a check that found nothing. With the check
    // on, 0 gives "0" without a warning and 3 gives "3" with one.
    if (!checked)
        return { localised(QStringLiteral("Not checked")), false };
    return { QString::number(count), count >= 1 };
}

void TrvlnSpellingManager::updateInfoFields()
{
    // The first field is the size of the whole collection, not of the filtered list. The call
    // after it is made for its side effect: it brings the two page counts up to date before they
    // are read below.
    m_info.pagesFound = QString::number(m_pages.size());
    (void)getSpellingCollection();
    const Checks now = checks();
    m_info.spelling = countField(now.spelling, m_spellingPagesCount);
    m_info.grammar = countField(now.grammar, m_grammarPagesCount);
    Q_EMIT infoFieldsChanged();
}

// The by-word outline ----------------------------------------------------------------------------------

const QStringList& TrvlnSpellingManager::words()
{
    if (!m_wordOrder)
        m_wordOrder = m_words.wordsInDictionaryOrder();
    return *m_wordOrder;
}

void TrvlnSpellingManager::updateMisspelledWordsSortArray()
{
    // Outline rows store positions in this order, so the two must change together; a kept row list
    // could point at a different word or past the end.
    m_wordOrder = m_words.wordsInDictionaryOrder();
    m_outline.invalidate();
}

QString TrvlnSpellingManager::wordCellText(const QString& word, const QString& identifier) const
{
    if (identifier == wordColumn)
        return word;
    if (identifier == urlColumn)
        return occurrenceText(m_words.pagesFor(word).size());
    return QString();
}

QString TrvlnSpellingManager::pageRowCellText(const KstvUrl& page, const QString& identifier) const
{
    return identifier == urlColumn ? page.getActualurl() : QString();
}

void TrvlnSpellingManager::setExpanded(const QString& word, bool expanded)
{
    // Returning early when nothing changes keeps the cached rows. No signal is sent on a change
    // either, because wordsChanged makes the tree model reset itself, whereas this call only
    // records the state of a single word.
    if (expanded == m_expanded.contains(word))
        return;
    if (expanded)
        m_expanded.insert(word);
    else
        m_expanded.remove(word);
    m_outline.invalidate();
}

void TrvlnSpellingManager::expandAllButton()
{
    const QStringList& all = words();
    m_expanded = QSet<QString>(all.begin(), all.end());
    m_outline.invalidate();
    Q_EMIT wordsChanged();
}

void TrvlnSpellingManager::collapseAllButton()
{
    m_expanded.clear();
    m_outline.invalidate();
    Q_EMIT wordsChanged();
}

const std::vector<TrvlnSpellingManager::WordOutline::Row>& TrvlnSpellingManager::WordOutline::rows() const
{
    // The flat list is kept until invalidate() is called, so each change to the words, their order
    // or the expansion has to call it.
    if (m_rows)
        return *m_rows;
    std::vector<Row> rows;
    const QStringList& words = m_manager.words();
    for (int w = 0; w < words.size(); ++w) {
        // With word 0 expanded over 2 pages and word 1 collapsed, the rows are {0,-1}, {0,0},
        // {0,1}, {1,-1}, four in all.
        rows.push_back({ w, -1 });
        if (!m_manager.isExpanded(words[w]))
            continue;
        const qsizetype pages = m_manager.m_words.pagesFor(words[w]).size();
        for (int p = 0; p < pages; ++p)
            rows.push_back({ w, p });
    }
    m_rows = std::move(rows);
    return *m_rows;
}

qint64 TrvlnSpellingManager::WordOutline::numberOfRows() const { return qint64(rows().size()); }

bool TrvlnSpellingManager::WordOutline::isRowExpandable(qint64 row) const
{
    return row >= 0 && row < qint64(rows().size()) && rows()[std::size_t(row)].page < 0;
}

QString TrvlnSpellingManager::WordOutline::cellText(qint64 row, const QString& columnIdentifier) const
{
    if (row < 0 || row >= qint64(rows().size()))
        return QString();
    const Row at = rows()[std::size_t(row)];
    const QString& word = m_manager.words().at(at.word);
    if (at.page < 0)
        return m_manager.wordCellText(word, columnIdentifier);
    // value() yields null for a position outside the page list, which the next line turns into an
    // empty cell.
    const KstvUrl* page = m_manager.m_words.pagesFor(word).value(at.page);
    return page ? m_manager.pageRowCellText(*page, columnIdentifier) : QString();
}

// Actions --------------------------------------------------------------------------------------------

std::optional<TrvlnSpellingManager::ReviewRequest> TrvlnSpellingManager::reviewForPageRow(int row)
{
    KstvUrl* page = pageAtRow(row);
    if (!page)
        return std::nullopt;
    return ReviewRequest { page, page->getActualLinkUrl(), std::nullopt };
}

std::optional<TrvlnSpellingManager::ReviewRequest> TrvlnSpellingManager::reviewForWordRow(
    const QString& word, KstvUrl* page) const
{
    // A null page means that the word row itself was chosen, and there is no single page to
    // review.
    if (!page) {
        if (Log::enabled(1))
            Log::line(1, QStringLiteral("double-click on a word %1").arg(word));
        return std::nullopt;
    }
    if (Log::enabled(1))
        Log::line(1, QStringLiteral("need to open dialog for %1 and %2").arg(page->getActualurl(), word));
    return ReviewRequest { page, page->getActualurl(), word };
}

void TrvlnSpellingManager::removeWord(const QString& word)
{
    // The pages have to be queued before the word is removed, since the dictionary entry is the
    // only link from the word to its pages. No signal is sent here, so that callers removing
    // several words can emit wordsChanged once at the end.
    m_updator.addPages(m_words.pagesFor(word));
    m_words.remove(word);
    m_expanded.remove(word);
    updateMisspelledWordsSortArray();
}

void TrvlnSpellingManager::spellingDiallogDidLearnWord(const std::optional<QString>& word)
{
    if (!word) {
        Log::line(1, QStringLiteral("currentword is nil"));
        return;
    }
    // Nothing is taught to the spell checker here; this only takes the word out of the results.
    removeWord(*word);
    Q_EMIT wordsChanged();
}

void TrvlnSpellingManager::learnAllSelected(const QStringList& words)
{
    for (const QString& word : words) {
        if (Log::enabled(3))
            Log::line(3, QStringLiteral("learning: %1").arg(word));
        // A failure to learn is logged and the loop goes on; the word is removed from the results
        // either way.
        if (Result<void> learned = SpellChecker::learnWord(word); !learned)
            Log::line(0, learned.error().message);
        removeWord(word);
    }
    Q_EMIT wordsChanged();
}

void TrvlnSpellingManager::removeWithoutLearning(const QStringList& words)
{
    for (const QString& word : words)
        removeWord(word);
    Q_EMIT wordsChanged();
}

bool TrvlnSpellingManager::removeWhenReviewed() const
{
    // The key is registered and no control changes it, so its presence decides: read as a
    // boolean (registered NO) it would keep every reviewed page in the table for good.
    const Defaults& defaults = m_defaults ? *m_defaults : Defaults::shared();
    return defaults.hasValueForKey(QStringLiteral("removeWhenSpellingReviewed"));
}

void TrvlnSpellingManager::spellingDiallogDidFinishReviewing(std::optional<int> selectedPageRow)
{
    if (!selectedPageRow || !removeWhenReviewed())
        return;
    // The row is turned into a page while the current list still stands, because the reset below
    // makes row numbers meaningless. The next build then leaves the page out.
    KstvUrl* page = pageAtRow(*selectedPageRow);
    if (!page)
        return;
    page->setSpellingReviewed(true);
    m_pageList.reset();
    Q_EMIT pagesChanged();
}

void TrvlnSpellingManager::recountEnded()
{
    // The counts of the recounted pages changed: the list and the fields follow.
    m_pageList.reset();
    updateInfoFields();
    Q_EMIT pagesChanged();
}

// Exports and report fragments ----------------------------------------------------------------------------

QString TrvlnSpellingManager::exportSpellingAsCSV()
{
    return TableWriter::collectText([&](QIODevice& out) {
        return TableWriter::writeCsvForTable(*this, m_pageLayout, out, TableWriter::CsvRows::SampleWhenAsked);
    });
}

QString TrvlnSpellingManager::exportSpellingAsHTML()
{
    const QString table = getDataAsHTMLusingTableView(m_pageLayout);
    return TableWriter::exportPage(
        QStringLiteral("Data Export from Tarvelin"), TableWriter::exportStyleBlock() + table);
}

QString TrvlnSpellingManager::exportWordsAsCSV() { return getDataAsCSVusingOutlineView(m_outline); }

QString TrvlnSpellingManager::exportWordsAsHTML()
{
    // Without this check an empty outline would still produce a page with styles and no rows.
    if (m_outline.numberOfRows() == 0)
        return QString();
    const QString table = getDataAsHTMLusingOutlineView(m_outline);
    return TableWriter::exportPage(
        QStringLiteral("Data Export from Kestrovan"), TableWriter::exportStyleBlock() + table);
}

QString TrvlnSpellingManager::getmisspelledWordReportAllExanded()
{
    // The export follows the current expansion, so it has to be widened first. The words stay
    // expanded afterwards, and the views are told through wordsChanged.
    expandAllButton();
    return exportWordsAsCSV();
}

QString TrvlnSpellingManager::getBadSpellingAndGrammarShortSummary()
{
    (void)getSpellingCollection();
    // The discarded call above refreshes the counts, but it does not rebuild them while both
    // switches are off. Printing 0 for a disabled check keeps old counts out of the report.
    const Checks now = checks();
    return QStringLiteral("<h1>Spelling &amp; grammar</h1>\n<p>%1 page(s) included, %2 spelling issues, %3 grammar "
                          "issues</p>\n")
        .arg(m_pages.size())
        .arg(now.spelling ? m_spellingPagesCount : 0)
        .arg(now.grammar ? m_grammarPagesCount : 0);
}

QString TrvlnSpellingManager::getBadSpellingShortSummary()
{
    (void)getSpellingCollection();
    const Checks now = checks();
    return QStringLiteral("<h1>Spelling</h1>\n<p>%1 page(s) included, %2 with spelling issues</p>\n")
        .arg(m_pages.size())
        .arg(now.spelling ? m_spellingPagesCount : 0);
}

Result<void> TrvlnSpellingManager::saveExport(const QString& path, const QString& text)
{
    // The result is passed back as well as logged, so the caller can still tell the user about a
    // failure.
    Result<void> written = AppPaths::writeFileAtomically(path, text.toUtf8());
    if (!written)
        Log::line(0, QStringLiteral("Unsuccessful exporting data to %1\n").arg(path));
    return written;
}

#include "moc_TrvlnSpellingManager.cpp"
