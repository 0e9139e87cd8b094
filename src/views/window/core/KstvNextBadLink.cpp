/*
 * Repeats the bad-link walk from each refused record until one is accepted or none remains; an
 * empty filter accepts the first.
 */
#include "views/window/core/KstvNextBadLink.h"

#include "views/inspectors/core/KstvBadLinkWalk.h"

KstvUrl* KstvNextBadLink::fromSelection(
    const qbDataSource& collection, const KstvUrl* selected, const std::function<bool(const KstvUrl*)>& shown)
{
    KstvUrl* candidate = KstvBadLinkWalk::nextBadAfter(collection, selected);
    while (candidate && shown && !shown(candidate))
        candidate = KstvBadLinkWalk::nextBadAfter(collection, candidate);
    return candidate;
}
