#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

/// One hop of a record's redirect table, in the order met: the first hop holds the first answer's
/// status, the last hop the final target.
struct KstvRedirectHop {
    /// Why the page went on to another URL.
    enum Reason : std::int32_t {
        HttpRedirect = 0, ///< an HTTP redirect, or a client redirect seen while rendering
        MetaRefresh = 1,
        RefreshHeader = 2,
    };

    QString url; ///< the target as stored (after the trailing-slash rule)
    bool hasHadRedirSlashTrimmed = false;
    QString status; ///< "%i %@" of the answer that redirected, or "n/a" from the renderer
    std::int32_t reason = HttpRedirect;

    bool operator==(const KstvRedirectHop&) const = default;

    /// The hop as a dictionary {"url", "hasHadRedirSlashTrimmed", "status", "reason"}.
    QVariantMap toVariantMap() const;
    /// A hop from such a dictionary; missing entries read as empty, NO and 0.
    static KstvRedirectHop fromVariantMap(const QVariantMap& map);

    static QVariantList toVariantList(const QList<KstvRedirectHop>& hops);
    /// Entries that are not dictionaries are skipped.
    static QList<KstvRedirectHop> fromVariantList(const QVariantList& list);
};
