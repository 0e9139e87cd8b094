#include "model/OccurrenceArray.h"
#include "model/OccurrenceBuffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Distinct fake pointers: the lists only store and compare them.
KstvLinkInstance* fake(std::uintptr_t n) { return reinterpret_cast<KstvLinkInstance*>((n + 1) * 8); }

void expectHolds(const OccurrenceArray& list, std::uintptr_t first, std::uintptr_t count)
{
    ASSERT_EQ(list.size(), qsizetype(count));
    std::uintptr_t n = first;
    for (KstvLinkInstance* entry : list)
        ASSERT_EQ(entry, fake(n++));
}

}

// Lists grow through pooled buffers up to the largest and on the heap past it, with buffers,
// without them and mixed, and keep every entry in order on the way.
TEST(OccurrenceArrayTest, KeepsEntriesInOrderAcrossEveryKindOfGrowth)
{
    const std::uint32_t pastPooled = OccurrenceBuffers::largestCapacity * 3 + 5;
    struct Case {
        const char* name;
        bool pooledBefore; // buffers given up to the switch
        bool pooledAfter;
        std::uint32_t switchAt;
    };
    const Case cases[] = {
        { "pooled throughout", true, true, 0 },
        { "heap throughout", false, false, 0 },
        { "heap, then pooled", false, true, 100 },
        { "pooled, then heap", true, false, 100 },
        { "pooled past the largest, then none", true, false, OccurrenceBuffers::largestCapacity + 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OccurrenceBuffers buffers;
        OccurrenceArray list;
        for (std::uint32_t i = 0; i < pastPooled; ++i)
            list.append(fake(i), (i < c.switchAt ? c.pooledBefore : c.pooledAfter) ? &buffers : nullptr);
        expectHolds(list, 0, pastPooled);
        EXPECT_EQ(list.first(), fake(0));
        EXPECT_EQ(list.last(), fake(pastPooled - 1));
        EXPECT_EQ(list.indexOf(fake(1234)), 1234);
        EXPECT_EQ(list.indexOf(fake(pastPooled)), -1);
        EXPECT_EQ(list.toList().size(), qsizetype(pastPooled));
    }
}

// A buffer a list outgrew serves the next list of that size, so that many records growing side
// by side do not leave a trail of dead buffers behind.
TEST(OccurrenceArrayTest, OutgrownBuffersAreTakenAgain)
{
    OccurrenceBuffers buffers;
    std::vector<OccurrenceArray> lists(2000);
    // Each list in turn grows to 64 entries; the pooled buffer of 32 it leaves is reused by the
    // next, so the blocks hold little more than the final buffers.
    for (OccurrenceArray& list : lists) {
        for (std::uintptr_t i = 0; i < 64; ++i)
            list.append(fake(i), &buffers);
    }
    const std::size_t finalBytes = lists.size() * 64 * sizeof(KstvLinkInstance*);
    EXPECT_LT(buffers.blockBytes(), finalBytes + finalBytes / 4);
    for (const OccurrenceArray& list : lists)
        expectHolds(list, 0, 64);
}

// A page's links are filed at once into a list reserved to their number: it takes no more than
// that, does not move while it fills, and still grows past it.
TEST(OccurrenceArrayTest, ReservedListsTakeWhatTheyNeed)
{
    for (const std::uint32_t count : { 1u, 2u, 33u, 64u, OccurrenceBuffers::largestCapacity + 1 }) {
        SCOPED_TRACE(count);
        OccurrenceBuffers buffers;
        OccurrenceArray list;
        list.reserve(count, &buffers);
        const std::size_t reservedBytes = buffers.blockBytes();
        const auto* data = list.constData();
        for (std::uintptr_t i = 0; i < count; ++i)
            list.append(fake(i), &buffers);
        EXPECT_EQ(list.constData(), data) << "a reserved list does not move while it fills";
        EXPECT_EQ(buffers.blockBytes(), reservedBytes);
        list.append(fake(count), &buffers);
        expectHolds(list, 0, count + 1);
        list.clear();
        EXPECT_TRUE(list.isEmpty());
        list.append(fake(7));
        expectHolds(list, 7, 1);
    }

    // Lists reserved to odd lengths lie next to each other, not a power of two apart.
    OccurrenceBuffers buffers;
    std::vector<OccurrenceArray> pages(1000);
    for (OccurrenceArray& page : pages)
        page.reserve(33, &buffers);
    int adjacent = 0;
    for (std::size_t i = 1; i < pages.size(); ++i)
        adjacent += pages[i].constData() - pages[i - 1].constData() == 33;
    EXPECT_GT(adjacent, 990);

    // A buffer another list outgrew serves a page filed later.
    OccurrenceArray grown;
    for (std::uintptr_t i = 0; i < 64; ++i)
        grown.append(fake(i), &buffers);
    const auto* outgrown = grown.constData();
    grown.append(fake(64), &buffers);
    OccurrenceArray later;
    later.reserve(40, &buffers);
    EXPECT_EQ(later.constData(), outgrown);
    for (std::uintptr_t i = 0; i < 70; ++i)
        later.append(fake(i), &buffers);
    expectHolds(later, 0, 70);
    expectHolds(grown, 0, 65);
}
