#pragma once

class KstvUrl;
class qbDataSource;

/// Stepping through the bad records of a scan in the order they were discovered.
class KstvBadLinkWalk {
public:
    /// The first record after `current` in `collection` whose bad flag is set; from the first
    /// record when `current` is null. Null when none follows: the walk does not wrap around.
    static KstvUrl* nextBadAfter(const qbDataSource& collection, const KstvUrl* current);
};
