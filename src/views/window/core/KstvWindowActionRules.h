#pragma once

#include "views/window/core/KstvFrontDataSource.h"

/// What the site window's result actions are enabled for.
class KstvWindowActionRules {
public:
    enum class Action { Copy, Inspect, NextBadLink, FindInResults };

    struct State {
        KstvFrontDataSource::View front = KstvFrontDataSource::View::None;
        /// The front view has at least one row selected.
        bool hasSelection = false;
        /// The scan has at least one record in its bad collection.
        bool hasBadLinks = false;
    };

    static bool isEnabled(Action action, const State& state);
};
