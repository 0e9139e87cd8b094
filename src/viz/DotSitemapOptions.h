#pragma once

/// The choices of one site graph: the export window's controls.
struct DotSitemapOptions {
    /// The depth used when the user sets no limit.
    static constexpr int noDepthLimit = 1000;

    /// "vizLevels" when "vizLimit" is on: only pages with a depth below it give edges.
    int depthLimit = noDepthLimit;
    /// "vizClean": an edge is written only when its target lies deeper than its source.
    bool clean = false;
    /// "vizColour": each edge gets a colour attribute after its source's depth.
    bool colour = false;
};
