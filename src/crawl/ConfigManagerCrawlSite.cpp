/*
 * Answers the crawl's questions about its site by passing each call on to the window's
 * `KstvConfigManager`. Nothing is cached, so each answer is what the manager gives at the moment
 * of the call.
 */
#include "crawl/ConfigManagerCrawlSite.h"

#include "sites/KstvConfigManager.h"

// The manager's own form is handed out by reference, so changes made through it act on that form
// and not on a copy.
KstvSettingsForm& ConfigManagerCrawlSite::form() { return m_manager.form(); }

// `const` does not extend through a reference member, so the const methods here can call non-const
// methods of the manager.
const KstvSettingsForm& ConfigManagerCrawlSite::form() const { return m_manager.form(); }

QString ConfigManagerCrawlSite::startingUrl() const { return m_manager.getStartingUrlForCurrentSite(); }

void ConfigManagerCrawlSite::setStartingUrl(const QString& url) { m_manager.setStartingUrlForCurrentSite(url); }

QString ConfigManagerCrawlSite::siteId() const { return m_manager.getIDForCurrentSite(); }

QStringList ConfigManagerCrawlSite::checkBlacklist() const { return m_manager.getCheckBlacklistArray(); }

QStringList ConfigManagerCrawlSite::followBlacklist() const { return m_manager.getFollowBlacklistArray(); }

QStringList ConfigManagerCrawlSite::followWhitelist() const { return m_manager.getFollowWhitelistArray(); }

QStringList ConfigManagerCrawlSite::ignoreList() const { return m_manager.getIgnoreArray(); }

void ConfigManagerCrawlSite::synchronise() { m_manager.synchronise(); }

void ConfigManagerCrawlSite::setStatusAndDateStampForCurrentSite(const QString& stamp)
{
    m_manager.setStatusAndDateStampForCurrentSite(stamp);
}

bool ConfigManagerCrawlSite::countKeywords() const { return m_manager.getCountKeywordsForCurrentSite(); }

// The manager's optional is passed on as it is; callers must handle an empty one.
std::optional<QVariantMap> ConfigManagerCrawlSite::sitemapRuleThatApplies(const QString& url) const
{
    return m_manager.ruleThatApplies(url);
}
