/*
 * Keeps the pages and images of the SEO view, decides which of them are shown and turns them into
 * cell texts and exports. SEOfilter is the centre: a new collection, filter tag or search term
 * runs it, and it rebuilds m_visible from m_pages, puts it in order and signals the views. Tables
 * and front-tab exports read the same rows through the same cell functions, so they agree. The
 * reports by tag and the alt text CSV go back to the full lists instead. Records are held as plain
 * pointers and not deleted here, so they must stay alive while listed.
 */
#include "seo/view/SEOManager.h"

#include "lists/ExportProgress.h"
#include "lists/RecordSorter.h"
#include "lists/TableWriter.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "seo/SeoEngineService.h"
#include "seo/SeoImageList.h"
#include "seo/SeoRecordLookups.h"

#include <QBuffer>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

// The image-list CSV of the full report takes alt texts of up to two characters after the marker
// and its space, wider than the view's "no alt text" rule.
constexpr qsizetype shortAltTextLength = SeoImageList::altMarker.size() + 3;
constexpr qint64 sampleRows = 10;

// The SEO page's own style block: its table and th rules end without a semicolon, unlike the
// block the other exports share.
QString seoExportStyleBlock()
{
    return QStringLiteral("<style> table{padding:2px;margin:2px;border:none; font-family:arial,sans-serif;"
                          "text-align:left;font-weight:normal} th{background:#eee;font-weight:normal} "
                          "td{height:1em;white-space:nowrap;overflow:hidden;} td.alt{background:#f0f0ff;} "
                          "p{font-family:arial,sans-serif;}</style>");
}

// The first text of each entry is the key handed on to the field lookup, the sorter and the
// occurrence counters, so it must match the spelling they expect. The second is just the title.
QList<TableColumn> mainColumns()
{
    // Titles the column chooser knows ("Link count", "Word count", ...) keep their spelling.
    return {
        { QStringLiteral("actualurl"), QStringLiteral("URL"), 260 },
        { QStringLiteral("linkpagetitle"), QStringLiteral("Title"), 200 },
        { QStringLiteral("titlelength"), QStringLiteral("Title length"), 70 },
        { QStringLiteral("metadescription"), QStringLiteral("Description"), 240 },
        { QStringLiteral("descriptionlength"), QStringLiteral("Description length"), 70 },
        { QStringLiteral("keywords"), QStringLiteral("Keywords"), 120, true },
        { QStringLiteral("headings"), QStringLiteral("Headings"), 160 },
        { QStringLiteral("h1"), QStringLiteral("H1"), 120, true },
        { QStringLiteral("h2"), QStringLiteral("H2"), 120, true },
        { QStringLiteral("h3"), QStringLiteral("H3"), 120, true },
        { QStringLiteral("h4"), QStringLiteral("H4"), 120, true },
        { QStringLiteral("wordcount"), QStringLiteral("Word count"), 70 },
        { QStringLiteral("linkcount"), QStringLiteral("Link count"), 70 },
        { QStringLiteral("possibleduplicates"), QStringLiteral("Possible duplicates"), 70 },
        { QStringLiteral("keywordStuffed"), QStringLiteral("Keyword stuffed"), 70 },
        { QStringLiteral("filesize"), QStringLiteral("Content"), 70 },
        { QStringLiteral("totalOcurrences"), QStringLiteral("Occurrences"), 70 },
        { QStringLiteral("canonical"), QStringLiteral("Canonical"), 200, true },
        { QStringLiteral("responsetime"), QStringLiteral("Response time"), 70, true },
        { QStringLiteral("imageqty"), QStringLiteral("Image count"), 70, true },
        { QStringLiteral("imageweight"), QStringLiteral("Image weight"), 70, true },
        { QStringLiteral("onpagecount"), QStringLiteral("Internal backlinks"), 70, true },
        { QStringLiteral("lastmodified"), QStringLiteral("Last modified"), 90, true },
        { QStringLiteral("robots"), QStringLiteral("Robots"), 90, true },
    };
}

QList<TableColumn> metaDataColumns()
{
    return {
        { QStringLiteral("actualurl"), QStringLiteral("URL"), 260 },
        { QStringLiteral("canonical"), QStringLiteral("Canonical"), 200 },
        { QStringLiteral("robots"), QStringLiteral("Robots"), 90 },
        { QStringLiteral("ogtitle"), QStringLiteral("og:title"), 160 },
        { QStringLiteral("ogdescription"), QStringLiteral("og:description"), 200 },
        { QStringLiteral("ogurl"), QStringLiteral("og:url"), 160 },
        { QStringLiteral("ogimage"), QStringLiteral("og:image"), 160 },
        { QStringLiteral("ogtype"), QStringLiteral("og:type"), 80 },
        { QStringLiteral("ogsite_name"), QStringLiteral("og:site_name"), 100 },
        { QStringLiteral("twittertitle"), QStringLiteral("twitter:title"), 160 },
        { QStringLiteral("twitterdescription"), QStringLiteral("twitter:description"), 200 },
        { QStringLiteral("twitterurl"), QStringLiteral("twitter:url"), 160, true },
        { QStringLiteral("twitterimage"), QStringLiteral("twitter:image"), 160, true },
        { QStringLiteral("twittercard"), QStringLiteral("twitter:card"), 80 },
        { QStringLiteral("itempropname"), QStringLiteral("itemprop name"), 120, true },
        { QStringLiteral("itempropdescription"), QStringLiteral("itemprop description"), 160, true },
        { QStringLiteral("itempropimage"), QStringLiteral("itemprop image"), 160, true },
    };
}

// These three keys are the ones imageCellText answers; a column with another key would show empty
// cells.
QList<TableColumn> imageColumns()
{
    return {
        { QStringLiteral("linktext"), QStringLiteral("Alt text"), 200 },
        { QStringLiteral("linkurl"), QStringLiteral("Image"), 300 },
        { QStringLiteral("onpageurl"), QStringLiteral("On page"), 300 },
    };
}

// Keeps the layout's order, so front-tab exports have the same sequence of columns as the layout,
// without the hidden ones.
QList<TableColumn> visibleColumns(const TableLayout& layout)
{
    QList<TableColumn> columns;
    for (const TableColumn& column : layout.columns()) {
        if (!column.hidden)
            columns.append(column);
    }
    return columns;
}

// Title i must head the cells of column i, so callers pass the same list here and to their cell
// callback.
QStringList titlesOf(const QList<TableColumn>& columns)
{
    QStringList titles;
    for (const TableColumn& column : columns)
        titles.append(column.title);
    return titles;
}

// Which occurrence counter decorates a searched column.
std::optional<std::int32_t> occurrencesInColumn(const KstvUrl& page, const QString& key)
{
    using Getter = std::int32_t (KstvUrl::*)() const;
    // Maps a column key to the getter of its counter. It is built at the first call and shared by
    // later ones, as this runs for every cell drawn while a term is set.
    static const QHash<QString, Getter> getters {
        { QStringLiteral("actualurl"), &KstvUrl::getOcurrencesInUrl },
        { QStringLiteral("linkpagetitle"), &KstvUrl::getOcurrencesInTitle },
        { QStringLiteral("metadescription"), &KstvUrl::getOcurrencesInDescription },
        { QStringLiteral("keywords"), &KstvUrl::getOcurrencesInKeywords },
        { QStringLiteral("headings"), &KstvUrl::getOcurrencesInHeadings },
        { QStringLiteral("h1"), &KstvUrl::getOcurrencesInH1s },
        { QStringLiteral("h2"), &KstvUrl::getOcurrencesInH2s },
        { QStringLiteral("h3"), &KstvUrl::getOcurrencesInH3s },
        { QStringLiteral("h4"), &KstvUrl::getOcurrencesInH4s },
    };
    const auto it = getters.constFind(key);
    // A column without a counter gives no value, which is different from a count of 0: the first
    // leaves the cell plain, the second shows "(0)".
    if (it == getters.constEnd())
        return std::nullopt;
    return (page.*(*it))();
}

} // namespace

SEOManager::SEOManager(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_display(defaults)
    , m_mainLayout(mainColumns(), QStringLiteral("seo"))
    , m_metaLayout(metaDataColumns(), QStringLiteral("metadata"))
    , m_imagesLayout(imageColumns(), QStringLiteral("images"))
{
}

SEOManager::~SEOManager() = default;

// Drops the records, cached sets, sorts and field texts, and sets the filter back to all pages.
// The search term, the front tab and the group source are left as they are, so a term that is
// still set also filters the next collection.
void SEOManager::clear()
{
    Log::line(2, QStringLiteral("SEOManager clear"));
    qbDataSource::clear();
    m_pages.clear();
    m_pageSet.reset();
    m_visible.clear();
    m_images.reset();
    m_imagesWithoutAlt.reset();
    m_pageSort.reset();
    m_imageSort.reset();
    m_summary.clear();
    // SEOfilter does not run here, so the figures are set to zero by hand.
    m_pagesIncluded = QStringLiteral("0");
    m_pagesFound = QStringLiteral("0");
    if (m_tag != SeoFilter::AllPages) {
        m_tag = SeoFilter::AllPages;
        Q_EMIT filterTagChanged(m_tag);
    }
    Q_EMIT pagesChanged();
    Q_EMIT imagesChanged();
    Q_EMIT fieldsChanged();
}

void SEOManager::setCollection(const QList<KstvUrl*>& pages)
{
    m_pages = pages;
    // The set is built from m_pages on demand. If it were kept, isInSEOManagersCollection would go
    // on answering for the previous pages.
    m_pageSet.reset();
    SEOfilter();
}

// Field texts are changed on the main thread. A caller already there has the new text when this
// returns, while one on another thread goes on without waiting. The summary is captured by value
// because the block may run after the caller's string is gone.
void SEOManager::setShortSummary(const QString& summary)
{
    MainQueue::perform(
        [this, summary] {
            m_summary = summary;
            Q_EMIT fieldsChanged();
        },
        MainQueue::isMainThread() ? MainQueue::Wait::Yes : MainQueue::Wait::No, this);
}

void SEOManager::updateStatusFields()
{
    MainQueue::perform(
        [this] {
            // Both sizes are read inside the block, so they are the sizes at the time it runs and
            // not at the time of the call.
            m_pagesIncluded = QString::number(m_pages.size());
            m_pagesFound = QString::number(m_visible.size());
            Q_EMIT fieldsChanged();
        },
        MainQueue::isMainThread() ? MainQueue::Wait::Yes : MainQueue::Wait::No, this);
}

void SEOManager::setImagesCollection(const QList<KstvLinkInstance*>& images)
{
    m_images = images;
    // The cached list without alt texts points into the previous images and has to go with them.
    m_imagesWithoutAlt.reset();
    SEOfilter();
}

// Makes the views read their cells again without filtering or sorting; the rows stay what the last
// SEOfilter run left.
void SEOManager::reloadData()
{
    Q_EMIT pagesChanged();
    Q_EMIT imagesChanged();
}

// Asks about the whole collection and not just the visible rows. The first question builds a hash
// set, so later ones need no walk through the list.
bool SEOManager::isInSEOManagersCollection(const KstvUrl* page) const
{
    if (!page)
        return false;
    if (!m_pageSet)
        m_pageSet = QSet<const KstvUrl*>(m_pages.cbegin(), m_pages.cend());
    return m_pageSet->contains(page);
}

void SEOManager::handleSwitch(int tag)
{
    if (tag != m_tag) {
        m_tag = tag;
        Q_EMIT filterTagChanged(tag);
    }
    // Filtering comes before the change of tab, so the tab that comes forward already has the rows
    // of the new tag. Choosing the same tag again filters again but sends no filterTagChanged. Any
    // tag other than the one for missing alt texts leads to the main tab, even from the metadata
    // tab.
    SEOfilter();
    setSelectedTab(tag == SeoFilter::ImagesWithoutAlt ? Tab::Images : Tab::Main);
}

void SEOManager::setSearchTerm(const QString& term)
{
    m_term = term;
    SEOfilter();
}

void SEOManager::setCountKeywordsInContent(bool on)
{
    if (on == m_countInContent)
        return;
    m_countInContent = on;
    // The switch changes how one column is written and not which pages match, so the cells are
    // redrawn without another filter run.
    Q_EMIT cellsChanged();
}

void SEOManager::setSelectedTab(Tab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged(tab);
}

SeoFilter SEOManager::currentFilter() const
{
    // Only the tags that read a group table ask for it: the engine builds each table when first
    // asked.
    SeoFilter::GroupMembers members;
    if (m_groups) {
        // An empty table takes the place of the groups the tag does not read. Without a group
        // source all members stay empty.
        const SeoDuplicateGroups::Table none;
        switch (m_tag) {
        case SeoFilter::PossibleDuplicates:
            members = SeoFilter::membersOf(m_groups->getDuplicates(), none, none);
            break;
        case SeoFilter::DuplicateTitles:
            members = SeoFilter::membersOf(none, m_groups->getDuplicateTitles(), none);
            break;
        case SeoFilter::DuplicateDescriptions:
            members = SeoFilter::membersOf(none, none, m_groups->getDuplicateDescriptions());
            break;
        default:
            break;
        }
    }
    // Thresholds are read afresh for each filter, so a changed preference counts from the next run
    // on.
    return SeoFilter(SeoThresholds::read(m_defaults), std::move(members));
}

// Rebuilds the visible pages by tag, then by term, then puts them in order. If the tag keeps 30 of
// 200 pages and the term is found on 12 of those, m_visible holds 12 rows and the found figure
// reads "12". Images are not filtered by this loop; shownImages picks them when they are asked
// for.
void SEOManager::SEOfilter()
{
    const SeoFilter filter = currentFilter();
    // Without an archive folder no page has an archived copy: one look instead of one per page.
    const KstvUrl::ArchiveSearch archive
        = !m_term.isEmpty() && QFileInfo(AppPaths::subfolder(AppPaths::Subfolder::Archive)).isDir()
        ? KstvUrl::ArchiveSearch::Read
        : KstvUrl::ArchiveSearch::Skip;
    m_visible.clear();
    m_visible.reserve(std::size_t(m_pages.size()));
    for (KstvUrl* page : std::as_const(m_pages)) {
        // The tag is tested first because counting a term is the dearer step. That count also
        // leaves the occurrence counters on the page, which pageCellText shows later.
        if (!filter.passes(m_tag, *page))
            continue;
        // The term is counted only on pages the tag keeps.
        if (!m_term.isEmpty() && !page->countSEOTerm(m_term, archive))
            continue;
        m_visible.push_back(page);
    }
    // A search term takes over the order: pages with the most occurrences come first, whatever
    // column was sorted. The chosen column sort is kept in m_pageSort and returns once the term is
    // emptied. With neither, pages stay in collection order.
    if (!m_term.isEmpty()) {
        RecordSorter::sort(
            m_visible, QStringLiteral("totalocurrences"), false, RecordSorter::Comparison::Natural, m_display.values());
    } else if (m_pageSort) {
        RecordSorter::sort(m_visible, m_pageSort->key, m_pageSort->ascending,
            m_pageSort->comparison == SortNatural ? RecordSorter::Comparison::Natural
                                                  : RecordSorter::Comparison::CaseInsensitiveText,
            m_display.values(), pageSortValue());
    }
    // The image list may be new since the last sort, so the stored order is applied again.
    applyImageSort();
    Q_EMIT pagesChanged();
    Q_EMIT imagesChanged();
    // The figure beside the table says how many pages the filter and the term leave, so that it
    // always agrees with the rows shown.
    const QString found = QString::number(m_visible.size());
    if (found != m_pagesFound) {
        m_pagesFound = found;
        Q_EMIT fieldsChanged();
    }
}

TableLayout& SEOManager::layout(Table table)
{
    switch (table) {
    case Table::MetaData:
        return m_metaLayout;
    case Table::Images:
        return m_imagesLayout;
    case Table::Main:
        break;
    }
    return m_mainLayout;
}

// The cast lets both versions share one switch. The other version only picks a member and changes
// nothing, so constness is kept in effect.
const TableLayout& SEOManager::layout(Table table) const { return const_cast<SEOManager*>(this)->layout(table); }

KstvUrl* SEOManager::pageAtRow(int row) const
{
    // The negative test must come first, because -1 turned into an unsigned size would be a huge
    // number. The cast below holds since SEOfilter puts nothing but KstvUrl records into
    // m_visible.
    if (row < 0 || std::size_t(row) >= m_visible.size())
        return nullptr;
    return static_cast<KstvUrl*>(m_visible[std::size_t(row)]);
}

// The lookups refer to the engine, so the engine must outlive this object or be withdrawn with a
// null call, which drops both. The visible rows are not filtered again here; new groups count from
// the next SEOfilter run.
void SEOManager::setGroupSource(SeoEngineService* engine)
{
    m_groups = engine;
    m_lookups = engine ? std::make_unique<SeoRecordLookups>(*engine) : nullptr;
}

// The engine's lookups are asked first. When they have no value for the key, or no engine is set,
// the page's own field answers.
QString SEOManager::pageFieldText(const KstvUrl& page, const QString& key) const
{
    if (m_lookups) {
        if (std::optional<QString> text = page.lookupFieldText(key, *m_lookups))
            return *text;
    }
    return page.getFieldByName(key, m_display.values());
}

// The returned function holds a plain pointer to the lookups and a copy of the display settings.
// It is meant for the sort it is passed to and must not be kept beyond a call of setGroupSource.
// Without lookups it is empty, and the sorter is left to its own values.
RecordSorter::SortValue SEOManager::pageSortValue() const
{
    if (!m_lookups)
        return {};
    const SeoRecordLookups* lookups = m_lookups.get();
    return [lookups, display = m_display.values()](const KstvDataObject& row, const QString& key) {
        const auto& page = static_cast<const KstvUrl&>(row);
        return page.lookupSortValue(key, *lookups).value_or(page.getSortValueByName(key, display));
    };
}

QString SEOManager::pageCellText(const KstvUrl& page, const QString& key) const
{
    const QString text = pageFieldText(page, key);
    // Counters of an earlier term stay on the records: only a set term shows them.
    if (m_term.isEmpty())
        return text;
    // A term found 3 times in the title "Red shoes" gives "(3) Red shoes". The count is filled in
    // before the text, so a "%1" within a page's own title is not taken for a placeholder.
    if (const std::optional<std::int32_t> count = occurrencesInColumn(page, key))
        return QStringLiteral("(%1) %2").arg(*count).arg(text);
    // The content column may arrive under either spelling of its key, but the field itself is read
    // under the lower-case one.
    if (m_countInContent && (key == QLatin1String("filesize") || key == QLatin1String("fileSize"))) {
        return QStringLiteral("(%1) %2")
            .arg(page.getOcurrencesInArchive())
            .arg(page.getFieldByName(QStringLiteral("filesize"), m_display.values()));
    }
    return text;
}

// Picks the images without alt text at the first request and keeps the list until the images are
// replaced or cleared. The order of m_images carries over. As a reference is returned, the case of
// no images set needs the empty member m_noImages to refer to.
const QList<KstvLinkInstance*>& SEOManager::getImagesWithoutAltText()
{
    if (!m_images)
        return m_noImages;
    if (!m_imagesWithoutAlt) {
        QList<KstvLinkInstance*> without;
        for (KstvLinkInstance* image : std::as_const(*m_images)) {
            if (SeoImageList::isWithoutAlt(image->linkText()))
                without.append(image);
        }
        m_imagesWithoutAlt = std::move(without);
    }
    return *m_imagesWithoutAlt;
}

// Two things narrow the images to those without alt text: the filter tag for them, or any search
// term. The term itself is not compared with the images.
const QList<KstvLinkInstance*>& SEOManager::shownImages()
{
    if (!m_images)
        return m_noImages;
    if (!m_term.isEmpty() || m_tag == SeoFilter::ImagesWithoutAlt)
        return getImagesWithoutAltText();
    return *m_images;
}

KstvLinkInstance* SEOManager::getnthVisibleImage(int row)
{
    const QList<KstvLinkInstance*>& images = shownImages();
    return row >= 0 && row < images.size() ? images[row] : nullptr;
}

QString SEOManager::imageCellText(const KstvLinkInstance& image, const QString& key)
{
    if (key == QLatin1String("linktext")) {
        QString text = image.linkText();
        // The form with the colon has to go before the one without, or a lone colon would remain:
        // "[img alt]: logo" becomes " logo" here, while the other order would give ": logo".
        text.replace(QLatin1String("[img alt]:"), QString());
        text.replace(QLatin1String("[img alt]"), QString());
        text.replace(SeoImageList::altMarker.toString(), QString());
        return text;
    }
    if (key == QLatin1String("linkurl"))
        return image.getLinkUrl();
    if (key == QLatin1String("onpageurl"))
        return image.getOnPageUrl();
    return QString();
}

QString SEOManager::imagesInfoText() const
{
    if (m_images && !m_images->isEmpty())
        return QString();
    return localised(
        QStringLiteral("There are no images to display. Images may be switched off in this site's settings"));
}

// Remembers the chosen order so that later SEOfilter runs apply it again, and sorts the present
// rows at once. While a search term is set this order lasts until the next filter run, which ranks
// by occurrences.
void SEOManager::sortTable(Table table, const QString& key, bool ascending)
{
    if (table == Table::Images) {
        m_imageSort = SortDescriptor { key, ascending, SortCaseInsensitive };
        applyImageSort();
        Q_EMIT imagesChanged();
        return;
    }
    // One page stands for all of them in deciding whether the key is numeric. It comes from the
    // whole collection, so the answer does not depend on the filter, and an empty collection falls
    // back on the general rule for the key. Numeric keys put 9 before 10, where a text comparison
    // would do the opposite.
    const KstvDataObject* sample = m_pages.isEmpty() ? nullptr : m_pages.first();
    const bool numeric = sample ? sample->keyIsNumber(key) : KstvDataObject::isNumber(key);
    m_pageSort = SortDescriptor { key, ascending, numeric ? SortNatural : SortCaseInsensitive };
    RecordSorter::sort(m_visible, key, ascending,
        numeric ? RecordSorter::Comparison::Natural : RecordSorter::Comparison::CaseInsensitiveText, m_display.values(),
        pageSortValue());
    Q_EMIT pagesChanged();
}

void SEOManager::applyImageSort()
{
    if (!m_imageSort)
        return;
    const SortDescriptor sort = *m_imageSort;
    auto sortList = [&sort](QList<KstvLinkInstance*>& images) {
        // Stable, so images with equal texts keep their earlier order: sorting by alt text and
        // then by page leaves each page's images in alt text order. The comparison uses the text
        // as shown, without the marker. Descending order asks for greater than zero and not for
        // the opposite of ascending, because equal items must compare false both ways.
        std::stable_sort(images.begin(), images.end(), [&sort](const KstvLinkInstance* a, const KstvLinkInstance* b) {
            const int order = imageCellText(*a, sort.key).compare(imageCellText(*b, sort.key), Qt::CaseInsensitive);
            return sort.ascending ? order < 0 : order > 0;
        });
    };
    // The cached list holds its own sequence of pointers and has to be sorted as well. If it is
    // not built yet, it will take over the order of m_images.
    if (m_images)
        sortList(*m_images);
    if (m_imagesWithoutAlt)
        sortList(*m_imagesWithoutAlt);
}

// The images tab answers without looking at the row. On the other tabs a missing row, or one past
// the end, does nothing, and the filter for stuffed keywords leads to the analysis instead of the
// inspector.
SEOManager::DoubleClick SEOManager::doubleClickAction(std::optional<int> row) const
{
    if (m_tab == Tab::Images)
        return DoubleClick::ImagePreview;
    if (!row || !pageAtRow(*row))
        return DoubleClick::Nothing;
    return m_tag == SeoFilter::KeywordStuffed ? DoubleClick::KeywordAnalysis : DoubleClick::PageInspector;
}

QString SEOManager::validatorAddress(const QString& pageUrl)
{
    // The page address is a query value: its own "&", "#" and "?" must not end or split it.
    return QString::fromLatin1(TableWriter::validatorCheckUrl) + QStringLiteral("?uri=")
        + QString::fromLatin1(QUrl::toPercentEncoding(pageUrl));
}

SEOManager::Table SEOManager::tableOfTab(Tab tab)
{
    switch (tab) {
    case Tab::Images:
        return Table::Images;
    case Tab::MetaData:
        return Table::MetaData;
    case Tab::Main:
        break;
    }
    return Table::Main;
}

SEOManager::Table SEOManager::frontTable() const { return tableOfTab(m_tab); }

// The main and metadata tables are two sets of columns over the same visible pages, so they share
// one count.
qint64 SEOManager::rowCountOf(Table table)
{
    return table == Table::Images ? qint64(shownImages().size()) : qint64(m_visible.size());
}

// A row that no longer exists gives an empty cell, so an export still gets a text for each cell it
// asks for.
QString SEOManager::cellOfRow(Table table, qint64 row, const QString& key)
{
    if (table == Table::Images) {
        const KstvLinkInstance* image = getnthVisibleImage(int(row));
        return image ? imageCellText(*image, key) : QString();
    }
    const KstvUrl* page = pageAtRow(int(row));
    return page ? pageCellText(*page, key) : QString();
}

// Exports the table of the front tab as shown, with its filter, order, visible columns and
// occurrence counts.
QString SEOManager::exportSEOAsCSV()
{
    const Table table = frontTable();
    const QList<TableColumn> columns = visibleColumns(layout(table));
    qint64 rows = rowCountOf(table);
    // The cap is set before the progress is created, so the progress runs to the number of rows
    // really written.
    if (writerOptions().sampleReports)
        rows = std::min(rows, sampleRows);
    ExportProgress progress(*this, rows);
    return TableWriter::collectText([&](QIODevice& out) {
        return TableWriter::writeCsvRows(
            titlesOf(columns), rows,
            [&](qint64 row, int column) {
                // The callback runs once per cell, so progress is reported at the first column
                // alone: 500 rows of 12 columns make 6000 calls but 500 reports.
                if (column == 0)
                    progress.rowDone(row);
                return cellOfRow(table, row, columns[column].identifier);
            },
            out);
    });
}

// Takes rows and cells the same way as the CSV export, but without the sample cap. The style block
// goes in front of the table because exportPage is given both as one text.
QString SEOManager::exportSEOAsHTML()
{
    const Table table = frontTable();
    const QList<TableColumn> columns = visibleColumns(layout(table));
    const qint64 rows = rowCountOf(table);
    ExportProgress progress(*this, rows);
    const QString html = TableWriter::collectText([&](QIODevice& out) {
        return TableWriter::writeHtmlRows(
            columns, rows,
            [&](qint64 row, int column) {
                if (column == 0)
                    progress.rowDone(row);
                return cellOfRow(table, row, columns[column].identifier);
            },
            out, TableWriter::HtmlLinks::WhenTextIsAddress);
    });
    return TableWriter::exportPage(QStringLiteral("Data Export from Kestrovan"), seoExportStyleBlock() + html);
}

// Writes the main layout whatever tab is in front. A failure is logged here and also returned, so
// the caller can still react to it.
Result<void> SEOManager::exportSEOAsCSVAndSaveTo(const QString& path)
{
    Result<void> written = saveCSVUsingTableView(m_mainLayout, path);
    if (!written) {
        Log::line(1,
            QStringLiteral("Error writing SEO: %1\nSuggest: %2\nReason: %3")
                .arg(QStringLiteral("The SEO file could not be saved."),
                    QStringLiteral("Check that the folder exists and that you may write to it."),
                    written.error().message));
    }
    return written;
}

// Builds a report for one tag from the whole collection, without regard to the view's term or
// sort. It uses every column of the main layout, hidden ones too, and plain field texts, so no
// occurrence counts appear in it. An unknown tag and a tag that no page passes both return an
// empty string.
QString SEOManager::exportSEOAsCSVFilteredFor(int tag)
{
    if (!SeoFilter::hasRule(tag))
        return QString();
    // The report's tag stands in for the pop-up only here: the view keeps its own selection.
    const int shownTag = m_tag;
    // The filter builder reads m_tag to decide which group table to fetch, so the tag is swapped
    // around that one call. It is put back at once and no signal is sent, so the views do not
    // notice.
    m_tag = tag;
    const SeoFilter filter = currentFilter();
    m_tag = shownTag;
    QList<const KstvUrl*> passing;
    for (const KstvUrl* page : std::as_const(m_pages)) {
        if (filter.passes(tag, *page))
            passing.append(page);
    }
    if (passing.isEmpty())
        return QString();
    const QList<TableColumn>& columns = m_mainLayout.columns();
    return TableWriter::collectText([&](QIODevice& out) {
        return TableWriter::writeCsvRows(
            titlesOf(columns), passing.size(),
            [&](qint64 row, int column) { return pageFieldText(*passing[row], columns[column].identifier); }, out);
    });
}

// Works on the full image list and not on the cached one, because its length rule differs from the
// one isWithoutAlt applies.
QString SEOManager::getImagesWithoutAltTextCSV()
{
    QList<const KstvLinkInstance*> images;
    if (m_images) {
        for (const KstvLinkInstance* image : std::as_const(*m_images)) {
            // An alt text "ab" after the marker and its space is the marker's length plus 1 plus
            // 2, exactly the limit, and is listed. With "abc" it is one over and left out.
            if (image->linkText().size() <= shortAltTextLength)
                images.append(image);
        }
    }
    if (images.isEmpty())
        return QString();
    const QList<TableColumn>& columns = m_imagesLayout.columns();
    return TableWriter::collectText([&](QIODevice& out) {
        return TableWriter::writeCsvRows(
            titlesOf(columns), images.size(),
            [&](qint64 row, int column) {
                const KstvLinkInstance& image = *images[row];
                const QString& key = columns[column].identifier;
                // The link text goes out as stored, with its marker, unlike the cells of the view.
                if (key == QLatin1String("linktext"))
                    return image.linkText();
                // The image record knows nothing of the page it is on; the occurrence does.
                if (key == QLatin1String("onpageurl"))
                    return image.getOnPageUrl();
                // An occurrence without a target record gives an empty cell for the remaining
                // keys.
                return image.target() ? image.target()->getFieldByName(key, m_display.values()) : QString();
            },
            out);
    });
}

Result<void> SEOManager::saveExport(const QString& path, const QString& text, ExportFormat format)
{
    Result<void> written = AppPaths::writeFileAtomically(path, text.toUtf8());
    // The CSV names its file by address, the page by its name; only the CSV says it succeeded.
    const QString where = format == ExportFormat::Csv ? QUrl::fromLocalFile(path).toString() : path;
    if (!written)
        Log::line(1, QStringLiteral("Unsuccessful exporting data to %1\n").arg(where));
    else if (format == ExportFormat::Csv)
        Log::line(0, QStringLiteral("Successful saving data to %1\n").arg(where));
    return written;
}

// The images layout reports no rows, because getnthVisibleItem hands out pages and could not
// supply an image occurrence.
std::int64_t SEOManager::numberOfRowsInTableView(const TableLayout& table)
{
    return table.getQBIdentifier() == m_imagesLayout.getQBIdentifier() ? 0 : std::int64_t(m_visible.size());
}

// Indexes the same list that numberOfRowsInTableView counts, so every index below that count has a
// record; others give null.
KstvDataObject* SEOManager::getnthVisibleItem(std::int64_t index)
{
    if (index < 0 || std::size_t(index) >= m_visible.size())
        return nullptr;
    return m_visible[std::size_t(index)];
}

// The cast relies on the record being one that getnthVisibleItem returned, which is a page. The
// text is the one shown in the view, occurrence counts included.
QString SEOManager::tableViewCellText(
    const TableLayout&, const KstvDataObject& record, const QString& identifier, const ModelSettings&) const
{
    return pageCellText(static_cast<const KstvUrl&>(record), identifier);
}

#include "moc_SEOManager.cpp"
