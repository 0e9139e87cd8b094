/*
 * Converts property lists between bytes and QVariant trees, with libplist doing the reading and
 * writing of both formats. Input passes a nesting check, becomes libplist's node tree and is
 * copied into Qt values by toVariant() and dictionaryToVariant(). Output goes the other way:
 * fromVariant() builds a node tree and serialize() prints it. The check has to run before the
 * library sees the bytes, because parsing them is already recursive. Root nodes and buffers
 * obtained from libplist are owned here, and the two smart pointers free them on early returns
 * too.
 */
#include "platform/PropertyList.h"

#include "platform/AppPaths.h"
#include "platform/Dates.h"

#include <QFile>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace PropertyList {

namespace {

    // plist_free() releases a node with everything below it, so a PlistPtr may hold only a root or
    // a node not yet attached. Child nodes lent by libplist's getters stay raw pointers; wrapping
    // one would free it twice.
    struct PlistFree {
        void operator()(plist_t node) const { plist_free(node); }
    };
    using PlistPtr = std::unique_ptr<void, PlistFree>;

    struct MallocFree {
        void operator()(char* text) const { std::free(text); }
    };
    using MallocText = std::unique_ptr<char, MallocFree>;

    // libplist 2.2 reports failures only as a null node or an empty buffer; every such outcome turns
    // into an Error here so the messages stay uniform.
    enum class Failure { Unreadable, TooLarge, TooDeep, UnsupportedValue, DateOutOfRange, WriteFailed, NotDictionary };

    // `detail` shows up only in the messages for UnsupportedValue and DateOutOfRange. The return
    // after the switch covers a value outside the enumeration.
    Error mapFailure(Failure failure, const QString& detail = {})
    {
        switch (failure) {
        case Failure::Unreadable:
            return makeError(ErrorKind::InvalidInput, QStringLiteral("not a readable property list"));
        case Failure::TooLarge:
            return makeError(ErrorKind::InvalidInput, QStringLiteral("property list too large"));
        case Failure::TooDeep:
            return makeError(ErrorKind::InvalidInput, QStringLiteral("property list nested too deeply"));
        case Failure::UnsupportedValue:
            return makeError(ErrorKind::Unsupported,
                QStringLiteral("value of type %1 cannot be stored in a property list").arg(detail));
        case Failure::DateOutOfRange:
            return makeError(
                ErrorKind::InvalidInput, QStringLiteral("date out of the property-list range: %1").arg(detail));
        case Failure::WriteFailed:
            return makeError(ErrorKind::Internal, QStringLiteral("property list could not be written"));
        case Failure::NotDictionary:
            return makeError(ErrorKind::InvalidInput, QStringLiteral("property list is not a dictionary"));
        }
        return makeError(ErrorKind::Internal, detail);
    }

    // libplist parses and frees containers recursively, so a hostile file nested deeply enough
    // overflows the stack. The input's nesting is measured before it reaches the library.
    constexpr int maximumDepth = 512;

    // The byte after the word must end a tag name, so "dict" matches in "<dict>" and "<dict/>" but
    // not in "<dictionary>". A word that ends exactly with the input matches too.
    bool startsWithWord(const QByteArray& bytes, qsizetype at, const char* word)
    {
        const qsizetype length = qsizetype(std::strlen(word));
        if (at + length > bytes.size() || std::memcmp(bytes.constData() + at, word, size_t(length)) != 0)
            return false;
        if (at + length == bytes.size())
            return true;
        const char next = bytes[at + length];
        return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
    }

    // Counts open container tags; anything looking like one inside a comment counts too, which can
    // only refuse a file, never let a deep one through.
    bool xmlNestingWithinLimit(const QByteArray& bytes)
    {
        int depth = 0;
        for (qsizetype i = bytes.indexOf('<'); i >= 0; i = bytes.indexOf('<', i + 1)) {
            if (i + 1 < bytes.size() && bytes[i + 1] == '/') {
                if (startsWithWord(bytes, i + 2, "array") || startsWithWord(bytes, i + 2, "dict"))
                    --depth;
                continue;
            }
            if (!startsWithWord(bytes, i + 1, "array") && !startsWithWord(bytes, i + 1, "dict"))
                continue;
            const qsizetype end = bytes.indexOf('>', i);
            if (end < 0)
                return true; // unterminated: the parser rejects it
            // An empty element such as "<dict/>" leaves the depth alone: "<array><dict/></array>"
            // goes 1, 1, 0. The 512th open container still passes, the 513th is refused.
            if (bytes[end - 1] != '/' && ++depth > maximumDepth)
                return false;
        }
        return true;
    }

    // Each step moves the value up one byte and adds the next, so 0x01 0x02 gives 1 * 256 + 2 =
    // 258. `size` must be at most 8, or leading bytes are shifted out, and the caller makes sure
    // the bytes exist.
    quint64 readBigEndian(const uchar* bytes, int size)
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }

    // Walks the object graph of a binary property list (trailer, offset table, container references)
    // with an explicit stack and answers whether its nesting is shallow enough. Malformed structure
    // answers true: the library rejects that itself.
    bool binaryNestingWithinLimit(const QByteArray& bytes)
    {
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
        const quint64 size = quint64(bytes.size());
        if (size < 8 + 32)
            return true;
        const uchar* trailer = data + size - 32;
        const int offsetSize = trailer[6];
        const int referenceSize = trailer[7];
        const quint64 objectCount = readBigEndian(trailer + 8, 8);
        const quint64 topObject = readBigEndian(trailer + 16, 8);
        const quint64 tableOffset = readBigEndian(trailer + 24, 8);
        // Past this test, offset table reads stay inside the buffer for an index below
        // objectCount. A quotient is compared because objectCount * offsetSize could overflow: 100
        // bytes from tableOffset with 2-byte entries allow 50 objects. This also bounds the
        // vectors allocated below by the input's size.
        if (offsetSize < 1 || offsetSize > 8 || referenceSize < 1 || referenceSize > 8 || objectCount == 0
            || topObject >= objectCount || tableOffset >= size
            || objectCount > (size - tableOffset) / quint64(offsetSize))
            return true;

        // The references of container `index`: where they start and how many.
        auto references = [&](quint64 index, quint64& first, quint64& count) {
            const quint64 offset = readBigEndian(data + tableOffset + index * quint64(offsetSize), offsetSize);
            if (offset >= size)
                return false;
            const uchar marker = data[offset];
            const int type = marker >> 4;
            // Only arrays (0xA), sets (0xC) and dictionaries (0xD) hold references. For the walk
            // below, false means a leaf as well as a malformed object.
            if (type != 0xA && type != 0xC && type != 0xD)
                return false;
            count = marker & 0x0F;
            first = offset + 1;
            // A low nibble of 15 says that the count follows as an integer object, whose own low
            // nibble gives its byte length as a power of two. 0xAF 0x10 0x14 is an array with a
            // 1-byte count of 20, and its references start 3 bytes after the marker.
            if (count == 0x0F) {
                if (first >= size || (data[first] >> 4) != 0x1)
                    return false;
                const int countSize = 1 << (data[first] & 0x0F);
                if (countSize > 8 || first + 1 + quint64(countSize) > size)
                    return false;
                count = readBigEndian(data + first + 1, countSize);
                first += 1 + quint64(countSize);
            }
            if (type == 0xD)
                count *= 2;
            // Dividing avoids an overflowing product. An accepted list lies wholly inside the
            // buffer, so the child reads in the loop need no bounds check of their own.
            return count <= (size - first) / quint64(referenceSize);
        };

        // Heights are computed once per container (post-order with memo), so shared references cost
        // nothing extra while the longest path, which the library's recursion follows, is still found.
        enum : uint8_t { Unvisited, InProgress, Done };
        // One open container on the path from the top object; `tallestChild` is the greatest
        // height among its children finished so far.
        struct Frame {
            quint64 index;
            quint64 first;
            quint64 count;
            quint64 next;
            int tallestChild;
        };
        // Leaves have height 0 and a container is one higher than its tallest child, so an array
        // holding just an empty array has height 2.
        std::vector<uint8_t> state(size_t(objectCount), Unvisited);
        std::vector<uint16_t> height(size_t(objectCount), 0);
        std::vector<Frame> stack;
        quint64 first = 0;
        quint64 count = 0;
        if (!references(topObject, first, count))
            return true;
        state[size_t(topObject)] = InProgress;
        stack.push_back({ topObject, first, count, 0, 0 });
        while (!stack.empty()) {
            // Taken anew in each round, since push_back() may move the frames.
            Frame& frame = stack.back();
            if (frame.next == frame.count) {
                const int own = frame.tallestChild + 1;
                if (own > maximumDepth)
                    return false;
                state[size_t(frame.index)] = Done;
                height[size_t(frame.index)] = uint16_t(own);
                stack.pop_back();
                if (!stack.empty())
                    stack.back().tallestChild = std::max(stack.back().tallestChild, own);
                continue;
            }
            const quint64 child
                = readBigEndian(data + frame.first + frame.next * quint64(referenceSize), referenceSize);
            ++frame.next;
            if (child >= objectCount)
                continue;
            if (state[size_t(child)] == InProgress)
                return false; // a container inside itself
            if (state[size_t(child)] == Done) {
                // A shared container is measured once, but its height counts for each parent: a
                // child of height 512 met again makes this container 513, which the test above
                // refuses although the stack itself may be short.
                frame.tallestChild = std::max(frame.tallestChild, int(height[size_t(child)]));
                continue;
            }
            if (!references(child, first, count)) {
                state[size_t(child)] = Done;
                continue;
            }
            // The stack is the path from the top object, so a chain that is too deep stops here on
            // the way down, before its heights are known.
            if (stack.size() >= size_t(maximumDepth))
                return false;
            state[size_t(child)] = InProgress;
            stack.push_back({ child, first, count, 0, 0 });
        }
        return height[size_t(topObject)] <= maximumDepth;
    }

    QVariant toVariant(plist_t node, int depth);

    QVariant dictionaryToVariant(plist_t node, int depth)
    {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return map;
        for (;;) {
            char* rawKey = nullptr;
            plist_t value = nullptr;
            // The key is a fresh copy that must be freed, while the value still belongs to the
            // dictionary. A null value marks the end.
            plist_dict_next_item(node, iterator, &rawKey, &value);
            MallocText key(rawKey);
            if (!value)
                break;
            map.insert(QString::fromUtf8(key.get()), toVariant(value, depth + 1));
        }
        std::free(iterator);
        return map;
    }

    // An invalid QVariant stands for a node that cannot be converted. At the root, parse() turns
    // it into an error; deeper down it stays in the list or map as an invalid entry. The root has
    // depth 0, so with 512 nested containers the innermost is at 511 and its items, at 512, are
    // still converted.
    QVariant toVariant(plist_t node, int depth)
    {
        // Deeply nested input is refused rather than risking the stack.
        if (!node || depth > maximumDepth)
            return {};
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return bool(value);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Integers are stored as 64 bits; negative ones come back as their two's complement.
            return qint64(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            char* raw = nullptr;
            plist_get_string_val(node, &raw);
            MallocText text(raw);
            return QString::fromUtf8(text ? text.get() : "");
        }
        case PLIST_ARRAY: {
            QVariantList list;
            const uint32_t size = plist_array_get_size(node);
            list.reserve(int(size));
            for (uint32_t i = 0; i < size; ++i)
                list.append(toVariant(plist_array_get_item(node, i), depth + 1));
            return list;
        }
        case PLIST_DICT:
            return dictionaryToVariant(node, depth);
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            return Dates::fromSecondsSinceReferenceDate(double(seconds) + double(microseconds) / 1e6);
        }
        case PLIST_DATA: {
            char* raw = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &raw, &length);
            MallocText bytes(raw);
            // The length is passed along because data may contain zero bytes.
            return QByteArray(bytes ? bytes.get() : "", qsizetype(length));
        }
        case PLIST_UID: {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return QVariant::fromValue(PlistUid { value });
        }
        case PLIST_NONE:
            break;
        }
        return {};
    }

    // Stops at the first value that has no property-list form. The error travels up through the
    // recursion, and the PlistPtr of each container left on the way frees the items already
    // attached to it.
    Result<PlistPtr> fromVariant(const QVariant& value, int depth)
    {
        if (depth > maximumDepth)
            return mapFailure(Failure::TooDeep);
        // PlistUid gets its type id at run time, so it cannot be a case label in the switch below.
        if (value.metaType() == QMetaType::fromType<PlistUid>())
            return PlistPtr(plist_new_uid(value.value<PlistUid>().value));
        switch (value.typeId()) {
        case QMetaType::Bool:
            return PlistPtr(plist_new_bool(value.toBool() ? 1 : 0));
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            // The cast keeps the bit pattern: -1 is handed over as 2^64 - 1, and the cast in
            // toVariant() makes that -1 again.
            return PlistPtr(plist_new_uint(uint64_t(value.toLongLong())));
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return PlistPtr(plist_new_uint(uint64_t(value.toULongLong())));
        case QMetaType::Double:
        case QMetaType::Float:
            return PlistPtr(plist_new_real(value.toDouble()));
        case QMetaType::QString:
            return PlistPtr(plist_new_string(value.toString().toUtf8().constData()));
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return PlistPtr(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
        }
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            if (!date.isValid())
                return mapFailure(Failure::DateOutOfRange, QStringLiteral("invalid date"));
            const double seconds = Dates::secondsSinceReferenceDate(date);
            // floor() rounds down and not toward zero, so the fraction is never negative: -0.25
            // seconds becomes -1 second and 750000 microseconds.
            const double whole = std::floor(seconds);
            // Converting a double outside the int32_t range is undefined behaviour, so this test
            // must precede the cast.
            if (whole < double(std::numeric_limits<int32_t>::min())
                || whole > double(std::numeric_limits<int32_t>::max()))
                return mapFailure(Failure::DateOutOfRange, date.toString(Qt::ISODate));
            const auto microseconds = int32_t(std::lround((seconds - whole) * 1e6));
            // Rounding can reach a full second: a fraction of 0.9999997 gives 1000000, which is
            // capped at 999999 and not carried over.
            return PlistPtr(plist_new_date(int32_t(whole), std::min(microseconds, 999999)));
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            PlistPtr array(plist_new_array());
            for (const QVariant& item : value.toList()) {
                Result<PlistPtr> child = fromVariant(item, depth + 1);
                if (!child)
                    return child.error();
                // release() hands the node to the array; a child pointer that kept it would free
                // it a second time.
                plist_array_append_item(array.get(), std::move(child).value().release());
            }
            return array;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            PlistPtr dictionary(plist_new_dict());
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                Result<PlistPtr> child = fromVariant(it.value(), depth + 1);
                if (!child)
                    return child.error();
                plist_dict_set_item(
                    dictionary.get(), it.key().toUtf8().constData(), std::move(child).value().release());
            }
            return dictionary;
        }
        default:
            break;
        }
        return mapFailure(
            Failure::UnsupportedValue, QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "null"));
    }

}

Result<QVariant> parse(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return mapFailure(Failure::Unreadable);
    // plist_from_memory() takes a 32-bit length, and the cast below would cut off a larger one.
    if (bytes.size() > qsizetype(std::numeric_limits<uint32_t>::max()))
        return mapFailure(Failure::TooLarge);
    const bool binary = bytes.startsWith("bplist00");
    if (binary ? !binaryNestingWithinLimit(bytes) : !xmlNestingWithinLimit(bytes))
        return mapFailure(Failure::TooDeep);
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &raw);
    PlistPtr root(raw);
    if (!root)
        return mapFailure(Failure::Unreadable);
    QVariant value = toVariant(root.get(), 0);
    if (!value.isValid())
        return mapFailure(Failure::Unreadable);
    return value;
}

Result<QVariantMap> parseDictionary(const QByteArray& bytes)
{
    Result<QVariant> value = parse(bytes);
    if (!value)
        return value.error();
    // Without this test a root of another type would pass as an empty dictionary, since toMap() on
    // a string, for example, returns an empty map.
    if (value.value().typeId() != QMetaType::QVariantMap)
        return mapFailure(Failure::NotDictionary);
    return value.value().toMap();
}

Result<QByteArray> serialize(const QVariant& value, Format format)
{
    Result<PlistPtr> root = fromVariant(value, 0);
    if (!root)
        return root.error();
    char* raw = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(root.value().get(), &raw, &length);
    else
        plist_to_xml(root.value().get(), &raw, &length);
    MallocText text(raw);
    // A pointer left null or a length of zero is the sign that writing failed. The returned array
    // is a copy, as `text` frees the buffer on return.
    if (!text || length == 0)
        return mapFailure(Failure::WriteFailed);
    return QByteArray(text.get(), qsizetype(length));
}

Result<QVariant> readFile(const QString& path)
{
    Result<QByteArray> bytes = AppPaths::readFile(path);
    if (!bytes)
        return bytes.error();
    Result<QVariant> value = parse(bytes.value());
    // The parser does not know the file, so its message gets the path in front and keeps its kind;
    // errors from AppPaths::readFile() pass unchanged. One arg() call takes both texts, so a "%2"
    // in the path is not replaced.
    if (!value)
        return makeError(value.error().kind, QStringLiteral("%1: %2").arg(path, value.error().message));
    return value;
}

// Serialising is finished before the path is touched, so a value that cannot be stored leaves an
// existing file as it was.
Result<void> writeFile(const QString& path, const QVariant& value, Format format)
{
    Result<QByteArray> bytes = serialize(value, format);
    if (!bytes)
        return bytes.error();
    return AppPaths::writeFileAtomically(path, bytes.value());
}

}
