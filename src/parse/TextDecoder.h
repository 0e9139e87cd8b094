#pragma once

#include "platform/TextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

/// The one way captured page bytes become text: finding the charset a page declares, mapping it
/// to an encoding, decoding with a fixed chain of fallback encodings, and replacing HTML character
/// references. Every parser decodes through this class; an instance carries the page encoding.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding useEncoding = TextEncodings::Utf8)
        : m_useEncoding(useEncoding)
    {
    }

    TextEncoding useEncoding() const { return m_useEncoding; }
    void setUseEncoding(TextEncoding encoding) { m_useEncoding = encoding; }

    /// The charset token declared before the first "body" of the page (the text between the word
    /// charset and the next ">", trimmed of spaces, "=", and both quotes); none when there is none.
    static std::optional<QString> extractCharsetFromHTML(QByteArrayView page);

    /// The encoding a charset token names: any label of the WHATWG Encoding standard that can be
    /// read, in any case, then a few older spellings by the parts of their names; 0 when it is
    /// not recognised, which means the caller keeps the encoding it had.
    static TextEncoding encodingForCharset(QStringView token);

    /// The encoding the charset parameter of a Content-Type header value names; 0 when it names
    /// none that is known.
    static TextEncoding encodingOfContentType(QByteArrayView contentType);

    /// The encoding a byte-order mark at the start of `page` names (UTF-8, UTF-16LE, UTF-16BE);
    /// 0 without one.
    static TextEncoding encodingOfByteOrderMark(QByteArrayView page);
    /// The encoding a page gives itself: its byte-order mark, else its charset declaration (a
    /// UTF-16 one read as UTF-8, as HTML does); 0 when it gives none that is known.
    static TextEncoding encodingDeclaredByPage(QByteArrayView page);

    /// Bytes decoded with the page encoding, else UTF-8, ISO Latin-1, UTF-16, ASCII; character
    /// references replaced; trimmed. With `returnsAreSeparators` line breaks become spaces and
    /// pairs of spaces fold to one; without, line breaks are removed. Never fails.
    QString unescapedStringFromBufferLengthReturnsAreSeparators(
        const char* buffer, qsizetype length, bool returnsAreSeparators) const;
    /// The same with line breaks removed.
    QString unescapedStringFromBufferLength(const char* buffer, qsizetype length) const
    {
        return unescapedStringFromBufferLengthReturnsAreSeparators(buffer, length, false);
    }

    /// Bytes decoded with the page encoding and then the fallback chain, nothing else done.
    QString decodeWithFallbacks(QByteArrayView bytes) const;

    /// `text` with HTML 4.01 named references (and "&apos;") and numeric references replaced;
    /// returned unchanged, without copying, when it holds no "&".
    static QString unescapeEntities(const QString& text);
    /// The replacement itself, without the quick test for "&". One level only: a replacement is
    /// never read again ("&amp;lt;" gives "&lt;").
    static QString gtmStringByUnescapingFromHTML(QStringView text);

    /// Removes every leading and trailing `character` from the zero-terminated `text`, in place.
    static void trimThisCharacterFromUrl(char character, char* text);

private:
    TextEncoding m_useEncoding;
};
