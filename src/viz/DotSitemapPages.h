#pragma once

#include <QList>
#include <QString>

/// The pages a site graph is written from, by index in the order the graph lists them (the first
/// page names the graph). A scan, a loaded scan or a test feeds the writer through this.
class DotSitemapPages {
public:
    virtual ~DotSitemapPages() = default;
    virtual int pageCount() const = 0;
    /// The page's actual URL, as recorded.
    virtual QString url(int index) const = 0;
    /// Links followed from the starting page to reach this page (0 for the starting page).
    virtual int depth(int index) const = 0;
    /// The indexes of the pages of this set that the page links to, in page order, one entry per
    /// link (a page linking twice to the same page lists it twice). Links to pages outside the
    /// set are left out.
    virtual QList<int> linkTargets(int index) const = 0;
};
