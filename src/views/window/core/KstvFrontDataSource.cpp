/*
 * Maps the front pane and link sub-tab to a result view, with None for panes that have no such
 * view.
 */
#include "views/window/core/KstvFrontDataSource.h"

KstvFrontDataSource::View KstvFrontDataSource::determine(std::optional<MainPane> pane, int linkSubTab)
{
    if (!pane)
        return View::None;
    switch (*pane) {
    case MainPane::LinkResults:
        // Identifiers outside 1 to 4, such as 0, give None instead of falling back to a default
        // link view.
        switch (linkSubTab) {
        case 1:
            return View::ByLink;
        case 2:
            return View::ByPage;
        case 3:
            return View::ByStatus;
        case 4:
            return View::Flat;
        default:
            return View::None;
        }
    case MainPane::Sitemap:
        return View::Sitemap;
    case MainPane::Seo:
        return View::Seo;
    default:
        return View::None;
    }
}

bool KstvFrontDataSource::isLinkView(View view)
{
    return view == View::ByLink || view == View::ByPage || view == View::ByStatus || view == View::Flat;
}
