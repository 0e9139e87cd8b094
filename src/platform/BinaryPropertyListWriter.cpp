/*
 * Streams a binary property list to a device one object at a time, without holding the objects in
 * memory. Each add call writes its object through a fixed buffer and answers a reference, so
 * members must be added before the array or dictionary that holds them. Only the encoded size of
 * each object is kept; finish turns the sizes back into offsets, writes the table and trailer, and
 * must be called last. The first error is kept, stops further objects from being started, and is
 * what finish returns.
 */
#include "platform/BinaryPropertyListWriter.h"

#include "platform/Dates.h"

#include <QHashFunctions>
#include <QIODevice>

#include <algorithm>
#include <bit>
#include <cstring>

// The binary property-list format, version "00": an 8-byte header, the objects, a table of the
// objects' offsets and a 32-byte trailer. Each object begins with a marker byte whose high nibble
// is its type and whose low nibble is a count (15: the count follows as an integer object):
//   0x08/0x09 false/true, 0x1n integer of 2^n bytes (1, 2 and 4 unsigned, 8 signed), 0x23 real,
//   0x33 date (a real: seconds since 2001-01-01 UTC), 0x4n data, 0x5n ASCII string,
//   0x6n UTF-16 big-endian string (n code units), 0xAn array of n references, 0xDn dictionary
//   of n key references followed by n value references.
// A reference is an index into the offset table; every multi-byte number is big-endian.
// Trailer: 5 unused bytes, sort version, offset size, reference size, object count, top object,
// offset of the table (the last three 8 bytes each).

namespace {

constexpr char header[] = "bplist00";
// Leaves out the terminating zero that the array above also holds.
constexpr quint64 headerSize = 8;

// The smallest width that holds the value unsigned: 255 takes 1 byte, 256 takes 2, 65536 takes 4.
int bytesFor(quint64 value)
{
    if (value <= 0xFFu)
        return 1;
    if (value <= 0xFFFFu)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

// 1, 2, 4 or 8, at least `size`.
int normalisedSize(int size)
{
    if (size <= 1)
        return 1;
    if (size <= 2)
        return 2;
    if (size <= 4)
        return 4;
    return 8;
}

// Exact only for powers of two: 1, 2, 4 and 8 give 0, 1, 2 and 3, the low nibble of an integer
// marker.
uint8_t log2Size(int size) { return uint8_t(std::countr_zero(unsigned(size))); }

bool isAsciiText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

}

BinaryPropertyListWriter::BinaryPropertyListWriter(QIODevice* device)
    : BinaryPropertyListWriter(device, Layout {})
{
}

BinaryPropertyListWriter::BinaryPropertyListWriter(QIODevice* device, const Layout& layout)
    : m_device(device)
    , m_layout(layout)
    , m_buffer(new char[size_t(bufferCapacity)])
    , m_smallIntegers(size_t(smallIntegerLast - smallIntegerFirst + 1))
{
    // At least 1, so that the subtraction below cannot wrap around.
    m_layout.objectLimit = std::max<quint64>(m_layout.objectLimit, 1);
    // References are written long before the final object count is known, so their width is fixed
    // here from the highest index the limit allows: a limit of 256 gives index 255 and 1 byte, 257
    // gives 2 bytes.
    m_referenceSize = std::max(normalisedSize(m_layout.minimumReferenceSize), bytesFor(m_layout.objectLimit - 1));
    if (!m_device || !m_device->isWritable()) {
        fail(makeError(ErrorKind::Io, QStringLiteral("the property list's file is not open for writing")));
        return;
    }
    put(header, qsizetype(headerSize));
}

// Nothing is flushed here: without finish, bytes still in the buffer are dropped and the table and
// trailer are never written.
BinaryPropertyListWriter::~BinaryPropertyListWriter() = default;

void BinaryPropertyListWriter::fail(Error error)
{
    if (!m_error)
        m_error = std::move(error);
}

// Hands out room for `size` bytes, flushing first when the buffer is too full; null only when the
// size exceeds the whole buffer. The caller must fill the room before the next reserve, which may
// flush and reuse it. m_position counts the bytes at once, so it is the place in the list, not how
// far the device has got.
char* BinaryPropertyListWriter::reserve(qsizetype size)
{
    if (size > bufferCapacity)
        return nullptr;
    if (m_bufferUsed + size > bufferCapacity)
        flushBuffer();
    char* at = m_buffer.get() + m_bufferUsed;
    m_bufferUsed += size;
    m_position += quint64(size);
    return at;
}

void BinaryPropertyListWriter::flushBuffer()
{
    if (m_bufferUsed == 0)
        return;
    // After an error the bytes are dropped, but the buffer is still emptied, so reserve keeps
    // working and callers need no check of their own. The error test also comes before the device
    // is touched, which may be null after a failed construction.
    if (!m_error && m_device->write(m_buffer.get(), m_bufferUsed) != m_bufferUsed)
        fail(makeError(
            ErrorKind::Io, QStringLiteral("the property list could not be written: %1").arg(m_device->errorString())));
    m_bufferUsed = 0;
}

void BinaryPropertyListWriter::put(const char* bytes, qsizetype size)
{
    if (size == 0)
        return;
    if (char* at = reserve(size)) {
        std::memcpy(at, bytes, size_t(size));
        return;
    }
    // Too large for the buffer: what is already waiting must go out first to keep the order, then
    // the bytes go straight to the device.
    flushBuffer();
    if (!m_error && m_device->write(bytes, size) != size)
        fail(makeError(
            ErrorKind::Io, QStringLiteral("the property list could not be written: %1").arg(m_device->errorString())));
    m_position += quint64(size);
}

void BinaryPropertyListWriter::putByte(uint8_t byte) { *reserve(1) = char(byte); }

void BinaryPropertyListWriter::putBigEndian(quint64 value, int size)
{
    char* at = reserve(size);
    // Filled from the last byte backwards: 0x0102 in 2 bytes stores 02, then 01 before it. Higher
    // bytes that do not fit are dropped, so callers pick a sufficient size.
    for (int i = size - 1; i >= 0; --i) {
        at[i] = char(value & 0xFF);
        value >>= 8;
    }
}

// A count of 14 for type 5 is the single byte 5E; 15 becomes 5F 10 0F, and 300 becomes 5F 11 01
// 2C.
void BinaryPropertyListWriter::putMarkerWithCount(uint8_t type, quint64 count)
{
    if (count < 15) {
        putByte(uint8_t(type << 4 | count));
        return;
    }
    putByte(uint8_t(type << 4 | 0x0F));
    const int size = bytesFor(count);
    putByte(uint8_t(0x10 | log2Size(size)));
    putBigEndian(count, size);
}

// Accepts only objects already completed. A container therefore cannot refer to itself or to
// anything later, which rules out cycles.
bool BinaryPropertyListWriter::checkReference(ObjectRef ref)
{
    if (ref.m_index < m_objectCount)
        return true;
    fail(makeError(ErrorKind::Internal, QStringLiteral("a property-list reference names no object written before it")));
    return false;
}

void BinaryPropertyListWriter::putReference(ObjectRef ref) { putBigEndian(ref.m_index, m_referenceSize); }

// Opens an object and notes where it starts. On true the caller writes the bytes and calls
// endObject; on false it must write nothing.
bool BinaryPropertyListWriter::beginObject()
{
    if (m_error)
        return false;
    if (m_finished) {
        fail(makeError(ErrorKind::Internal, QStringLiteral("an object was added to a finished property list")));
        return false;
    }
    if (m_objectCount >= m_layout.objectLimit) {
        fail(makeError(ErrorKind::Internal,
            QStringLiteral("the property list holds more than the %1 objects announced").arg(m_layout.objectLimit)));
        return false;
    }
    m_objectStart = m_position;
    return true;
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::endObject()
{
    // Sizes are recorded in the order of the indexes, which lets finish match each offset to its
    // object without storing either.
    recordObjectSize(m_position - m_objectStart);
    return ObjectRef(m_objectCount++);
}

void BinaryPropertyListWriter::recordObjectSize(quint64 size)
{
    // LEB128: seven bits a byte, the high bit says more follow; at most ten bytes.
    if (m_sizeBlocks.empty() || m_sizeBlockLengths.back() + 10 > sizeBlockCapacity) {
        m_sizeBlocks.emplace_back(new uint8_t[size_t(sizeBlockCapacity)]);
        m_sizeBlockLengths.push_back(0);
    }
    uint8_t* block = m_sizeBlocks.back().get();
    qsizetype& used = m_sizeBlockLengths.back();
    // 300 is stored as AC 02: the low seven bits 2C with the high bit set, then 2.
    do {
        uint8_t byte = size & 0x7F;
        size >>= 7;
        if (size)
            byte |= 0x80;
        block[used++] = byte;
    } while (size);
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addBoolean(bool value)
{
    ObjectRef& cached = m_booleans[value ? 1 : 0];
    // Each value is written once and then shared. If no object can be begun, the reference
    // returned is still the invalid one.
    if (cached.isValid() || !beginObject())
        return cached;
    putByte(value ? 0x09 : 0x08);
    cached = endObject();
    return cached;
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addInteger(qint64 value)
{
    ObjectRef* cached = nullptr;
    if (value >= smallIntegerFirst && value <= smallIntegerLast) {
        cached = &m_smallIntegers[size_t(value - smallIntegerFirst)];
        if (cached->isValid())
            return *cached;
    }
    if (!beginObject())
        return {};
    // Integers of 1, 2 and 4 bytes are read as unsigned, of 8 bytes as signed.
    const int size = value < 0 ? 8 : bytesFor(quint64(value));
    // 200 becomes 10 C8, while -1 becomes 13 followed by eight FF bytes, since the shorter forms
    // cannot carry a sign.
    putByte(uint8_t(0x10 | log2Size(size)));
    putBigEndian(quint64(value), size);
    const ObjectRef ref = endObject();
    if (cached)
        *cached = ref;
    return ref;
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addReal(double value)
{
    if (!beginObject())
        return {};
    putByte(0x23);
    putBigEndian(std::bit_cast<quint64>(value), 8);
    return endObject();
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addDate(const QDateTime& date)
{
    if (!date.isValid()) {
        // One invalid date fails the whole list rather than leaving a gap, because the caller
        // would have no reference to put in its container.
        fail(makeError(ErrorKind::InvalidInput, QStringLiteral("an invalid date cannot be stored in a property list")));
        return {};
    }
    if (!beginObject())
        return {};
    putByte(0x33);
    putBigEndian(std::bit_cast<quint64>(Dates::secondsSinceReferenceDate(date)), 8);
    return endObject();
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addData(QByteArrayView bytes)
{
    if (!beginObject())
        return {};
    putMarkerWithCount(0x4, quint64(bytes.size()));
    put(bytes.data(), bytes.size());
    return endObject();
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addString(QStringView text)
{
    if (!beginObject())
        return {};
    const qsizetype length = text.size();
    const QChar* chars = text.data();
    // Large strings go through in pieces that fit the buffer.
    constexpr qsizetype piece = bufferCapacity / 2;
    // A single character outside ASCII moves the whole string to UTF-16: "é" becomes 61 00 E9. The
    // count is in code units, so a character outside the basic plane counts as two.
    if (isAsciiText(text)) {
        putMarkerWithCount(0x5, quint64(length));
        for (qsizetype start = 0; start < length; start += piece) {
            const qsizetype count = std::min(piece, length - start);
            char* at = reserve(count);
            for (qsizetype i = 0; i < count; ++i)
                at[i] = char(chars[start + i].unicode());
        }
        return endObject();
    }
    putMarkerWithCount(0x6, quint64(length));
    // Half as many units per piece, because each takes two bytes; reserve is thus never asked for
    // more than the buffer holds and cannot answer null.
    for (qsizetype start = 0; start < length; start += piece / 2) {
        const qsizetype count = std::min(piece / 2, length - start);
        char* at = reserve(count * 2);
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t unit = chars[start + i].unicode();
            at[2 * i] = char(unit >> 8);
            at[2 * i + 1] = char(unit & 0xFF);
        }
    }
    return endObject();
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addString(QLatin1StringView text)
{
    // Below 0x80 Latin-1 and ASCII bytes are the same and can be copied as they are. The format
    // has no Latin-1 string, so anything higher goes through the UTF-16 overload.
    for (const char c : text) {
        if (uchar(c) >= 0x80)
            return addString(QString(text));
    }
    if (!beginObject())
        return {};
    putMarkerWithCount(0x5, quint64(text.size()));
    put(text.data(), text.size());
    return endObject();
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addSharedString(const QString& text)
{
    if (m_sharedStrings.empty())
        m_sharedStrings.resize(sharedStringSlots);
    // One slot per hash: a collision only writes the string again.
    SharedString& slot = m_sharedStrings[qHash(text) & (sharedStringSlots - 1)];
    if (slot.ref.isValid() && slot.text == text)
        return slot.ref;
    const ObjectRef ref = addString(text);
    if (ref.isValid())
        slot = { text, ref };
    return ref;
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addArray(std::span<const ObjectRef> items)
{
    // Checked before the object is begun, so a bad reference leaves no half-written array.
    for (const ObjectRef item : items) {
        if (!checkReference(item))
            return {};
    }
    if (!beginObject())
        return {};
    putMarkerWithCount(0xA, items.size());
    for (const ObjectRef item : items)
        putReference(item);
    return endObject();
}

// Asks for the members one by one while the array is being written, so a long array needs no list
// of references in memory. The callback may only answer references to objects already written; a
// cached boolean or small integer is fine, since it adds nothing.
BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addArray(
    quint64 count, const std::function<ObjectRef(quint64)>& item)
{
    if (!beginObject())
        return {};
    putMarkerWithCount(0xA, count);
    const quint64 written = m_objectCount;
    for (quint64 i = 0; i < count; ++i) {
        const ObjectRef member = item(i);
        // The array is already under way: a bad member, or an object written in its midst, spoils
        // the file, which `finish` reports.
        if (m_objectCount != written)
            fail(makeError(ErrorKind::Internal, QStringLiteral("an object was written inside a property-list array")));
        // Leaving midway is acceptable because an error is set by now, and finish will refuse the
        // list.
        if (!checkReference(member) || m_error)
            return {};
        putReference(member);
    }
    return endObject();
}

BinaryPropertyListWriter::ObjectRef BinaryPropertyListWriter::addDictionary(
    std::span<const ObjectRef> keys, std::span<const ObjectRef> values)
{
    if (keys.size() != values.size()) {
        fail(makeError(ErrorKind::Internal, QStringLiteral("a property-list dictionary has keys without values")));
        return {};
    }
    // Key i belongs to value i, though the file holds all keys first and then all values.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!checkReference(keys[i]) || !checkReference(values[i]))
            return {};
    }
    if (!beginObject())
        return {};
    putMarkerWithCount(0xD, keys.size());
    for (const ObjectRef key : keys)
        putReference(key);
    for (const ObjectRef value : values)
        putReference(value);
    return endObject();
}

Result<void> BinaryPropertyListWriter::finish(ObjectRef root)
{
    if (m_finished && !m_error)
        fail(makeError(ErrorKind::Internal, QStringLiteral("the property list was already finished")));
    if (!m_error)
        checkReference(root);
    m_finished = true;
    if (m_error) {
        m_sizeBlocks.clear();
        return *m_error;
    }
    // Taken before the table is written, since each entry moves m_position on.
    const quint64 tableOffset = m_position;
    // The table lies after every object, so a width that holds its offset holds all the entries:
    // 300 needs 2 bytes.
    const int offsetSize = std::max(normalisedSize(m_layout.minimumOffsetSize), bytesFor(tableOffset));
    quint64 offset = headerSize;
    for (size_t block = 0; block < m_sizeBlocks.size(); ++block) {
        const uint8_t* bytes = m_sizeBlocks[block].get();
        const qsizetype length = m_sizeBlockLengths[block];
        qsizetype at = 0;
        while (at < length) {
            // The offset goes out before the size is added, so each entry is an object's start.
            // Sizes 1 and 3 give offsets 8 and 9, with the table at 12.
            putBigEndian(offset, offsetSize);
            quint64 size = 0;
            int shift = 0;
            uint8_t byte = 0;
            do {
                byte = bytes[at++];
                size |= quint64(byte & 0x7F) << shift;
                shift += 7;
            } while (byte & 0x80);
            offset += size;
        }
        // Released as soon as it is decoded, so memory shrinks while the table is written.
        m_sizeBlocks[block].reset();
    }
    m_sizeBlocks.clear();
    m_sizeBlockLengths.clear();

    // Six zero bytes cover the unused bytes and the sort version; with two widths and three 8-byte
    // numbers that makes 32.
    char trailer[6] = {};
    put(trailer, 6);
    putByte(uint8_t(offsetSize));
    putByte(uint8_t(m_referenceSize));
    putBigEndian(m_objectCount, 8);
    putBigEndian(root.m_index, 8);
    putBigEndian(tableOffset, 8);
    // Write errors from the table or trailer may only show at this last flush, hence the second
    // test. The device is left open for the caller.
    flushBuffer();
    if (m_error)
        return *m_error;
    return {};
}
