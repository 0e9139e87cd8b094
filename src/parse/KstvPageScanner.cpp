#include "parse/KstvPageScanner.h"

#include "parse/KstvParser.h"
#include "platform/Log.h"

#include <QVariantMap>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// Bytes kept of each captured value; a longer value is cut there.
constexpr qint32 kTitleBytes = 998;
constexpr qint32 kHeadHrefBytes = 998;
constexpr qint32 kHeadScriptSourceBytes = 4998;
constexpr qint32 kHreflangBytes = 98;
constexpr qint32 kRelTargetBytes = 998;
constexpr qint32 kMetaBytes = 998;
constexpr qint32 kBodyUrlBytes = 4998;
constexpr qint32 kAltBytes = 1998;
constexpr qint32 kAnchorTextBytes = 998;
constexpr qint32 kHeadingBytes = 998;

// Pages above this size get their link list sized from a count of their tags.
constexpr qint64 kLargePageBytes = 256 * 1024;

// Pages that leave a page-text buffer larger than this give it back after the pass, so one huge
// page does not pin its size on the thread for good.
constexpr qsizetype kKeptPageTextBytes = 8 * 1024 * 1024;

enum ByteClass : unsigned char {
    WordByte = 0,
    Separator = 1, // ends a word (0x01 to 0x26, "<", ">")
};

constexpr std::array<unsigned char, 256> makeWordTable()
{
    std::array<unsigned char, 256> table {};
    for (int c = 0x01; c <= 0x26; ++c)
        table[c] = Separator;
    table['<'] = Separator;
    table['>'] = Separator;
    return table;
}
constexpr auto kWordTable = makeWordTable();

constexpr bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr std::array<bool, 256> makeSpaceTable()
{
    std::array<bool, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = isSpace(static_cast<unsigned char>(c));
    return table;
}
constexpr auto kSpaceTable = makeSpaceTable();

constexpr unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Whether the bytes equal the lower-case ASCII word, ignoring case.
bool equalsIgnoringCase(const unsigned char* bytes, qsizetype length, const char* word)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (word[i] == '\0' || lower(bytes[i]) != static_cast<unsigned char>(word[i]))
            return false;
    }
    return word[length] == '\0';
}

enum class TagKind : unsigned char {
    Other,
    A,
    Area,
    Frame,
    Iframe,
    Img,
    Embed,
    Source,
    Form,
    Script,
    Link,
    Title,
    Base,
    Meta,
    Style,
    Nav,
    Header,
    Footer,
    P,
    Heading1,
    Heading2,
    Heading3,
    HeadingOther,
    Body,
    Head,
};

// Tags that may not have white space between "<" and their name.
bool needsTightName(TagKind kind)
{
    return kind == TagKind::Script || kind == TagKind::Style || kind == TagKind::Source || kind == TagKind::Nav
        || kind == TagKind::Title;
}

TagKind tagKind(const unsigned char* name, qsizetype length)
{
    struct Name {
        const char* text;
        TagKind kind;
    };
    static constexpr Name kNames[] = {
        { "a", TagKind::A },
        { "area", TagKind::Area },
        { "frame", TagKind::Frame },
        { "iframe", TagKind::Iframe },
        { "img", TagKind::Img },
        { "embed", TagKind::Embed },
        { "source", TagKind::Source },
        { "form", TagKind::Form },
        { "script", TagKind::Script },
        { "link", TagKind::Link },
        { "title", TagKind::Title },
        { "base", TagKind::Base },
        { "meta", TagKind::Meta },
        { "style", TagKind::Style },
        { "nav", TagKind::Nav },
        { "header", TagKind::Header },
        { "footer", TagKind::Footer },
        { "p", TagKind::P },
        { "h1", TagKind::Heading1 },
        { "h2", TagKind::Heading2 },
        { "h3", TagKind::Heading3 },
        { "h4", TagKind::HeadingOther },
        { "h5", TagKind::HeadingOther },
        { "h6", TagKind::HeadingOther },
        { "body", TagKind::Body },
        { "head", TagKind::Head },
    };
    if (length == 0 || length > 6)
        return TagKind::Other;
    for (const Name& entry : kNames) {
        if (equalsIgnoringCase(name, length, entry.text))
            return entry.kind;
    }
    return TagKind::Other;
}

enum Attribute : unsigned char {
    Href,
    Hreflang,
    Rel,
    Target,
    Src,
    Srcset,
    Alt,
    Action,
    Name,
    Content,
    Property,
    Itemprop,
    AttributeCount,
    UnknownAttribute = AttributeCount,
};

Attribute attributeKind(const unsigned char* name, qsizetype length)
{
    static constexpr const char* kNames[AttributeCount] = { "href", "hreflang", "rel", "target", "src", "srcset", "alt",
        "action", "name", "content", "property", "itemprop" };
    if (length < 3 || length > 8)
        return UnknownAttribute;
    for (int i = 0; i < AttributeCount; ++i) {
        if (equalsIgnoringCase(name, length, kNames[i]))
            return Attribute(i);
    }
    return UnknownAttribute;
}

struct Span {
    qint64 start = -1;
    qint64 length = 0;
    bool present() const { return start >= 0; }
};

struct Tag {
    TagKind kind = TagKind::Other;
    bool closing = false;
    bool selfClosing = false;
    std::array<Span, AttributeCount> attributes {};
    const Span& operator[](Attribute a) const { return attributes[a]; }
};

// Capture buffers live for the thread, so a pass allocates none of them.
struct ThreadBuffers {
    std::unique_ptr<char[]> pageText;
    qsizetype pageTextCapacity = 0;
    char anchorText[kAnchorTextBytes];
    char heading[kHeadingBytes];

    char* pageTextFor(qsizetype length)
    {
        if (pageTextCapacity < length) {
            pageText.reset(new char[std::size_t(length)]);
            pageTextCapacity = length;
        }
        return pageText.get();
    }
    void release()
    {
        if (pageTextCapacity > kKeptPageTextBytes) {
            pageText.reset();
            pageTextCapacity = 0;
        }
    }
};

ThreadBuffers& threadBuffers()
{
    thread_local ThreadBuffers buffers;
    return buffers;
}

// A run of bytes gathered from several places into a fixed buffer; bytes past its end are
// dropped, and `cut` remembers that so the decoder can drop a split character.
struct Gathering {
    char* data = nullptr;
    qint32 capacity = 0;
    qint32 length = 0;
    bool cut = false;

    void append(const char* bytes, qint64 count)
    {
        const qint64 room = capacity - length;
        if (count > room) {
            cut = true;
            count = room;
        }
        if (count > 0) {
            std::memcpy(data + length, bytes, std::size_t(count));
            length += qint32(count);
        }
    }
    void clear()
    {
        length = 0;
        cut = false;
    }
};

// Whether a list of words (rel values; robots directives, which use commas) holds `token`.
bool listHasToken(QStringView list, QStringView token)
{
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = start;
        while (end < list.size() && list[end] != u',' && !list[end].isSpace())
            ++end;
        if (end > start && list.sliced(start, end - start).compare(token, Qt::CaseInsensitive) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Meta names that address robots: "robots" itself and the names of single crawlers
// ("googlebot", "googlebot-news", "bingbot", ...).
bool isRobotsMetaName(const QString& name)
{
    return name.compare(u"robots", Qt::CaseInsensitive) == 0 || name.contains(u"bot", Qt::CaseInsensitive)
        || name.compare(u"slurp", Qt::CaseInsensitive) == 0;
}

} // namespace

// Everything the pass keeps: working state and results; the results move into the parser at the
// end.
struct KstvPageScanner::State {
    using Entry = KstvParser::LinkEntry;

    const unsigned char* bytes = nullptr;
    qint64 size = 0;
    const TextDecoder* decoder = nullptr;
    KstvParser::Settings settings;
    bool seoOn = false;

    // Phases.
    bool inHead = true;
    bool headEndedAtMarker = false;

    // Head results.
    bool titleWanted = false;
    bool titleTaken = false;
    QString title;
    bool canonicalTaken = false;
    QString canonical;
    std::optional<QString> base;
    QVariantList metaTags;
    bool noIndex = false;
    bool noFollow = false;
    // Link entries in their final order: those of the head rules, then those of the body rules.
    std::vector<Entry> entries;

    // Body results (thrown away when the head ends, see the class comment).
    std::vector<Entry> speculativeEntries; // of the body rules while the head lasts
    Entry entry;
    qint64 wordCount = 0;
    char* pageText = nullptr;
    qint64 pageTextLength = 0;
    qint64 pageTextLimit = 0;
    std::optional<QStringList> headings;

    // Body regions.
    int navDepth = 0;
    int headerDepth = 0;
    bool paragraph = false;
    int headingLevel = 0; // 0: no heading open
    bool anchorOpen = false; // gathering anchor text
    Gathering anchorText;
    Gathering headingText;

    QString decode(const Span& span, qint32 limit, bool returnsAreSeparators = false) const;
    QString decodeGathering(const Gathering& gathering) const;
    qint64 wholeCharacterLength(const char* data, qint64 length) const;

    bool ignoredRegionOpen() const { return navDepth > 0 || headerDepth > 0; }
    bool pageTextWanted() const
    {
        return !ignoredRegionOpen() && (!settings.onlyParas || paragraph || headingLevel > 0);
    }
    void writePageText(const unsigned char* run, qint64 length);
    void writePageTextSpace()
    {
        const unsigned char space = ' ';
        writePageText(&space, 1);
    }

    void textRun(qint64 start, qint64 end);
    void rawRun(qint64 start, qint64 end, bool countsWords);
    void headTag(const Tag& tag, qint64 textStart);
    void bodyTag(const Tag& tag);
    void closeEntry();
    void clearEntry();
    void addUrl(const QString& url);
    void addAlt(const Span& span);
    void finishAnchor();
    void addHeading(const QString& text, int level);
    void resetBody();
};

qint64 KstvPageScanner::State::wholeCharacterLength(const char* data, qint64 length) const
{
    // A value cut at its buffer's end may end inside a multi-byte character; drop the partial
    // character (at most three bytes) rather than let the whole value fail to decode.
    TextEncoding encoding = decoder->useEncoding();
    if (encoding == TextEncodings::None)
        encoding = TextEncodings::Utf8;
    for (qint64 drop = 0; drop < 4 && drop < length; ++drop) {
        if (TextCodec::decode(QByteArrayView(data, length - drop), encoding))
            return length - drop;
    }
    return length;
}

QString KstvPageScanner::State::decode(const Span& span, qint32 limit, bool returnsAreSeparators) const
{
    if (!span.present() || span.length == 0)
        return QString();
    const char* data = reinterpret_cast<const char*>(bytes + span.start);
    qint64 length = span.length;
    if (length > limit)
        length = wholeCharacterLength(data, limit);
    return decoder->unescapedStringFromBufferLengthReturnsAreSeparators(data, length, returnsAreSeparators);
}

QString KstvPageScanner::State::decodeGathering(const Gathering& gathering) const
{
    qint64 length = gathering.length;
    if (gathering.cut)
        length = wholeCharacterLength(gathering.data, length);
    return decoder->unescapedStringFromBufferLength(gathering.data, length);
}

void KstvPageScanner::State::writePageText(const unsigned char* run, qint64 length)
{
    if (!pageTextWanted())
        return;
    char* const out = pageText;
    qint64 n = pageTextLength;
    // Every byte written stands for a byte of the page, so cutting the input to the room left
    // never drops a byte that would have fitted.
    length = std::min(length, pageTextLimit - n);
    if (length <= 0)
        return;
    if (!settings.consolidateWhitespace) {
        std::memcpy(out + n, run, std::size_t(length));
        pageTextLength = n + length;
        return;
    }
    qint64 i = 0;
    while (n < 2 && i < length)
        out[n++] = char(run[i++]);
    // Only ASCII white space folds: bytes 0x85 and 0xA0 are parts of multi-byte characters in
    // the encodings pages use, and rewriting them would break those characters.
    char* o = out + n;
    bool previousSpace = kSpaceTable[static_cast<unsigned char>(out[n - 1])];
    // Branch-free: every byte is written, and the write position only moves on for a byte
    // that is kept.
    for (; i < length; ++i) {
        const unsigned char c = run[i];
        const bool space = kSpaceTable[c];
        *o = space ? ' ' : char(c);
        o += !(space & previousSpace);
        previousSpace = space;
    }
    pageTextLength = o - out;
}

void KstvPageScanner::State::textRun(qint64 start, qint64 end)
{
    if (start >= end)
        return;
    const unsigned char* run = bytes + start;
    const qint64 length = end - start;

    if (inHead && titleWanted && !titleTaken) {
        titleTaken = true;
        titleWanted = false;
        title = decode(Span { start, length }, kTitleBytes);
    }

    // Words: counted at their first byte; a run always starts outside a word because "<" and ">"
    // end one.
    const qint64 room = pageTextLimit - pageTextLength;
    if (settings.consolidateWhitespace && pageTextLength >= 2 && room >= length && pageTextWanted()) {
        // The common case, words and page text in one loop (see writePageText).
        char* o = pageText + pageTextLength;
        bool previousSpace = kSpaceTable[static_cast<unsigned char>(o[-1])];
        bool inWord = false;
        qint64 words = 0;
        for (qint64 i = 0; i < length; ++i) {
            const unsigned char c = run[i];
            const bool wordByte = kWordTable[c] == WordByte;
            words += wordByte & !inWord;
            inWord = wordByte;
            const bool space = kSpaceTable[c];
            *o = space ? ' ' : char(c);
            o += !(space & previousSpace);
            previousSpace = space;
        }
        wordCount += words;
        pageTextLength = o - pageText;
    } else {
        bool inWord = false;
        qint64 words = 0;
        for (qint64 i = 0; i < length; ++i) {
            const bool wordByte = kWordTable[run[i]] == WordByte;
            words += wordByte & !inWord;
            inWord = wordByte;
        }
        wordCount += words;
        writePageText(run, length);
    }
    if (anchorOpen)
        anchorText.append(reinterpret_cast<const char*>(run), length);
    if (headingLevel > 0)
        headingText.append(reinterpret_cast<const char*>(run), length);
}

void KstvPageScanner::State::rawRun(qint64 start, qint64 end, bool countsWords)
{
    const unsigned char* run = bytes + start;
    const qint64 length = end - start;
    if (countsWords) {
        bool inWord = false;
        qint64 words = 0;
        for (qint64 i = 0; i < length; ++i) {
            const bool wordByte = kWordTable[run[i]] == WordByte;
            words += wordByte & !inWord;
            inWord = wordByte;
        }
        wordCount += words;
    }
    // Every ">" writes a space to the page text, also inside scripts, styles and comments.
    if (!pageTextWanted())
        return;
    const unsigned char* p = run;
    const unsigned char* const stop = run + length;
    while ((p = static_cast<const unsigned char*>(std::memchr(p, '>', std::size_t(stop - p))))) {
        writePageTextSpace();
        ++p;
    }
}

void KstvPageScanner::State::closeEntry()
{
    if (!entry.urlArray.isEmpty())
        (inHead ? speculativeEntries : entries).push_back(std::move(entry));
    clearEntry();
}

void KstvPageScanner::State::clearEntry()
{
    // Emptied in place: assigning a fresh Entry() moves each optional text out of a temporary,
    // which some optimisers cannot prove initialised.
    entry.urlArray.clear();
    entry.linkText.reset();
    entry.rel.reset();
    entry.target.reset();
    entry.hreflang.reset();
    entry.altText.reset();
    entry.imageSourcesFrom = -1;
}

void KstvPageScanner::State::addUrl(const QString& url) { entry.urlArray.append(url); }

void KstvPageScanner::State::addAlt(const Span& span)
{
    if (!span.present())
        return;
    if (span.length > kAltBytes && Log::enabled(3))
        Log::format(3, "alt text overflow - more than 2000 characters - %c", char(bytes[span.start + kAltBytes]));
    entry.altText = decode(span, kAltBytes);
    if (settings.includeAltText)
        writePageText(bytes + span.start, std::min<qint64>(span.length, kAltBytes));
}

void KstvPageScanner::State::finishAnchor()
{
    entry.linkText = decodeGathering(anchorText);
    anchorText.clear();
    anchorOpen = false;
    closeEntry();
}

void KstvPageScanner::State::addHeading(const QString& text, int level)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    if (!headings)
        headings.emplace();
    headings->append(QString(level - 1, u'\t') + trimmed);
}

void KstvPageScanner::State::resetBody()
{
    speculativeEntries.clear();
    clearEntry();
    wordCount = 0;
    pageTextLength = 0;
    headings.reset();
    navDepth = 0;
    headerDepth = 0;
    paragraph = false;
    headingLevel = 0;
    anchorOpen = false;
    anchorText.clear();
    headingText.clear();
}

void KstvPageScanner::State::headTag(const Tag& tag, qint64 textStart)
{
    if (tag.closing)
        return;
    switch (tag.kind) {
    case TagKind::Title:
        if (!titleTaken) {
            titleWanted = true;
            // An empty title ("<title></title>") has no text run; remember where it would be.
            if (textStart < size && bytes[textStart] == '<') {
                titleTaken = true;
                titleWanted = false;
            }
        }
        break;
    case TagKind::Script:
        if (tag[Src].present()) {
            Entry e;
            if (settings.linkedFiles) {
                e.urlArray.append(decode(tag[Src], kHeadScriptSourceBytes));
                e.linkText = QStringLiteral("[linked file]");
            }
            if (!e.urlArray.isEmpty())
                entries.push_back(std::move(e));
        }
        break;
    case TagKind::Link: {
        const QString rel = decode(tag[Rel], kRelTargetBytes);
        // The line breaks the stored value drops still separate words here.
        if (listHasToken(decode(tag[Rel], kRelTargetBytes, true), u"canonical")) {
            if (!canonicalTaken && tag[Href].present()) {
                canonicalTaken = true;
                canonical = decode(tag[Href], kHeadHrefBytes);
            }
            break;
        }
        Entry e;
        if (tag[Href].present() && settings.linkedFiles) {
            e.urlArray.append(decode(tag[Href], kHeadHrefBytes));
            e.linkText = QStringLiteral("[linked file]");
        }
        if (tag[Rel].present())
            e.rel = rel;
        if (tag[Hreflang].present())
            e.hreflang = decode(tag[Hreflang], kHreflangBytes);
        if (!e.urlArray.isEmpty())
            entries.push_back(std::move(e));
        break;
    }
    case TagKind::Base:
        if (!base && tag[Href].present())
            base = decode(tag[Href], kHeadHrefBytes);
        break;
    case TagKind::Meta: {
        if (!seoOn)
            break;
        const QString content = decode(tag[Content], kMetaBytes, true);
        const QString name = decode(tag[Name], kMetaBytes, true);
        const QString itemprop = decode(tag[Itemprop], kMetaBytes, true);
        const QString property = decode(tag[Property], kMetaBytes, true);
        if (!name.isEmpty() && isRobotsMetaName(name)) {
            const bool none = listHasToken(content, u"none");
            noIndex = noIndex || none || listHasToken(content, u"noindex");
            noFollow = noFollow || none || listHasToken(content, u"nofollow");
        }
        if (content.isEmpty() || (name.isEmpty() && itemprop.isEmpty() && property.isEmpty()))
            break;
        QVariantMap meta;
        meta.insert(QStringLiteral("content"), content);
        if (!name.isEmpty())
            meta.insert(QStringLiteral("name"), name);
        if (!itemprop.isEmpty())
            meta.insert(QStringLiteral("itemprop"), itemprop);
        if (!property.isEmpty())
            meta.insert(QStringLiteral("property"), property);
        metaTags.append(meta);
        break;
    }
    default:
        break;
    }
}

void KstvPageScanner::State::bodyTag(const Tag& tag)
{
    // Regions first, so that the tag's own ">" already sees them.
    switch (tag.kind) {
    case TagKind::Nav:
        if (settings.ignoreNav)
            navDepth = tag.closing ? std::max(0, navDepth - 1) : navDepth + 1;
        break;
    case TagKind::Header:
    case TagKind::Footer:
        if (settings.ignoreHeader)
            headerDepth = tag.closing ? std::max(0, headerDepth - 1) : headerDepth + 1;
        break;
    case TagKind::P:
        if (settings.onlyParas)
            paragraph = !tag.closing;
        break;
    case TagKind::Heading1:
    case TagKind::Heading2:
    case TagKind::Heading3:
    case TagKind::HeadingOther:
        if (!seoOn)
            break;
        if (tag.closing) {
            if (headingLevel > 0 && headingText.length > 0)
                addHeading(decodeGathering(headingText), headingLevel);
            headingLevel = 0;
            headingText.clear();
        } else if (tag.kind != TagKind::HeadingOther) {
            headingLevel = tag.kind == TagKind::Heading1 ? 1 : tag.kind == TagKind::Heading2 ? 2 : 3;
            headingText.clear();
        }
        break;
    default:
        break;
    }

    if (tag.closing) {
        if (tag.kind == TagKind::A)
            finishAnchor();
        return;
    }

    switch (tag.kind) {
    case TagKind::A:
        // A new anchor ends one left open, and a stray alt text (from an image outside any
        // anchor) must not become this anchor's link text.
        if (anchorOpen)
            finishAnchor();
        else if (entry.urlArray.isEmpty())
            clearEntry();
        if (tag[Href].present()) {
            addUrl(decode(tag[Href], kBodyUrlBytes));
            anchorOpen = true;
            anchorText.clear();
        }
        if (tag[Rel].present())
            entry.rel = decode(tag[Rel], kRelTargetBytes);
        if (tag[Target].present())
            entry.target = decode(tag[Target], kRelTargetBytes);
        if (tag[Hreflang].present())
            entry.hreflang = decode(tag[Hreflang], kHreflangBytes);
        addAlt(tag[Alt]);
        break;
    case TagKind::Area:
        if (tag[Href].present())
            addUrl(decode(tag[Href], kBodyUrlBytes));
        addAlt(tag[Alt]);
        closeEntry();
        break;
    case TagKind::Frame:
        addAlt(tag[Alt]);
        if (tag[Src].present()) {
            addUrl(decode(tag[Src], kBodyUrlBytes));
            closeEntry();
        }
        break;
    case TagKind::Iframe:
        addAlt(tag[Alt]);
        if (tag[Src].present()) {
            addUrl(decode(tag[Src], kBodyUrlBytes));
            entry.linkText = QStringLiteral("[iFrame]");
            closeEntry();
        }
        break;
    case TagKind::Img:
        addAlt(tag[Alt]);
        if (!settings.checkImages)
            break;
        entry.imageSourcesFrom = qint32(entry.urlArray.size());
        if (tag[Src].present())
            addUrl(decode(tag[Src], kBodyUrlBytes));
        if (tag[Srcset].present()) {
            for (const QString& url : KstvParser::splitSrcsFromSrcset(decode(tag[Srcset], kBodyUrlBytes))) {
                if (!entry.urlArray.contains(url))
                    addUrl(url);
            }
        }
        closeEntry();
        break;
    case TagKind::Embed:
        addAlt(tag[Alt]);
        if (tag[Src].present())
            addUrl(decode(tag[Src], kBodyUrlBytes));
        closeEntry();
        break;
    case TagKind::Source: {
        addAlt(tag[Alt]);
        QStringList urls;
        if (tag[Src].present())
            urls.append(decode(tag[Src], kBodyUrlBytes));
        if (tag[Srcset].present())
            urls.append(KstvParser::splitSrcsFromSrcset(decode(tag[Srcset], kBodyUrlBytes)));
        if (!urls.isEmpty()) {
            entry.urlArray.append(urls);
            entry.linkText = QStringLiteral("[audio/video]");
        }
        closeEntry();
        break;
    }
    case TagKind::Form:
        addAlt(tag[Alt]);
        if (tag[Action].present()) {
            if (settings.formActions) {
                addUrl(decode(tag[Action], kBodyUrlBytes));
                entry.linkText = QStringLiteral("form action");
            }
            closeEntry();
        }
        break;
    case TagKind::Script:
        // Script sources and link elements before the end of the head were collected by the head
        // rules; without an end of head those rules covered the whole page.
        if (!headEndedAtMarker || !tag[Src].present())
            break;
        if (settings.linkedFiles) {
            addUrl(decode(tag[Src], kHeadScriptSourceBytes));
            entry.linkText = QStringLiteral("[linked file]");
        }
        closeEntry();
        break;
    case TagKind::Link:
        if (!headEndedAtMarker || !tag[Href].present())
            break;
        if (settings.linkedFiles) {
            addUrl(decode(tag[Href], kBodyUrlBytes));
            entry.linkText = QStringLiteral("[linked file]");
            if (tag[Hreflang].present())
                entry.hreflang = decode(tag[Hreflang], kHreflangBytes);
        }
        closeEntry();
        break;
    default:
        addAlt(tag[Alt]);
        break;
    }
}

KstvPageScanner::KstvPageScanner(KstvParser& parser)
    : m_parser(parser)
{
}

KstvPageScanner::~KstvPageScanner() = default;

void KstvPageScanner::run()
{
    State s;
    s.bytes = reinterpret_cast<const unsigned char*>(m_parser.m_data.constData());
    s.size = m_parser.m_length;
    s.decoder = &m_parser.m_decoder;
    s.settings = m_parser.m_settings;
    s.seoOn = m_parser.m_seoOn;
    s.metaTags.reserve(6);
    // Fewer reallocations of the list: typical pages have about one link per few hundred bytes;
    // on a large page, moving tens of thousands of entries again and again would cost more than
    // counting the tags that could open one.
    if (s.size > kLargePageBytes)
        s.entries.reserve(std::size_t(std::count(s.bytes, s.bytes + s.size, '<') / 2 + 8));
    else
        s.entries.reserve(std::size_t(s.size / 256 + 8));

    ThreadBuffers& buffers = threadBuffers();
    s.pageText = buffers.pageTextFor(s.size);
    s.pageTextLimit = std::max<qint64>(0, s.size - 2);
    s.anchorText.data = buffers.anchorText;
    s.anchorText.capacity = kAnchorTextBytes;
    s.headingText.data = buffers.heading;
    s.headingText.capacity = kHeadingBytes;

    const unsigned char* const d = s.bytes;
    const qint64 n = s.size;
    qint64 p = 0;

    while (p < n) {
        // Text up to the next "<".
        const auto* lt = static_cast<const unsigned char*>(std::memchr(d + p, '<', std::size_t(n - p)));
        const qint64 textEnd = lt ? lt - d : n;
        s.textRun(p, textEnd);
        p = textEnd;
        if (p >= n)
            break;
        ++p; // past "<"

        // Comment: "<!--" up to "--" followed by ">".
        if (p + 3 <= n && d[p] == '!' && d[p + 1] == '-' && d[p + 2] == '-') {
            p += 3;
            const QByteArrayView rest(reinterpret_cast<const char*>(d + p), n - p);
            const qsizetype close = rest.indexOf("-->");
            const qint64 contentEnd = close < 0 ? n : p + close;
            s.rawRun(p, contentEnd, true);
            if (close < 0) {
                p = n;
                break;
            }
            p = contentEnd + 3;
            s.writePageTextSpace();
            continue;
        }

        // Tag name.
        Tag tag;
        bool spaceAfterLt = false;
        while (p < n && isSpace(d[p])) {
            ++p;
            spaceAfterLt = true;
        }
        if (p < n && d[p] == '/') {
            tag.closing = true;
            ++p;
            while (p < n && isSpace(d[p]))
                ++p;
        }
        const qint64 nameStart = p;
        while (p < n && !isSpace(d[p]) && d[p] != '>' && d[p] != '/' && d[p] != '<')
            ++p;
        tag.kind = tagKind(d + nameStart, p - nameStart);
        if (spaceAfterLt && needsTightName(tag.kind))
            tag.kind = TagKind::Other;

        // Attributes, up to ">" (or a "<" that starts the next tag, or the end).
        bool closedByBracket = false;
        while (p < n) {
            const unsigned char c = d[p];
            if (c == '>') {
                ++p;
                closedByBracket = true;
                break;
            }
            if (c == '<')
                break;
            if (isSpace(c)) {
                ++p;
                continue;
            }
            if (c == '/') {
                tag.selfClosing = p + 1 < n && d[p + 1] == '>';
                ++p;
                continue;
            }
            const qint64 attrStart = p;
            while (p < n && !isSpace(d[p]) && d[p] != '=' && d[p] != '>' && d[p] != '<'
                && !(d[p] == '/' && p + 1 < n && d[p + 1] == '>'))
                ++p;
            const Attribute attribute = attributeKind(d + attrStart, p - attrStart);
            qint64 q = p;
            while (q < n && isSpace(d[q]))
                ++q;
            if (q >= n || d[q] != '=')
                continue; // an attribute without a value
            p = q + 1;
            while (p < n && (isSpace(d[p]) || d[p] == '\\'))
                ++p;
            if (p >= n)
                break;
            Span value;
            const unsigned char first = d[p];
            if (first == '"' || first == '\'') {
                // A quoted value ends at its quote, or at the first ">" of a page that never
                // closes the quote.
                const qint64 start = p + 1;
                qint64 e = start;
                while (e < n && d[e] != first && d[e] != '>')
                    ++e;
                value = Span { start, e - start };
                if (e < n && d[e] == first)
                    p = e + 1;
                else
                    p = e;
            } else if (first == '>') {
                value = Span { p, 0 };
            } else {
                const qint64 start = p;
                while (p < n && !isSpace(d[p]) && d[p] != '>' && d[p] != '<')
                    ++p;
                value = Span { start, p - start };
            }
            if (attribute != UnknownAttribute && !tag.attributes[attribute].present())
                tag.attributes[attribute] = value;
        }

        // The end of the head: "</head" or "<body". The body rules start afresh from here.
        if (s.inHead && ((tag.closing && tag.kind == TagKind::Head) || (!tag.closing && tag.kind == TagKind::Body))) {
            s.inHead = false;
            s.headEndedAtMarker = true;
            s.resetBody();
        }

        if (s.inHead)
            s.headTag(tag, p);
        s.bodyTag(tag);
        if (closedByBracket)
            s.writePageTextSpace();

        // Script and style content is raw text up to its end tag.
        if (!tag.closing && !tag.selfClosing && (tag.kind == TagKind::Script || tag.kind == TagKind::Style)) {
            const char* endName = tag.kind == TagKind::Script ? "script" : "style";
            const qint64 endNameLength = tag.kind == TagKind::Script ? 6 : 5;
            const qint64 contentStart = p;
            qint64 contentEnd = n;
            qint64 scan = p;
            while (scan < n) {
                const auto* next = static_cast<const unsigned char*>(std::memchr(d + scan, '<', std::size_t(n - scan)));
                if (!next)
                    break;
                qint64 k = (next - d) + 1;
                while (k < n && isSpace(d[k]))
                    ++k;
                if (k < n && d[k] == '/') {
                    ++k;
                    if (k + endNameLength <= n && equalsIgnoringCase(d + k, endNameLength, endName)) {
                        contentEnd = next - d;
                        break;
                    }
                }
                scan = (next - d) + 1;
            }
            // Style content counts towards the word count, script content does not.
            s.rawRun(contentStart, contentEnd, tag.kind == TagKind::Style);
            p = contentEnd;
        }
    }

    // Results.
    KstvParser& parser = m_parser;
    parser.m_counter = n;
    parser.m_metaTitle = s.title;
    parser.m_canonical = s.canonical;
    parser.m_codebase = s.base;
    parser.m_metaTags = std::move(s.metaTags);
    parser.m_headContainsNoIndex = s.noIndex;
    parser.m_headContainsNoFollow = s.noFollow;
    parser.m_wordCount = s.wordCount;
    // The list goes on to live in the page's record for the rest of the scan: room left over
    // from growing it would be kept that long for every page.
    if (s.headings)
        s.headings->squeeze();
    parser.m_headingCollection = std::move(s.headings);
    // A page cut off inside an anchor still has that link.
    if (s.anchorOpen)
        s.finishAnchor();
    else
        s.closeEntry();
    // Without an end of head the body rules ran over the whole page after the head rules.
    for (auto& e : s.speculativeEntries)
        s.entries.push_back(std::move(e));
    parser.m_collection = std::move(s.entries);
    parser.m_textContent
        = parser.m_decoder.unescapedStringFromBufferLengthReturnsAreSeparators(s.pageText, s.pageTextLength, true);
    buffers.release();
}
