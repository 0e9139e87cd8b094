#include "parse/KstvParser.h"

#include "model/KstvTextPool.h"
#include "parse/KstvPageScanner.h"
#include "platform/Log.h"

#include <QStringDecoder>

#include <cstring>
#include <limits>

namespace {

// Bytes kept of one item of a plain URL list, of a tag and of a sitemap location.
constexpr qint64 kListItemBytes = 998;
constexpr qint64 kTagBytes = 998;
constexpr qint64 kLocationBytes = 1498;

// Case-sensitive search of the ASCII form of a word, as the page declares it.
qsizetype find(QByteArrayView data, const char* word) { return data.indexOf(QByteArrayView(word)); }

qsizetype findFirstOf(QByteArrayView data, std::initializer_list<const char*> spellings)
{
    for (const char* word : spellings) {
        const qsizetype at = find(data, word);
        if (at >= 0)
            return at;
    }
    return -1;
}

unsigned char lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Position of the lower-case ASCII word in the bytes at or after `from`, ignoring case.
qsizetype findIgnoringCase(QByteArrayView data, const char* word, qsizetype from = 0)
{
    const qsizetype length = qsizetype(std::strlen(word));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const unsigned char first = static_cast<unsigned char>(word[0]);
    for (qsizetype i = std::max<qsizetype>(0, from); i + length <= data.size(); ++i) {
        if (lowerAscii(bytes[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < length && lowerAscii(bytes[i + k]) == static_cast<unsigned char>(word[k]))
            ++k;
        if (k == length)
            return i;
    }
    return -1;
}

// Whether the page can give links at all: an anchor ("<a", any case, and an href) or a frameset.
bool mayHoldLinks(QByteArrayView data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const qsizetype n = data.size();
    bool anchor = false;
    for (const unsigned char* p = bytes;
         (p = static_cast<const unsigned char*>(std::memchr(p, '<', std::size_t(bytes + n - p))));) {
        ++p;
        if (p < bytes + n && lowerAscii(*p) == 'a') {
            anchor = true;
            break;
        }
    }
    if (anchor && findIgnoringCase(data, "href") >= 0)
        return true;
    return findIgnoringCase(data, "frameset") >= 0;
}

// Quotes are not separators: "o'neil.html" is one URL. Quotes around an item are trimmed instead.
bool isListSeparator(unsigned char c) { return c < 0x21 || c == 0x7F || c == ','; }

bool isQuote(char c) { return c == '\'' || c == '"'; }

void trimQuotes(const char*& item, qint64& length)
{
    while (length > 0 && isQuote(*item)) {
        ++item;
        --length;
    }
    while (length > 0 && isQuote(item[length - 1]))
        --length;
}

QString trimmedOf(const QString& text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

// Drops the partial UTF-8 character a cut may have left at the end.
qsizetype wholeUtf8Length(const char* data, qsizetype length)
{
    qsizetype start = length;
    int continuation = 0;
    while (start > 0 && continuation < 3 && (static_cast<unsigned char>(data[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuation;
    }
    if (start == 0)
        return length;
    const unsigned char lead = static_cast<unsigned char>(data[start - 1]);
    int needed = 0;
    if (lead >= 0xF0)
        needed = 3;
    else if (lead >= 0xE0)
        needed = 2;
    else if (lead >= 0xC0)
        needed = 1;
    else
        return length;
    return continuation < needed ? start - 1 : length;
}

}

KstvParser::KstvParser(const QByteArray& data)
    : m_data(data)
    , m_length(data.size())
{
}

KstvParser::KstvParser(
    const QByteArray& data, bool withSEO, TextEncoding useEncoding, bool plainTextMode, const Settings& settings)
    : m_data(data)
    , m_length(data.size())
    , m_settings(settings)
    , m_plaintextMode(plainTextMode)
    , m_seoOn(withSEO)
    , m_decoder(useEncoding)
{
}

KstvParser::~KstvParser() = default;

std::unique_ptr<KstvParser> KstvParser::initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(const QByteArray& data,
    bool withSEO, bool checkNoIndex, TextEncoding useEncoding, bool plainTextMode, const Settings& settings)
{
    Q_UNUSED(checkNoIndex);
    // Tags and links are found by their ASCII bytes, which a UTF-16 page does not have: such a
    // page is read from its UTF-8 form. A page's own byte-order mark outweighs everything else.
    const TextEncoding declared = TextDecoder::encodingDeclaredByPage(data);
    if (declared == TextEncodings::Utf16LE || declared == TextEncodings::Utf16BE) {
        QStringDecoder toText(
            declared == TextEncodings::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = toText(QByteArrayView(data).sliced(2));
        return initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(
            text.toUtf8(), withSEO, checkNoIndex, TextEncodings::Utf8, plainTextMode, settings);
    }
    std::optional<QString> refreshTarget;
    bool withoutLinks = false;
    if (!plainTextMode) {
        if (pageIsMetaRefresh(data)) {
            refreshTarget = pullOutMetaRefreshUrl(data);
            if (!refreshTarget)
                return nullptr;
        } else if (!mayHoldLinks(data)) {
            // A page without anchors or frames gives no links, but it still has the title,
            // description, headings and words an SEO audit is about (a landing page often has
            // only a form or a script to go on with).
            if (!withSEO)
                return nullptr;
            withoutLinks = true;
        }
    }
    if (useEncoding == TextEncodings::None)
        Log::line(1, QStringLiteral("parser initiated with nil text encoding"));
    if (declared != TextEncodings::None)
        useEncoding = declared;
    if (data.isEmpty()) {
        Log::line(1, QStringLiteral("parser initiated with nil or no data"));
        return nullptr;
    }

    std::unique_ptr<KstvParser> parser(new KstvParser(data, withSEO, useEncoding, plainTextMode, settings));
    parser->m_metaRefreshUrl = refreshTarget;
    if (!refreshTarget && !plainTextMode)
        KstvPageScanner(*parser).run();
    if (withoutLinks)
        parser->releaseLinks();
    return parser;
}

bool KstvParser::pageIsMetaRefresh(QByteArrayView page)
{
    if (page.size() < 50)
        return false;
    // "http-equiv" and "refresh" count only before the first "body", so they are looked for in
    // that part alone: most pages are not refreshes, and this keeps the test from reading
    // through the whole page several times.
    const qsizetype body = findFirstOf(page, { "body", "BODY" });
    const QByteArrayView head = body >= 0 ? page.first(body) : page;
    const qsizetype equiv = findFirstOf(head, { "http-equiv", "HTTP-EQUIV" });
    if (equiv < 0)
        return false;
    const qsizetype refresh = findFirstOf(head, { "refresh", "REFRESH", "Refresh" });
    if (refresh < 0 || equiv > refresh)
        return false;
    if (page.sliced(equiv, refresh - equiv).contains('>'))
        return false;
    if (findFirstOf(page, { "meta", "META" }) < 0)
        return false;
    Log::line(0, QStringLiteral("This is a meta refresh"));
    return true;
}

std::optional<QString> KstvParser::pullOutMetaRefreshUrl(QByteArrayView page)
{
    // The search runs on the bytes (ASCII letters, any case); only the target is decoded, so a
    // byte elsewhere on the page that is not UTF-8 does not matter.
    const qsizetype refresh = findIgnoringCase(page, "refresh");
    if (refresh < 0) {
        Log::line(1, QStringLiteral("unable to find refresh"));
        return std::nullopt;
    }
    const qsizetype content = findIgnoringCase(page, "content", refresh + 7);
    if (content < 0) {
        Log::line(1, QStringLiteral("unable to find content"));
        return std::nullopt;
    }
    char separator = '"';
    qsizetype open = page.indexOf('"', content + 7);
    if (open < 0) {
        separator = '\'';
        open = page.indexOf('\'', content + 7);
    }
    if (open < 0) {
        Log::line(1, QStringLiteral("unable to find separator"));
        return std::nullopt;
    }
    qsizetype close = page.indexOf(separator, open + 1);
    if (close < 0)
        close = page.size();
    const QByteArrayView value = page.sliced(open + 1, close - open - 1);
    const qsizetype equals = value.indexOf('=');
    if (equals < 0) {
        Log::line(1, QStringLiteral("unable to find = "));
        return std::nullopt;
    }
    QByteArrayView target = value.sliced(equals + 1);
    while (!target.isEmpty() && target.front() == '\'')
        target = target.sliced(1);
    while (!target.isEmpty() && target.back() == '\'')
        target.chop(1);
    if (auto text = TextCodec::decode(target, TextEncodings::Utf8))
        return text;
    return QString::fromLatin1(target);
}

std::optional<QString> KstvParser::getNextHref()
{
    if (m_xmlMode)
        return getNextXml();
    if (m_plaintextMode)
        return getNextHttp();
    if (m_metaRefreshUrl) {
        if (m_cursor != 0)
            return std::nullopt;
        m_cursor = 1;
        return *m_metaRefreshUrl;
    }
    while (m_cursor < qint32(m_collection.size())) {
        LinkEntry& entry = m_collection[std::size_t(m_cursor)];
        if (m_subCursor >= entry.urlArray.size()) {
            ++m_cursor;
            m_subCursor = 0;
            continue;
        }
        // Each URL is handed out once: moved, not copied.
        QString url = entry.urlArray.take(m_subCursor++);
        if (m_settings.trimWhitespace)
            url = trimmedOf(url, u" \"'");
        return url;
    }
    return std::nullopt;
}

const KstvParser::LinkEntry* KstvParser::currentEntry() const
{
    if (m_plaintextMode || m_xmlMode || m_metaRefreshUrl)
        return nullptr;
    if (m_cursor < 0 || m_cursor >= qint32(m_collection.size()))
        return nullptr;
    return &m_collection[std::size_t(m_cursor)];
}

QString KstvParser::getLinkText()
{
    const LinkEntry* entry = currentEntry();
    if (!entry)
        return QString();
    // Each link text is kept by an occurrence for the whole scan, and the same few texts
    // ("Home", "Read more", a menu) come back on every page of a site: pooled, they share one copy.
    if (entry->linkText && !entry->linkText->isEmpty())
        return KstvTextPool::intern(*entry->linkText);
    if (entry->altText)
        return KstvTextPool::intern(QStringLiteral("[alt]: ") + *entry->altText);
    return QString();
}

bool KstvParser::isImageSource() const
{
    const LinkEntry* entry = currentEntry();
    return entry && entry->imageSourcesFrom >= 0 && m_subCursor > entry->imageSourcesFrom;
}

QString KstvParser::getRel()
{
    const LinkEntry* entry = currentEntry();
    return entry && entry->rel ? *entry->rel : QString();
}

QString KstvParser::getTargetAttr()
{
    const LinkEntry* entry = currentEntry();
    return entry && entry->target ? *entry->target : QString();
}

QString KstvParser::getHreflang()
{
    const LinkEntry* entry = currentEntry();
    return entry && entry->hreflang ? *entry->hreflang : QString();
}

QStringList KstvParser::splitSrcsFromSrcset(QStringView srcset)
{
    QStringList urls;
    const auto firstWord = [](QStringView text) -> QString {
        for (const QStringView word : text.tokenize(u' ', Qt::SkipEmptyParts)) {
            const QStringView trimmed = word.trimmed();
            if (!trimmed.isEmpty()) {
                // White space other than the space (tabs, line breaks) also ends the URL.
                qsizetype end = 0;
                while (end < trimmed.size() && !trimmed[end].isSpace())
                    ++end;
                return trimmed.first(end).toString();
            }
        }
        return QString();
    };
    if (!srcset.contains(u',')) {
        const QString url = firstWord(srcset);
        if (!url.isEmpty())
            urls.append(url);
        return urls;
    }
    for (const QStringView piece : srcset.tokenize(u',')) {
        const QString url = firstWord(piece.trimmed());
        if (!url.isEmpty() && !urls.contains(url))
            urls.append(url);
    }
    return urls;
}

bool KstvParser::moveIntoNextTag()
{
    for (;;) {
        do {
            if (!getNextByte())
                return false;
        } while (m_aBuffer != '<');
        if (!getNextByte())
            return false;
        if (m_aBuffer != '!') {
            m_lastTagPassed = qint32(std::min<qint64>(m_counter, std::numeric_limits<qint32>::max()));
            return true;
        }
        if (!getNextByte())
            return false;
        if (m_aBuffer != '-')
            continue; // a document type or CDATA opening
        m_isScriptOrComment = true;
        bool afterDash = false;
        for (;;) {
            if (!getNextByte())
                return false;
            if (m_aBuffer == '>' && afterDash)
                break;
            afterDash = m_aBuffer == '-';
        }
        m_isScriptOrComment = false;
    }
}

std::optional<KstvXmlTag> KstvParser::getTag(bool alreadyInsideTag)
{
    if (!alreadyInsideTag && !moveIntoNextTag())
        return std::nullopt;
    char text[kTagBytes];
    qint64 length = 0;
    bool closing = false;
    bool first = true;
    for (;;) {
        if (m_aBuffer == '>')
            break;
        if (m_aBuffer == '/')
            closing = true;
        if (!(first && m_aBuffer == '/'))
            text[length++] = m_aBuffer;
        first = false;
        if (length == kTagBytes)
            break;
        if (!getNextByte())
            return std::nullopt;
    }
    if (length > 0 && text[length - 1] == '/')
        --length;
    KstvXmlTag tag;
    tag.setClosing(closing);
    tag.setData(m_decoder.decodeWithFallbacks(QByteArrayView(text, length)));
    return tag;
}

QString KstvParser::getLoc()
{
    const char* bytes = m_data.constData();
    const qint64 start = m_counter;
    qint64 end = start;
    while (end < m_length && bytes[end] != '<' && end - start < kLocationBytes)
        ++end;
    m_counter = end;
    if (end == start)
        return QString();
    if (end > start)
        m_aBuffer = bytes[end - 1];
    QString text = m_decoder.decodeWithFallbacks(QByteArrayView(bytes + start, end - start));
    if (text.size() == 1 && (text[0] == u' ' || text[0] == u'\r' || text[0] == u'\n' || text[0] == u'\t'))
        return QString();
    return TextDecoder::unescapeEntities(text.trimmed());
}

// Sitemap files (https://www.sitemaps.org/protocol.html) and sitemap index files both name their
// URLs in <loc> elements; everything else in them is passed over.
std::optional<QString> KstvParser::getNextXml()
{
    for (;;) {
        const std::optional<KstvXmlTag> tag = getTag(false);
        if (!tag)
            return std::nullopt;
        if (tag->isClosing() || tag->getData().compare(u"loc", Qt::CaseInsensitive) != 0)
            continue;
        QString location = getLoc();
        location.remove(u'\r');
        location.remove(u'\n');
        getTag(false);
        return location;
    }
}

std::optional<QString> KstvParser::getNextHttp()
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_data.constData());
    const char* item = nullptr;
    qint64 length = 0;
    // An item that is only quotes gives nothing: read on.
    while (length == 0) {
        while (m_counter < m_length && isListSeparator(bytes[m_counter]))
            ++m_counter;
        if (m_counter >= m_length)
            return std::nullopt;
        const qint64 start = m_counter;
        while (m_counter < m_length && !isListSeparator(bytes[m_counter]))
            ++m_counter;
        length = m_counter - start;
        item = m_data.constData() + start;
        if (length > kListItemBytes) {
            Log::format(1, "URL list item of %lld bytes cut to %lld bytes", static_cast<long long>(length),
                static_cast<long long>(kListItemBytes));
            length = wholeUtf8Length(item, kListItemBytes);
        }
        trimQuotes(item, length);
    }
    QString text;
    if (auto utf8 = TextCodec::decode(QByteArrayView(item, length), TextEncodings::Utf8))
        text = std::move(*utf8);
    else
        text = QString::fromLatin1(item, length);
    text = TextDecoder::unescapeEntities(text);
    text.replace(u' ', QStringLiteral("%20"));
    return text;
}
