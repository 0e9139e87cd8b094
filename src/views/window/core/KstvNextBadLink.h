#pragma once

#include <functional>

class KstvUrl;
class qbDataSource;

/// Where the window's "Next Bad Link" goes from the selection of the front view.
class KstvNextBadLink {
public:
    /// The first bad record after `selected` in discovery order (from the first record when
    /// `selected` is null) that `shown` accepts, that is one the front view has a row for under
    /// its current filter. Null at the end of the scan: the walk does not wrap around.
    static KstvUrl* fromSelection(
        const qbDataSource& collection, const KstvUrl* selected, const std::function<bool(const KstvUrl*)>& shown);
};
