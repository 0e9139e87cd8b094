/*
 * Checks KstvBadLinkWalk::nextBadAfter over a data source of six records, of which those at 1 and
 * 4 are bad.
 */
#include "../InspectorScan.h"

#include "lists/qbDataSource.h"
#include "views/inspectors/core/KstvBadLinkWalk.h"

#include <gtest/gtest.h>

namespace {

// The walk follows discovery order from the record after the current one and does not wrap.
TEST(BadLinkWalk, NextBadInDiscoveryOrderWithoutWrapping)
{
    InspectorScan scan;
    qbDataSource collection;
    QList<KstvUrl*> records;
    for (int i = 0; i < 6; ++i) {
        KstvUrl* record = scan.page(QStringLiteral("http://example.test/%1").arg(i));
        record->setIsInBadCollection(i == 1 || i == 4);
        collection.add(record);
        records.append(record);
    }
    EXPECT_EQ(KstvBadLinkWalk::nextBadAfter(collection, nullptr), records[1]);
    EXPECT_EQ(KstvBadLinkWalk::nextBadAfter(collection, records[1]), records[4]);
    // The current record need not be bad: from 2 the walk passes 3 and stops at 4.
    EXPECT_EQ(KstvBadLinkWalk::nextBadAfter(collection, records[2]), records[4]);
    EXPECT_EQ(KstvBadLinkWalk::nextBadAfter(collection, records[4]), nullptr);
    // Nothing follows the last record; a walk that wrapped would return records[1].
    EXPECT_EQ(KstvBadLinkWalk::nextBadAfter(collection, records[5]), nullptr);
}

} // namespace
