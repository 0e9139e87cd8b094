/*
 * Writes text with percent escapes and reads it back. Both directions go between UTF-16 text and
 * UTF-8 bytes: encoding writes each character outside the allowed set as the escapes of its UTF-8
 * bytes, and decoding gathers neighbouring escapes into bytes before turning them into characters.
 * The two encoders share one routine and differ only in how they treat escapes already present.
 * The character sets are compile-time constants handed out by reference, so calls share no
 * changing state.
 */
#include "platform/Percent.h"

namespace Percent {

namespace {

    constexpr std::string_view alphaDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::string_view subDelimiters = "!$&'()*+,;=";

    // Has '/' but not ';', '?', '#' or '%', so those four are escaped in a path.
    constexpr CharacterSet pathSet = CharacterSet(alphaDigits).with("!$&'()*+,-./:=@_~");
    constexpr CharacterSet userSet = CharacterSet(alphaDigits).with("-._~").with(subDelimiters);
    // The one set here that holds '%': plain encode with it leaves "50%" as it is, where the other
    // sets give "50%25".
    constexpr CharacterSet fragmentSet = userSet.with(":@/?%");
    constexpr CharacterSet urlSet = userSet.with(":/?#@");

    constexpr char hexDigits[] = "0123456789ABCDEF";

    // Takes both letter cases; -1 marks anything that is not a hex digit, which isEscapeAt relies
    // on.
    int hexValue(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        return -1;
    }

    bool isEscapeAt(QStringView text, qsizetype i)
    {
        // The length is tested before the digits are read, so a '%' with fewer than two characters
        // after it is no escape. The index i itself must be inside the text.
        return text[i] == u'%' && i + 2 < text.size() && hexValue(text[i + 1].unicode()) >= 0
            && hexValue(text[i + 2].unicode()) >= 0;
    }

    void appendEscapedByte(QString& out, unsigned char byte)
    {
        // High four bits first, in upper case: byte 0xE9 gives "%E9".
        const QChar escape[3] = { QChar(u'%'), QChar(hexDigits[byte >> 4]), QChar(hexDigits[byte & 15]) };
        out.append(escape, 3);
    }

    // Appends the UTF-8 bytes of the code point as escapes; a lone surrogate is written as U+FFFD,
    // the same bytes a UTF-8 conversion of the text would give.
    void appendEscapedCodePoint(QString& out, char32_t cp)
    {
        // The ranges are those of one, two, three and four UTF-8 bytes. U+20AC takes the third:
        // 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give "%E2%82%AC".
        if (cp < 0x80) {
            appendEscapedByte(out, static_cast<unsigned char>(cp));
        } else if (cp < 0x800) {
            appendEscapedByte(out, static_cast<unsigned char>(0xC0 | (cp >> 6)));
            appendEscapedByte(out, static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            appendEscapedByte(out, static_cast<unsigned char>(0xE0 | (cp >> 12)));
            appendEscapedByte(out, static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
            appendEscapedByte(out, static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        } else {
            appendEscapedByte(out, static_cast<unsigned char>(0xF0 | (cp >> 18)));
            appendEscapedByte(out, static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
            appendEscapedByte(out, static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
            appendEscapedByte(out, static_cast<unsigned char>(0x80 | (cp & 0x3F)));
        }
    }

    // Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
    // Appends the decoded text; false at the first invalid sequence.
    bool appendUtf8(QString& out, const unsigned char* bytes, qsizetype count)
    {
        // Each round takes one whole sequence. On failure the text decoded so far stays in out, so
        // the caller has to discard it.
        qsizetype i = 0;
        while (i < count) {
            const unsigned char b0 = bytes[i];
            if (b0 < 0x80) {
                out.append(QChar(b0));
                ++i;
                continue;
            }
            int length;
            char32_t cp;
            char32_t minimum;
            if ((b0 & 0xE0) == 0xC0) {
                length = 2;
                cp = b0 & 0x1F;
                minimum = 0x80;
            } else if ((b0 & 0xF0) == 0xE0) {
                length = 3;
                cp = b0 & 0x0F;
                minimum = 0x800;
            } else if ((b0 & 0xF8) == 0xF0) {
                length = 4;
                cp = b0 & 0x07;
                minimum = 0x10000;
            } else {
                // A continuation byte in first place, or a byte from 0xF8 up, cannot start a
                // sequence.
                return false;
            }
            // A sequence cut short by the end of the bytes is invalid; testing here also keeps the
            // loop below from reading past count.
            if (i + length > count)
                return false;
            for (int k = 1; k < length; ++k) {
                const unsigned char b = bytes[i + k];
                if ((b & 0xC0) != 0x80)
                    return false;
                cp = (cp << 6) | (b & 0x3F);
            }
            // The minimum catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and
            // should have been one byte.
            if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            // Beyond U+FFFF a character takes two UTF-16 units.
            if (cp >= 0x10000) {
                out.append(QChar(QChar::highSurrogate(cp)));
                out.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                out.append(QChar(static_cast<char16_t>(cp)));
            }
            i += length;
        }
        return true;
    }

} // namespace

const CharacterSet& pathAllowed() { return pathSet; }

const CharacterSet& userAllowed() { return userSet; }

const CharacterSet& passwordAllowed() { return userSet; }

const CharacterSet& urlAllowed() { return urlSet; }

const CharacterSet& fragmentAllowed() { return fragmentSet; }

namespace {

    enum class Escapes { Encode, Keep };

    QString encodeImpl(QStringView text, const CharacterSet& allowed, Escapes escapes)
    {
        // Finds the first character that must change; text that needs none is returned without
        // building it anew.
        qsizetype firstToEscape = 0;
        while (firstToEscape < text.size()
            && (allowed.contains(text[firstToEscape].unicode())
                || (escapes == Escapes::Keep && isEscapeAt(text, firstToEscape))))
            ++firstToEscape;
        if (firstToEscape == text.size())
            return text.toString();

        QString out;
        out.reserve(text.size() + 16);
        out.append(text.left(firstToEscape));
        for (qsizetype i = firstToEscape; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // When escapes are kept, this passes the '%' alone; its two digits come round as
            // characters of their own and are tested against the allowed set.
            if (allowed.contains(c) || (escapes == Escapes::Keep && isEscapeAt(text, i))) {
                out.append(QChar(c));
                continue;
            }
            char32_t cp = c;
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
                // The low surrogate is used up here together with the high one, so the pair
                // becomes one four-byte character: D83D DE00 gives "%F0%9F%98%80".
                ++i;
            } else if (QChar::isSurrogate(c)) {
                cp = 0xFFFD;
            }
            appendEscapedCodePoint(out, cp);
        }
        return out;
    }

} // namespace

QString encode(QStringView text, const CharacterSet& allowed) { return encodeImpl(text, allowed, Escapes::Encode); }

QString encodeKeepingEscapes(QStringView text, const CharacterSet& allowed)
{
    return encodeImpl(text, allowed, Escapes::Keep);
}

bool hasEscapes(QStringView text)
{
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        if (isEscapeAt(text, i))
            return true;
    }
    return false;
}

// A '%' that starts no valid escape stays as it is, so "100%" comes back unchanged. Nothing is
// returned only when the escaped bytes are not valid UTF-8, as with "%FF".
std::optional<QString> decode(const QString& text)
{
    const QStringView view(text);
    qsizetype first = 0;
    // Stops at the first escape, or when fewer than three characters are left, too few to hold
    // one.
    while (first + 2 < view.size() && !isEscapeAt(view, first))
        ++first;
    if (first + 2 >= view.size())
        return text;

    QString out;
    out.reserve(view.size());
    out.append(view.left(first));
    // A run of consecutive escapes is gathered as bytes first: one character may span several.
    unsigned char bytes[128];
    qsizetype i = first;
    while (i < view.size()) {
        if (i + 2 < view.size() && isEscapeAt(view, i)) {
            int count = 0;
            while (i + 2 < view.size() && isEscapeAt(view, i)) {
                // For "%C3%A9" the run gathers C3 and A9, which only together decode to U+00E9;
                // decoded one by one, both would be rejected.
                bytes[count++] = static_cast<unsigned char>(
                    hexValue(view[i + 1].unicode()) * 16 + hexValue(view[i + 2].unicode()));
                i += 3;
                // Flush only at a character boundary so a sequence never splits across buffers.
                // A run of 64 continuation bytes is invalid anyway, so the forced flush at 128 is safe.
                const bool atBoundary
                    = i + 2 >= view.size() || !isEscapeAt(view, i) || (hexValue(view[i + 1].unicode()) & 0xC) != 0x8;
                // Flushing starts at 64 bytes but waits for a boundary. A valid character has at
                // most three continuation bytes, so valid text is flushed by 67 bytes, well inside
                // the buffer.
                if ((count >= 64 && atBoundary) || count == 128) {
                    if (!appendUtf8(out, bytes, count))
                        return std::nullopt;
                    count = 0;
                }
            }
            // Decodes what is left of the run; count is 0 when the last flush fell exactly on its
            // end.
            if (count > 0 && !appendUtf8(out, bytes, count))
                return std::nullopt;
            // The inner loop has already moved i past the run.
            continue;
        }
        out.append(view[i]);
        ++i;
    }
    return out;
}

} // namespace Percent
