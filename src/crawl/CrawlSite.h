#pragma once

#include "sites/ScanSettings.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Defaults;
class KstvSettingsForm;

/// The current site as the crawl sees it: its settings as typed values and what the site manager
/// answers about it. The crawl never reads the form itself; the sites library maps it.
class CrawlSite {
public:
    virtual ~CrawlSite() = default;

    /// The site's form, which only the sites library reads or writes.
    virtual KstvSettingsForm& form() = 0;
    virtual const KstvSettingsForm& form() const = 0;

    /// The settings a scan would read: the form, the window's controls and `defaults` as they are
    /// now.
    virtual ScanSettings currentSettings(const Defaults& defaults) const;
    /// Makes the form changes a scan start makes (seen by the person, and stored with the site so
    /// that the next scan starts from what the box shows), then answers `currentSettings`.
    ScanSettings settingsForNewScan(const Defaults& defaults);
    /// From now on `liveSettings` follows the site `siteId` (an empty id: whichever the form
    /// shows), starting from `started`.
    void followLiveSettingsOf(const QString& siteId, const LiveScanSettings& started);
    /// The request slots and delay of the site followed: the form's while it shows that site. The
    /// person may look at another site while a scan runs; meanwhile the scan keeps what the form
    /// held when it last showed its own.
    LiveScanSettings liveSettings() const;
    /// The person answered that the starting URL is a page: the site keeps that answer.
    virtual void setStartIsPage();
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
    virtual bool countKeywords() const = 0;
    /// The last sitemap rule matching `url`.
    virtual std::optional<QVariantMap> sitemapRuleThatApplies(const QString& url) const = 0;

private:
    QString m_liveSiteId;
    // The live settings last read, with the form and its revision they were read from: the
    // scheduler asks several times a pass, and reading means parsing the form's texts (and asking
    // which site the form shows).
    mutable const KstvSettingsForm* m_liveForm = nullptr;
    mutable quint64 m_liveRevision = 0;
    mutable LiveScanSettings m_live;
};
