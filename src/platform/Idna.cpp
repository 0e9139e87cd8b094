/*
 * Converts host names between Unicode text and the ASCII form in which a label is prefixed with
 * "xn--". Both directions share one splitter, which walks the host, copies the separators and
 * hands each non-empty label to a callback that appends its converted form. The encoder and
 * decoder under them work on whole code points and must stay mirror images: they use the same
 * thresholds and bias adaptation, so a change to one side alone breaks the round trip. Conversion
 * failures surface as an empty optional, and the host-level functions then write the label
 * unchanged.
 */
#include "platform/Idna.h"

#include <unicode/ustring.h>

#include <cstdint>
#include <limits>

namespace Idna {

namespace {

    // RFC 3492 section 5, the parameter values for Punycode.
    constexpr std::uint32_t base = 36;
    constexpr std::uint32_t tMin = 1;
    constexpr std::uint32_t tMax = 26;
    constexpr std::uint32_t skew = 38;
    constexpr std::uint32_t damp = 700;
    constexpr std::uint32_t initialBias = 72;
    constexpr std::uint32_t initialN = 128;
    constexpr char16_t delimiter = u'-';
    constexpr std::uint32_t maxInt = std::numeric_limits<std::uint32_t>::max();

    // RFC 3454 table B.1: code points commonly mapped to nothing. A fixed test needs no lazily
    // built table, so first use from several threads at once is trivially safe.
    constexpr bool isIgnored(char32_t c)
    {
        // The cases are single code points; the sixteen variation selectors U+FE00 to U+FE0F are
        // covered by the range test in the default branch.
        switch (c) {
        case 0x00AD:
        case 0x034F:
        case 0x1806:
        case 0x180B:
        case 0x180C:
        case 0x180D:
        case 0x200B:
        case 0x200C:
        case 0x200D:
        case 0x2060:
        case 0xFEFF:
            return true;
        default:
            return c >= 0xFE00 && c <= 0xFE0F;
        }
    }

    char16_t encodeDigit(std::uint32_t d)
    {
        // 0..25 map to "a".."z", 26..35 to "0".."9".
        return static_cast<char16_t>(d < 26 ? u'a' + d : u'0' + (d - 26));
    }

    // Letters count in either case, so "K" and "k" both give 10. A character that is no digit
    // gives 36, one past the largest digit, which the decoder tests for.
    std::uint32_t decodeDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0' + 26;
        if (c >= u'A' && c <= u'Z')
            return c - u'A';
        if (c >= u'a' && c <= u'z')
            return c - u'a';
        return base;
    }

    // RFC 3492 section 6.1, bias adaptation.
    std::uint32_t adapt(std::uint32_t delta, std::uint32_t numPoints, bool firstTime)
    {
        // The first delta of a label tends to be large, as it spans the jump from 128 to the
        // script in use, so it is damped much harder than later ones. Callers pass numPoints as a
        // count that includes the character just handled, so it is at least 1 and the division is
        // defined.
        delta = firstTime ? delta / damp : delta / 2;
        delta += delta / numPoints;
        std::uint32_t k = 0;
        // The limit works out as 35 * 26 / 2 = 455. Each division by 35 stands for one more digit
        // expected in the next number, hence the step of 36 in the bias.
        while (delta > ((base - tMin) * tMax) / 2) {
            delta /= base - tMin;
            k += base;
        }
        return k + (base - tMin + 1) * delta / (delta + skew);
    }

    // Smallest digit value that does not end a number at position k. With a bias of 72, positions
    // 36 and 72 give 1 and position 108 gives 26; between the bias and the bias plus 26 the result
    // is the plain difference.
    std::uint32_t threshold(std::uint32_t k, std::uint32_t bias)
    {
        if (k <= bias)
            return tMin;
        if (k >= bias + tMax)
            return tMax;
        return k - bias;
    }

    bool isAsciiLabel(QStringView label)
    {
        for (QChar c : label) {
            if (c.unicode() < 0x01 || c.unicode() > 0x7F)
                return false;
        }
        return true;
    }

    bool isSeparator(QChar c) { return c == u'.' || c == u'@'; }

    QString lowerCased(const QString& label)
    {
        UErrorCode status = U_ZERO_ERROR;
        const auto* source = reinterpret_cast<const UChar*>(label.utf16());
        const auto length = static_cast<int32_t>(label.size());
        // Full case mapping may lengthen the text (U+0130 becomes two code units).
        QString out(label.size() * 3 + 4, Qt::Uninitialized);
        // The result is the length written, used below to cut the oversized buffer to the real
        // text.
        const int32_t written = u_strToLower(
            reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), source, length, "", &status);
        // On failure the label goes on to be encoded in the case it came in.
        if (U_FAILURE(status))
            return label;
        out.truncate(written);
        return out;
    }

    // The host is read as alternating runs, a label (up to "." or "@") and then its separators,
    // with white space at the start of each run skipped.
    template <typename LabelWriter> QString convertRuns(const QString& host, LabelWriter&& writeLabel)
    {
        QString out;
        out.reserve(host.size() + 8);
        const QStringView text(host);
        qsizetype i = 0;
        bool labelTurn = true;
        while (i < text.size()) {
            // Only white space at the start of a run is dropped; inside or at the end of a label
            // it stays part of the label.
            while (i < text.size() && text[i].isSpace())
                ++i;
            const qsizetype start = i;
            if (labelTurn) {
                while (i < text.size() && !isSeparator(text[i]))
                    ++i;
                // A host that begins with a separator gives an empty label run. It writes nothing,
                // and the next turn consumes the separator, so the loop still advances.
                if (i > start)
                    writeLabel(out, text.mid(start, i - start));
            } else {
                while (i < text.size() && isSeparator(text[i]))
                    ++i;
                out.append(text.mid(start, i - start));
            }
            labelTurn = !labelTurn;
        }
        return out;
    }

} // namespace

std::u32string codePoints(QStringView text)
{
    std::u32string out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The bounds test precedes the look at the next unit, so a high surrogate at the very end
        // is treated as a lone one.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(QChar::isSurrogate(c) ? char32_t(0xFFFD) : char32_t(c));
        }
    }
    return out;
}

QString deleteIgnoredCharacters(const QString& text)
{
    // Every ignored character lies in the BMP and is no surrogate, so testing code units suffices.
    qsizetype first = 0;
    while (first < text.size() && !isIgnored(text[first].unicode()))
        ++first;
    // Text with nothing to delete is returned as it is, without building a second string.
    if (first == text.size())
        return text;
    QString out;
    out.reserve(text.size());
    out.append(QStringView(text).left(first));
    for (qsizetype i = first + 1; i < text.size(); ++i) {
        if (!isIgnored(text[i].unicode()))
            out.append(text[i]);
    }
    return out;
}

// RFC 3492 section 6.3, the encoding procedure, with overflow checks on 32-bit unsigned values.
std::optional<QString> punycodeEncode(QStringView text)
{
    std::u32string input = codePoints(text);
    std::erase_if(input, [](char32_t c) { return isIgnored(c); });
    // Keeps the 32-bit counts below exact and leaves room for handled + 1.
    if (input.size() >= maxInt)
        return std::nullopt;

    QString output;
    output.reserve(static_cast<qsizetype>(input.size()) * 2 + 1);
    for (char32_t c : input) {
        if (c < 0x80)
            output.append(QChar(static_cast<char16_t>(c)));
    }
    // Counted before the delimiter is appended, since the delimiter is not a character of the
    // input.
    const auto basicCount = static_cast<std::uint32_t>(output.size());
    std::uint32_t handled = basicCount;
    if (basicCount > 0)
        output.append(QChar(delimiter));

    std::uint32_t n = initialN;
    std::uint32_t delta = 0;
    std::uint32_t bias = initialBias;
    const auto inputLength = static_cast<std::uint32_t>(input.size());
    while (handled < inputLength) {
        // Finds the smallest code point not yet encoded. One exists while handled is below the
        // input length, because everything under n has been written already.
        std::uint32_t m = maxInt;
        for (char32_t c : input) {
            if (c >= n && c < m)
                m = c;
        }
        // Tests the product by dividing, as multiplying first could wrap around before the check.
        // For "bücher", m is 252 and five characters are handled, so delta becomes (252 - 128) * 6
        // = 744.
        if (m - n > (maxInt - delta) / (handled + 1))
            return std::nullopt;
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t c : input) {
            if (c < n) {
                // Each smaller character passed moves the insertion point by one; a wrap to zero
                // is the overflow sign.
                if (++delta == 0)
                    return std::nullopt;
            }
            if (c == n) {
                // Writes delta as digits, lowest first, ending with one below its threshold. In
                // "bücher" the "b" raises delta to 745, which gives the digits 10, 21 and 0, or
                // "kva", and the whole result is "bcher-kva".
                std::uint32_t q = delta;
                for (std::uint32_t k = base;; k += base) {
                    const std::uint32_t t = threshold(k, bias);
                    if (q < t)
                        break;
                    output.append(QChar(encodeDigit(t + (q - t) % (base - t))));
                    q = (q - t) / (base - t);
                }
                output.append(QChar(encodeDigit(q)));
                // Must run before handled is raised, or the first-time test would never hold for
                // the first delta.
                bias = adapt(delta, handled + 1, handled == basicCount);
                delta = 0;
                ++handled;
            }
        }
        ++delta;
        ++n;
    }
    return output;
}

// RFC 3492 section 6.2, the decoding procedure, with overflow checks on 32-bit unsigned values.
std::optional<QString> punycodeDecode(QStringView text)
{
    const qsizetype lastDelimiter = text.lastIndexOf(QChar(delimiter));
    // The encoder writes a delimiter only after at least one basic character, so one in first
    // place with none later is refused.
    if (lastDelimiter == 0)
        return std::nullopt;

    std::u32string output;
    output.reserve(text.size());
    const qsizetype basicEnd = lastDelimiter > 0 ? lastDelimiter : 0;
    for (qsizetype j = 0; j < basicEnd; ++j) {
        const char16_t c = text[j].unicode();
        if (c >= 0x80)
            return std::nullopt;
        output.push_back(c);
    }

    std::uint32_t n = initialN;
    std::uint32_t i = 0;
    std::uint32_t bias = initialBias;
    qsizetype in = lastDelimiter > 0 ? lastDelimiter + 1 : 0;
    while (in < text.size()) {
        const std::uint32_t oldI = i;
        std::uint32_t w = 1;
        for (std::uint32_t k = base;; k += base) {
            if (in >= text.size())
                return std::nullopt;
            const std::uint32_t digit = decodeDigit(text[in++].unicode());
            if (digit >= base)
                return std::nullopt;
            // This check and the one on w keep i and w within 32 bits, again by dividing before
            // multiplying.
            if (digit > (maxInt - i) / w)
                return std::nullopt;
            i += digit * w;
            const std::uint32_t t = threshold(k, bias);
            if (digit < t)
                break;
            if (w > maxInt / (base - t))
                return std::nullopt;
            w *= base - t;
        }
        // Includes the character about to be inserted, so it equals the number of possible
        // insertion positions. For "bcher-kva" i reaches 745 and count is 6: 745 / 6 = 124 raises
        // n to 252, and 745 % 6 = 1 puts "ü" after the "b".
        const auto count = static_cast<std::uint32_t>(output.size() + 1);
        bias = adapt(i - oldI, count, oldI == 0);
        if (i / count > maxInt - n)
            return std::nullopt;
        n += i / count;
        i %= count;
        // A value that is no Unicode scalar cannot be held in text.
        if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
            return std::nullopt;
        output.insert(output.begin() + i, static_cast<char32_t>(n));
        // Moves past the inserted character. This also keeps i above zero from here on, so oldI is
        // zero for the first number alone.
        ++i;
    }
    return QString::fromUcs4(output.data(), static_cast<qsizetype>(output.size()));
}

QString toAscii(const QString& host, CompatibilityMapping mapping)
{
    // Done on the whole host before splitting, because normalisation can create separators: a
    // fullwidth full stop becomes ".".
    const QString text = mapping == CompatibilityMapping::On ? host.normalized(QString::NormalizationForm_KC) : host;
    return convertRuns(text, [](QString& out, QStringView label) {
        if (isAsciiLabel(label)) {
            out.append(label);
            return;
        }
        // Case-mapped first so that differently written forms of one name give one "xn--" form.
        const std::optional<QString> encoded = punycodeEncode(lowerCased(label.toString()));
        if (!encoded) {
            out.append(label);
            return;
        }
        out.append(QLatin1String("xn--"));
        out.append(*encoded);
    });
}

QString toUnicode(const QString& host)
{
    return convertRuns(host, [](QString& out, QStringView label) {
        // The prefix matches in any case, so "XN--" labels are decoded too.
        if (label.size() >= 4 && label.left(4).compare(QLatin1String("xn--"), Qt::CaseInsensitive) == 0) {
            if (const std::optional<QString> decoded = punycodeDecode(label.mid(4))) {
                out.append(*decoded);
                return;
            }
        }
        // Kept as written when it does not decode: dropping it could merge two hosts into one.
        out.append(label);
    });
}

} // namespace Idna
