/*
 * Turns a finished scan's action into at most one call on the observer, which does the showing.
 * With no default case, a value outside the enumerators calls nothing.
 */
#include "crawl/FinishActionStep.h"

#include "crawl/ScanObserver.h"

void FinishActionStep::take(FinishAction action, ScanObserver& observer)
{
    switch (action) {
    case FinishAction::PlainScan:
    case FinishAction::EndOfScanActions:
        observer.crawlHasFinished();
        return;
    case FinishAction::ShowInsecureContent:
        observer.showInsecureContent();
        return;
    case FinishAction::PageSearch:
        observer.showPageSearchResults();
        return;
    case FinishAction::LoadedUnfinishedScan:
    case FinishAction::OrphanCheck:
        return;
    }
}
