#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class KstvSettingsForm;

/// The current site as the crawl sees it: its settings form (read live) and what the site
/// manager answers about it.
class CrawlSite {
public:
    virtual ~CrawlSite() = default;

    virtual KstvSettingsForm& form() = 0;
    virtual const KstvSettingsForm& form() const = 0;
    virtual QString startingUrl() const = 0;
    virtual void setStartingUrl(const QString& url) = 0;
    virtual QString siteId() const = 0;
    virtual QStringList checkBlacklist() const = 0;
    virtual QStringList followBlacklist() const = 0;
    virtual QStringList followWhitelist() const = 0;
    virtual QStringList ignoreList() const = 0;
    /// Writes the form back into the stored site.
    virtual void synchronise() = 0;
    /// Stores a scan's result line (`ScanFinisher::statusStamp`) with today's date in the site.
    virtual void setStatusAndDateStampForCurrentSite(const QString& stamp) = 0;
    virtual bool imagesOn() const = 0;
    virtual bool countKeywords() const = 0;
    /// The last sitemap rule matching `url`.
    virtual std::optional<QVariantMap> sitemapRuleThatApplies(const QString& url) const = 0;
};
