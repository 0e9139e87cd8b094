#pragma once

#include "platform/Result.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QIODevice;

/// Writes a binary property list ("bplist00") to a device as its objects come, without holding
/// the tree: each add writes one object at once and answers its reference; a container is added
/// after its members, from their references; `finish` writes the offset table and the trailer.
///
/// Memory is a few bytes per object (the offset table, kept as the objects' sizes) plus a
/// bounded string cache, so a file of a hundred million objects needs about as many bytes.
/// References are 4 bytes unless `Layout::objectLimit` announces fewer objects (or more, up to
/// 8 bytes); offsets get the smallest size that fits the finished file. A failed write, a
/// reference to no object written yet (one of another writer, say) or more objects than
/// announced make every later call a no-op and `finish` answers the first error.
class BinaryPropertyListWriter {
public:
    /// An object already written; only its writer makes one.
    class ObjectRef {
    public:
        ObjectRef() = default;
        bool isValid() const { return m_index != invalidIndex; }
        quint64 index() const { return m_index; }
        bool operator==(const ObjectRef&) const = default;

    private:
        friend class BinaryPropertyListWriter;
        static constexpr quint64 invalidIndex = ~quint64(0);
        explicit ObjectRef(quint64 index)
            : m_index(index)
        {
        }
        quint64 m_index = invalidIndex;
    };

    struct Layout {
        /// The most objects the file will hold: it fixes the size of references (1, 2, 4 or 8 bytes)
        /// before the first container is written.
        quint64 objectLimit = 0xFFFFFFFFu;
        /// Wider sizes than needed are valid; readers of every width are tested with them.
        int minimumReferenceSize = 1;
        int minimumOffsetSize = 1;
    };

    explicit BinaryPropertyListWriter(QIODevice* device);
    BinaryPropertyListWriter(QIODevice* device, const Layout& layout);
    ~BinaryPropertyListWriter();
    BinaryPropertyListWriter(const BinaryPropertyListWriter&) = delete;
    BinaryPropertyListWriter& operator=(const BinaryPropertyListWriter&) = delete;

    /// Written once per file: the same reference each time.
    ObjectRef addBoolean(bool value);
    /// Integers from -1 to 1023 are written once per file.
    ObjectRef addInteger(qint64 value);
    ObjectRef addReal(double value);
    /// Stored as seconds since 2001-01-01 00:00:00 UTC; an invalid date is an error.
    ObjectRef addDate(const QDateTime& date);
    ObjectRef addData(QByteArrayView bytes);
    /// ASCII text is stored as bytes, anything else as UTF-16.
    ObjectRef addString(QStringView text);
    /// For text made as bytes (ids, numbers): no QString needed.
    ObjectRef addString(QLatin1StringView text);
    /// Like `addString`, but text met again recently is not written again: for keys and for
    /// values that repeat (statuses, link texts). The cache is small and fixed in size.
    ObjectRef addSharedString(const QString& text);
    ObjectRef addArray(std::span<const ObjectRef> items);
    /// An array of `count` members answered in order by `item`, for lists too long to gather as
    /// references first (a caller may keep indices, see `reference`).
    ObjectRef addArray(quint64 count, const std::function<ObjectRef(quint64)>& item);
    /// Keys must be strings; `keys` and `values` have the same length.
    ObjectRef addDictionary(std::span<const ObjectRef> keys, std::span<const ObjectRef> values);

    /// The object written as the `index`th (`ObjectRef::index`), so a caller can keep a compact
    /// index instead of the reference; invalid when no such object was written yet.
    ObjectRef reference(quint64 index) const { return index < m_objectCount ? ObjectRef(index) : ObjectRef(); }

    /// Writes the offset table and the trailer with `root` as the top object, and flushes.
    Result<void> finish(ObjectRef root);

    quint64 objectCount() const { return m_objectCount; }
    /// Bytes handed to the device so far, buffered ones included.
    quint64 bytesWritten() const { return m_position; }
    int referenceSize() const { return m_referenceSize; }
    bool failed() const { return m_error.has_value(); }

private:
    bool beginObject();
    ObjectRef endObject();
    void fail(Error error);
    void put(const char* bytes, qsizetype size);
    void putByte(uint8_t byte);
    void putBigEndian(quint64 value, int size);
    void putMarkerWithCount(uint8_t type, quint64 count);
    void putReference(ObjectRef ref);
    bool checkReference(ObjectRef ref);
    char* reserve(qsizetype size);
    void flushBuffer();
    void recordObjectSize(quint64 size);

    QIODevice* m_device;
    Layout m_layout;
    int m_referenceSize = 4;
    std::optional<Error> m_error;
    quint64 m_objectCount = 0;
    quint64 m_position = 0;
    quint64 m_objectStart = 0;
    bool m_finished = false;
    // Objects are gathered here and handed to the device a megabyte at a time.
    static constexpr qsizetype bufferCapacity = qsizetype(1) << 20;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_bufferUsed = 0;

    // The offset table, kept as each object's size in LEB128 (one byte for most objects) in
    // blocks that are never moved: offsets follow from the header size and the sizes.
    static constexpr qsizetype sizeBlockCapacity = qsizetype(1) << 20;
    std::vector<std::unique_ptr<uint8_t[]>> m_sizeBlocks;
    std::vector<qsizetype> m_sizeBlockLengths;

    ObjectRef m_booleans[2];
    static constexpr qint64 smallIntegerFirst = -1;
    static constexpr qint64 smallIntegerLast = 1023;
    std::vector<ObjectRef> m_smallIntegers;

    struct SharedString {
        QString text;
        ObjectRef ref;
    };
    static constexpr size_t sharedStringSlots = size_t(1) << 16;
    std::vector<SharedString> m_sharedStrings;
};
