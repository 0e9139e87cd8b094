#pragma once

#include "views/QBPathManagerItem.h"

/// The source of a path bar's segments.
class QBPathManagerDataSource {
public:
    virtual ~QBPathManagerDataSource() = default;
    virtual int numberOfSegments() = 0;
    /// The segment at that position, left to right.
    virtual QBPathManagerItem itemForSegmentAtIndex(int index) = 0;
};
