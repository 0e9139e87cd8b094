/*
 * Converts redirect hops to variant dictionaries and back, keeping the order of the list, which
 * tells the first answer from the final target. Unlike an optional attribute, each field is
 * written even when empty or zero.
 */
#include "model/KstvRedirectHop.h"

namespace {
const QString urlKey = QStringLiteral("url");
const QString slashKey = QStringLiteral("hasHadRedirSlashTrimmed");
const QString statusKey = QStringLiteral("status");
const QString reasonKey = QStringLiteral("reason");
}

QVariantMap KstvRedirectHop::toVariantMap() const
{
    return QVariantMap {
        { urlKey, url },
        { slashKey, hasHadRedirSlashTrimmed },
        { statusKey, status },
        { reasonKey, reason },
    };
}

KstvRedirectHop KstvRedirectHop::fromVariantMap(const QVariantMap& map)
{
    KstvRedirectHop hop;
    // value() gives an invalid variant for a missing key, which converts to a null text, false or
    // 0.
    hop.url = map.value(urlKey).toString();
    hop.hasHadRedirSlashTrimmed = map.value(slashKey).toBool();
    hop.status = map.value(statusKey).toString();
    // A missing reason, or one that is no number, therefore reads as HttpRedirect, whose value is
    // 0.
    hop.reason = map.value(reasonKey).toInt();
    return hop;
}

QVariantList KstvRedirectHop::toVariantList(const QList<KstvRedirectHop>& hops)
{
    QVariantList list;
    list.reserve(hops.size());
    for (const KstvRedirectHop& hop : hops)
        list.append(hop.toVariantMap());
    return list;
}

QList<KstvRedirectHop> KstvRedirectHop::fromVariantList(const QVariantList& list)
{
    QList<KstvRedirectHop> hops;
    hops.reserve(list.size());
    for (const QVariant& entry : list) {
        if (entry.typeId() == QMetaType::QVariantMap)
            hops.append(fromVariantMap(entry.toMap()));
    }
    return hops;
}
