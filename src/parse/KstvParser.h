#pragma once

#include "parse/KstvTextRange.h"
#include "parse/KstvXmlTag.h"
#include "parse/LinkUrls.h"
#include "parse/TextDecoder.h"
#include "platform/GrammarChecker.h"
#include "platform/TextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

/// What a page parser's pass reads.
struct KstvParserSettings {
    /// The keyword density threshold when none is configured.
    static constexpr float defaultKeywordDensity = 4.0f;

    bool checkImages = false;
    bool linkedFiles = false;
    bool formActions = false;
    bool consolidateWhitespace = true;
    bool ignoreNav = true;
    bool ignoreHeader = true;
    bool includeAltText = true;
    bool onlyParas = false;
    /// Quotes and spaces are trimmed from handed-out URLs unless "trimWhitespace" is NO.
    bool trimWhitespace = true;
    /// The keyword density threshold in percent.
    float maxKeywordDensity = defaultKeywordDensity;
};

/// The page parser of the crawl. Created on the bytes of one fetched page, it reads them once,
/// byte by byte, while it is created (a head phase, then a body phase) and afterwards only
/// answers questions: its links one at a time with their link text, rel, target and hreflang,
/// and the page data. No document tree is built. In plain-list and sitemap mode no pass is made;
/// the links are then read lazily from the input.
///
/// A parser is used by one thread at a time.
class KstvParser {
public:
    /// What the pass reads, taken once at creation (a scan's `ScanSettings` holds one).
    using Settings = KstvParserSettings;
    /// The keyword density threshold when none is configured.
    static constexpr float defaultKeywordDensity = KstvParserSettings::defaultKeywordDensity;
    /// A configured threshold: a number or a text holding one; invalid reads as the default.
    static float keywordDensityFrom(const QVariant& value);

    /// The parser after its pass, or null: a meta refresh without a readable target, a page
    /// without anchors or frames when `withSEO` is off, or no data. With `withSEO` on such a page
    /// is read for its page data and hands out no links.
    /// `checkNoIndex` has no effect: the robots marks are collected whenever `withSEO` is on.
    static std::unique_ptr<KstvParser> initWithDataWithSEOCheckNoIndexUseEncodingPlainTextMode(const QByteArray& data,
        bool withSEO, bool checkNoIndex, TextEncoding useEncoding, bool plainTextMode,
        const Settings& settings = Settings());

    KstvParser(const KstvParser&) = delete;
    KstvParser& operator=(const KstvParser&) = delete;
    virtual ~KstvParser();

    /// Whether the page is a meta-refresh redirect (a meta element with http-equiv refresh
    /// before the body).
    static bool pageIsMetaRefresh(QByteArrayView page);
    /// The target of the page's meta refresh; none when it has no readable one.
    static std::optional<QString> pullOutMetaRefreshUrl(QByteArrayView page);

    // Text decoding with this parser's encoding.
    static std::optional<QString> extractCharsetFromHTML(QByteArrayView page)
    {
        return TextDecoder::extractCharsetFromHTML(page);
    }
    static TextEncoding encodingForCharset(QStringView token) { return TextDecoder::encodingForCharset(token); }
    QString unescapedStringFromBufferLengthReturnsAreSeparators(
        const char* buffer, qsizetype length, bool returnsAreSeparators) const
    {
        return m_decoder.unescapedStringFromBufferLengthReturnsAreSeparators(buffer, length, returnsAreSeparators);
    }
    QString unescapedStringFromBufferLength(const char* buffer, qsizetype length) const
    {
        return m_decoder.unescapedStringFromBufferLength(buffer, length);
    }
    static QString unescapeEntities(const QString& text) { return TextDecoder::unescapeEntities(text); }
    static QString gtmStringByUnescapingFromHTML(QStringView text)
    {
        return TextDecoder::gtmStringByUnescapingFromHTML(text);
    }
    static void trimThisCharacterFromUrl(char character, char* text)
    {
        TextDecoder::trimThisCharacterFromUrl(character, text);
    }
    TextEncoding useEncoding() const { return m_decoder.useEncoding(); }

    // Link iteration, in page order. Each URL of an entry shares that entry's texts.

    /// The next URL text; none at the end (and for ever after).
    virtual std::optional<QString> getNextHref();
    /// The link text of the URL handed out last ("[alt]: " and the alt text for an image link).
    virtual QString getLinkText();
    virtual QString getRel();
    virtual QString getTargetAttr();
    virtual QString getHreflang();
    /// Whether the URL handed out last is the source of an image (an img element's src or
    /// srcset), rather than a link to a page that may be the image's anchor.
    bool isImageSource() const;

    // Page data. Without a pass (meta refresh, list or sitemap mode) everything is empty.

    /// Whether the page is a meta refresh with a target; that target is then the only link.
    bool isMetaRefresh() const { return m_metaRefreshUrl.has_value(); }
    QString getTitle() const { return m_metaTitle; }
    /// None when the page has no base element.
    std::optional<QString> getBaseHref() const { return m_codebase; }
    QString getCanonical() const { return m_canonical; }
    /// Heading texts, h2 after one tab and h3 after two; none when the page had no heading.
    std::optional<QStringList> getHeadings() const { return m_headingCollection; }
    /// The meta tag dictionaries ("content" and at least one of "name", "itemprop", "property").
    const QVariantList& getMetaData() const { return m_metaTags; }
    qint64 getWordCount() const { return m_wordCount; }
    bool getHeadContainsNofollow() const { return m_headContainsNoFollow; }
    bool getHeadContainsNoindex() const { return m_headContainsNoIndex; }
    const QString& getTextContent() const { return m_textContent; }
    qint64 getLength() const { return m_length; }
    qint64 getFileSize() const { return m_data.size(); }
    /// From now on getNextHref reads sitemap locations.
    void setXMLMode() { m_xmlMode = true; }
    /// Frees the links once every one was handed out (on the thread that parsed the page, so
    /// that the one that files it does not pay for it); getNextHref then finds none.
    void releaseLinks() { std::vector<LinkEntry>().swap(m_collection); }
    /// How many more links getNextHref will hand out, at least (to size what collects them).
    qsizetype linksAheadHint() const
    {
        return m_xmlMode || m_plaintextMode || m_metaRefreshUrl ? 0 : qsizetype(m_collection.size()) - m_cursor;
    }

    // Sitemap and URL-list input.

    /// The next sitemap location; none at the end.
    std::optional<QString> getNextXml();
    /// The text from the current byte to the next "<", decoded and trimmed.
    QString getLoc();
    /// The next tag, or none at the end. `alreadyInsideTag`: the current byte is a tag's first.
    std::optional<KstvXmlTag> getTag(bool alreadyInsideTag);
    /// Moves onto the first byte after the next "<" that does not open a comment; NO at the end.
    bool moveIntoNextTag();
    /// The next URL of a plain list; none at the end.
    std::optional<QString> getNextHttp();

    /// The URLs of a srcset value, without duplicates, in order of first appearance.
    static QStringList splitSrcsFromSrcset(QStringView srcset);
    static bool arrayContainsString(const QStringList& list, const QString& text) { return list.contains(text); }

    // Page text checks (spelling, grammar, keyword stuffing), defined with the checkers.

    /// The number of misspelled words that are not web addresses; leaves the cursor after the
    /// last one.
    qint64 getSpellingCount();
    /// The distinct misspelled words, web addresses left out.
    QSet<QString> getAllSpelling();
    KstvTextRange getFirstSpelling();
    KstvTextRange getNextSpelling();
    /// Sets the cursor to the end of `range` unless its location is not found.
    void spellingCursorBackTo(KstvTextRange range);
    /// The grammar issues of the page text, and whether some sentences were left unjudged. With
    /// `gate`, the count waits while it is held and ends, partial, once it is closed.
    GrammarCount getGrammarCount(const TextCheckGate* gate = nullptr);
    KstvTextRange getFirstGrammar();
    KstvTextRange getNextGrammar();
    /// The details the checker reported for the grammar issue found last; empty when none.
    QVariantList getGrammarDetails() const { return m_grammarDetails; }
    /// Whether one word takes too large a share of the page's words (`Settings::maxKeywordDensity`).
    bool isKeywordStuffed() const;
    /// Whether a word looks like a web address (never counted as a misspelling).
    static bool isWebAddress(const QString& word);

    const QByteArray& data() const { return m_data; }

protected:
    // A parser holding the bytes only, with no pass and no links: the base of parsers that read
    // other formats.
    explicit KstvParser(const QByteArray& data);

    // One link occurrence before it is handed out.
    struct LinkEntry {
        LinkUrls urlArray;
        std::optional<QString> linkText;
        std::optional<QString> rel;
        std::optional<QString> target;
        std::optional<QString> hreflang;
        std::optional<QString> altText;
        /// The index in `urlArray` of its first image source (an img element's src or srcset);
        /// -1 when it has none. An image closes its entry, so every URL from there on is one.
        qint32 imageSourcesFrom = -1;
    };

    // The entry the link iteration stands on; null when it stands on none.
    const LinkEntry* currentEntry() const;

    // Copies the byte at the read position into `m_aBuffer` and advances; NO at the end.
    bool getNextByte()
    {
        if (m_counter >= m_length)
            return false;
        m_aBuffer = m_data.constData()[m_counter++];
        return true;
    }

    QByteArray m_data;
    qint64 m_length = 0;
    // Position in the page text (UTF-16 units) where the next spelling or grammar search starts.
    qint64 m_spellingCursor = 0;
    QVariantList m_grammarDetails;
    Settings m_settings;
    bool m_isScriptOrComment = false;
    qint32 m_lastTagPassed = 0;
    qint64 m_counter = 0;
    char m_aBuffer = 0;
    QString m_metaTitle;
    QString m_canonical;
    std::optional<QString> m_codebase;
    QString m_textContent;
    QVariantList m_metaTags;
    bool m_headContainsNoIndex = false;
    bool m_headContainsNoFollow = false;
    bool m_plaintextMode = false;
    bool m_xmlMode = false;
    bool m_seoOn = false;
    qint64 m_wordCount = 0;
    std::optional<QString> m_metaRefreshUrl;
    TextDecoder m_decoder;
    std::vector<LinkEntry> m_collection;
    std::optional<QStringList> m_headingCollection;
    qint32 m_cursor = 0;
    qint32 m_subCursor = 0;

private:
    KstvParser(
        const QByteArray& data, bool withSEO, TextEncoding useEncoding, bool plainTextMode, const Settings& settings);
    friend class KstvPageScanner;
};
