#pragma once

#include "model/CrawlStep.h"
#include "model/KstvDataObject.h"
#include "model/KstvMetaTag.h"
#include "model/KstvRedirectHop.h"
#include "model/KstvUrlRendering.h"
#include "model/OccurrenceArray.h"
#include "model/UrlStatus.h"
#include "platform/Url.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class KstvLinkInstance;
class KstvUrlLookups;
struct KstvUrlRules;
struct ModelSettings;

/// One distinct URL met by a scan: a page, an image, a file or an external link.
///
/// A record keeps its URL in three forms: the link URL (as found, fragment cut, query cut for
/// internal URLs when asked, trailing slash cut when the scan ignores slashes), the redirect
/// target (the last hop) and the actual URL (the target when there is one, else the link URL,
/// with a cut slash put back). It joins other records through link occurrences: inbound (links
/// to it) and outbound (links on its page).
///
/// Texts follow one convention: a null QString is an absent value. Setters of texts ignore an
/// absent argument; getters answer "" for an absent value.
///
/// Records are owned by the scan's store (or by whoever made them) and refer to their occurrences
/// and other records by plain pointers that the store keeps valid until the scan is cleared. A
/// record knows nothing of the scan it belongs to: what its operations need of the scan's rules
/// (`KstvUrlRules`) or lookups (`KstvUrlLookups`) comes in as arguments, and whoever sets its
/// link URL files it in the scan's lookup. Main thread only; other threads may read.
class KstvUrl final : public KstvDataObject {
public:
    /// A record with the defaults of a new URL: HTML and internal, word count -1, empty link URL
    /// and status.
    KstvUrl();
    enum class Bare { Record };
    /// A bare record with only its visibility flags set: no occurrence lists (adding an
    /// occurrence does nothing), every flag NO and every number 0. For the page tools.
    explicit KstvUrl(Bare);
    ~KstvUrl() override;
    KstvUrl(const KstvUrl&) = delete;
    KstvUrl& operator=(const KstvUrl&) = delete;

    // Link URL and actual URL.

    /// Normalises `text` (search-engine unwrap, fragment and query cut, trailing slash when the
    /// rules ignore slashes) and stores it. Answers the key the record is to be found under
    /// (empty: none); filing it there is the caller's. An absent text changes nothing.
    QString setLinkUrlTrimQuery(const QString& text, bool trimQuery, const KstvUrlRules& rules);
    /// `setLinkUrlTrimQuery` with the rules of a record that belongs to no scan.
    QString setLinkUrlTrimQuery(const QString& text, bool trimQuery);
    QString getLinkUrl() const { return m_linkUrl; }
    /// The actual URL becomes the redirect target when there is one, else the link URL.
    void setActualLinkUrl();
    /// The actual URL with a cut trailing slash put back: the URL requests and lookups use.
    QString getActualLinkUrl() const;
    /// The actual URL as stored, without a restored slash.
    QString getActualurl() const;
    /// `getActualLinkUrl()` when the link URL is non-empty, else "".
    QString getLinkUrlForTesting() const;
    /// The last redirect target; "" when none.
    QString getRedir() const;

    /// `text` without its fragment (unless it holds "#!") and, when `trimQuery` and the record is
    /// internal, without its query.
    QString trimHashQuery(const QString& text, bool trimQuery) const
    {
        return trimHashQuery(text, trimQuery, m_isInternal);
    }
    /// The fragment cut (unless the text names a page by its fragment), and with `trimQuery` the
    /// query of an internal URL.
    static QString trimHashQuery(const QString& text, bool trimQuery, bool internal);
    /// `url` without the session-id parameter `parameter` (name and "=", value and one
    /// separator); `url` itself when `parameter` is empty.
    static QString removeSessionIdFrom(const QString& url, const QString& parameter);
    /// Whether `candidate` denotes this record, exactly or after display decoding ignoring case.
    /// Sets the recursion flag when it matched only after "///" was folded.
    bool isEqualToUrlTrimmedIgnoreTrailingSlash(const QString& candidate, bool trimQuery, bool ignoreTrailingSlash);
    /// YES when the canonical is empty or denotes this record (a trailing slash ignored when the
    /// link URL was set under the slash rule).
    bool canonicalMatchesUrl();
    /// `link` resolved against `base`, trying the texts as given, then their wire forms, then
    /// forms percent-encoded with the rules' path set. No result when every attempt fails.
    static std::optional<Url> makeNSURLFromStringRelativeToStrUrl(
        const QString& link, const QString& base, const KstvUrlRules& rules);
    /// Whether the link URL matches one of the wildcard patterns.
    bool linkContainsOneOfTheseTerms(const QStringList& patterns) const;
    bool directoryTooHigh() const;
    bool getIsPDF() const;
    /// The extension of the path of the URL `actual` (decoded), read by the URL parser; empty when
    /// there is none.
    static QString extensionOf(const QString& actual);
    bool isXML() const;
    /// Not a sitemap itself, in a scan that started from one.
    bool isSonOfXML(const KstvUrlRules& rules) const;
    /// For local files: whether the path's letter case is the one the file system stores.
    bool actualPathMatchesCase(const QString& url) const;
    int getDirectoryDepth() const;

    /// Whether the link URL, the redirect target or the status contains `text` ignoring case; an
    /// empty text matches nothing.
    bool contains(const QString& text) const override;

    // Distance from the starting page.

    /// Refused (and logged) when the held distance is above 0 and below `distance`.
    void setDistanceFromHome(std::int32_t distance);
    std::int32_t getDistanceFromHome() const { return m_distance; }
    std::int32_t getDistance() const { return m_distance; }
    std::int32_t getDistancefromhome() const { return m_distance; }

    // Sizes and times.

    void setFileSize(std::int64_t bytes);
    void setFileSizeCompressed(std::int64_t bytes);
    std::int64_t getFileSizeInBytes() const { return m_fileSizeBytes; }
    /// Kilobytes: the body size, else the transferred size, else 0.
    std::int64_t getFileSizeInKBytes() const;
    /// The transferred size in kilobytes (despite the name).
    std::int64_t getFileSizeCompressedInBytes() const { return m_fileSizeCompressed; }
    /// Kilobytes as a sort value; below 2 kB the exact bytes / 1024.
    double getFilesize() const;
    double getFilesizecompressed() const { return double(m_fileSizeCompressed); }
    /// Notes that the request was sent now; the timestamp text becomes that moment. The text is
    /// only formatted when it is read (a view, a save), never once per request.
    void setSentRequest();
    void setSentRequest(const QDateTime& when);
    QDateTime getSentRequest() const;
    bool hasSentRequest() const { return m_sentRequestMs != 0; }
    /// Stores the timestamp text (the scan-data loader); absent changes nothing.
    void setTimestamp(const QString& text);
    /// The stored text, or the moment the last request was sent in the local time and the
    /// timestamp format.
    QString getTimestampText() const;
    /// The timestamp text read back as a date; invalid when it does not parse.
    QDateTime getTimestamp() const;
    /// Seconds since the request was sent; 0 when none was sent.
    double getTimeSinceSent() const;
    void setResponseTimeInterval(double seconds) { m_responseTime = seconds; }
    void setLoadTimeInterval(double seconds) { m_loadTime = seconds; }
    double getResponsetime() const { return m_responseTime; }
    double getLoadTime() const { return m_loadTime; }
    void setTargetLastModified(const QString& text);
    QString getTargetLastModified() const { return m_targetLastModified; }
    /// Forgets when the request was sent.
    void releaseAll();

    /// Formats a date the way timestamps are stored: the locale's date and time, seconds shown.
    static QString formatTimestamp(const QDateTime& date);
    static QDateTime parseTimestamp(const QString& text);

    // Body and renderer.

    /// The fetched body; empty and null when none is held.
    QByteArray getData() const;
    bool hasData() const;
    void appendData(const QByteArray& bytes);
    void setData(const QByteArray& bytes);
    void clearData();
    void setRunJS(std::shared_ptr<const KstvRenderRequest> request);
    std::shared_ptr<const KstvRenderRequest> getRunJS() const;
    void setWTG(std::shared_ptr<KstvUrlRenderer> renderer);
    std::shared_ptr<KstvUrlRenderer> getWTG() const;
    /// Tells the renderer to stop loading this page and drops it.
    void clearWTG();

    // Flags and markers.

    void setIsHTML(bool on) { m_isHTML = on; }
    bool getIsHTML() const { return m_isHTML; }
    /// Also drops the cached image list of every page linking here.
    void setIsImage(bool on);
    bool getIsImage() const { return m_isImage; }
    /// Notes that a page names this URL as an image's source (an img element's src or srcset).
    /// A record answered with an error already becomes an image: a broken image is one still.
    void noteLinkedAsImage();
    bool isLinkedAsImage() const { return m_linkedAsImage; }
    void setIsVideo(bool on);
    bool getIsVideo() const { return m_isVideo; }
    void setIsAudio(bool on);
    bool getIsAudio() const { return m_isAudio; }
    void setIsStartingPoint(bool on) { m_isStartingPoint = on; }
    bool isStartingPoint() const { return m_isStartingPoint; }
    void setIsInternal(bool on) { m_isInternal = on; }
    bool isInternal() const { return m_isInternal; }
    bool getInternal() const { return m_isInternal; }
    void setIsBlacklisted(bool on) { m_isBlacklisted = on; }
    bool isBlacklisted() const { return m_isBlacklisted; }
    void setIsInBadCollection(bool on) { m_isInBadCollection = on; }
    bool isInBadCollection() const { return m_isInBadCollection; }
    void setHasHadSlashTrimmed(bool on) { m_hasHadSlashTrimmed = on; }
    bool hasHadSlashTrimmed() const { return m_hasHadSlashTrimmed; }
    void setHasHadRedirSlashTrimmed(bool on) { m_hasHadRedirSlashTrimmed = on; }
    bool hasHadRedirSlashTrimmed() const { return m_hasHadRedirSlashTrimmed; }
    bool getRecursion() const { return m_recursion; }
    void setHasMixedContent(bool on) { m_hasMixedContent = on; }
    bool getHasMixedContent() const { return m_hasMixedContent; }
    void setHeadContainsNoFollow(bool on) { m_headContainsNoFollow = on; }
    bool getHeadContainsNoFollow() const { return m_headContainsNoFollow; }
    void setHeadContainsNoIndex(bool on) { m_headContainsNoIndex = on; }
    bool getHeadContainsNoIndex() const { return m_headContainsNoIndex; }
    void setKeywordStuffed(bool on) { m_isKeywordStuffed = on; }
    bool isKeywordStuffed() const { return m_isKeywordStuffed; }
    void setContentLengthUnavailable(bool on) { m_contentLengthUnavailable = on; }
    bool contentLengthUnavailable() const { return m_contentLengthUnavailable; }
    void setSpellingReviewed(bool on) { m_spellingReviewed = on; }
    bool spellingReviewed() const { return m_spellingReviewed; }
    void setcrawlStatus(CrawlStep step) { m_crawlStatus = step; }
    CrawlStep getcrawlStatus() const { return m_crawlStatus; }
    void setThread(std::int32_t slot) { m_thread = slot; }
    std::int32_t thread() const { return m_thread; }
    void setRetryCount(std::int32_t count) { m_retryCount = count; }
    std::int32_t getRetryCount() const { return m_retryCount; }
    void setRetryAfter(std::int32_t seconds) { m_retryAfter = seconds; }
    std::int32_t getRetryAfter() const { return m_retryAfter; }
    void setPreviousFailureCount(std::int32_t count) { m_previousFailureCount = count; }
    std::int32_t getPreviousFailureCount() const { return m_previousFailureCount; }

    // Status and redirects.

    /// Stores the status; None changes nothing.
    void setStatus(const UrlStatus& status);
    /// Stores the status a text stands for (the scan-data loader, texts from elsewhere); absent
    /// changes nothing.
    void setStatusText(const QString& text) { setStatus(UrlStatus::fromText(text)); }
    UrlStatus status() const;
    /// The stored status's text itself; null when none was stored.
    QString getFinalStatus() const { return status().text(); }
    /// The shown status: "final < initial" while redirects are reported (`display`), else the
    /// stored status.
    QString getStatus(const ModelSettings& display) const;
    /// The status of the first hop when there are hops, else the stored status; "" when none.
    QString getInitialStatus() const;
    /// Records one hop to `target` (trailing slash cut when the rules ignore slashes). Without a
    /// status (null) the target still moves but no hop is added.
    void addRedirWithStatusReason(
        const QString& target, const QString& status, std::int32_t reason, const KstvUrlRules& rules);
    /// `addRedirWithStatusReason` with the rules of a record that belongs to no scan.
    void addRedirWithStatusReason(const QString& target, const QString& status, std::int32_t reason);
    void addRedirsFromArray(const QList<KstvRedirectHop>& hops);
    void addRedirsFromArray(const QVariantList& hops);
    /// Drops the table and the redirect target; the actual URL stays until set again.
    void clearRedir();
    bool hasRedirTable() const;
    /// The table; empty when no hop was recorded.
    QList<KstvRedirectHop> getRedirTable() const;
    /// Restores a table (the scan-data loader); an empty list changes nothing.
    void setRedirTable(const QList<KstvRedirectHop>& hops);
    void setRedirTable(const QVariantList& hops);
    int getRedirectCount() const;
    bool lastRedirectWasMeta() const;

    // The categories below read the status as shown under `display` (see getStatus).

    bool isGoodLink() const;
    bool isErrorPage() const;
    /// YES when the record is NOT bad; callers store the opposite in isInBadCollection.
    bool shouldBeMemberOfBadCollection(const ModelSettings& display) const;
    bool isExempt(const ModelSettings& display) const;
    bool shouldBeMemberOfDubiusCollection(const ModelSettings& display) const;
    /// Whether the shown status is not empty, answered without making its text.
    bool hasShownStatus(const ModelSettings& display) const;
    /// Whether the shown status is the stored one and the initial one joined by " < ".
    bool showsRedirectChain(const ModelSettings& display) const;
    /// The three-character value of the shown status.
    int shownThreeCharacterValue(const ModelSettings& display) const;

    // Link occurrences.

    /// `buffers`, when given, are those of the store that holds the record (see OccurrenceArray).
    void addInboundInstance(KstvLinkInstance* occurrence, OccurrenceBuffers* buffers = nullptr);
    /// Also counts the link as internal or external by its target at this moment.
    void addOutboundInstance(KstvLinkInstance* occurrence, OccurrenceBuffers* buffers = nullptr);
    /// Null entries are skipped.
    void setInboundInstanceArray(const QList<KstvLinkInstance*>& occurrences);
    void setOutboundInstanceArray(const QList<KstvLinkInstance*>& occurrences);
    /// Makes room for `count` more outbound occurrences: a page's links are filed together.
    void reserveOutboundInstances(qsizetype count, OccurrenceBuffers* buffers = nullptr);
    /// Hints that an inbound occurrence will be added soon: starts fetching the end of the list
    /// into the cache. Changes nothing.
    void prefetchInboundEnd() const { m_inbound.prefetchEnd(); }
    const OccurrenceArray& getInboundInstances() const { return m_inbound; }
    const OccurrenceArray& getOutboundInstances() const { return m_outbound; }
    int occurrencesCount() const { return int(m_inbound.size()); }
    int getOnpagecount() const { return occurrencesCount(); }
    int outboundLinkCount() const { return int(m_outbound.size()); }
    KstvLinkInstance* getInstanceAtIndex(qsizetype index) const;
    KstvUrl* getParentOfInstanceAtIndex(qsizetype index) const;
    QString getActualUrlOfInstanceAtIndex(qsizetype index) const;
    /// The link text of the first inbound occurrence.
    QString getLinkText() const;
    /// The page of the last inbound occurrence (the Referer of a request).
    KstvUrl* getLastOnPageUrl() const;
    /// YES when every inbound occurrence (at least one) is nofollow.
    bool isNofollow() const;
    bool appearsOn(const KstvUrl* page) const;
    /// The scan that filed the occurrences stopped at its limit of occurrences per link: the
    /// count is the limit plus one, and more were found than kept.
    void setOccurrencesOverLimit(bool on) { m_occurrencesOverLimit = on; }
    bool occurrencesOverLimit() const { return m_occurrencesOverLimit; }
    /// The page linking here (its title when `display` asks for page titles), or how many pages
    /// do (over the limit: more than the limit).
    QString getOnPageUrl(const ModelSettings& display) const;

    // Page data.

    void setLinkPageTitle(const QString& title);
    QString getLinkPageTitle() const;
    QString getMetaDescription() const;
    /// For the scan-data loader; pages take it from their meta tags.
    void setMetaDescription(const QString& text);
    QString getKeywords() const;
    void setKeywords(const QString& text);
    void setCanonical(const QString& url);
    QString getCanonical() const;
    void setChangeFrequency(const QString& text);
    QString getChangeFrequency() const;
    /// YES when `title` and the page title are both present and equal.
    bool isEqualToTitle(const QString& title) const;
    /// The sitemap priority the user chose; nothing restores the default by distance.
    void setPriority(std::optional<double> priority);
    double getPriority() const;

    void setHeadings(const QStringList& headings);
    QStringList getHeadings() const;
    static bool thisIsAnH1(const QString& heading);
    static bool thisIsAnH2(const QString& heading);
    static bool thisIsAnH3(const QString& heading);
    static bool thisIsAnH4(const QString& heading);
    QString getH1s() const;
    QString getH2s() const;
    QString getH3s() const;
    QString getH4s() const;
    QString getHeadingsAsSummary() const;

    /// Stores the page's meta tags and takes the description and keywords from them (the last
    /// tag wins).
    void setMetaData(const QList<KstvMetaTag>& tags);
    void setMetaData(const QVariantList& tags);
    bool hasMetaData() const;
    QList<KstvMetaTag> getMetaData() const;
    QString getOgtitle() const;
    QString getOgdescription() const;
    QString getOgurl() const;
    QString getOgimage() const;
    QString getOgtype() const;
    QString getOgsite_name() const;
    QString getOglatitude() const;
    QString getOglongitude() const;
    QString getTwittertitle() const;
    QString getTwitterdescription() const;
    QString getTwitterurl() const;
    QString getTwitterimage() const;
    QString getTwittercard() const;
    QString getItempropName() const;
    QString getItempropImage() const;
    QString getItempropDescription() const;
    QString getRobots() const;

    void setWordCount(std::int64_t count) { m_wordCount = count; }
    /// -1 when not counted.
    std::int32_t getWordCount() const { return std::int32_t(m_wordCount); }
    void setSpellingCount(std::int64_t count);
    std::int64_t getSpellingCount() const;
    /// `partial`: some sentences of the page were not judged, so the count may be short.
    void setGrammarCount(std::int64_t count, bool partial = false);
    std::int64_t getGrammarCount() const;
    bool isGrammarCountPartial() const;
    int getTitlelength() const;
    int getDescriptionlength() const;
    /// Outbound links that are neither media nor files the page loads; cached.
    int getLinkCount() const;
    std::int32_t getInternallinkcount() const { return m_internalLinkCount; }
    std::int32_t getExternallinkcount() const { return m_externalLinkCount; }

    /// Whether a count looks for the page's archived copy. A caller counting many pages asks once
    /// whether an archive exists at all, rather than once per page.
    enum class ArchiveSearch { Read, Skip };
    /// Counts `term` in the URL, title, description, headings, keywords and archived copy; YES
    /// when it occurs anywhere.
    bool countSEOTerm(const QString& term, ArchiveSearch archive = ArchiveSearch::Read);
    std::int32_t getOcurrencesInUrl() const;
    std::int32_t getOcurrencesInTitle() const;
    std::int32_t getOcurrencesInDescription() const;
    std::int32_t getOcurrencesInKeywords() const;
    std::int32_t getOcurrencesInHeadings() const;
    std::int32_t getOcurrencesInH1s() const;
    std::int32_t getOcurrencesInH2s() const;
    std::int32_t getOcurrencesInH3s() const;
    std::int32_t getOcurrencesInH4s() const;
    std::int32_t getOcurrencesInArchive() const;
    std::int32_t getTotalOccurrences() const;
    /// Overlapping matches of `term` in `text`, ignoring case; 0 for an empty term.
    static std::int32_t countOcurrencesOfStringInString(const QString& term, const QString& text);
    static std::int32_t countOcurrencesOfStringInArray(const QString& term, const QStringList& texts);
    std::int32_t countOcurrencesOfStringInArchive(const QString& term) const;
    bool archiveContainsOneOfTheseTerms(const QStringList& terms) const;
    /// The archived copy of the page; nothing when there is none.
    std::optional<QString> fileLocationForArchive() const;

    void setSearchTerms(const QStringList& terms);
    QStringList getSearchTerms() const;
    /// The terms (wildcard patterns) found in the body, or with `isRegex` the matches of the first
    /// term as a regular expression; nothing when none is found.
    std::optional<QStringList> dataContainsOneOfTheseTerms(const QStringList& terms, bool isRegex = false) const;
    /// Matches of `pattern` (case ignored, "." matching line ends) in `text`: whole matches, or
    /// groups run together. A bad pattern is logged and gives an empty list.
    static QStringList applyRegexToString(const QString& pattern, const QString& text);

    QList<KstvLinkInstance*> getLinkedImagesArray() const;
    QList<KstvLinkInstance*> getLinkedVideoArray() const;
    QList<KstvLinkInstance*> getLinkedAudioArray() const;
    void invalidateLinkedImagesArray();
    void invalidateLinkedVideoArray();
    void invalidateLinkedAudioArray();
    int getImageqty() const;
    double getTotalImageWeightAsNumber() const;
    /// "%i kb".
    QString getTotalImageWeight() const;

    // Inspector extras: kept from the first call until asked with `refresh`.
    QList<KstvUrl*> getUrlsWithDuplicatesRefresh(const KstvUrlLookups& lookups, bool refresh);
    QList<KstvUrl*> getUrlsWithDuplicateTitlesRefresh(const KstvUrlLookups& lookups, bool refresh);
    QList<KstvUrl*> getUrlsWithDuplicateDescriptionsRefresh(const KstvUrlLookups& lookups, bool refresh);
    int getPossibleduplicates(const KstvUrlLookups& lookups) const;
    /// Redirects of the scan that end at this record's actual URL; nothing when none does.
    std::optional<int> getNumberOfRedirectsToHere(const KstvUrlLookups& lookups) const;

    // Column keys.

    /// The display text of a column key; "" for a key not known, and a null text ("no value")
    /// for "keywordStuffed" when the page is not flagged.
    QString getFieldByName(const QString& key, const ModelSettings& display) const override;
    double getFieldAsNumberByName(const QString& key) const override;
    /// The typed sort value of a key; keys without an accessor of their own sort by their text.
    QVariant getSortValueByName(const QString& key, const ModelSettings& display) const override;
    /// The display text of the columns read from the scan's lookups ("possibleduplicates",
    /// "numberOfRedirectsToHere"); nothing for any other key.
    std::optional<QString> lookupFieldText(const QString& key, const KstvUrlLookups& lookups) const;
    /// The sort value of those columns; nothing for any other key.
    std::optional<QVariant> lookupSortValue(const QString& key, const KstvUrlLookups& lookups) const;
    QString getLinkUrlHTML() const;
    QString getLinkRedirHTML() const;
    /// A text of more than 50 characters as its first 23, "..." and its last 27.
    static QString truncateURLByAddingElipsisInMiddle(const QString& text);
    /// "%ikb", "?%ikb" or "" (only good records show a size).
    QString getFileSize() const;
    QString getFileSizeCompressed() const;
    /// The Last-Modified date as "yyyy-MM-dd"; "" without one, null when it does not parse.
    QString getLastModified() const;

private:
    void invalidateLinkingPages(void (KstvUrl::*invalidateList)());

    enum class ActualSource : std::uint8_t { Link, Redirect, Stale };

    struct RedirectData {
        QString target; ///< nssredir
        QList<KstvRedirectHop> table;
        bool hasTable = false;
        QString shownStatus; ///< "final < initial" while there are hops and a status
        QString staleActual; ///< the actual URL kept after clearRedir
    };

    enum Counter : std::uint8_t {
        InUrl,
        InTitle,
        InDescription,
        InKeywords,
        InHeadings,
        InH1s,
        InH2s,
        InH3s,
        InH4s,
        InArchive,
        CounterCount
    };

    // What only some scans or views ask for (page search, spelling and grammar, keyword counts,
    // sitemap priorities, duplicate lists, media caches): every page of a scan has a PageData,
    // so this part is made only when first written.
    struct PageExtras {
        QStringList searchTerms;
        std::optional<double> priority;
        std::int64_t spelling = 0;
        std::int64_t grammar = 0;
        bool grammarPartial = false;
        std::array<std::int32_t, CounterCount> counters {};
        std::int32_t totalOcurrences = 0;
        std::optional<QList<KstvUrl*>> duplicates;
        std::optional<QList<KstvUrl*>> duplicateTitles;
        std::optional<QList<KstvUrl*>> duplicateDescriptions;
        std::optional<QList<KstvLinkInstance*>> linkedVideo;
        std::optional<QList<KstvLinkInstance*>> linkedAudio;
    };

    struct PageData {
        QString title;
        QString metaDescription;
        QString keywords;
        QString canonical;
        QString changeFrequency;
        std::optional<QStringList> headings;
        std::optional<QList<KstvMetaTag>> metaData;
        mutable std::optional<QList<KstvLinkInstance*>> linkedImages;
        mutable std::optional<int> hrefCount;
        mutable std::unique_ptr<PageExtras> extras;

        PageExtras& more() const
        {
            if (!extras)
                extras = std::make_unique<PageExtras>();
            return *extras;
        }
    };

    struct TransientData {
        QByteArray data;
        bool hasData = false;
        std::shared_ptr<const KstvRenderRequest> runJS;
        std::shared_ptr<KstvUrlRenderer> renderer;
    };

    RedirectData& redirect();
    PageData& page();
    const PageData* pageOrNull() const { return m_page.get(); }
    TransientData& transient();
    QString redirectTarget() const;
    void refreshShownStatus();
    void dropLinkCaches();
    QString metaContent(const QString KstvMetaTag::*attribute, const QString& value) const;
    QString headingsOfLevel(bool (*isLevel)(const QString&)) const;
    QList<KstvLinkInstance*> linkedMedia(bool (KstvUrl::*isKind)() const) const;
    std::optional<QString> fieldText(const QString& key, const ModelSettings& display) const;
    QString pathExtension() const;
    std::int32_t counter(Counter which) const;

    OccurrenceArray m_inbound;
    OccurrenceArray m_outbound;
    QString m_linkUrl; ///< nsslinkUrl
    QString m_statusDetail; ///< see UrlStatus::detail
    QString m_timestamp;
    QString m_targetLastModified;
    std::unique_ptr<RedirectData> m_redirect;
    std::unique_ptr<PageData> m_page;
    std::unique_ptr<TransientData> m_transient;
    std::int64_t m_sentRequestMs = 0; ///< 0: no request sent
    std::int64_t m_fileSizeBytes = 0;
    std::int64_t m_fileSizeCompressed = 0; ///< kilobytes
    std::int64_t m_wordCount = 0;
    double m_responseTime = 0;
    double m_loadTime = 0;
    std::int32_t m_distance = 0;
    std::int32_t m_internalLinkCount = 0;
    std::int32_t m_externalLinkCount = 0;
    std::int32_t m_thread = 0;
    std::int32_t m_retryCount = 0;
    std::int32_t m_retryAfter = 0;
    std::int32_t m_previousFailureCount = 0;
    ActualSource m_actualSource = ActualSource::Link;
    // Kind and code fill what was padding after the numbers: the record grows by nothing.
    UrlStatus::Kind m_statusKind = UrlStatus::Kind::None;
    std::int16_t m_statusCode = 0;
    bool m_hasInstanceLists : 1 = false; ///< not bare: lists exist, texts are ""
    bool m_isHTML : 1 = false;
    bool m_isImage : 1 = false;
    bool m_linkedAsImage : 1 = false;
    bool m_isVideo : 1 = false;
    bool m_isAudio : 1 = false;
    bool m_isStartingPoint : 1 = false;
    bool m_isInternal : 1 = false;
    bool m_isBlacklisted : 1 = false;
    bool m_isKeywordStuffed : 1 = false;
    bool m_isInBadCollection : 1 = false;
    bool m_hasHadSlashTrimmed : 1 = false;
    // The link URL was last set under the slash rule: canonicals are compared under it too.
    bool m_linkUrlIgnoresSlash : 1 = false;
    bool m_hasHadRedirSlashTrimmed : 1 = false;
    bool m_headContainsNoFollow : 1 = false;
    bool m_headContainsNoIndex : 1 = false;
    bool m_recursion : 1 = false;
    bool m_contentLengthUnavailable : 1 = false;
    bool m_hasMixedContent : 1 = false;
    bool m_spellingReviewed : 1 = false;
    bool m_occurrencesOverLimit : 1 = false;
    CrawlStep m_crawlStatus = CrawlStep::None;
    /// The timestamp text is `m_sentRequestMs`, formatted when read.
    bool m_timestampIsSent : 1 = false;
};
