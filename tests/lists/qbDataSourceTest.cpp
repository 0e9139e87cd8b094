#include "lists/qbDataSource.h"
#include "lists/ListModelView.h"

#include "TestRow.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <deque>
#include <limits>

namespace {

// Rows owned by the test, added to a model in order.
struct Fixture {
    std::deque<TestRow> rows;
    qbDataSource model;

    TestRow& add(std::int32_t id = 0, bool visible = true)
    {
        TestRow& row = rows.emplace_back(id);
        row.setVisible(visible);
        model.add(&row);
        return row;
    }
};

std::vector<std::int32_t> ids(const std::vector<KstvDataObject*>& records)
{
    std::vector<std::int32_t> result;
    for (const KstvDataObject* record : records)
        result.push_back(record->getID());
    return result;
}

using Ids = std::vector<std::int32_t>;

}

// A new or cleared model answers nothing for every kind of access.
TEST(qbDataSource, EmptyModelAnswersNothing)
{
    Fixture f;
    TestRow stranger(1);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(f.model.getCount(), 0);
        EXPECT_EQ(f.model.getFirstItem(), nullptr);
        EXPECT_EQ(f.model.getnthItem(0), nullptr);
        EXPECT_EQ(f.model.getItemById(0), nullptr);
        EXPECT_EQ(f.model.getNextItem(&stranger), nullptr);
        EXPECT_EQ(f.model.getnthVisibleItem(0), nullptr);
        EXPECT_EQ(f.model.getNumberVisible(), 0);
        f.add(3);
        f.model.setHighestId(9);
        f.model.retainObject(std::make_shared<int>(1));
        f.model.clear();
        EXPECT_EQ(f.model.getHighestId(), 0);
        EXPECT_EQ(f.model.retainedCount(), 0u);
    }
}

// Index, id and successor access, including bounds and the first of duplicate ids.
TEST(qbDataSource, AccessByIndexIdAndSuccessor)
{
    Fixture f;
    TestRow& first = f.add(10);
    TestRow& second = f.add(20);
    TestRow& duplicate = f.add(10);
    TestRow& last = f.add(30, false);
    TestRow stranger(40);

    EXPECT_EQ(f.model.getCount(), 4);
    EXPECT_EQ(f.model.getFirstItem(), &first);
    EXPECT_EQ(f.model.getnthItem(-1), nullptr);
    EXPECT_EQ(f.model.getnthItem(3), &last);
    EXPECT_EQ(f.model.getnthItem(4), nullptr);

    EXPECT_EQ(f.model.getItemById(10), &first) << "the first record with the id wins";
    EXPECT_EQ(f.model.getItemById(30), &last) << "visibility does not matter";
    EXPECT_EQ(f.model.getItemById(40), nullptr);
    EXPECT_EQ(f.model.getItemById(std::int64_t(std::numeric_limits<std::int32_t>::max()) + 10), nullptr);

    EXPECT_EQ(f.model.getNextItem(&first), &second);
    EXPECT_EQ(f.model.getNextItem(&duplicate), &last);
    EXPECT_EQ(f.model.getNextItem(&last), nullptr);
    EXPECT_EQ(f.model.getNextItem(&stranger), nullptr);

    // Records added after the indexes were built are found too.
    TestRow& late = f.add(50);
    EXPECT_EQ(f.model.getItemById(50), &late);
    EXPECT_EQ(f.model.getNextItem(&last), &late);

    // Reordering and removal are seen by the next look-up.
    f.model.swopWith(&first, &late);
    EXPECT_EQ(f.model.getnthItem(0), &late);
    EXPECT_EQ(f.model.getNextItem(&last), &first);
    EXPECT_EQ(f.model.getNextItem(&first), nullptr);
    f.model.deleteItem(&duplicate);
    EXPECT_EQ(f.model.getCount(), 4);
    EXPECT_EQ(f.model.getNextItem(&second), &last);
    EXPECT_EQ(f.model.getItemById(10), &first);

    // A record renumbered after indexing is still found under its new id.
    second.setID(70);
    EXPECT_EQ(f.model.getItemById(70), &second);
}

// Walking a large list by successor and looking up every id stays fast (an index, not a scan).
TEST(qbDataSource, LargeListWalkIsNotQuadratic)
{
    constexpr int count = 200000;
    Fixture f;
    for (int i = 0; i < count; ++i)
        f.add(i + 1);
    int steps = 0;
    for (KstvDataObject* record = f.model.getFirstItem(); record; record = f.model.getNextItem(record))
        ++steps;
    EXPECT_EQ(steps, count);
    for (int id = 1; id <= count; id += 997)
        ASSERT_EQ(f.model.getItemById(id), &f.rows[std::size_t(id - 1)]);
    EXPECT_EQ(f.model.getnthItem(count - 1), &f.rows.back());
    EXPECT_EQ(f.model.getnthItem(count), nullptr);
}

// The view holds the visible records; appends reach its end until it is invalidated.
TEST(qbDataSource, VisibleViewAndAppends)
{
    Fixture f;
    f.add(1);
    f.add(2, false);
    f.add(3);
    EXPECT_EQ(ids(f.model.getSortedAndFilteredArray()), (Ids { 1, 3 }));
    EXPECT_EQ(f.model.getnthVisibleItem(-1), nullptr);
    EXPECT_EQ(f.model.getnthVisibleItem(2), nullptr);

    f.add(4, false);
    f.add(5);
    EXPECT_EQ(ids(f.model.getSortedAndFilteredArray()), (Ids { 1, 3, 4, 5 })) << "appended whatever their visibility";
    EXPECT_EQ(f.model.getnthVisibleItem(2)->getID(), 4);

    // Filters change flags, then invalidate.
    f.rows[0].setVisible(false);
    EXPECT_EQ(f.model.getNumberVisible(), 4) << "flag changes wait for invalidation";
    f.model.invalidateSortedAndFilteredArray();
    EXPECT_EQ(ids(f.model.getSortedAndFilteredArray()), (Ids { 3, 5 }));

    // setCollection replaces the collection but not an existing view.
    std::vector<KstvDataObject*> replacement { &f.rows[1] };
    f.model.setCollection(replacement);
    EXPECT_EQ(f.model.getCount(), 1);
    EXPECT_EQ(f.model.getNumberVisible(), 2);
    f.model.invalidateSortedAndFilteredArray();
    EXPECT_EQ(f.model.getNumberVisible(), 0);
}

// Sorting: numbers by value, texts ignoring case, dates untouched, in either direction.
TEST(qbDataSource, SortByColumn)
{
    struct Case {
        const char* name;
        QString key;
        bool ascending;
        std::int32_t option;
        Ids expected;
    };
    const QString distance = QStringLiteral("distancefromhome");
    const QString title = QStringLiteral("linkpagetitle");
    const Case cases[] = {
        { "numbers by value", distance, true, qbDataSource::SortNatural, { 2, 3, 1, 4 } },
        { "numbers descending", distance, false, qbDataSource::SortNatural, { 4, 1, 3, 2 } },
        { "numbers as text", distance, true, qbDataSource::SortCaseInsensitive, { 1, 4, 2, 3 } },
        { "text ignoring case", title, true, qbDataSource::SortCaseInsensitive, { 2, 3, 4, 1 } },
        { "text respecting case", title, true, qbDataSource::SortNatural, { 3, 2, 4, 1 } },
        { "dates keep order", QStringLiteral("timestamp"), true, qbDataSource::SortNone, { 1, 2, 3, 4 } },
        { "unknown option", title, true, 7, { 1, 2, 3, 4 } },
    };
    for (const Case& c : cases) {
        Fixture f;
        // distance 10, 2, 3, 100; title "delta", "alpha", "Beta", "charlie"
        f.add(1).number(distance, 10).text(title, QStringLiteral("delta"));
        f.add(2).number(distance, 2).text(title, QStringLiteral("alpha"));
        f.add(3).number(distance, 3).text(title, QStringLiteral("Beta"));
        f.add(4).number(distance, 100).text(title, QStringLiteral("charlie"));
        f.model.getNumberVisible();
        f.model.sortByColumnAscendingWithOptions(c.key, c.ascending, c.option);
        EXPECT_EQ(ids(f.model.getSortedAndFilteredArray()), c.expected) << c.name;
        EXPECT_EQ(f.model.getnthItem(0)->getID(), 1) << c.name << ": the collection keeps its order";
    }
}

// Values of mixed kinds, missing values and NaN sort without breaking the ordering.
TEST(qbDataSource, SortNaturalMixedValues)
{
    Fixture f;
    const QString key = QStringLiteral("priority");
    f.add(1).sortValue(key, 5.0);
    f.add(2).sortValue(key, QVariant());
    f.add(3).sortValue(key, std::nan(""));
    f.add(4).sortValue(key, QStringLiteral("b"));
    f.add(5).sortValue(key, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    f.add(6).sortValue(key, 1);
    f.add(7).sortValue(key, QStringLiteral("B"));
    f.model.sortByColumnAscendingWithOptions(key, true, qbDataSource::SortNatural);
    EXPECT_EQ(ids(f.model.getSortedAndFilteredArray()), (Ids { 2, 3, 6, 1, 5, 7, 4 }));
}

// Sorting without a view shows every record; appends after a sort go to the end.
TEST(qbDataSource, SortWithoutViewKeepsInvisibleRecords)
{
    Fixture f;
    const QString distance = QStringLiteral("distancefromhome");
    f.add(1).number(distance, 3);
    f.add(2, false).number(distance, 1);
    f.model.sortByColumnAscendingWithOptions(distance, true, qbDataSource::SortNatural);
    EXPECT_EQ(ids(f.model.getSortedAndFilteredArray()), (Ids { 2, 1 }));
    f.add(3).number(distance, 0);
    EXPECT_EQ(ids(f.model.getSortedAndFilteredArray()), (Ids { 2, 1, 3 }));

    // The descriptor form builds the filtered view first.
    f.model.invalidateSortedAndFilteredArray();
    f.model.sortByColumnUsingDescriptor({ distance, false, qbDataSource::SortNatural });
    EXPECT_EQ(ids(f.model.getSortedAndFilteredArray()), (Ids { 1, 3 }));

    // Option 2 does not even build a view.
    Fixture g;
    g.add(1, false);
    g.model.sortByColumnAscendingWithOptions(QStringLiteral("timestamp"), true, qbDataSource::SortNone);
    EXPECT_EQ(g.model.getNumberVisible(), 0);
}

// The comparison for a header click comes from the row's class, which may number its own keys.
TEST(qbDataSource, SortOptionForKeyAsksRowClass)
{
    class SizeRow : public TestRow {
    public:
        bool keyIsNumber(const QString& key) const override
        {
            return key == QLatin1String("size") || TestRow::keyIsNumber(key);
        }
    };
    qbDataSource empty;
    EXPECT_EQ(empty.sortOptionForKey(QStringLiteral("distancefromhome")), qbDataSource::SortNatural);
    EXPECT_EQ(empty.sortOptionForKey(QStringLiteral("timeStamp")), qbDataSource::SortNone);
    EXPECT_EQ(empty.sortOptionForKey(QStringLiteral("status")), qbDataSource::SortCaseInsensitive);
    EXPECT_EQ(empty.sortOptionForKey(QStringLiteral("size")), qbDataSource::SortCaseInsensitive);

    SizeRow row;
    qbDataSource model;
    model.add(&row);
    EXPECT_EQ(model.sortOptionForKey(QStringLiteral("size")), qbDataSource::SortNatural);
}

// Swapping exchanges two present records and ignores a stranger.
TEST(qbDataSource, Swop)
{
    Fixture f;
    TestRow& a = f.add(1);
    f.add(2);
    TestRow& c = f.add(3);
    TestRow stranger(9);
    f.model.swopWith(&a, &stranger);
    EXPECT_EQ(f.model.getnthItem(0), &a);
    f.model.swopWith(&c, &a);
    EXPECT_EQ(f.model.getCount(), 3);
    EXPECT_EQ(f.model.getnthItem(0), &c);
    EXPECT_EQ(f.model.getnthItem(2), &a);
}

// Long URLs lose their middle: 23 characters, "...", the last 27.
TEST(qbDataSource, TruncateUrl)
{
    qbDataSource model;
    const QString fifty(50, u'x');
    EXPECT_EQ(model.truncateURLByAddingElipsisInMiddle(fifty), fifty);
    const QString fiftyOne = QString(23, u'a') + QString(1, u'm') + QString(27, u'z');
    const QString shortened = model.truncateURLByAddingElipsisInMiddle(fiftyOne);
    EXPECT_EQ(shortened.size(), 53);
    EXPECT_EQ(shortened, QString(23, u'a') + QStringLiteral("...") + QString(27, u'z'));
}

// reloadData reaches the connected view, and nothing happens without one.
TEST(qbDataSource, ReloadReachesView)
{
    class CountingView : public ListModelView {
    public:
        void reloadData() override { ++reloads; }
        const TableLayout& tableLayout() const override { return layout; }
        TableLayout layout;
        int reloads = 0;
    };
    qbDataSource model;
    model.reloadData();
    CountingView view;
    model.setTableView(&view);
    model.reloadData();
    EXPECT_EQ(view.reloads, 1);
    EXPECT_EQ(model.getTableView(), &view);
}
