#pragma once

#include <QString>

#include <cstdint>
#include <optional>

/// What the results-choice task list shows, gathered from the crawl controller and the site
/// manager each time the list is drawn. The texts and lamps follow from it alone.
struct TaskListState {
    /// The current site's id; empty when no site is current.
    QString siteId;
    /// The site the scan data in memory belongs to; empty before any scan.
    QString dataSiteId;

    /// Scan collection size, SEO pages and bad links of the data in memory.
    std::int64_t links = 0;
    std::int64_t seoPages = 0;
    std::int64_t badLinks = 0;
    /// Sitemap pages of the data in memory; unknown in a window without a sitemap view.
    std::optional<std::int64_t> sitemapPages;
    /// The spelling results hold misspelled words or pages with spelling or grammar issues.
    bool spellingResults = false;
    /// Orphaned pages found by the last orphan check (0: none found, or not checked).
    int orphans = 0;

    bool spellingOn = false;
    bool grammarOn = false;
    /// An end-of-scan action is ticked and has what it needs.
    bool actionsSet = false;
    /// The insecure-content list in memory is not empty (whichever site it belongs to).
    bool insecureEntries = false;
    bool httpsScan = false;
    /// The finish action code of the scan in memory is a page search.
    bool pageSearch = false;
    QString searchTerm;

    /// The data in memory is the current site's.
    bool dataBelongsToSite() const { return !siteId.isEmpty() && siteId == dataSiteId; }
    bool linksData() const { return dataBelongsToSite() && links > 0; }
    bool sitemapData() const { return dataBelongsToSite() && sitemapPages.value_or(0) > 0; }
    bool seoData() const { return dataBelongsToSite() && seoPages > 0; }
    bool spellingData() const { return dataBelongsToSite() && spellingResults; }
    bool checkOn() const { return spellingOn || grammarOn; }
};
