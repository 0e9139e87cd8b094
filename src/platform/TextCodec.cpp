/*
 * Converts between bytes and UTF-16 text for a fixed table of encodings, and fails on invalid
 * input instead of substituting characters. Decoding handles ASCII, Latin-1 and UTF-8 directly and
 * gives the rest to ICU, while encoding goes through ICU for the whole table. An encoding's
 * position in the table is also its slot in a per-thread set of converters, which are opened on
 * first use and reset before each conversion.
 */
#include "platform/TextCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// One supported encoding: `icuName` opens the converter and `displayName` is what `name()`
// reports. They can differ, as for Cp936, opened as "windows-936" and shown as "GBK".
struct EncodingInfo {
    TextEncoding encoding;
    const char* icuName;
    const char* displayName;
};

// ICU names chosen for the byte mappings pages in these encodings use in practice: the Windows
// tables for 874 and 936, EUC-CN for GB 2312, the Windows-950 table for Big5 (which holds the
// common vendor extensions), Windows-949 for EUC-KR (its superset, as browsers read it).
constexpr auto kEncodings = std::to_array<EncodingInfo>({
    { TextEncodings::Ascii, "US-ASCII", "ASCII" },
    { TextEncodings::Utf8, "UTF-8", "UTF-8" },
    { TextEncodings::Latin1, "ISO-8859-1", "ISO-8859-1" },
    { TextEncodings::ShiftJis, "Shift_JIS", "Shift_JIS" },
    { TextEncodings::Latin2, "ISO-8859-2", "ISO-8859-2" },
    { TextEncodings::Utf16, "UTF-16", "UTF-16" },
    { TextEncodings::Windows1252, "windows-1252", "windows-1252" },
    { TextEncodings::Tis620, "TIS-620", "TIS-620" },
    { TextEncodings::Cp874, "windows-874", "windows-874" },
    { TextEncodings::Cp936, "windows-936", "GBK" },
    { TextEncodings::Gb2312, "GB2312", "GB2312" },
    { TextEncodings::Big5, "windows-950", "Big5" },
    { TextEncodings::HzGb2312, "HZ", "HZ-GB-2312" },
    { TextEncodings::EucJp, "EUC-JP", "EUC-JP" },
    { TextEncodings::Windows1251, "windows-1251", "windows-1251" },
    { TextEncodings::Windows1253, "windows-1253", "windows-1253" },
    { TextEncodings::Windows1254, "windows-1254", "windows-1254" },
    { TextEncodings::Windows1250, "windows-1250", "windows-1250" },
    { TextEncodings::Iso2022Jp, "ISO-2022-JP", "ISO-2022-JP" },
    { TextEncodings::MacRoman, "macintosh", "macintosh" },
    { TextEncodings::Utf16BE, "UTF-16BE", "UTF-16BE" },
    { TextEncodings::Utf16LE, "UTF-16LE", "UTF-16LE" },
    { TextEncodings::MacCyrillic, "x-mac-cyrillic", "x-mac-cyrillic" },
    { TextEncodings::Latin3, "ISO-8859-3", "ISO-8859-3" },
    { TextEncodings::Latin4, "ISO-8859-4", "ISO-8859-4" },
    { TextEncodings::Cyrillic, "ISO-8859-5", "ISO-8859-5" },
    { TextEncodings::Arabic, "ISO-8859-6", "ISO-8859-6" },
    { TextEncodings::Greek, "ISO-8859-7", "ISO-8859-7" },
    { TextEncodings::Hebrew, "ISO-8859-8", "ISO-8859-8" },
    { TextEncodings::Latin6, "ISO-8859-10", "ISO-8859-10" },
    { TextEncodings::Latin7, "ISO-8859-13", "ISO-8859-13" },
    { TextEncodings::Latin8, "ISO-8859-14", "ISO-8859-14" },
    { TextEncodings::Latin9, "ISO-8859-15", "ISO-8859-15" },
    { TextEncodings::Ibm866, "IBM866", "IBM866" },
    { TextEncodings::Windows1255, "windows-1255", "windows-1255" },
    { TextEncodings::Windows1256, "windows-1256", "windows-1256" },
    { TextEncodings::Windows1257, "windows-1257", "windows-1257" },
    { TextEncodings::Windows1258, "windows-1258", "windows-1258" },
    { TextEncodings::Gb18030, "GB18030", "gb18030" },
    { TextEncodings::EucKr, "windows-949", "EUC-KR" },
    { TextEncodings::Koi8R, "KOI8-R", "KOI8-R" },
    { TextEncodings::Koi8U, "KOI8-U", "KOI8-U" },
});

// Searches by value, so the order of the table is free; -1 marks an encoding that is not
// supported.
int indexOf(TextEncoding encoding)
{
    for (std::size_t i = 0; i < kEncodings.size(); ++i) {
        if (kEncodings[i].encoding == encoding)
            return int(i);
    }
    return -1;
}

// ICU converters are not thread-safe but are costly to open, so each thread keeps one per
// encoding for its lifetime.
class ThreadConverters {
public:
    ~ThreadConverters()
    {
        for (UConverter* converter : m_converters) {
            if (converter)
                ucnv_close(converter);
        }
    }

    // The index must come from `indexOf` and not be -1. The converter stays owned by this object:
    // callers must not close it, and the next `get` for the same index resets it.
    UConverter* get(int index)
    {
        UConverter*& converter = m_converters[std::size_t(index)];
        if (!converter) {
            UErrorCode status = U_ZERO_ERROR;
            converter = ucnv_open(kEncodings[std::size_t(index)].icuName, &status);
            if (U_FAILURE(status)) {
                // The slot stays empty after a failure, so a later call tries to open it again.
                converter = nullptr;
                return nullptr;
            }
            // Stop at the first invalid sequence in both directions: the callers' fallback chains
            // rely on a failure rather than substitution characters.
            status = U_ZERO_ERROR;
            ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
            status = U_ZERO_ERROR;
            ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        }
        // A conversion that stopped at an error can leave half a character or a shift state
        // behind, which would spoil the next one.
        ucnv_reset(converter);
        return converter;
    }

private:
    std::array<UConverter*, kEncodings.size()> m_converters {};
};

UConverter* converterFor(TextEncoding encoding)
{
    const int index = indexOf(encoding);
    if (index < 0)
        return nullptr;
    // Reached only with a valid index; the converters are closed when the thread ends.
    thread_local ThreadConverters converters;
    return converters.get(index);
}

bool isAscii(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Eight bytes at a time: pages are mostly ASCII and this is the common fast path.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        // Copied because `p + i` may not be aligned for a 64-bit read.
        std::memcpy(&word, p + i, 8);
        // The mask picks the top bit of each of the eight bytes, so byte order does not matter.
        // For 11 bytes, this loop tests 8 and the next one the last 3.
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return false;
    }
    return true;
}

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        // Range allowed for the second byte. The special cases below narrow it, as some lead bytes
        // would otherwise admit forbidden values; later bytes keep the full range.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // E0 followed by less than A0 would be an overlong form, and ED followed by more than
            // 9F a surrogate: U+D800 would be ED A0 80.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would
            // pass U+10FFFF.
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            // Stray continuation bytes, C0 and C1 (overlong forms only) and F5 upwards cannot
            // start a character.
            return false;
        }
        // A character cut off at the end is invalid: E2 82 alone has one byte after the lead but
        // needs two. This test also keeps the reads below inside the buffer.
        if (extra > n - 1 - i)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

std::optional<QString> decodeWithIcu(QByteArrayView bytes, TextEncoding encoding)
{
    UConverter* converter = converterFor(encoding);
    if (!converter)
        return std::nullopt;
    // The encodings here yield at most one UTF-16 unit per input byte in practice; a larger
    // output grows the buffer and goes on where the converter stopped.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    qsizetype written = 0;
    for (;;) {
        // Computed anew in each round, because `resize` may move the buffer; `written` keeps the
        // position as an offset for that reason.
        auto* const targetStart = reinterpret_cast<UChar*>(text.data());
        UChar* target = targetStart + written;
        UErrorCode status = U_ZERO_ERROR;
        // The `true` says that no more input follows, so an incomplete character at the end is an
        // error rather than kept for a later call.
        ucnv_toUnicode(converter, &target, targetStart + text.size(), &source, sourceEnd, nullptr, true, &status);
        written = target - targetStart;
        // Tested before `U_FAILURE`, which is also true for an overflow. Ten input bytes start
        // with 11 units; one overflow grows that to 38.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(text.size() * 2 + 16);
            continue;
        }
        if (U_FAILURE(status))
            return std::nullopt;
        break;
    }
    text.truncate(written);
    return text;
}

} // namespace

std::optional<QString> TextCodec::decode(QByteArrayView bytes, TextEncoding encoding)
{
    if (!isSupported(encoding))
        return std::nullopt;
    // Empty input is a success with empty text, distinct from the `nullopt` of a failure.
    if (bytes.isEmpty())
        return QString();
    switch (encoding) {
    case TextEncodings::Ascii:
        if (!isAscii(bytes))
            return std::nullopt;
        return QString::fromLatin1(bytes);
    case TextEncodings::Latin1:
        // Cannot fail: each byte is the code point of the same value.
        return QString::fromLatin1(bytes);
    case TextEncodings::Utf8:
        if (isAscii(bytes))
            return QString::fromLatin1(bytes);
        // Checked first because `fromUtf8` would put replacement characters in place of invalid
        // bytes instead of failing.
        if (!isValidUtf8(bytes))
            return std::nullopt;
        return QString::fromUtf8(bytes);
    default:
        break;
    }
    return decodeWithIcu(bytes, encoding);
}

// Gives `nullopt` for an unsupported encoding and for text with a character the encoding cannot
// express, so a caller can try another one.
std::optional<QByteArray> TextCodec::encode(QStringView text, TextEncoding encoding)
{
    UConverter* converter = converterFor(encoding);
    if (!converter)
        return std::nullopt;
    if (text.isEmpty())
        return QByteArray();
    // The ICU macro allows (1 + 10) times the largest character size for each unit, which leaves
    // room for escape sequences. Three units at up to 2 bytes get 3 * 22 + 16 = 82 bytes. There is
    // no growing loop here, so the buffer must be large enough from the start.
    QByteArray bytes(
        text.size() * UCNV_GET_MAX_BYTES_FOR_STRING(1, ucnv_getMaxCharSize(converter)) + 16, Qt::Uninitialized);
    char* target = bytes.data();
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(
        converter, &target, bytes.data() + bytes.size(), &source, source + text.size(), nullptr, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Cuts the generous buffer down to the bytes really written.
    bytes.truncate(target - bytes.data());
    return bytes;
}

bool TextCodec::isSupported(TextEncoding encoding) { return indexOf(encoding) >= 0; }

// The result points to static text, so it need not be freed; an unsupported encoding gives an
// empty string, not null.
const char* TextCodec::name(TextEncoding encoding)
{
    const int index = indexOf(encoding);
    return index < 0 ? "" : kEncodings[std::size_t(index)].displayName;
}
