// The text decoder on arbitrary bytes: charset detection, decoding with every encoding and the
// character-reference replacement, checked against a slow reference implementation.

#include "FuzzSetup.h"
#include "parse/TextDecoder.h"

#include <cstdint>

namespace {

// Replaces references from the end towards the start, one candidate at a time: the plain
// statement of the rule the fast implementation must match.
QString referenceUnescape(QString text)
{
    qsizetype end = text.size();
    for (;;) {
        const qsizetype amp = end > 0 ? text.lastIndexOf(u'&', end - 1) : -1;
        if (amp < 0)
            return text;
        const qsizetype semi = text.indexOf(u';', amp);
        const qsizetype candidateEnd = (semi >= 0 && semi < end) ? semi : -1;
        end = amp;
        if (candidateEnd < 0)
            continue;
        const qsizetype length = candidateEnd - amp + 1;
        if (length < 4 || length > 10)
            continue;
        const QString candidate = text.mid(amp, length);
        const QString replaced = TextDecoder::gtmStringByUnescapingFromHTML(candidate);
        if (replaced != candidate)
            text.replace(amp, length, replaced);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quietFuzzEnvironment();
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto charset = TextDecoder::extractCharsetFromHTML(bytes))
        (void)TextDecoder::encodingForCharset(*charset);

    for (const TextEncoding encoding : { TextEncodings::Utf8, TextEncodings::Latin1, TextEncodings::ShiftJis,
             TextEncodings::Big5, TextEncodings::HzGb2312, TextEncodings::Utf16, TextEncodings::Cp936 }) {
        const auto text = TextCodec::decode(bytes, encoding);
        // Unicode encodings and Latin-1 map both ways; the legacy tables have one-way entries.
        if (text && (encoding == TextEncodings::Utf8 || encoding == TextEncodings::Latin1)
            && TextCodec::encode(*text, encoding) != bytes.toByteArray())
            __builtin_trap();
        const TextDecoder decoder(encoding);
        (void)decoder.unescapedStringFromBufferLengthReturnsAreSeparators(bytes.data(), bytes.size(), true);
        (void)decoder.unescapedStringFromBufferLengthReturnsAreSeparators(bytes.data(), bytes.size(), false);
    }

    const QString text = QString::fromLatin1(bytes);
    const QString fast = TextDecoder::unescapeEntities(text);
    if (fast != referenceUnescape(text))
        __builtin_trap();
    if (fast.size() > text.size())
        __builtin_trap();
    return 0;
}
