#pragma once

class KstvUrl;

/// Hears of records checked outside the scan's own requests (a recheck from an inspector, the
/// live status of the page viewer's links): whoever keeps the records' bad list and count.
class CheckListener {
public:
    virtual ~CheckListener() = default;

    /// The check gave `record` a new status.
    virtual void statusHasChangedFordO(KstvUrl& record) = 0;
};
