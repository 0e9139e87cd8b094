#include "views/window/core/KstvWindowActionRules.h"

bool KstvWindowActionRules::isEnabled(Action action, const State& state)
{
    // Copy and inspect act through the link views and the SEO view; the other commands only
    // through the link views. The sitemap view answers its own commands from its pane.
    const bool linkView = KstvFrontDataSource::isLinkView(state.front);
    switch (action) {
    case Action::Copy:
    case Action::Inspect:
        return (linkView || state.front == KstvFrontDataSource::View::Seo) && state.hasSelection;
    case Action::NextBadLink:
        return linkView && state.hasBadLinks;
    case Action::FindInResults:
        return linkView;
    }
    return false;
}

KstvWindowActionRules::InfoTargets KstvWindowActionRules::infoTargets(int pane)
{
    constexpr int linkResultsPane = 6;
    constexpr int seoPane = 9;
    constexpr int spellingPane = 10;
    InfoTargets targets;
    targets.links = pane == linkResultsPane;
    targets.seo = pane == seoPane;
    targets.spelling = pane == spellingPane;
    return targets;
}
