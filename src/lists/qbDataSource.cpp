/*
 * Keeps an ordered list of record pointers and, beside it, a lazily built view of the rows that
 * tables display; look-ups, sorts and exports are answered from these two. Adding a record extends
 * both, while replacing, deleting or swapping changes only the collection, so an existing view
 * keeps its rows until it is dropped. Methods ending in Locked expect the caller to hold the lock.
 * That lock is not recursive, so a method that takes it must not be called while it is held.
 * Exports go through TableWriter, either collected into a string or streamed to a device or file.
 */
#include "lists/qbDataSource.h"

#include "lists/HeadlessProgressIndicator.h"
#include "lists/ListModelView.h"
#include "lists/RecordSorter.h"
#include "lists/TableWriter.h"
#include "model/KstvDataObject.h"
#include "platform/Defaults.h"

#include <QBuffer>
#include <QSaveFile>

#include <algorithm>
#include <limits>

qbDataSource::qbDataSource() = default;

qbDataSource::~qbDataSource() = default;

void qbDataSource::add(KstvDataObject* record)
{
    // Walks of the collection call methods on its entries without a null test, so a null must not
    // get in.
    if (!record)
        return;
    std::lock_guard lock(m_lock);
    // Read before the append, so it is the new record's own index: with 3 records already held it
    // is 3.
    const std::size_t position = m_collection.size();
    m_collection.push_back(record);
    if (m_view)
        m_view->push_back(record);
    // emplace keeps an existing entry, so the indexes keep answering the first occurrence.
    if (m_idIndex)
        m_idIndex->emplace(record->getID(), position);
    if (m_positionIndex)
        m_positionIndex->emplace(record, position);
}

// Entries are taken as they come, without the null test of add(), so the caller must pass none. An
// existing view goes on listing the earlier records until it is dropped.
void qbDataSource::setCollection(std::vector<KstvDataObject*> records)
{
    std::lock_guard lock(m_lock);
    m_collection = std::move(records);
    dropIndexesLocked();
}

void qbDataSource::clear()
{
    // Declared outside the locked block so that it outlives the lock guard; the swap below only
    // moves the pointers here, and the last references go when the method returns.
    std::vector<std::shared_ptr<void>> retained;
    {
        std::lock_guard lock(m_lock);
        m_collection = {};
        dropViewLocked();
        dropIndexesLocked();
        retained.swap(m_retained);
        m_highestId.store(0, std::memory_order_relaxed);
    }
    // Retained objects are released outside the lock: their destructors may call back.
}

void qbDataSource::reloadData()
{
    if (m_tableView)
        m_tableView->reloadData();
}

void qbDataSource::deleteItem(const KstvDataObject* record)
{
    std::lock_guard lock(m_lock);
    // Shifts the kept pointers forward and returns the new end: removing A from A, B, A, C leaves
    // B, C. When nothing matched, the indexes are still right and are kept.
    const auto end = std::remove(m_collection.begin(), m_collection.end(), record);
    if (end == m_collection.end())
        return;
    m_collection.erase(end, m_collection.end());
    dropIndexesLocked();
}

void qbDataSource::deleteKey(const QString&) { }

void qbDataSource::remove(KstvDataObject*) { }

std::int64_t qbDataSource::getCount() const
{
    std::lock_guard lock(m_lock);
    return std::int64_t(m_collection.size());
}

KstvDataObject* qbDataSource::getFirstItem() const
{
    std::lock_guard lock(m_lock);
    return m_collection.empty() ? nullptr : m_collection.front();
}

KstvDataObject* qbDataSource::getItemById(std::int64_t id) const
{
    // Ids are 32-bit, so a wider value can match no record. Without this test the cast could turn
    // 4294967297 into 1 and find the wrong one.
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    const auto wanted = std::int32_t(id);
    std::lock_guard lock(m_lock);
    if (!m_idIndex)
        buildIdIndexLocked();
    if (const auto found = m_idIndex->find(wanted); found != m_idIndex->end()) {
        KstvDataObject* record = m_collection[found->second];
        // The index holds the id a record had when it was indexed, so a hit counts only if the
        // record still has that id.
        if (record->getID() == wanted)
            return record;
    }
    // Records do not tell the model when they are renumbered, so a miss or a stale hit is
    // settled by a walk, and the index is rebuilt when the walk finds the index was wrong.
    for (KstvDataObject* record : m_collection) {
        if (record->getID() == wanted) {
            // Only dropped here; the next look-up by id builds it again from the current ids.
            m_idIndex.reset();
            return record;
        }
    }
    return nullptr;
}

KstvDataObject* qbDataSource::getNextItem(const KstvDataObject* record) const
{
    std::lock_guard lock(m_lock);
    if (!m_positionIndex)
        buildPositionIndexLocked();
    const auto found = m_positionIndex->find(record);
    // With 3 records, the last is at position 2, and 2 + 1 reaches the size, so there is no next
    // one.
    if (found == m_positionIndex->end() || found->second + 1 >= m_collection.size())
        return nullptr;
    return m_collection[found->second + 1];
}

KstvDataObject* qbDataSource::getnthItem(std::int64_t index) const
{
    std::lock_guard lock(m_lock);
    // The sign is tested first, because a negative index cast to unsigned would become a huge
    // number.
    if (index < 0 || std::uint64_t(index) >= m_collection.size())
        return nullptr;
    return m_collection[std::size_t(index)];
}

std::int64_t qbDataSource::getNumberVisible()
{
    std::lock_guard lock(m_lock);
    ensureViewLocked();
    return std::int64_t(m_view->size());
}

KstvDataObject* qbDataSource::getnthVisibleItem(std::int64_t index)
{
    std::lock_guard lock(m_lock);
    ensureViewLocked();
    if (index < 0 || std::uint64_t(index) >= m_view->size())
        return nullptr;
    return (*m_view)[std::size_t(index)];
}

void qbDataSource::swopWith(const KstvDataObject* first, const KstvDataObject* second)
{
    std::lock_guard lock(m_lock);
    const auto a = std::find(m_collection.begin(), m_collection.end(), first);
    const auto b = std::find(m_collection.begin(), m_collection.end(), second);
    if (a == m_collection.end() || b == m_collection.end())
        return;
    std::iter_swap(a, b);
    // Both indexes store positions, and two of those have just changed. The order of the view is
    // separate and stays as it was.
    dropIndexesLocked();
}

std::vector<KstvDataObject*> qbDataSource::getSortedAndFilteredArray()
{
    std::lock_guard lock(m_lock);
    ensureViewLocked();
    return *m_view;
}

void qbDataSource::invalidateSortedAndFilteredArray()
{
    std::lock_guard lock(m_lock);
    dropViewLocked();
}

void qbDataSource::forEachVisible(const std::function<void(KstvDataObject*)>& visit)
{
    std::lock_guard lock(m_lock);
    ensureViewLocked();
    for (KstvDataObject* record : *m_view)
        visit(record);
}

void qbDataSource::forEachInCollection(const std::function<void(KstvDataObject*)>& visit) const
{
    std::lock_guard lock(m_lock);
    for (KstvDataObject* record : m_collection)
        visit(record);
}

void qbDataSource::sortByColumnAscendingWithOptions(const QString& key, bool ascending, std::int32_t options)
{
    // SortNone and unknown values end here, before a view is created or reordered.
    if (options != SortCaseInsensitive && options != SortNatural)
        return;
    const auto comparison
        = options == SortNatural ? RecordSorter::Comparison::Natural : RecordSorter::Comparison::CaseInsensitiveText;

    // Sort a snapshot outside the lock so appends from other threads are not held up for the
    // length of a sort, then splice back what arrived meanwhile.
    std::vector<KstvDataObject*> rows;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_lock);
        if (!m_view) {
            // A sort shows every record, visible or not, unlike a view built on demand.
            m_view = m_collection;
            ++m_viewGeneration;
        }
        rows = *m_view;
        generation = m_viewGeneration;
    }
    const std::size_t sortedCount = rows.size();
    // writerOptions() takes the lock itself, which is one more reason why this call must stay
    // outside the locked blocks.
    RecordSorter::sort(rows, key, ascending, comparison, writerOptions().display);

    std::lock_guard lock(m_lock);
    if (!m_view || generation != m_viewGeneration)
        return; // The view was dropped or replaced meanwhile; the sorted snapshot is stale.
    // While the generation is unchanged, the view can only have grown at its end. If 5 rows were
    // sorted and 2 arrived meanwhile, the view holds 7, and the rows from offset 5 on are put
    // after the sorted 5.
    rows.insert(rows.end(), m_view->begin() + std::ptrdiff_t(sortedCount), m_view->end());
    *m_view = std::move(rows);
}

void qbDataSource::sortByColumnUsingDescriptor(const SortDescriptor& descriptor)
{
    {
        std::lock_guard lock(m_lock);
        // Builds the view from visible records first; otherwise the sort would fill a missing view
        // with the whole collection. The inner block releases the lock before the sort takes it
        // again.
        ensureViewLocked();
    }
    sortByColumnAscendingWithOptions(descriptor.key, descriptor.ascending, descriptor.comparison);
}

qbDataSource::SortOption qbDataSource::sortOptionForKey(const QString& key) const
{
    const KstvDataObject* sample = nullptr;
    {
        std::lock_guard lock(m_lock);
        if (!m_collection.empty())
            sample = m_collection.front();
    }
    // A row class may number keys the base does not (the page-speed record does), so ask a row.
    const bool isDate = sample ? sample->keyIsDate(key) : KstvDataObject::isDate(key);
    // Dates are tested before numbers, so a key that counts as both is left unsorted.
    if (isDate)
        return SortNone;
    const bool isNumber = sample ? sample->keyIsNumber(key) : KstvDataObject::isNumber(key);
    return isNumber ? SortNatural : SortCaseInsensitive;
}

QString qbDataSource::truncateURLByAddingElipsisInMiddle(const QString& text) const
{
    if (text.size() <= 50)
        return text;
    // The result is 23 + 3 + 27 = 53 characters whatever the input length; a text of 80 loses the
    // 30 in its middle.
    return text.left(23) + QStringLiteral("...") + text.right(27);
}

std::optional<QColor> qbDataSource::tableViewLabelColorForRow(const TableLayout&, int) const
{
    // A colour that is present but fully transparent, which differs from the empty optional that
    // stands for no colour.
    return QColor(Qt::transparent);
}

std::int64_t qbDataSource::numberOfRowsInTableView(const TableLayout&) { return getNumberVisible(); }

QString qbDataSource::tableViewCellText(
    const TableLayout&, const KstvDataObject& record, const QString& identifier, const ModelSettings& display) const
{
    return record.getFieldByName(identifier, display);
}

// The view alone does not settle this: it can hold records whose flag is off, through add(),
// through a sort that started without a view, or because the flag changed after the view was
// built.
bool qbDataSource::tableViewShowsRecord(const KstvDataObject& record) const { return record.getVisible(); }

QString qbDataSource::getDataAsHTMLusingTableView(const TableLayout& table)
{
    return TableWriter::collectText([&](QIODevice& out) { return TableWriter::writeHtmlForTable(*this, table, out); });
}

QString qbDataSource::getDataAsHTMLusingOutlineView(const OutlineExportSource& outline)
{
    return TableWriter::collectText(
        [&](QIODevice& out) { return TableWriter::writeHtmlForOutline(*this, outline, out); });
}

QString qbDataSource::getDataAsCSVUsingTableView(const TableLayout& table)
{
    // Uses the same writer as the device and file exports below, which also hand the writer's
    // Result back to the caller.
    return TableWriter::collectText([&](QIODevice& out) { return TableWriter::writeCsvForTable(*this, table, out); });
}

QString qbDataSource::getDataAsCSVusingOutlineView(const OutlineExportSource& outline)
{
    return TableWriter::collectText(
        [&](QIODevice& out) { return TableWriter::writeCsvForOutline(*this, outline, out); });
}

Result<void> qbDataSource::writeCSVUsingTableView(const TableLayout& table, QIODevice& device)
{
    return TableWriter::writeCsvForTable(*this, table, device);
}

Result<void> qbDataSource::saveCSVUsingTableView(const TableLayout& table, const QString& path)
{
    // QSaveFile writes to a temporary file and puts it in place of the target on commit, so a
    // failed export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorKind::Io, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (Result<void> written = TableWriter::writeCsvForTable(*this, table, file); !written) {
        file.cancelWriting();
        return written;
    }
    // Checked as well, because writing out the last data or replacing the target can still fail
    // after every row was written.
    if (!file.commit())
        return makeError(ErrorKind::Io, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

void qbDataSource::retainObject(std::shared_ptr<void> object)
{
    std::lock_guard lock(m_lock);
    // A shared_ptr<void> keeps the deleter of the type it was made from, so the object is
    // destroyed properly although its type is not known here.
    m_retained.push_back(std::move(object));
}

std::size_t qbDataSource::retainedCount() const
{
    std::lock_guard lock(m_lock);
    return m_retained.size();
}

TableWriterOptions qbDataSource::writerOptions() const
{
    {
        std::lock_guard lock(m_lock);
        if (m_writerOptions)
            return *m_writerOptions;
    }
    // Reached only when no options were set. The defaults are read afresh on each call and outside
    // the lock, so a changed setting applies to the next export or sort.
    return TableWriterOptions::fromUserDefaults(Defaults::shared());
}

void qbDataSource::setWriterOptions(TableWriterOptions options)
{
    std::lock_guard lock(m_lock);
    m_writerOptions = std::move(options);
}

std::unique_ptr<DidovevProgressIndicator> qbDataSource::makeProgressIndicator() const
{
    // An empty function counts as unset, so passing one to the setter brings back the headless
    // indicator.
    if (m_progressFactory)
        return m_progressFactory();
    return std::make_unique<HeadlessProgressIndicator>();
}

void qbDataSource::setProgressIndicatorFactory(std::function<std::unique_ptr<DidovevProgressIndicator>()> factory)
{
    m_progressFactory = std::move(factory);
}

void qbDataSource::ensureViewLocked()
{
    if (m_view)
        return;
    std::vector<KstvDataObject*> view;
    view.reserve(m_collection.size());
    for (KstvDataObject* record : m_collection) {
        if (record->getVisible())
            view.push_back(record);
    }
    m_view = std::move(view);
    // Counts a build as well as a drop. If a sort took its snapshot at generation 1, a drop makes
    // it 2 and a rebuild 3, so the sort sees that the present view is not the one it copied.
    ++m_viewGeneration;
}

void qbDataSource::dropViewLocked()
{
    m_view.reset();
    ++m_viewGeneration;
}

void qbDataSource::dropIndexesLocked()
{
    m_idIndex.reset();
    m_positionIndex.reset();
}

void qbDataSource::buildIdIndexLocked() const
{
    std::unordered_map<std::int32_t, std::size_t> index;
    index.reserve(m_collection.size());
    // emplace ignores an id that is already there, so the first occurrence wins: ids 7, 3, 7 give
    // 7 at position 0 and 3 at position 1.
    for (std::size_t i = 0; i < m_collection.size(); ++i)
        index.emplace(m_collection[i]->getID(), i);
    m_idIndex = std::move(index);
}

void qbDataSource::buildPositionIndexLocked() const
{
    std::unordered_map<const KstvDataObject*, std::size_t> index;
    index.reserve(m_collection.size());
    for (std::size_t i = 0; i < m_collection.size(); ++i)
        index.emplace(m_collection[i], i);
    m_positionIndex = std::move(index);
}
