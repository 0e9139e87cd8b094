#pragma once

#include "lists/TableLayout.h"
#include "lists/TableWriterOptions.h"
#include "platform/Result.h"

#include <QColor>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class DidovevProgressIndicator;
class KstvDataObject;
class ListModelView;
class OutlineExportSource;
class QIODevice;

/// The base list model behind result tables, outlines and the managers that own a list of rows:
/// an ordered collection of records plus a cached view of the visible ones that tables show and
/// sort.
///
/// Ownership: the model never owns its records. It holds plain pointers to records owned
/// elsewhere (the scan keeps every record of a scan alive together), and the same record may sit
/// in several models. Whoever frees records clears the models that hold them first.
///
/// Threads: add() may be called from any thread. Every other operation belongs to the main
/// thread, but all of them, and every build and walk of the collection and the view, run under
/// one lock, so appends never race with sorting, filtering or walking. Callbacks passed to the
/// forEach walks run under that lock and must not call back into the model.
class qbDataSource {
public:
    /// The comparisons sortByColumnAscendingWithOptions() understands.
    enum SortOption : std::int32_t {
        /// Values compared as text, ignoring letter case.
        SortCaseInsensitive = 0,
        /// The values' own ordering: numbers by value, dates by time, texts by plain comparison.
        SortNatural = 1,
        /// Date columns: the order is left as it is.
        SortNone = 2,
    };

    /// A sort request as a column header hands it over.
    struct SortDescriptor {
        QString key;
        bool ascending = true;
        SortOption comparison = SortCaseInsensitive;
    };

    qbDataSource();
    qbDataSource(const qbDataSource&) = delete;
    qbDataSource& operator=(const qbDataSource&) = delete;
    virtual ~qbDataSource();

    /// Appends a record to the collection and, when a view exists, to the view's end whatever
    /// its visibility. Safe from any thread.
    virtual void add(KstvDataObject* record);

    /// Makes the collection a copy of the given records (the records themselves are shared). The
    /// view is left as it is.
    virtual void setCollection(std::vector<KstvDataObject*> records);

    /// Empties the collection, drops the view and the retained objects and resets the highest id.
    virtual void clear();

    /// Asks the connected view to redraw.
    virtual void reloadData();

    /// Removes every occurrence of the record from the collection; the view is not touched.
    void deleteItem(const KstvDataObject* record);

    /// Does nothing here; subclasses that index records by key remove one.
    virtual void deleteKey(const QString& key);

    /// Does nothing here.
    virtual void remove(KstvDataObject* record);

    /// Size of the collection.
    virtual std::int64_t getCount() const;

    KstvDataObject* getFirstItem() const;

    /// The first record, in collection order, whose id equals `id`; null when there is none.
    /// Found through an index; only an id missing from the index costs a walk of the collection
    /// (records renumbered after they were added are found that way).
    KstvDataObject* getItemById(std::int64_t id) const;

    /// The record after the first occurrence of `record` in the collection; null when the record
    /// is last or absent.
    KstvDataObject* getNextItem(const KstvDataObject* record) const;

    /// The record at `index` of the collection; null outside the collection.
    KstvDataObject* getnthItem(std::int64_t index) const;

    /// Size of the view, building the view first when there is none.
    std::int64_t getNumberVisible();

    /// The record at `index` of the view (built first when there is none); null outside it.
    virtual KstvDataObject* getnthVisibleItem(std::int64_t index);

    /// Exchanges the first occurrences of two records of the collection; nothing when either is
    /// absent.
    void swopWith(const KstvDataObject* first, const KstvDataObject* second);

    /// A copy of the view, built first when there is none. Costs a pass over the view: tables
    /// read their rows through getNumberVisible() and getnthVisibleItem() instead.
    std::vector<KstvDataObject*> getSortedAndFilteredArray();

    /// Drops the view; the next request builds it again from the records' visibility flags.
    void invalidateSortedAndFilteredArray();

    /// Calls `visit` for each record of the view in display order (building the view first),
    /// under the collection lock.
    void forEachVisible(const std::function<void(KstvDataObject*)>& visit);

    /// Calls `visit` for each record of the collection in order, under the collection lock.
    void forEachInCollection(const std::function<void(KstvDataObject*)>& visit) const;

    /// Sorts the view by a column key. Without a view, the view first becomes the whole
    /// collection, visible or not. Records appended while sorting stay at the view's end.
    void sortByColumnAscendingWithOptions(const QString& key, bool ascending, std::int32_t options);

    /// Sorts the view (built first when there is none) as the descriptor says.
    void sortByColumnUsingDescriptor(const SortDescriptor& descriptor);

    /// The comparison a column-header click uses for `key`, asked of the rows' own class.
    SortOption sortOptionForKey(const QString& key) const;

    /// A display form of a long URL: beyond 50 characters, the first 23, "..." and the last 27.
    virtual QString truncateURLByAddingElipsisInMiddle(const QString& text) const;

    /// The colour of a row in `table`; none for no colour. The base answers the clear colour.
    virtual std::optional<QColor> tableViewLabelColorForRow(const TableLayout& table, int row) const;

    /// Rows of a flat table showing this model; subclasses answer their own count.
    virtual std::int64_t numberOfRowsInTableView(const TableLayout& table);

    /// The text a flat table shows in a cell, which its HTML export writes: the record's column-key
    /// text unless a model shows something else there.
    virtual QString tableViewCellText(const TableLayout& table, const KstvDataObject& record, const QString& identifier,
        const ModelSettings& display) const;
    /// Whether a flat table's HTML export writes the record's row: by default while the record's
    /// visibility flag is on. A model whose rows are its own list (not filtered by that flag)
    /// answers YES.
    virtual bool tableViewShowsRecord(const KstvDataObject& record) const;

    /// HTML table fragment of what the table shows.
    virtual QString getDataAsHTMLusingTableView(const TableLayout& table);
    /// HTML table fragment of the rows an outline shows.
    virtual QString getDataAsHTMLusingOutlineView(const OutlineExportSource& outline);
    /// CSV text of what the table shows.
    virtual QString getDataAsCSVUsingTableView(const TableLayout& table);
    /// CSV text of the rows an outline shows.
    virtual QString getDataAsCSVusingOutlineView(const OutlineExportSource& outline);

    /// Streams the CSV of a flat table to a device in chunks, for exports too big to hold twice.
    Result<void> writeCSVUsingTableView(const TableLayout& table, QIODevice& device);
    /// Writes the CSV of a flat table to a file, replacing it only when complete.
    Result<void> saveCSVUsingTableView(const TableLayout& table, const QString& path);

    /// The view this model feeds (not owned).
    ListModelView* getTableView() const { return m_tableView; }
    void setTableView(ListModelView* view) { m_tableView = view; }

    /// Keeps an object (an inspector window and the like) alive until clear().
    void retainObject(std::shared_ptr<void> object);
    std::size_t retainedCount() const;

    std::int32_t getHighestId() const { return m_highestId.load(std::memory_order_relaxed); }
    void setHighestId(std::int32_t id) { m_highestId.store(id, std::memory_order_relaxed); }

    /// The settings the writers obey: those set by setWriterOptions(), else the user defaults
    /// "sampleReports" and "verbosity" as they are at the moment of the call.
    virtual TableWriterOptions writerOptions() const;
    void setWriterOptions(TableWriterOptions options);

    /// Makes the progress window of outline exports; by default a headless one.
    virtual std::unique_ptr<DidovevProgressIndicator> makeProgressIndicator() const;
    void setProgressIndicatorFactory(std::function<std::unique_ptr<DidovevProgressIndicator>()> factory);

private:
    void ensureViewLocked();
    void dropIndexesLocked();
    void buildIdIndexLocked() const;
    void buildPositionIndexLocked() const;
    void dropViewLocked();

    mutable std::mutex m_lock;
    std::vector<KstvDataObject*> m_collection;
    std::optional<std::vector<KstvDataObject*>> m_view;
    // Bumped whenever the view is dropped or replaced, so a sort done outside the lock can tell
    // whether its snapshot is still the view.
    std::uint64_t m_viewGeneration = 0;

    // Lazily built look-ups: first position of each id and of each record. add() keeps them
    // current; anything that reorders or removes drops them.
    mutable std::optional<std::unordered_map<std::int32_t, std::size_t>> m_idIndex;
    mutable std::optional<std::unordered_map<const KstvDataObject*, std::size_t>> m_positionIndex;

    std::vector<std::shared_ptr<void>> m_retained;
    ListModelView* m_tableView = nullptr;
    std::atomic<std::int32_t> m_highestId { 0 };
    std::optional<TableWriterOptions> m_writerOptions;
    std::function<std::unique_ptr<DidovevProgressIndicator>()> m_progressFactory;
};
