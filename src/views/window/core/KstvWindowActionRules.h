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

    /// Which panes the Info command acts on while `pane` is in front. The three are asked one after the other, not as
    /// alternatives.
    struct InfoTargets {
        bool links = false;
        bool seo = false;
        bool spelling = false;
        bool operator==(const InfoTargets&) const = default;
    };
    static InfoTargets infoTargets(std::optional<MainPane> pane);
};
