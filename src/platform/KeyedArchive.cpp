/*
 * Rebuilds ordinary Qt values from a keyed archive, whose objects sit in one flat list and point
 * at one another by index. Bytes are parsed into a property list, checked for the archive marker,
 * and decoded from the root reference down. Following a reference leads to the object, its class
 * decides how its fields are read, and containers follow further references in turn. The decoder
 * keeps a state and a result per list index, shared by the whole recursion, and the first error
 * ends the decoding and is passed up unchanged.
 */
#include "platform/KeyedArchive.h"

#include "platform/Dates.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <vector>

namespace KeyedArchive {

namespace {

    // The message is inserted last and the result gets no further arg() call, so a "%1" inside a
    // class name taken from the archive stays plain text.
    Error malformed(const QString& message)
    {
        return makeError(ErrorKind::InvalidInput, QStringLiteral("keyed archive: %1").arg(message));
    }

    // References have a type of their own in the parsed property list, so a plain integer is not
    // mistaken for one.
    bool isUid(const QVariant& value) { return value.metaType() == QMetaType::fromType<PlistUid>(); }

    enum class ClassKind { Dictionary, Array, String, Data, Date, Null };

    // Maps a stored class name to the way its fields are read. Mutable and immutable variants
    // share a kind, and sets are read as arrays: items keep their stored order and are not checked
    // for duplicates. No result means the class is not supported, which the caller turns into an
    // error.
    std::optional<ClassKind> classKind(const QString& name)
    {
        static const QHash<QString, ClassKind> classes {
            { QStringLiteral("NSDictionary"), ClassKind::Dictionary },
            { QStringLiteral("NSMutableDictionary"), ClassKind::Dictionary },
            { QStringLiteral("NSArray"), ClassKind::Array },
            { QStringLiteral("NSMutableArray"), ClassKind::Array },
            { QStringLiteral("NSSet"), ClassKind::Array },
            { QStringLiteral("NSMutableSet"), ClassKind::Array },
            { QStringLiteral("NSOrderedSet"), ClassKind::Array },
            { QStringLiteral("NSMutableOrderedSet"), ClassKind::Array },
            { QStringLiteral("NSString"), ClassKind::String },
            { QStringLiteral("NSMutableString"), ClassKind::String },
            { QStringLiteral("NSData"), ClassKind::Data },
            { QStringLiteral("NSMutableData"), ClassKind::Data },
            { QStringLiteral("NSDate"), ClassKind::Date },
            { QStringLiteral("NSNull"), ClassKind::Null },
        };
        const auto found = classes.constFind(name);
        if (found == classes.cend())
            return std::nullopt;
        return *found;
    }

    // Resolves UIDs depth first. Each object is decoded once and kept, so an archive that shares
    // objects between containers (however often) costs one pass; an object met again while it is
    // still being decoded contains itself.
    class Decoder {
    public:
        // Keeps a reference to the list, not a copy, so the list must outlive the decoder. Both
        // vectors are sized once here and share the list's indices.
        explicit Decoder(const QVariantList& objects)
            : m_objects(objects)
            , m_state(size_t(objects.size()), State::Unvisited)
            , m_decoded(size_t(objects.size()))
        {
        }

        // Entry point for the root and for each item of a container. The depth is 0 for the root
        // and grows by one per container level.
        Result<QVariant> reference(const QVariant& uid, int depth)
        {
            if (!isUid(uid))
                return malformed(QStringLiteral("an object reference is not a UID"));
            const quint64 index = uid.value<PlistUid>().value;
            // The index is unsigned, so this one comparison covers every bad value, and an empty
            // list refuses any index.
            if (index >= quint64(m_objects.size()))
                return malformed(QStringLiteral("object reference %1 is out of range (%2 objects)")
                                     .arg(index)
                                     .arg(m_objects.size()));
            // Finished objects are answered before the depth test, so reaching a shared object
            // again by a deeper path is no error.
            switch (m_state[size_t(index)]) {
            case State::Done:
                return m_decoded[size_t(index)];
            case State::InProgress:
                return malformed(QStringLiteral("object %1 contains itself").arg(index));
            case State::Unvisited:
                break;
            }
            // Bounds the recursion, and with it the stack an archive can use. Depth 256 is still
            // accepted and 257 is refused.
            if (depth > maximumDepth)
                return malformed(QStringLiteral("objects nested too deeply"));
            // Must be set before descending. Otherwise an array holding its own UID would recurse
            // until the depth limit and be reported as nested too deeply.
            m_state[size_t(index)] = State::InProgress;
            Result<QVariant> value = object(m_objects[qsizetype(index)], depth);
            // The state stays at InProgress here, which does no harm because the error travels up
            // through all callers and the decoder is then dropped.
            if (!value)
                return value;
            m_state[size_t(index)] = State::Done;
            m_decoded[size_t(index)] = value.value();
            return value;
        }

    private:
        enum class State : uint8_t { Unvisited, InProgress, Done };

        // Plain values pass through as stored, while a dictionary is taken as an encoded object
        // with a class. A bare array or UID in the object list is refused.
        Result<QVariant> object(const QVariant& value, int depth)
        {
            switch (value.typeId()) {
            case QMetaType::QString:
                // An invalid QVariant is a successful result here, so callers must test the Result
                // and not the value to detect errors.
                if (value.toString() == QLatin1String("$null"))
                    return QVariant();
                return value;
            case QMetaType::Bool:
            case QMetaType::LongLong:
            case QMetaType::Double:
            case QMetaType::QByteArray:
            case QMetaType::QDateTime:
                return value;
            case QMetaType::QVariantMap:
                return instance(value.toMap(), depth);
            default:
                break;
            }
            return malformed(QStringLiteral("an object of type %1 stands where an archived object was expected")
                                 .arg(QString::fromLatin1(value.metaType().name())));
        }

        // Looks the class record up directly and not through reference(), since that record is a
        // plain dictionary without a class of its own and would be refused there.
        Result<QString> className(const QVariantMap& instance)
        {
            const QVariant uid = instance.value(QStringLiteral("$class"));
            if (!isUid(uid))
                return malformed(QStringLiteral("an object has no class"));
            const quint64 index = uid.value<PlistUid>().value;
            if (index >= quint64(m_objects.size()))
                return malformed(
                    QStringLiteral("class reference %1 is out of range (%2 objects)").arg(index).arg(m_objects.size()));
            // An entry that is no dictionary converts to an empty map, so it ends in the same "has
            // no name" error.
            const QVariant name = m_objects[qsizetype(index)].toMap().value(QStringLiteral("$classname"));
            if (name.typeId() != QMetaType::QString)
                return malformed(QStringLiteral("class %1 has no name").arg(index));
            return name.toString();
        }

        // Decodes the array of UIDs stored under the key, in order. An empty array gives an empty
        // list, whereas an absent key is an error. Null items are kept as invalid variants, so
        // positions still line up with a parallel array.
        Result<QVariantList> references(const QVariantMap& instance, const QString& key, int depth)
        {
            const QVariant list = instance.value(key);
            if (list.typeId() != QMetaType::QVariantList)
                return malformed(QStringLiteral("%1 is missing or not an array").arg(key));
            QVariantList decoded;
            const QVariantList uids = list.toList();
            decoded.reserve(uids.size());
            for (const QVariant& uid : uids) {
                Result<QVariant> item = reference(uid, depth + 1);
                if (!item)
                    return item.error();
                decoded.append(std::move(item).value());
            }
            return decoded;
        }

        Result<QVariant> instance(const QVariantMap& instance, int depth)
        {
            const Result<QString> name = className(instance);
            if (!name)
                return name.error();
            const std::optional<ClassKind> kind = classKind(name.value());
            if (!kind)
                return malformed(QStringLiteral("objects of class %1 are not read").arg(name.value()));
            switch (*kind) {
            case ClassKind::Dictionary:
                return dictionary(instance, depth);
            case ClassKind::Array: {
                Result<QVariantList> items = references(instance, QStringLiteral("NS.objects"), depth);
                if (!items)
                    return items.error();
                // Wrapped explicitly so that the list becomes one value of the surrounding
                // container.
                return QVariant(std::move(items).value());
            }
            case ClassKind::String: {
                // Text may be stored as a string or as bytes; the string wins when both are
                // present, and bytes are read as UTF-8.
                const QVariant text = instance.value(QStringLiteral("NS.string"));
                if (text.typeId() == QMetaType::QString)
                    return text;
                const QVariant bytes = instance.value(QStringLiteral("NS.bytes"));
                if (bytes.typeId() == QMetaType::QByteArray)
                    return QVariant(QString::fromUtf8(bytes.toByteArray()));
                return malformed(QStringLiteral("a string object holds no text"));
            }
            case ClassKind::Data: {
                const QVariant bytes = instance.value(QStringLiteral("NS.data"));
                if (bytes.typeId() != QMetaType::QByteArray)
                    return malformed(QStringLiteral("a data object holds no bytes"));
                return bytes;
            }
            case ClassKind::Date: {
                const QVariant time = instance.value(QStringLiteral("NS.time"));
                // A whole number of seconds may have been stored as an integer, so both numeric
                // types are accepted.
                if (time.typeId() != QMetaType::Double && time.typeId() != QMetaType::LongLong)
                    return malformed(QStringLiteral("a date object holds no time"));
                const QDateTime date = Dates::fromSecondsSinceReferenceDate(time.toDouble());
                if (!date.isValid())
                    return malformed(QStringLiteral("a date object holds no valid time"));
                return QVariant(date);
            }
            case ClassKind::Null:
                return QVariant();
            }
            // Each kind above returns, so this line only gives the function a result on the path
            // after the switch.
            return malformed(name.value());
        }

        // Keys and values are two parallel arrays: keys [2, 3] with objects [4, 2] pair object 2
        // with object 4 and object 3 with object 2. Object 2 serves as both key and value here and
        // is still decoded once.
        Result<QVariant> dictionary(const QVariantMap& instance, int depth)
        {
            Result<QVariantList> keys = references(instance, QStringLiteral("NS.keys"), depth);
            if (!keys)
                return keys.error();
            Result<QVariantList> values = references(instance, QStringLiteral("NS.objects"), depth);
            if (!values)
                return values.error();
            // Checked before pairing, because the loop indexes both lists by the number of keys.
            if (keys.value().size() != values.value().size())
                return malformed(QStringLiteral("a dictionary has %1 keys and %2 values")
                                     .arg(keys.value().size())
                                     .arg(values.value().size()));
            QVariantMap map;
            for (qsizetype i = 0; i < keys.value().size(); ++i) {
                const QVariant& key = keys.value()[i];
                // Tested after decoding, so a plain string and an NSString object both qualify,
                // while a null key is refused.
                if (key.typeId() != QMetaType::QString)
                    return malformed(QStringLiteral("a dictionary key is not a string"));
                // When a key occurs twice, the later value replaces the earlier one. The map sorts
                // by key, so the stored order is not kept.
                map.insert(key.toString(), values.value()[i]);
            }
            return QVariant(std::move(map));
        }

        const QVariantList& m_objects;
        std::vector<State> m_state;
        std::vector<QVariant> m_decoded;
    };

}

bool isKeyedArchive(const QVariant& propertyList)
{
    // Only the presence of the key counts; its value is not examined.
    return propertyList.typeId() == QMetaType::QVariantMap
        && propertyList.toMap().contains(QStringLiteral("$archiver"));
}

Result<QVariant> rootObject(const QVariantMap& archive)
{
    // Repeated here because this function can be called directly with a map that never went
    // through decode().
    if (!archive.contains(QStringLiteral("$archiver")))
        return malformed(QStringLiteral("no \"$archiver\" key"));
    const QVariant objects = archive.value(QStringLiteral("$objects"));
    if (objects.typeId() != QMetaType::QVariantList)
        return malformed(QStringLiteral("\"$objects\" is missing or not an array"));
    const QVariant top = archive.value(QStringLiteral("$top"));
    if (top.typeId() != QMetaType::QVariantMap || !top.toMap().contains(QStringLiteral("root")))
        return malformed(QStringLiteral("\"$top\" names no root object"));
    // Named and declared before the decoder, which refers to it for as long as it runs.
    const QVariantList list = objects.toList();
    Decoder decoder(list);
    return decoder.reference(top.toMap().value(QStringLiteral("root")), 0);
}

Result<QVariant> decode(const QByteArray& bytes)
{
    Result<QVariant> propertyList = PropertyList::parse(bytes);
    if (!propertyList)
        return propertyList.error();
    // Separates a valid property list that is no archive from bytes that failed to parse, whose
    // own error is returned above. It also ensures that the conversion to a map below has a real
    // dictionary to work on.
    if (!isKeyedArchive(propertyList.value()))
        return malformed(QStringLiteral("no \"$archiver\" key"));
    return rootObject(propertyList.value().toMap());
}

}
