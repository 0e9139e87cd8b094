#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

/// A keyed-archive object reference (a property-list UID), kept apart from plain integers.
struct PlistUid {
    quint64 value = 0;
    bool operator==(const PlistUid& other) const { return value == other.value; }
};
Q_DECLARE_METATYPE(PlistUid)

/// Property lists (XML and binary) to and from QVariant.
///
/// Types: dictionary <-> QVariantMap, array <-> QVariantList, string <-> QString,
/// boolean <-> bool, integer <-> qint64 (int, uint and quint64 are accepted on writing),
/// real <-> double, date <-> QDateTime (UTC; stored as seconds since 2001-01-01 00:00:00 UTC),
/// data <-> QByteArray, uid <-> PlistUid. A null or unsupported QVariant fails to serialise.
namespace PropertyList {

enum class Format { Xml, Binary };

/// Parses XML or binary (detected from the bytes).
Result<QVariant> parse(const QByteArray& bytes);
/// Like `parse`, but the top level must be a dictionary.
Result<QVariantMap> parseDictionary(const QByteArray& bytes);

Result<QByteArray> serialize(const QVariant& value, Format format = Format::Xml);

Result<QVariant> readFile(const QString& path);
/// Writes atomically (the old file stays whole when writing fails).
Result<void> writeFile(const QString& path, const QVariant& value, Format format = Format::Xml);

}
