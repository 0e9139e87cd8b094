#include "views/window/core/KstvWindowActionRules.h"

bool KstvWindowActionRules::isEnabled(Action action, const State& state)
{
    // The window acts only through the link views; the SEO and sitemap views answer their own
    // commands from their panes.
    const bool linkView = KstvFrontDataSource::isLinkView(state.front);
    switch (action) {
    case Action::Copy:
    case Action::Inspect:
        return linkView && state.hasSelection;
    case Action::NextBadLink:
        return linkView && state.hasBadLinks;
    case Action::FindInResults:
        return linkView;
    }
    return false;
}
