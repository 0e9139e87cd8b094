#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

/// A text-encoding identifier as stored in settings and scan files; 0 means that none is known.
using TextEncoding = quint64;

/// The identifiers the parsers and the crawl use. The small ones are fixed numbers; the rest carry
/// the high bit over the number of a wider encoding table, which keeps the two ranges from ever
/// colliding. Stored scan files hold these numbers: never renumber one.
namespace TextEncodings {
inline constexpr TextEncoding None = 0;
inline constexpr TextEncoding Ascii = 1;
inline constexpr TextEncoding Utf8 = 4;
inline constexpr TextEncoding Latin1 = 5;
inline constexpr TextEncoding ShiftJis = 8;
inline constexpr TextEncoding Latin2 = 9;
/// UTF-16 with a byte-order mark, big-endian without one.
inline constexpr TextEncoding Utf16 = 10;
inline constexpr TextEncoding Windows1252 = 12;
inline constexpr TextEncoding Tis620 = 0x8000020B;
inline constexpr TextEncoding Cp874 = 0x8000041D;
inline constexpr TextEncoding Cp936 = 0x80000421;
inline constexpr TextEncoding Gb2312 = 0x80000630;
inline constexpr TextEncoding Big5 = 0x80000A03;
inline constexpr TextEncoding HzGb2312 = 0x80000A05;
inline constexpr TextEncoding EucJp = 3;
inline constexpr TextEncoding Windows1251 = 11;
inline constexpr TextEncoding Windows1253 = 13;
inline constexpr TextEncoding Windows1254 = 14;
inline constexpr TextEncoding Windows1250 = 15;
inline constexpr TextEncoding Iso2022Jp = 21;
inline constexpr TextEncoding MacRoman = 30;
inline constexpr TextEncoding Utf16BE = 0x90000100;
inline constexpr TextEncoding Utf16LE = 0x94000100;
inline constexpr TextEncoding MacCyrillic = 0x80000007;
inline constexpr TextEncoding Latin3 = 0x80000203;
inline constexpr TextEncoding Latin4 = 0x80000204;
inline constexpr TextEncoding Cyrillic = 0x80000205;
inline constexpr TextEncoding Arabic = 0x80000206;
inline constexpr TextEncoding Greek = 0x80000207;
inline constexpr TextEncoding Hebrew = 0x80000208;
inline constexpr TextEncoding Latin6 = 0x8000020A;
inline constexpr TextEncoding Latin7 = 0x8000020D;
inline constexpr TextEncoding Latin8 = 0x8000020E;
inline constexpr TextEncoding Latin9 = 0x8000020F;
inline constexpr TextEncoding Ibm866 = 0x80000413;
inline constexpr TextEncoding Windows1255 = 0x80000505;
inline constexpr TextEncoding Windows1256 = 0x80000506;
inline constexpr TextEncoding Windows1257 = 0x80000507;
inline constexpr TextEncoding Windows1258 = 0x80000508;
inline constexpr TextEncoding Gb18030 = 0x80000632;
inline constexpr TextEncoding EucKr = 0x80000940;
inline constexpr TextEncoding Koi8R = 0x80000A02;
inline constexpr TextEncoding Koi8U = 0x80000A08;
} // namespace TextEncodings

/// Strict conversion between bytes and text in the encodings above. A conversion that meets a
/// byte sequence (or character) the encoding cannot represent fails as a whole instead of
/// substituting, so callers can try another encoding. Converters are cached per thread, so every
/// call is safe from any thread and costs no converter set-up after the first.
class TextCodec {
public:
    /// `bytes` decoded in `encoding`; no result when they are not valid in it or the encoding
    /// is unknown. Empty input gives the empty text.
    static std::optional<QString> decode(QByteArrayView bytes, TextEncoding encoding);

    /// `text` encoded in `encoding`; no result when a character has no form in it or the
    /// encoding is unknown.
    static std::optional<QByteArray> encode(QStringView text, TextEncoding encoding);

    /// Whether the identifier names one of the encodings above (None excluded).
    static bool isSupported(TextEncoding encoding);

    /// A readable name of the encoding for logs ("UTF-8", "Shift_JIS"); "" when unknown.
    static const char* name(TextEncoding encoding);
};
