/*
 * Lets crawl code work with a site manager's current site through the `CrawlSite` interface.
 */
#pragma once

#include "crawl/CrawlSite.h"

// A forward declaration is enough because only a reference is held; the source file includes the
// full type.
class KstvConfigManager;

/// The current site of a window's site manager.
class ConfigManagerCrawlSite final : public CrawlSite {
public:
    explicit ConfigManagerCrawlSite(KstvConfigManager& manager)
        : m_manager(manager)
    {
    }

    KstvSettingsForm& form() override;
    const KstvSettingsForm& form() const override;
    QString startingUrl() const override;
    void setStartingUrl(const QString& url) override;
    QString siteId() const override;
    QStringList checkBlacklist() const override;
    QStringList followBlacklist() const override;
    QStringList followWhitelist() const override;
    QStringList ignoreList() const override;
    void synchronise() override;
    void setStatusAndDateStampForCurrentSite(const QString& stamp) override;
    bool countKeywords() const override;
    std::optional<QVariantMap> sitemapRuleThatApplies(const QString& url) const override;

private:
    // Not owned: the manager must outlive this object, and the reference cannot be pointed at
    // another manager later.
    KstvConfigManager& m_manager;
};
