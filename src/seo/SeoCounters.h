#pragma once

#include <cstdint>

/// The fourteen SEO problem counters. The engine raises all but four as pages arrive; the short
/// summary computes the four group and image counters again each time it runs.
struct SeoCounters {
    std::int32_t notitle = 0;
    std::int32_t nodesc = 0;
    std::int32_t possduplicates = 0;
    std::int32_t duplicatetitle = 0;
    std::int32_t duplicatedesc = 0;
    std::int32_t toomanylinks = 0;
    std::int32_t metadesclength = 0;
    std::int32_t titlelength = 0;
    std::int32_t keywordstuffed = 0;
    std::int32_t thincontent = 0;
    std::int32_t noalt = 0;
    std::int32_t pagesExcludedNoIndex = 0;
    std::int32_t mixedContent = 0;
    std::int32_t redirectchain = 0;

    bool operator==(const SeoCounters&) const = default;
};
