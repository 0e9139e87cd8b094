#pragma once

#include "model/MainPane.h"

#include <optional>

/// Which result view of a site window is in front: the view the window's copy, inspect, filter and
/// next-bad-link actions act through.
class KstvFrontDataSource {
public:
    enum class View { None, ByLink, ByPage, ByStatus, Flat, Seo, Sitemap };

    /// `pane` is the main pane in front, `linkSubTab` the identifier of the link-results sub-tab
    /// in front ("1" by link to "4" flat) as an integer; the sub-tab only counts while the
    /// link-results pane is in front.
    static View determine(std::optional<MainPane> pane, int linkSubTab);
    /// One of the four link views.
    static bool isLinkView(View view);
};
