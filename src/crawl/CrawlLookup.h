#pragma once

#include "crawl/FlatUrlIndex.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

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
    /// `keyFor` without a copy when the key is a head of `text` (the common case); a key that
    /// has to be put together is built in `scratch`, which the answer may then view.
    static QStringView keyViewFor(const QString& text, bool internal, const Options& options, QString& scratch);

    /// The record already made for `text`, disregarding `ignore`; null when there is none.
    KstvUrl* weHaveThisOneAlready(
        const QString& text, const KstvUrl* ignore, bool internal, const Options& options) const;

    /// A lookup key made ahead (on a parsing thread): the key's characters and, when
    /// `hashed`, its hash under `seed`.
    struct Key {
        QStringView text;
        std::uint32_t hash = 0;
        std::size_t seed = 0;
        bool hashed = false;
    };
    /// `weHaveThisOneAlready` without a record to disregard, for a key made already.
    KstvUrl* weHaveThisKeyAlready(const Key& key, const Options& options) const;
    /// Hints that `key` will be looked up soon (see `FlatUrlIndex::prefetchSlot`); `entry`: the
    /// second, later stage.
    void prefetch(const Key& key, bool entry) const
    {
        if (!m_lookup || !key.hashed)
            return;
        if (entry) {
            m_lookup->prefetchEntry(key.hash, key.seed);
            // The key itself was written by the thread that parsed the page, into another
            // processor's cache.
            CacheHint::prefetchBytes(
                reinterpret_cast<const char*>(key.text.utf16()), std::size_t(key.text.size()) * sizeof(char16_t));
        } else
            m_lookup->prefetchSlot(key.hash, key.seed);
    }

    /// The last stage of hints for `key`, some links after `prefetch(key, true)`: the end of the
    /// inbound list of its likely record, where the link's occurrence will be added.
    void prefetchInboundEnd(const Key& key) const;

    void addToRedirLookup(const QString& url);
    /// How many recorded redirects end at `url` (or, unless `wordpressUrls`, at it without a final "/").
    std::optional<int> getNnumberOfRedirectsTo(const QString& url, bool wordpressUrls) const;

    void addLinkForPage(KstvLinkInstance* link, const QString& pageKey);
    QList<KstvLinkInstance*> linksForPage(const QString& pageKey) const { return m_byPage.value(pageKey); }

    qsizetype size() const { return m_lookup ? qsizetype(m_lookup->size()) : 0; }

    /// Whether no page was read under `key` yet; from now on one was.
    bool claimPageRead(const QString& key);

private:
    KstvUrl* find(QStringView key) const;
    /// The record under `key` with its scheme swapped between http and https.
    KstvUrl* findOtherScheme(QStringView key, const KstvUrl* ignore, const QString& text) const;

    std::optional<FlatUrlIndex> m_lookup;
    QHash<QString, int> m_redirects;
    QHash<QString, QList<KstvLinkInstance*>> m_byPage;
    QSet<QString> m_pagesRead;
};
