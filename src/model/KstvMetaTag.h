#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

/// One meta element of a page's head as the page parser keeps it: its content and at least one of
/// name, itemprop and property. A null text means the attribute was absent; case is kept.
struct KstvMetaTag {
    QString name;
    QString property;
    QString itemprop;
    QString content;

    bool operator==(const KstvMetaTag&) const = default;

    /// The tag as a dictionary holding only the attributes that were present ("name",
    /// "property", "itemprop", "content").
    QVariantMap toVariantMap() const;
    /// Entries that are absent or not texts stay absent.
    static KstvMetaTag fromVariantMap(const QVariantMap& map);

    static QVariantList toVariantList(const QList<KstvMetaTag>& tags);
    /// Entries that are not dictionaries are skipped.
    static QList<KstvMetaTag> fromVariantList(const QVariantList& list);
};
