/*
 * Extracts the string values of requested top-level keys from a property list, choosing the route
 * by the file's first eight bytes. A "bplist00" file goes to BinaryPeek, which reads the trailer,
 * looks up the top dictionary through the offset table and then resolves its keys and values one
 * by one. If "$archiver" turns up there, or the header differs, the whole file is parsed and a
 * keyed archive is replaced by its root object. BinaryPeek's helpers depend on the sizes and table
 * position that strings() takes from the trailer, so it has to validate those first.
 */
#include "scandata/ScanDataSummary.h"

#include "platform/KeyedArchive.h"
#include "platform/PropertyList.h"

#include <QFile>

#include <array>
#include <optional>

namespace ScanDataSummary {

namespace {

    Error unreadable(const QString& path, const QString& why)
    {
        // Both arguments go into one arg call, so a "%2" inside the path is not taken for a
        // placeholder.
        return makeError(ErrorKind::InvalidInput, QStringLiteral("%1: %2").arg(path, why));
    }

    // Reads the parts of a binary property list that lead to the top-level strings, by seeking;
    // every number read from the file is checked against the file's size before it is used.
    class BinaryPeek {
    public:
        explicit BinaryPeek(QFile& file)
            : m_file(file)
            , m_size(quint64(file.size()))
        {
        }

        // Returns nullopt when the structure leading to the top dictionary is broken, but merely
        // skips a key or value that cannot be read as a string.
        std::optional<QVariantMap> strings(const QStringList& keys)
        {
            // The header takes 8 bytes and the trailer 32; a smaller file would make m_size - 32
            // below wrap around or overlap the header.
            if (m_size < 8 + 32)
                return std::nullopt;
            const std::optional<QByteArray> trailer = read(m_size - 32, 32);
            if (!trailer)
                return std::nullopt;
            m_offsetSize = uchar(trailer->at(6));
            m_referenceSize = uchar(trailer->at(7));
            m_objectCount = bigEndian(*trailer, 8, 8);
            const quint64 top = bigEndian(*trailer, 16, 8);
            m_tableOffset = bigEndian(*trailer, 24, 8);
            // Dividing the space after the table's start avoids overflow from a huge object count:
            // with 1000 bytes, a table at 900 and 2-byte offsets, at most 50 objects pass.
            // objectOffset relies on this when it multiplies.
            if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8
                || m_tableOffset >= m_size || m_objectCount > (m_size - m_tableOffset) / quint64(m_offsetSize))
                return std::nullopt;
            const std::optional<quint64> offset = objectOffset(top);
            if (!offset)
                return std::nullopt;
            quint64 count = 0;
            quint64 first = 0;
            if (!marker(*offset, 0xD, count, first) || count > mostTopLevelKeys)
                return std::nullopt;
            // All key references come first, then all value references. With 3 entries and 1-byte
            // references, 6 bytes are read, and entry 1 has its key at byte 1 and its value at
            // byte 4. The limit on count keeps this read to 65536 bytes at most.
            const std::optional<QByteArray> references = read(first, count * 2 * quint64(m_referenceSize));
            if (!references)
                return std::nullopt;
            QVariantMap found;
            for (quint64 i = 0; i < count && found.size() < keys.size(); ++i) {
                const std::optional<QString> key
                    = string(bigEndian(*references, qsizetype(i) * m_referenceSize, m_referenceSize));
                if (!key || !keys.contains(*key))
                    continue;
                const std::optional<QString> value
                    = string(bigEndian(*references, qsizetype(count + i) * m_referenceSize, m_referenceSize));
                if (value)
                    found.insert(*key, *value);
            }
            return found;
        }

    private:
        // Keys and names are short; a longer string is not one of them. A scan data file has a
        // handful of top-level keys.
        static constexpr quint64 longestString = 4096;
        static constexpr quint64 mostTopLevelKeys = 4096;

        std::optional<QByteArray> read(quint64 at, quint64 length)
        {
            // Testing `at` first keeps m_size - at from wrapping, and comparing with the remainder
            // avoids the sum at + length, which could overflow.
            if (at > m_size || length > m_size - at || !m_file.seek(qint64(at)))
                return std::nullopt;
            QByteArray bytes = m_file.read(qint64(length));
            if (quint64(bytes.size()) != length)
                return std::nullopt;
            return bytes;
        }

        // The caller guarantees that `size` bytes exist from `at` on and that size is at most 8.
        // The bytes 01 2C give 1 * 256 + 44 = 300.
        static quint64 bigEndian(const QByteArray& bytes, qsizetype at, int size)
        {
            quint64 value = 0;
            for (int i = 0; i < size; ++i)
                value = value << 8 | uchar(bytes[at + i]);
            return value;
        }

        // Turns an object number into a file position; nullopt for a number outside the table.
        std::optional<quint64> objectOffset(quint64 index)
        {
            if (index >= m_objectCount)
                return std::nullopt;
            const std::optional<QByteArray> entry
                = read(m_tableOffset + index * quint64(m_offsetSize), quint64(m_offsetSize));
            if (!entry)
                return std::nullopt;
            const quint64 offset = bigEndian(*entry, 0, m_offsetSize);
            // Objects lie between the 8-byte header and the offset table, so any other position is
            // refused. This also keeps m_size - offset in marker() from wrapping.
            if (offset < 8 || offset >= m_tableOffset)
                return std::nullopt;
            return offset;
        }

        // The object at `offset` has the marker type `type`: its count and where its content starts.
        bool marker(quint64 offset, int type, quint64& count, quint64& first)
        {
            // Ten bytes cover the longest head: the marker, the marker of the count's integer and
            // up to 8 count bytes. Near the end of the file fewer are requested, as read() refuses
            // a range that runs past it.
            const std::optional<QByteArray> head = read(offset, std::min<quint64>(10, m_size - offset));
            if (!head || head->isEmpty() || (uchar(head->at(0)) >> 4) != type)
                return false;
            count = uchar(head->at(0)) & 0x0F;
            first = offset + 1;
            // A low nibble of 15 means that the real count follows as an integer object. For 5F 10
            // 14 the integer is 1 << 0 = 1 byte long, the count is 0x14 = 20 and the content
            // starts at offset + 3.
            if (count != 0x0F)
                return true;
            if (head->size() < 2 || (uchar(head->at(1)) >> 4) != 0x1)
                return false;
            const int size = 1 << (uchar(head->at(1)) & 0x0F);
            if (size > 8 || head->size() < 2 + size)
                return false;
            count = bigEndian(*head, 2, size);
            first = offset + 2 + quint64(size);
            return true;
        }

        std::optional<QString> string(quint64 index)
        {
            const std::optional<quint64> offset = objectOffset(index);
            if (!offset)
                return std::nullopt;
            quint64 count = 0;
            quint64 first = 0;
            // Type 5 strings hold one byte per character, type 6 strings two. Any other type, or a
            // count above longestString, ends in nullopt without the content being read.
            if (marker(*offset, 0x5, count, first) && count <= longestString) {
                const std::optional<QByteArray> bytes = read(first, count);
                if (bytes)
                    return QString::fromLatin1(*bytes);
            } else if (marker(*offset, 0x6, count, first) && count <= longestString) {
                const std::optional<QByteArray> bytes = read(first, count * 2);
                if (!bytes)
                    return std::nullopt;
                // The count is in UTF-16 units, high byte first, so the loop fills every unit of
                // the uninitialized text.
                QString text(qsizetype(count), Qt::Uninitialized);
                for (qsizetype i = 0; i < qsizetype(count); ++i)
                    text[i] = QChar(char16_t(uchar(bytes->at(2 * i)) << 8 | uchar(bytes->at(2 * i + 1))));
                return text;
            }
            return std::nullopt;
        }

        // Borrowed from the caller, which must keep it open; reading moves its position.
        QFile& m_file;
        quint64 m_size;
        int m_offsetSize = 0;
        int m_referenceSize = 0;
        quint64 m_objectCount = 0;
        quint64 m_tableOffset = 0;
    };

}

Result<QVariantMap> readTopLevelStrings(const QString& path, const QStringList& keys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorKind::Io, QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (file.peek(8) == "bplist00") {
        // A keyed archive keeps its strings among its objects: it is read whole below.
        const QString archiverKey = QStringLiteral("$archiver");
        // Asking for the archiver key as well settles in one pass whether the file is an archive.
        // In a plain file it is not found, so the loop in strings() runs through all the entries
        // instead of stopping early.
        std::optional<QVariantMap> found = BinaryPeek(file).strings(QStringList(keys) << archiverKey);
        if (!found)
            return unreadable(path, QStringLiteral("not a readable binary property list"));
        if (!found->contains(archiverKey))
            return *found;
    }
    // BinaryPeek leaves the position wherever it last read, and the parser needs the file from its
    // first byte.
    if (!file.seek(0))
        return makeError(ErrorKind::Io, QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    Result<QVariant> value = PropertyList::parse(bytes);
    if (!value)
        return unreadable(path, value.error().message);
    if (KeyedArchive::isKeyedArchive(value.value())) {
        value = KeyedArchive::rootObject(value.value().toMap());
        if (!value)
            return unreadable(path, value.error().message);
    }
    if (value.value().typeId() != QMetaType::QVariantMap)
        return unreadable(path, QStringLiteral("not a dictionary"));
    const QVariantMap map = value.value().toMap();
    QVariantMap found;
    for (const QString& key : keys) {
        // A missing key gives an invalid QVariant, which fails the type test just as a number
        // would.
        const QVariant item = map.value(key);
        if (item.typeId() == QMetaType::QString)
            found.insert(key, item);
    }
    return found;
}

}
