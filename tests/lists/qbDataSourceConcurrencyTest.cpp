#include "lists/qbDataSource.h"

#include "TestRow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int rowCount = 20000;

// Rows made before the worker starts, so the only shared state is the model itself.
std::vector<TestRow> makeRows()
{
    std::vector<TestRow> rows(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        rows[std::size_t(i)].setID(i + 1);
        rows[std::size_t(i)].setVisible(i % 3 != 0);
        rows[std::size_t(i)].number(QStringLiteral("distancefromhome"), double((i * 7919) % 1000));
        rows[std::size_t(i)].text(QStringLiteral("status"), QStringLiteral("status %1").arg(i % 17));
    }
    return rows;
}

// Spreads the appends out so they overlap the main thread's work instead of finishing in a burst.
void appendSlowly(qbDataSource& model, std::vector<TestRow>& rows, std::atomic<bool>& done)
{
    int added = 0;
    for (TestRow& row : rows) {
        model.add(&row);
        if (++added % 64 == 0)
            std::this_thread::yield();
    }
    done = true;
}

}

// Appends from a worker thread while the main thread sorts, filters and walks: nothing is lost,
// nothing is duplicated, and (under ThreadSanitizer) no access races.
TEST(qbDataSourceConcurrency, AppendsWhileMainThreadSortsAndWalks)
{
    std::vector<TestRow> rows = makeRows();
    qbDataSource model;
    std::atomic<bool> done { false };
    std::thread worker([&] { appendSlowly(model, rows, done); });

    int rounds = 0;
    while (!done || rounds < 3) {
        ++rounds;
        model.sortByColumnAscendingWithOptions(
            QStringLiteral("distancefromhome"), rounds % 2 == 0, qbDataSource::SortNatural);
        std::int64_t walked = 0;
        model.forEachVisible([&walked](KstvDataObject* record) { walked += record->getID() > 0; });
        EXPECT_LE(walked, rowCount);
        const std::int64_t visible = model.getNumberVisible();
        if (visible > 0) {
            EXPECT_NE(model.getnthVisibleItem(visible - 1), nullptr);
        }
        if (KstvDataObject* first = model.getFirstItem())
            model.getNextItem(first);
        model.getItemById(rounds);
        model.invalidateSortedAndFilteredArray();
        model.sortByColumnAscendingWithOptions(QStringLiteral("status"), true, qbDataSource::SortCaseInsensitive);
    }
    worker.join();

    EXPECT_EQ(model.getCount(), rowCount);
    model.invalidateSortedAndFilteredArray();
    EXPECT_EQ(model.getNumberVisible(), rowCount - (rowCount + 2) / 3);
    for (int id = 1; id <= rowCount; id += 101)
        EXPECT_EQ(model.getItemById(id), &rows[std::size_t(id - 1)]);
}

// A view that exists while appends arrive gets every appended record exactly once, even when
// sorts splice their result back in between appends.
TEST(qbDataSourceConcurrency, SortsKeepEveryAppendInTheView)
{
    std::vector<TestRow> rows = makeRows();
    qbDataSource model;
    EXPECT_EQ(model.getNumberVisible(), 0);
    std::atomic<bool> done { false };
    std::thread worker([&] { appendSlowly(model, rows, done); });
    int rounds = 0;
    while (!done || rounds < 2) {
        ++rounds;
        model.sortByColumnAscendingWithOptions(QStringLiteral("distancefromhome"), true, qbDataSource::SortNatural);
    }
    worker.join();

    const std::vector<KstvDataObject*> view = model.getSortedAndFilteredArray();
    ASSERT_EQ(view.size(), std::size_t(rowCount));
    const std::set<KstvDataObject*> distinct(view.begin(), view.end());
    EXPECT_EQ(distinct.size(), std::size_t(rowCount));
}
