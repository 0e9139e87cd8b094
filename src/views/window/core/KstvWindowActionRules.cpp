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

KstvWindowActionRules::InfoTargets KstvWindowActionRules::infoTargets(std::optional<MainPane> pane)
{
    InfoTargets targets;
    targets.links = pane == MainPane::LinkResults;
    targets.seo = pane == MainPane::Seo;
    targets.spelling = pane == MainPane::Spelling;
    return targets;
}
