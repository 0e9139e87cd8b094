#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>

class KstvLinkInstance;
class KstvUrl;

/// The scan's lookups: normalised URL text (or page title) to record, redirect targets to how
/// many recorded redirects end there, and page keys to their links.
class CrawlLookup {
public:
    /// The duplicate-lookup settings, read once per page by the link walk.
    struct Options {
        bool trimQuery = false;
        bool ignoreSlash = false;
        bool ignoreScheme = false;
        bool ignoreSessid = false;
        /// Cuts the session parameter from a key; used only with `ignoreSessid`.
        std::function<QString(const QString&)> removeSessionId;
        QString sessidParam = QStringLiteral("sid=");
    };

    /// Forgets everything (the dictionaries are made again on first use).
    void clear();
    bool exists() const { return m_lookup.has_value(); }

    /// Stores the record under the key, replacing an earlier one; false for an empty key or no record.
    bool addToLookupWithKey(KstvUrl* record, const QString& key);
    KstvUrl* lcurlForUrl(const QString& key) const;

    /// The normalised key of a candidate: "///" after a web scheme folded, the fragment dropped
    /// unless it begins "#!" or "#/", the query of an internal URL dropped with `trimQuery`, one
    /// final "/" dropped with `ignoreSlash`. Empty when nothing is left.
    static QString keyFor(const QString& text, bool internal, const Options& options);

    /// The record already made for `text`, disregarding `ignore`; null when there is none.
    KstvUrl* weHaveThisOneAlready(const QString& text, const KstvUrl* ignore, bool internal, const Options& options) const;

    void addToRedirLookup(const QString& url);
    /// How many recorded redirects end at `url` (or, unless `wordpressUrls`, at it without a final "/").
    std::optional<int> getNnumberOfRedirectsTo(const QString& url, bool wordpressUrls) const;

    void addLinkForPage(KstvLinkInstance* link, const QString& pageKey);
    QList<KstvLinkInstance*> linksForPage(const QString& pageKey) const { return m_byPage.value(pageKey); }

    qsizetype size() const { return m_lookup ? m_lookup->size() : 0; }

private:
    // The hash is deliberately not noexcept: the standard library then keeps each key's hash in
    // its node and compares whole URLs only when hashes agree. URL keys share long prefixes, and
    // a table that compares keys on every probe spends most of a lookup doing that.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(QStringView key) const { return qHash(key); }
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    using Table = std::unordered_map<QString, KstvUrl*, KeyHash, KeyEqual>;

    KstvUrl* find(QStringView key) const;

    std::optional<Table> m_lookup;
    QHash<QString, int> m_redirects;
    QHash<QString, QList<KstvLinkInstance*>> m_byPage;
};
