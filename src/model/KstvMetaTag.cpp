/*
 * Converts meta tags to variant dictionaries and back so that an absent attribute (null text) and
 * an empty one stay distinct. Writing leaves out null texts, reading turns a missing key back into
 * null, and the list functions apply this tag by tag, in order.
 */
#include "model/KstvMetaTag.h"

namespace {
const QString nameKey = QStringLiteral("name");
const QString propertyKey = QStringLiteral("property");
const QString itempropKey = QStringLiteral("itemprop");
const QString contentKey = QStringLiteral("content");

void putIfPresent(QVariantMap& map, const QString& key, const QString& value)
{
    // Tests for null, not for empty: content="" is still written, as an empty entry.
    if (!value.isNull())
        map.insert(key, value);
}

QString textOrAbsent(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    // The type is checked because toString() would convert other values: a number 5 would read
    // back as the text "5" instead of absent.
    if (it == map.constEnd() || it->typeId() != QMetaType::QString)
        return QString();
    QString text = it->toString();
    // An empty attribute is present, so it must not read back as absent.
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}
}

QVariantMap KstvMetaTag::toVariantMap() const
{
    QVariantMap map;
    putIfPresent(map, nameKey, name);
    putIfPresent(map, propertyKey, property);
    putIfPresent(map, itempropKey, itemprop);
    putIfPresent(map, contentKey, content);
    return map;
}

KstvMetaTag KstvMetaTag::fromVariantMap(const QVariantMap& map)
{
    KstvMetaTag tag;
    tag.name = textOrAbsent(map, nameKey);
    tag.property = textOrAbsent(map, propertyKey);
    tag.itemprop = textOrAbsent(map, itempropKey);
    tag.content = textOrAbsent(map, contentKey);
    return tag;
}

QVariantList KstvMetaTag::toVariantList(const QList<KstvMetaTag>& tags)
{
    QVariantList list;
    list.reserve(tags.size());
    for (const KstvMetaTag& tag : tags)
        list.append(tag.toVariantMap());
    return list;
}

QList<KstvMetaTag> KstvMetaTag::fromVariantList(const QVariantList& list)
{
    QList<KstvMetaTag> tags;
    tags.reserve(list.size());
    for (const QVariant& entry : list) {
        // Skipped entries leave no gap, so three entries with one plain text among them give two
        // tags.
        if (entry.typeId() == QMetaType::QVariantMap)
            tags.append(fromVariantMap(entry.toMap()));
    }
    return tags;
}
