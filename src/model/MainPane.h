#pragma once

#include <QString>

#include <array>
#include <optional>

/// The panes of a site window's main tab view, one showing at a time. Each value is the pane's
/// number: the pane's identifier is that number as text ("1" sites ... "16" insecure content), as
/// the window names its panes.
enum class MainPane {
    Sites = 1,
    Summary = 2,
    Settings = 3,
    ResultsChoice = 4,
    Scanning = 5,
    LinkResults = 6,
    /// The sitemap, or the pages found by a page search.
    Sitemap = 8,
    Seo = 9,
    Spelling = 10,
    Orphans = 15,
    InsecureContent = 16,
};

/// Every pane, in the order of the tab view's stack.
inline constexpr std::array<MainPane, 11> allMainPanes { MainPane::Sites, MainPane::Summary, MainPane::Settings,
    MainPane::ResultsChoice, MainPane::Scanning, MainPane::LinkResults, MainPane::Sitemap, MainPane::Seo,
    MainPane::Spelling, MainPane::Orphans, MainPane::InsecureContent };

/// The pane's identifier: its number as text.
inline QString mainPaneIdentifier(MainPane pane) { return QString::number(static_cast<int>(pane)); }

/// The pane an identifier names; none for any other text.
inline std::optional<MainPane> mainPaneFromIdentifier(const QString& identifier)
{
    for (const MainPane pane : allMainPanes) {
        if (identifier == mainPaneIdentifier(pane))
            return pane;
    }
    return std::nullopt;
}
