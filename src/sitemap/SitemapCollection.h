#pragma once

#include "model/ModelSettings.h"
#include "sitemap/SitemapPageSource.h"
#include "sitemap/SitemapRules.h"

#include <QList>
#include <QString>

#include <optional>

class KstvUrl;

/// Decides which pages of a scan's SEO page collection belong in the site's sitemaps and which
/// are left out, and why. The sitemap page list and the two excluded-page lists are built
/// together when one of them is first asked for and dropped whenever what they depend on
/// changes, so a writer or a table always reads lists that follow the collection, the options
/// and the sort order as they are now.
///
/// As a page source it hands out the sitemap page list from the start each time `rewind()` has
/// been called, with the site's rules applied to priority and change frequency.
///
/// Main thread only. The records belong to the scan; the collection must be set again, or
/// cleared, before the scan's records go.
class SitemapCollection final : public SitemapPageSource {
public:
    /// The sitemap pane's and the defaults' choices the lists follow.
    struct Options {
        /// "sitemapObservesCanonicalElsewhere": a page whose canonical URL points elsewhere is
        /// left out.
        bool observeCanonicalElsewhere = true;
        /// "sitemapObservesRobotsMetaNoindex": a page marked robots noindex is left out.
        bool observeRobotsNoindex = true;
        /// "includepdfsinsitemap": PDF files of the collection belong in the sitemap.
        bool includePdfs = false;

        bool operator==(const Options&) const = default;
    };

    /// The order of the sitemap table: a column key of the page record and its direction; no key
    /// keeps the collection's order.
    struct SortOrder {
        QString key;
        Qt::SortOrder direction = Qt::AscendingOrder;

        bool operator==(const SortOrder&) const = default;
    };

    /// The priority text a page gets by its distance from the starting page.
    static QString depthDefaultPriority(int distanceFromHome);

    /// Takes the scan's page collection (pages only, one per actual URL) and drops the lists.
    void setCollection(QList<KstvUrl*> pages);
    /// Appends a page and drops the lists.
    void add(KstvUrl* page);
    /// Forgets every page and list.
    void clear();
    /// The pages given, in collection order.
    const QList<KstvUrl*>& collection() const { return m_collection; }
    qsizetype count() const { return m_collection.size(); }

    void setOptions(const Options& options);
    const Options& options() const { return m_options; }
    /// How the pages answer their status and column texts: the scan's own settings.
    void setModelSettings(const ModelSettings& display);
    const ModelSettings& modelSettings() const { return m_display; }
    void setRules(SitemapRules rules) { m_rules = std::move(rules); }
    const SitemapRules& rules() const { return m_rules; }
    void setSortOrder(const SortOrder& order);

    /// The pages that belong in the sitemap, in the table's order.
    const QList<KstvUrl*>& getSitemapCollection();
    /// Pages left out because their canonical URL points elsewhere, in collection order.
    const QList<KstvUrl*>& getExcludedFromSitemapBecauseCanonical();
    /// Pages left out because they are marked robots noindex, in collection order. A page can
    /// stand in both excluded lists.
    const QList<KstvUrl*>& getExcludedFromSitemapBecauseNoIndex();
    /// Every page of the collection that is not marked robots noindex, in collection order, with
    /// no other test: the pages the site graph draws.
    QList<KstvUrl*> getSitemapCollectionIncludingCanonicals() const;
    bool dataAvailableForSitemap() { return !getSitemapCollection().isEmpty(); }
    /// Drops the three lists; the next question rebuilds them.
    void clearSitemapCollection();

    /// The priority a page is given: the applying rule's "priority", else its depth default.
    QString priorityOf(const KstvUrl& page) const;
    /// The change frequency a page is given: the applying rule's "update", else its own.
    QString changeFrequencyOf(const KstvUrl& page) const;
    /// Gives every page of the collection its change frequency: the applying rule's "update",
    /// or `defaultFrequency` (the change-frequency choice of the pane) when no rule applies.
    void updateChangeFrequencies(const QString& defaultFrequency);

    /// Starts the page source again at the first page of the sitemap page list.
    void rewind() { m_next = 0; }
    bool next(SitemapPage& page) override;

private:
    void build();
    void sort(QList<KstvUrl*>& pages) const;

    QList<KstvUrl*> m_collection;
    Options m_options;
    ModelSettings m_display;
    SitemapRules m_rules;
    SortOrder m_sortOrder;

    struct Lists {
        QList<KstvUrl*> sitemap;
        QList<KstvUrl*> canonicalElsewhere;
        QList<KstvUrl*> noindex;
    };
    std::optional<Lists> m_lists;
    qsizetype m_next = 0;
};
