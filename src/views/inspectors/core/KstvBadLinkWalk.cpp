/*
 * Finds the next bad record in one forward pass over a collection.
 */
#include "views/inspectors/core/KstvBadLinkWalk.h"

#include "lists/qbDataSource.h"
#include "model/KstvUrl.h"

KstvUrl* KstvBadLinkWalk::nextBadAfter(const qbDataSource& collection, const KstvUrl* current)
{
    KstvUrl* found = nullptr;
    bool passed = current == nullptr;
    // One pass over the collection; the scan's collection holds only URL records.
    collection.forEachInCollection([&](KstvDataObject* object) {
        // Keeps the first hit; a later bad record would otherwise replace it.
        if (found)
            return;
        auto* record = static_cast<KstvUrl*>(object);
        if (!passed) {
            // The current record itself is skipped, and if the collection lacks it the result is
            // null.
            passed = record == current;
            return;
        }
        if (record->isInBadCollection())
            found = record;
    });
    return found;
}
