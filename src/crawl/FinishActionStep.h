#pragma once

#include "model/FinishAction.h"

class ScanObserver;

/// What the window shows once a scan has ended, by the scan's finish action: the results choice
/// after a plain scan or one with end-of-scan actions, the pages found after a page search, the
/// insecure content when the person asked for it.
///
/// The end-of-scan actions themselves, the orphan check and an unknown code show nothing here.
class FinishActionStep {
public:
    static void take(FinishAction action, ScanObserver& observer);
};
