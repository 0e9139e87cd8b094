#pragma once

#include "crawl/ScopeSettings.h"
#include "model/UrlStrings.h"
#include "platform/Url.h"

#include <QString>
#include <QStringList>

#include <optional>

class KstvUrl;

/// Answers what a scan does with one URL: how a link on a page becomes absolute, whether it is a
/// link at all, whether its host belongs to the site, which rule lists match it, whether it may be
/// requested, whether a redirect leaves the site and whether a page belongs in the sitemap.
/// Works from a settings snapshot taken at the start of the scan; only the domain list grows.
class ScopeRules {
public:
    ScopeRules() = default;
    explicit ScopeRules(ScopeSettings settings);

    const ScopeSettings& settings() const { return m_settings; }

    /// A page's URL prepared once for resolving every link on it.
    class PageBase {
    public:
        /// `compatibility` is the scan's choice for the host names of the base and its links.
        PageBase(const QString& text, UrlStrings::Compatibility compatibility);
        const QString& text() const { return m_text; }
        UrlStrings::Compatibility compatibility() const { return m_compatibility; }
        const std::optional<Url>& url() const { return m_url; }
        /// The base in wire form (IDNA host, escaped path).
        const std::optional<Url>& encodedUrl() const;
        /// The base percent-encoded as UTF-8, existing escapes kept.
        const std::optional<Url>& escapedUrl() const;

    private:
        QString m_text;
        UrlStrings::Compatibility m_compatibility;
        std::optional<Url> m_url;
        mutable std::optional<std::optional<Url>> m_encoded;
        mutable std::optional<std::optional<Url>> m_escaped;
    };

    /// `link` resolved against the page: as written, then both in wire form, then the link
    /// percent-encoded against the wire-form base, then both percent-encoded. A ".." that climbs
    /// above the root is kept so `dealWithUpADirectory` can see it.
    static std::optional<Url> makeNSURLFromStringRelativeToStrUrl(const QString& link, const PageBase& base);
    static std::optional<Url> makeNSURLFromStringRelativeToStrUrl(
        const QString& link, const QString& base, UrlStrings::Compatibility compatibility);

    /// The scan's compatibility-mapping choice, and a page base that follows it.
    UrlStrings::Compatibility compatibility() const
    {
        return UrlStrings::compatibilityFor(m_settings.model.compatibilityMapping);
    }
    PageBase pageBase(const QString& text) const { return PageBase(text, compatibility()); }

    /// A link of a page of this scan made absolute. In a local scan a link from the site's root
    /// ("/x") names a file of the scanned folder, as it does once the site is served.
    std::optional<Url> resolveLink(const QString& link, const PageBase& base) const;

    /// Whether the link is not to be crawled as a URL: an unfilled template placeholder, or a
    /// link whose scheme is mailto, javascript, callto, tel, skype, whatsapp or data.
    static bool isMailtoEtc(QStringView link);
    static bool containsColon(QStringView text) { return text.contains(u':'); }

    /// Whether only http and https (and, in a local scan, "file:") URLs may be requested.
    static bool schemeMayBeRequested(const Url& url, bool localScan);
    bool schemeMayBeRequested(const Url& url) const { return schemeMayBeRequested(url, m_settings.localScan); }

    /// Whether `host` on `port` (0 for its scheme's own) belongs to one of `domains`: the same
    /// port, and the host equal ignoring case (or equal in IDNA form); with ignore-subdomain also
    /// when they are equal once a leading "www." is taken from each. An empty domain list of the
    /// scan makes every host internal.
    bool compareHostWithDomain(QStringView host, int port, const QStringList& domains) const;
    /// Whether the URL's host and port belong to the scan's domains (a file URL has no host).
    bool isInternalHost(const Url& url) const;
    /// The URL's port, or 0 when it names none or its scheme's default (80 for http, 443 for
    /// https): http and https of one host are one site, whose links "httpIsExternal" judges.
    static int significantPort(const Url& url);
    /// The domain-list entry of the URL's site: its host, with ":" and the port when that is
    /// significant.
    static QString domainEntryFor(const Url& url);
    static bool fileUrlIsInternal(const Url& url, const QStringList& domains);
    /// Whether a resolved link is internal: file URLs by folder prefix, others by host.
    bool isInternal(const Url& url) const;

    const QStringList& domains() const { return m_settings.domains; }
    /// Adds a domain entry (`domainEntryFor`) unless it is empty or already listed.
    void addToDomainsList(const QString& host);
    /// Adds the host of the record's actual link URL.
    void resetDomain(const KstvUrl& record);

    bool shouldBeIgnored(const QString& url) const;
    bool isCheckBlacklisted(const QString& url) const { return matchesAny(url, m_settings.checkBlacklist); }
    bool isFollowBlacklisted(const QString& url) const { return matchesAny(url, m_settings.followBlacklist); }
    /// YES when the whitelist is empty or one of its terms matches.
    bool followWhitelistAllows(const QString& url) const;
    bool robotsDisallow(const Url& url) const;
    bool robotsDisallow(const QString& url) const;

    /// `url` with "/../" resolved; beyond the top of the site, with "tolerateUpADirectory" on,
    /// every "../" removed.
    Url dealWithUpADirectory(const Url& url) const;

    /// The terms (wildcard patterns, one-character terms never match) that match `text`, or with
    /// `isRegex` the matches of the first term as a regular expression; nothing when none does.
    static std::optional<QStringList> stringContainsOneOfTheseTerms(
        const QString& text, const QStringList& terms, bool isRegex = false);
    /// Whether a term of an already compiled list matches.
    static bool matchesAny(const QString& text, const QStringList& compiledTerms);
    static QStringList trimEachItemInArray(const QStringList& texts);

    /// Whether the record's page is a soft 404 by its URL, or by its title and text.
    bool performSoft404CheckOnThisUrl(const KstvUrl& record) const;

    static bool isLinkHttpOnHttpsSite(QStringView link, QStringView page);

    enum class RedirectScope { Internal, External, InsecureHttp };
    /// Where a redirect target lies: outside the site, or (on an https scan with "httpIsExternal")
    /// an internal http target that counts as external and insecure.
    RedirectScope redirectScope(const QString& target) const;

    bool shouldBeInSitemapCollection(const KstvUrl& record) const;

private:
    ScopeSettings m_settings;
};
