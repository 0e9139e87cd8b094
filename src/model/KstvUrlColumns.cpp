// Column keys of a URL record: display texts, numbers and sort values for tables and exports.

#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"

#include "model/KstvUrlLookups.h"
#include "model/ModelSettings.h"
#include "platform/Dates.h"

#include <QHash>

#include <functional>

namespace {

// Keeps the low 32 bits of the value: 1500 gives "1500", while 4294967297 (two to the 32nd, plus
// 1) gives "1". Narrower counts passed in are widened first and come out unchanged.
QString integerText(std::int64_t value)
{
    // Counts are shown through a 32-bit integer conversion, as the stored columns always were.
    return QString::number(static_cast<std::int32_t>(value));
}

// Zero counts as "no time measured" for display and gives a blank cell. Other values get at most
// six significant digits without trailing zeros: 0.250 gives "0.25" and 12.3456789 gives
// "12.3457".
QString secondsText(double seconds)
{
    if (seconds == 0)
        return QStringLiteral("");
    return QString::asprintf("%g", seconds);
}

// Works in one pass over the input, so the ampersands that the replacements bring in are not
// escaped a second time. Single quotes stay as they are; linkHtml relies on double quotes around
// its attribute, and those are replaced here.
QString escapedForHtml(const QString& text)
{
    QString escaped;
    // The input length is only the lower bound, as each replaced character grows to four or more;
    // the string still expands when needed.
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Shortens the visible text before escaping it. The other order could cut an entity in half and
// would count its letters towards the length limit. The link target keeps the full address.
QString linkHtml(const QString& url)
{
    // Both values go into a single arg call, which fills the two places at once. With chained
    // calls, a percent sequence inside the address, such as %2F, could be taken for the second
    // placeholder.
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>")
        .arg(escapedForHtml(url), escapedForHtml(KstvUrl::truncateURLByAddingElipsisInMiddle(url)));
}

using TextAccessor = std::function<QString(const KstvUrl&)>;

// Maps a column key to the function that produces its display text. The table is built on the
// first call and only read afterwards. Lookups are case-sensitive, so a column that must answer to
// two spellings needs both listed. Values that depend on display settings or on the scan's lookups
// can't be computed here, because an accessor receives only the record.
const QHash<QString, TextAccessor>& textAccessors()
{
    static const QHash<QString, TextAccessor> accessors = [] {
        QHash<QString, TextAccessor> map;
        // Registers one accessor under every spelling in the list. A key added twice would
        // silently keep the later accessor, as insert replaces an existing entry.
        auto add = [&map](std::initializer_list<const char*> keys, const TextAccessor& accessor) {
            for (const char* key : keys)
                map.insert(QString::fromLatin1(key), accessor);
        };
        add({ "canonical" }, [](const KstvUrl& u) { return u.getCanonical(); });
        add({ "changeFrequency" }, [](const KstvUrl& u) { return u.getChangeFrequency(); });
        add({ "distanceFromHome", "distance" }, [](const KstvUrl& u) { return integerText(u.getDistanceFromHome()); });
        add({ "filesize" }, [](const KstvUrl& u) { return u.getFileSize(); });
        add({ "filesizeCompressed" }, [](const KstvUrl& u) { return u.getFileSizeCompressed(); });
        add({ "headings" }, [](const KstvUrl& u) { return u.getHeadingsAsSummary(); });
        add({ "keywords" }, [](const KstvUrl& u) { return u.getKeywords(); });
        add({ "onPageCount", "onpagecount" }, [](const KstvUrl& u) { return integerText(u.occurrencesCount()); });
        add({ "linkpagetitle" }, [](const KstvUrl& u) { return u.getLinkPageTitle(); });
        add({ "linkUrl", "linkurl" }, [](const KstvUrl& u) { return u.getLinkUrl(); });
        add({ "actualUrl", "actualurl" }, [](const KstvUrl& u) { return u.getActualLinkUrl(); });
        // This key and the next give HTML markup with the address already escaped, unlike the
        // plain text of "linkUrl" and "redir".
        add({ "linkUrlHtml" }, [](const KstvUrl& u) { return u.getLinkUrlHTML(); });
        add({ "linkRedirHtml" }, [](const KstvUrl& u) { return u.getLinkRedirHTML(); });
        add({ "metaDescription", "metadescription" }, [](const KstvUrl& u) { return u.getMetaDescription(); });
        add({ "h1" }, [](const KstvUrl& u) { return u.getH1s(); });
        add({ "h2" }, [](const KstvUrl& u) { return u.getH2s(); });
        add({ "h3" }, [](const KstvUrl& u) { return u.getH3s(); });
        add({ "h4" }, [](const KstvUrl& u) { return u.getH4s(); });
        add({ "titlelength" }, [](const KstvUrl& u) { return integerText(u.getTitlelength()); });
        add({ "descriptionlength" }, [](const KstvUrl& u) { return integerText(u.getDescriptionlength()); });
        // YES needs every inbound link to carry the flag; a record without inbound links shows NO,
        // see isNofollow.
        add({ "nofollow" },
            [](const KstvUrl& u) { return u.isNofollow() ? QStringLiteral("YES") : QStringLiteral("NO"); });
        add({ "redir" }, [](const KstvUrl& u) { return u.getRedir(); });
        add({ "timeStamp", "timestamp" }, [](const KstvUrl& u) { return u.getTimestampText(); });
        // A word count of -1 stands for no value and shows blank, while a real count of 0 shows
        // "0".
        add({ "wordcount" }, [](const KstvUrl& u) {
            return u.getWordCount() == -1 ? QStringLiteral("") : integerText(u.getWordCount());
        });
        add({ "linkcount" }, [](const KstvUrl& u) { return integerText(u.getLinkCount()); });
        // The null string for a record that is not stuffed is deliberate: getFieldByName passes it
        // through as null for this key alone.
        add({ "keywordStuffed" },
            [](const KstvUrl& u) { return u.isKeywordStuffed() ? QStringLiteral("YES") : QString(); });
        add({ "responseTime", "responsetime" }, [](const KstvUrl& u) { return secondsText(u.getResponsetime()); });
        add({ "loadTime" }, [](const KstvUrl& u) { return secondsText(u.getLoadTime()); });
        add({ "imageWeight", "imageweight" }, [](const KstvUrl& u) { return u.getTotalImageWeight(); });
        // Unlike most counts in this table, zero images shows as blank and not as "0".
        add({ "imageQty", "imageqty" }, [](const KstvUrl& u) {
            const int quantity = u.getImageqty();
            return quantity == 0 ? QStringLiteral("") : integerText(quantity);
        });
        add({ "spelling" }, [](const KstvUrl& u) { return integerText(u.getSpellingCount()); });
        // "12+": at least that many, as some sentences of the page were not judged.
        add({ "grammar" }, [](const KstvUrl& u) {
            return integerText(u.getGrammarCount()) + (u.isGrammarCountPartial() ? QStringLiteral("+") : QString());
        });
        add({ "totalOcurrences" }, [](const KstvUrl& u) { return integerText(u.getTotalOccurrences()); });
        add({ "ocurrencesInArchive" }, [](const KstvUrl& u) { return integerText(u.getOcurrencesInArchive()); });
        add({ "lastModified", "lastmodified" }, [](const KstvUrl& u) { return u.getLastModified(); });
        add({ "robots" }, [](const KstvUrl& u) { return u.getRobots(); });
        add({ "internallinkcount" }, [](const KstvUrl& u) { return integerText(u.getInternallinkcount()); });
        add({ "externallinkcount" }, [](const KstvUrl& u) { return integerText(u.getExternallinkcount()); });
        // Read from the scan's lookups (`lookupFieldText`); a record alone knows of none.
        add({ "numberOfRedirectsToHere", "numberofredirectstohere" }, [](const KstvUrl&) { return integerText(0); });
        // Blank for the same reason as the redirect count above: duplicates are found through the
        // lookups, in lookupFieldText.
        add({ "possibleduplicates" }, [](const KstvUrl&) { return QStringLiteral(""); });
        add({ "searchterms" }, [](const KstvUrl& u) { return u.getSearchTerms().join(QLatin1String(", ")); });
        add({ "oglatitude" }, [](const KstvUrl& u) { return u.getOglatitude(); });
        add({ "oglongitude" }, [](const KstvUrl& u) { return u.getOglongitude(); });
        add({ "ogtitle" }, [](const KstvUrl& u) { return u.getOgtitle(); });
        add({ "ogdescription" }, [](const KstvUrl& u) { return u.getOgdescription(); });
        add({ "ogurl" }, [](const KstvUrl& u) { return u.getOgurl(); });
        add({ "ogimage" }, [](const KstvUrl& u) { return u.getOgimage(); });
        add({ "ogtype" }, [](const KstvUrl& u) { return u.getOgtype(); });
        add({ "ogsite_name" }, [](const KstvUrl& u) { return u.getOgsite_name(); });
        add({ "twittertitle" }, [](const KstvUrl& u) { return u.getTwittertitle(); });
        add({ "twitterdescription" }, [](const KstvUrl& u) { return u.getTwitterdescription(); });
        add({ "twitterurl" }, [](const KstvUrl& u) { return u.getTwitterurl(); });
        add({ "twitterimage" }, [](const KstvUrl& u) { return u.getTwitterimage(); });
        add({ "twittercard" }, [](const KstvUrl& u) { return u.getTwittercard(); });
        add({ "itempropname" }, [](const KstvUrl& u) { return u.getItempropName(); });
        add({ "itempropdescription" }, [](const KstvUrl& u) { return u.getItempropDescription(); });
        add({ "itempropimage" }, [](const KstvUrl& u) { return u.getItempropImage(); });
        // Shows the numeric code of the crawl step, not a name for it.
        add({ "crawlstatus" }, [](const KstvUrl& u) { return integerText(crawlStepCode(u.getcrawlStatus())); });
        return map;
    }();
    return accessors;
}

using SortAccessor = std::function<QVariant(const KstvUrl&)>;

// Counterpart of textAccessors for ordering rows: numbers stay numbers, so 9 sorts before 10,
// where their texts would sort the other way. Its keys are a separate set with their own
// spellings, so adding a column to the text table does not make it sortable here. Keys not found
// here are handed to the base class by getSortValueByName.
const QHash<QString, SortAccessor>& sortAccessors()
{
    static const QHash<QString, SortAccessor> accessors = [] {
        QHash<QString, SortAccessor> map;
        // Takes a pointer to a const getter returning QString and wraps its result in a QVariant,
        // which spares a lambda for each text column.
        auto text = [&map](const char* key, QString (KstvUrl::*getter)() const) {
            map.insert(QString::fromLatin1(key), [getter](const KstvUrl& u) { return QVariant((u.*getter)()); });
        };
        text("linkUrl", &KstvUrl::getLinkUrl);
        text("actualurl", &KstvUrl::getActualurl);
        text("redir", &KstvUrl::getRedir);
        text("canonical", &KstvUrl::getCanonical);
        text("keywords", &KstvUrl::getKeywords);
        text("linkpagetitle", &KstvUrl::getLinkPageTitle);
        text("metadescription", &KstvUrl::getMetaDescription);
        text("changefrequency", &KstvUrl::getChangeFrequency);
        text("lastmodified", &KstvUrl::getLastModified);
        text("robots", &KstvUrl::getRobots);
        text("ogtitle", &KstvUrl::getOgtitle);
        text("ogdescription", &KstvUrl::getOgdescription);
        text("ogurl", &KstvUrl::getOgurl);
        text("ogimage", &KstvUrl::getOgimage);
        text("ogtype", &KstvUrl::getOgtype);
        text("ogsite_name", &KstvUrl::getOgsite_name);
        text("oglatitude", &KstvUrl::getOglatitude);
        text("oglongitude", &KstvUrl::getOglongitude);
        text("twittertitle", &KstvUrl::getTwittertitle);
        text("twitterdescription", &KstvUrl::getTwitterdescription);
        text("twitterurl", &KstvUrl::getTwitterurl);
        text("twitterimage", &KstvUrl::getTwitterimage);
        text("twittercard", &KstvUrl::getTwittercard);
        auto number
            = [&map](const char* key, const SortAccessor& accessor) { map.insert(QString::fromLatin1(key), accessor); };
        number("distance", [](const KstvUrl& u) { return QVariant(u.getDistance()); });
        number("distancefromhome", [](const KstvUrl& u) { return QVariant(u.getDistancefromhome()); });
        number("filesize", [](const KstvUrl& u) { return QVariant(u.getFilesize()); });
        number("filesizecompressed", [](const KstvUrl& u) { return QVariant(u.getFilesizecompressed()); });
        // The raw seconds, including 0, which the display text leaves blank.
        number("responsetime", [](const KstvUrl& u) { return QVariant(u.getResponsetime()); });
        number("redirectCount", [](const KstvUrl& u) { return QVariant(u.getRedirectCount()); });
        // An invalid QVariant means "no count known", which differs from a count of 0;
        // lookupSortValue supplies the real one.
        number("numberOfRedirectsToHere", [](const KstvUrl&) { return QVariant(); });
        // The -1 for a missing word count is kept here, so such rows order below pages with 0
        // words.
        number("wordcount", [](const KstvUrl& u) { return QVariant(u.getWordCount()); });
        number("linkcount", [](const KstvUrl& u) { return QVariant(u.getLinkCount()); });
        number("onpagecount", [](const KstvUrl& u) { return QVariant(u.getOnpagecount()); });
        number("imageqty", [](const KstvUrl& u) { return QVariant(u.getImageqty()); });
        // Uses the numeric weight, as the display getter returns text.
        number("imageweight", [](const KstvUrl& u) { return QVariant(u.getTotalImageWeightAsNumber()); });
        number("internallinkcount", [](const KstvUrl& u) { return QVariant(u.getInternallinkcount()); });
        number("externallinkcount", [](const KstvUrl& u) { return QVariant(u.getExternallinkcount()); });
        number("titlelength", [](const KstvUrl& u) { return QVariant(u.getTitlelength()); });
        number("descriptionlength", [](const KstvUrl& u) { return QVariant(u.getDescriptionlength()); });
        number("possibleduplicates", [](const KstvUrl&) { return QVariant(0); });
        number("priority", [](const KstvUrl& u) { return QVariant(u.getPriority()); });
        number("internal", [](const KstvUrl& u) { return QVariant(u.getInternal()); });
        number("timestamp", [](const KstvUrl& u) { return QVariant(u.getTimestamp()); });
        return map;
    }();
    return accessors;
}

}

// An empty optional means the key is unknown, while a known key without a value gives an empty or
// null string. Callers can therefore tell a missing column from a blank cell; getFieldByName folds
// the two together.
std::optional<QString> KstvUrl::fieldText(const QString& key, const ModelSettings& display) const
{
    // The two texts that follow the caller's display settings.
    if (key == QLatin1String("status"))
        return getStatus(display);
    if (key == QLatin1String("onPageUrl"))
        return getOnPageUrl(display);
    // The settings-dependent keys must be handled before this point, since the table has no entry
    // for them and would report them as unknown.
    const auto& accessors = textAccessors();
    const auto it = accessors.constFind(key);
    if (it == accessors.constEnd())
        return std::nullopt;
    return (*it)(*this);
}

// Answers only the columns whose values need the scan's lookups. For other keys the empty optional
// says "not mine", which is not the same as a blank text, so the caller can turn to fieldText.
std::optional<QString> KstvUrl::lookupFieldText(const QString& key, const KstvUrlLookups& lookups) const
{
    if (key == QLatin1String("possibleduplicates")) {
        const int count = getPossibleduplicates(lookups);
        // No duplicates shows as blank, whereas the redirect count below shows "0".
        return count < 1 ? QStringLiteral("") : integerText(count);
    }
    // A missing count and a count of 0 both read "0" here; lookupSortValue keeps them apart.
    if (key == QLatin1String("numberOfRedirectsToHere") || key == QLatin1String("numberofredirectstohere"))
        return integerText(getNumberOfRedirectsToHere(lookups).value_or(0));
    return std::nullopt;
}

// Two levels of "nothing" are in play: an empty optional means the key isn't handled here, and an
// optional holding an invalid QVariant means the key is handled but has no value. Test the
// optional itself before looking at the variant.
std::optional<QVariant> KstvUrl::lookupSortValue(const QString& key, const KstvUrlLookups& lookups) const
{
    if (key == QLatin1String("possibleduplicates"))
        return QVariant(getPossibleduplicates(lookups));
    if (key == QLatin1String("numberOfRedirectsToHere")) {
        const std::optional<int> count = getNumberOfRedirectsToHere(lookups);
        return count ? QVariant(*count) : QVariant();
    }
    return std::nullopt;
}

// Flattens the result of fieldText for callers that want a plain string: an unknown key becomes
// the empty text.
QString KstvUrl::getFieldByName(const QString& key, const ModelSettings& display) const
{
    const std::optional<QString> text = fieldText(key, display);
    if (!text)
        return QStringLiteral("");
    // Only "keywordStuffed" answers no value; every other key gives at least the empty text.
    if (text->isNull() && key != QLatin1String("keywordStuffed"))
        return QStringLiteral("");
    return *text;
}

// Matches lower-case keys only and returns 0 for an unknown key, so 0 alone does not prove that
// the column exists.
double KstvUrl::getFieldAsNumberByName(const QString& key) const
{
    if (key == QLatin1String("distancefromhome"))
        return m_distance;
    if (key == QLatin1String("responsetime"))
        return m_responseTime;
    if (key == QLatin1String("loadtime"))
        return m_loadTime;
    if (key == QLatin1String("filesize")) {
        // Integer division drops the remainder: 1536 bytes give 1, and 1023 bytes give 0 and move
        // on to the compressed size. With 500 bytes and a compressed size of 3 the result is 3,
        // the same fallback getFileSize uses.
        const std::int64_t kilobytes = m_fileSizeBytes / 1024;
        if (kilobytes != 0)
            return double(kilobytes);
        return m_fileSizeCompressed > 0 ? double(m_fileSizeCompressed) : 0;
    }
    if (key == QLatin1String("filesizecompressed"))
        return double(m_fileSizeCompressed);
    // Both the page data and its image list may be absent, so each is checked before the size is
    // read; either one missing counts as no images.
    if (key == QLatin1String("imageqty"))
        return (m_page && m_page->linkedImages) ? double(m_page->linkedImages->size()) : 0;
    if (key == QLatin1String("imageweight"))
        return getTotalImageWeightAsNumber();
    if (key == QLatin1String("totalocurrences"))
        return getTotalOccurrences();
    if (key == QLatin1String("wordcount"))
        return getWordCount();
    if (key == QLatin1String("onpagecount"))
        return occurrencesCount();
    if (key == QLatin1String("spelling"))
        return double(getSpellingCount());
    if (key == QLatin1String("grammar"))
        return double(getGrammarCount());
    return 0;
}

// Tries the settings-dependent texts first, then the sort table, then the base class. Status and
// on-page address therefore sort by exactly the text shown under the same settings.
QVariant KstvUrl::getSortValueByName(const QString& key, const ModelSettings& display) const
{
    if (key == QLatin1String("status"))
        return QVariant(getStatus(display));
    if (key == QLatin1String("onPageUrl"))
        return QVariant(getOnPageUrl(display));
    const auto& accessors = sortAccessors();
    const auto it = accessors.constFind(key);
    if (it == accessors.constEnd())
        return KstvDataObject::getSortValueByName(key, display);
    return (*it)(*this);
}

QString KstvUrl::getLinkUrlHTML() const { return linkHtml(m_linkUrl); }

QString KstvUrl::getLinkRedirHTML() const { return linkHtml(getRedir()); }

// Texts of up to 50 characters are returned unchanged. Longer ones keep the first 23 and last 27
// around three dots, so 80 characters become 53, with both the host and the end of the path
// usually still visible.
QString KstvUrl::truncateURLByAddingElipsisInMiddle(const QString& text)
{
    if (text.size() <= 50)
        return text;
    return QStringLiteral("%1...%2").arg(text.left(23), text.right(27));
}

// Gives a blank unless the link is good. Otherwise it prefers the uncompressed size in whole
// kilobytes, 5000 bytes giving "4kb", and falls back to the compressed size when that rounds down
// to zero.
QString KstvUrl::getFileSize() const
{
    if (!isGoodLink())
        return QStringLiteral("");
    const auto kilobytes = static_cast<std::int32_t>(m_fileSizeBytes / 1024);
    if (kilobytes > 0)
        return QStringLiteral("%1kb").arg(kilobytes);
    // The leading question mark tells the reader that the figure is the compressed size standing
    // in for the real one: 0 bytes with a compressed size of 12 gives "?12kb".
    if (kilobytes == 0 && m_fileSizeCompressed > 0)
        return QStringLiteral("?%1kb").arg(static_cast<std::int32_t>(m_fileSizeCompressed));
    return QStringLiteral("");
}

// The stored figure is printed as it is, without dividing by 1024. There is no check for a good
// link or for zero, so a record with no compressed size reads "0kb".
QString KstvUrl::getFileSizeCompressed() const
{
    return QStringLiteral("%1kb").arg(static_cast<std::int32_t>(m_fileSizeCompressed));
}

// Normalises the header to year-month-day, so the same text serves for display and for sorting:
// plain string order is then date order. No header gives the empty text, an unreadable one the
// null string.
QString KstvUrl::getLastModified() const
{
    if (m_targetLastModified.isEmpty())
        return QStringLiteral("");
    // Servers send the HTTP date forms; a few send RFC 2822 or ISO 8601 dates instead.
    QDateTime date = Dates::parseHttpDate(m_targetLastModified);
    // Each further format is tried only while the date is still invalid, so the first parser that
    // accepts the text decides. These two get the text trimmed of surrounding spaces.
    if (!date.isValid())
        date = QDateTime::fromString(m_targetLastModified.trimmed(), Qt::RFC2822Date);
    if (!date.isValid())
        date = QDateTime::fromString(m_targetLastModified.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return QString();
    // The calendar day the server named, whatever the local time zone.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd"));
}
