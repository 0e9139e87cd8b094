#include "views/window/core/KstvFrontDataSource.h"

namespace {

constexpr int linkResultsPane = 6;
constexpr int sitemapPane = 8;
constexpr int seoPane = 9;

} // namespace

KstvFrontDataSource::View KstvFrontDataSource::determine(int pane, int linkSubTab)
{
    switch (pane) {
    case linkResultsPane:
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
    case sitemapPane:
        return View::Sitemap;
    case seoPane:
        return View::Seo;
    default:
        return View::None;
    }
}

bool KstvFrontDataSource::isLinkView(View view)
{
    return view == View::ByLink || view == View::ByPage || view == View::ByStatus || view == View::Flat;
}
