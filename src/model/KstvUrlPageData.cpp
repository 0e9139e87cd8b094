// Page data of a URL record: what the page parser found on an internal page, the keyword counts,
// the archived copy, the page search, the media lists and the duplicate questions.

#include "model/ArchiveNames.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvPatternMatcher.h"
#include "model/KstvTextPool.h"
#include "model/KstvUrl.h"
#include "model/KstvUrlLookups.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>

namespace {

// Turns a null string into an empty, non-null one, so the getters built on it answer a field
// nobody has set and a field set to empty text alike.
QString orEmpty(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// Caches are filled on the main thread only: the export and spelling threads read records and
// must never write to them.
bool mayFillCaches()
{
    // Without an application object there is no main thread to compare with, so the caller may
    // fill caches. Otherwise the thread the application object lives in is the one that passes.
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

// Strict UTF-8: a body or file that is not valid UTF-8 gives no text at all.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error too, instead of leaving
    // it pending for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The QString type matters: decode() returns a lazy result, and converting it here is what
    // runs the decoder. With auto, hasError() below would be asked before a byte was read.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}

void KstvUrl::setLinkPageTitle(const QString& title)
{
    // Null means there is nothing to store, so a title already held stays. An empty but non-null
    // string does replace it. The description, keywords, canonical and change frequency setters
    // keep the same rule.
    if (!title.isNull())
        page().title = title;
}

QString KstvUrl::getLinkPageTitle() const { return m_page ? orEmpty(m_page->title) : QStringLiteral(""); }

QString KstvUrl::getMetaDescription() const { return m_page ? orEmpty(m_page->metaDescription) : QStringLiteral(""); }

void KstvUrl::setMetaDescription(const QString& text)
{
    if (!text.isNull())
        page().metaDescription = text;
}

QString KstvUrl::getKeywords() const { return m_page ? orEmpty(m_page->keywords) : QStringLiteral(""); }

void KstvUrl::setKeywords(const QString& text)
{
    if (!text.isNull())
        page().keywords = text;
}

void KstvUrl::setCanonical(const QString& url)
{
    if (!url.isNull())
        page().canonical = url;
}

QString KstvUrl::getCanonical() const { return m_page ? orEmpty(m_page->canonical) : QStringLiteral(""); }

void KstvUrl::setChangeFrequency(const QString& text)
{
    if (!text.isNull())
        page().changeFrequency = KstvTextPool::intern(text);
}

QString KstvUrl::getChangeFrequency() const { return m_page ? orEmpty(m_page->changeFrequency) : QStringLiteral(""); }

bool KstvUrl::isEqualToTitle(const QString& title) const
{
    // A record made for a scan starts with an empty title; a bare record has none.
    QString own = m_page ? m_page->title : QString();
    // For a record with instance lists a missing title counts as empty, so comparing with "" gives
    // true; for a bare record the same call gives false.
    if (own.isNull() && m_hasInstanceLists)
        own = QStringLiteral("");
    // Null equals nothing here, not even another null, whereas QString's own comparison would
    // treat null and empty as equal.
    if (title.isNull() || own.isNull())
        return false;
    // The comparison is exact: "Home" and "home" differ, and so do an accented letter stored as
    // one character and the same letter stored with a combining mark.
    return title.toUtf8() == own.toUtf8();
}

void KstvUrl::setPriority(std::optional<double> priority)
{
    PageData& data = page();
    // Clearing a priority on a page without extras has nothing to overwrite, so no extras are
    // brought in for it. Once extras exist, the empty value must be written too or the old
    // priority would survive.
    if (priority || data.extras)
        data.more().priority = priority;
}

double KstvUrl::getPriority() const
{
    // The optional is tested, not the number, so a stored priority of 0.0 is returned as it is and
    // does not fall through to the distance table.
    if (m_page && m_page->extras && m_page->extras->priority)
        return *m_page->extras->priority;
    // Without a stored priority the value follows from the distance: 0 gives 1.0, 1 gives 0.5, 2
    // gives 0.3. Anything else, a negative distance included, gives 0.2.
    switch (m_distance) {
    case 0:
        return 1.0;
    case 1:
        return 0.5;
    case 2:
        return 0.3;
    default:
        return 0.2;
    }
}

void KstvUrl::setHeadings(const QStringList& headings)
{
    PageData& data = page();
    data.headings = headings;
    // Kept for the rest of the scan: a list with room to grow would carry that room per page.
    if (data.headings->capacity() > data.headings->size())
        data.headings->squeeze();
}

QStringList KstvUrl::getHeadings() const { return m_page && m_page->headings ? *m_page->headings : QStringList(); }

namespace {

// A heading of level n carries n - 1 leading tabs and then something that is not a tab.
bool isHeadingOfLevel(const QString& heading, int level)
{
    // Besides rejecting short text, this keeps at(level - 1) below in range. An empty heading or
    // one made of tabs alone therefore has no level.
    if (heading.size() < level)
        return false;
    for (int i = 0; i < level - 1; ++i) {
        if (heading.at(i) != QLatin1Char('\t'))
            return false;
    }
    // Makes the levels exclusive. "\tIntro" is level 2, since its second character is "I";
    // "\t\tIntro" fails here for level 2 and passes for level 3.
    return heading.at(level - 1) != QLatin1Char('\t');
}

}

bool KstvUrl::thisIsAnH1(const QString& heading) { return isHeadingOfLevel(heading, 1); }

bool KstvUrl::thisIsAnH2(const QString& heading) { return isHeadingOfLevel(heading, 2); }

bool KstvUrl::thisIsAnH3(const QString& heading) { return isHeadingOfLevel(heading, 3); }

bool KstvUrl::thisIsAnH4(const QString& heading) { return isHeadingOfLevel(heading, 4); }

// The level test is passed in as a function, so the four getters share one loop. The chosen
// headings keep their leading tabs and page order: two H2s come out as "\tA, \tB".
QString KstvUrl::headingsOfLevel(bool (*isLevel)(const QString&)) const
{
    if (!m_page || !m_page->headings)
        return QStringLiteral("");
    QStringList chosen;
    // The constness of this method does not reach through m_page, so without as_const the loop
    // could detach, and so copy, a list shared with other holders.
    for (const QString& heading : std::as_const(*m_page->headings)) {
        if (isLevel(heading))
            chosen.append(heading);
    }
    return chosen.join(QLatin1String(", "));
}

QString KstvUrl::getH1s() const { return headingsOfLevel(&KstvUrl::thisIsAnH1); }

QString KstvUrl::getH2s() const { return headingsOfLevel(&KstvUrl::thisIsAnH2); }

QString KstvUrl::getH3s() const { return headingsOfLevel(&KstvUrl::thisIsAnH3); }

QString KstvUrl::getH4s() const { return headingsOfLevel(&KstvUrl::thisIsAnH4); }

QString KstvUrl::getHeadingsAsSummary() const { return getH1s(); }

// Replaces the tag list and then copies description and keywords into their own fields, which the
// plain getters and countSEOTerm read. If several tags match, the last one wins; if none does, the
// earlier field value stays.
void KstvUrl::setMetaData(const QList<KstvMetaTag>& tags)
{
    PageData& data = page();
    data.metaData = tags;
    if (data.metaData->capacity() > data.metaData->size())
        data.metaData->squeeze();
    for (const KstvMetaTag& tag : tags) {
        // A tag without a name or content must not wipe a description or keywords found before.
        // Content that is empty but not null does overwrite them.
        if (tag.name.isNull() || tag.content.isNull())
            continue;
        if (tag.name.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            data.metaDescription = tag.content;
        else if (tag.name.compare(QLatin1String("keywords"), Qt::CaseInsensitive) == 0)
            data.keywords = tag.content;
    }
}

// Goes through the typed overload so that description and keywords are picked out of these tags as
// well.
void KstvUrl::setMetaData(const QVariantList& tags) { setMetaData(KstvMetaTag::fromVariantList(tags)); }

// True for an empty list too: a page whose tags were set and came to none differs from one whose
// tags were never set.
bool KstvUrl::hasMetaData() const { return m_page && m_page->metaData; }

QList<KstvMetaTag> KstvUrl::getMetaData() const { return hasMetaData() ? *m_page->metaData : QList<KstvMetaTag>(); }

// The member pointer chooses which attribute of a tag is compared, so the Open Graph, Twitter and
// itemprop getters share one search. The first tag with a case-sensitive match and non-null
// content wins, and a match without content is passed over.
QString KstvUrl::metaContent(const QString KstvMetaTag::*attribute, const QString& value) const
{
    if (!hasMetaData())
        return QStringLiteral("");
    for (const KstvMetaTag& tag : std::as_const(*m_page->metaData)) {
        if (tag.*attribute == value && !tag.content.isNull())
            return tag.content;
    }
    return QStringLiteral("");
}

QString KstvUrl::getOgtitle() const { return metaContent(&KstvMetaTag::property, QStringLiteral("og:title")); }

QString KstvUrl::getOgdescription() const
{
    return metaContent(&KstvMetaTag::property, QStringLiteral("og:description"));
}

QString KstvUrl::getOgurl() const { return metaContent(&KstvMetaTag::property, QStringLiteral("og:url")); }

QString KstvUrl::getOgimage() const { return metaContent(&KstvMetaTag::property, QStringLiteral("og:image")); }

QString KstvUrl::getOgtype() const { return metaContent(&KstvMetaTag::property, QStringLiteral("og:type")); }

QString KstvUrl::getOgsite_name() const { return metaContent(&KstvMetaTag::property, QStringLiteral("og:site_name")); }

QString KstvUrl::getOglatitude() const { return metaContent(&KstvMetaTag::property, QStringLiteral("og:latitude")); }

QString KstvUrl::getOglongitude() const { return metaContent(&KstvMetaTag::property, QStringLiteral("og:longitude")); }

QString KstvUrl::getTwittertitle() const { return metaContent(&KstvMetaTag::name, QStringLiteral("twitter:title")); }

QString KstvUrl::getTwitterdescription() const
{
    return metaContent(&KstvMetaTag::name, QStringLiteral("twitter:description"));
}

QString KstvUrl::getTwitterurl() const { return metaContent(&KstvMetaTag::name, QStringLiteral("twitter:url")); }

QString KstvUrl::getTwitterimage() const { return metaContent(&KstvMetaTag::name, QStringLiteral("twitter:image")); }

QString KstvUrl::getTwittercard() const { return metaContent(&KstvMetaTag::name, QStringLiteral("twitter:card")); }

QString KstvUrl::getItempropName() const { return metaContent(&KstvMetaTag::itemprop, QStringLiteral("name")); }

QString KstvUrl::getItempropImage() const { return metaContent(&KstvMetaTag::itemprop, QStringLiteral("image")); }

QString KstvUrl::getItempropDescription() const
{
    return metaContent(&KstvMetaTag::itemprop, QStringLiteral("description"));
}

// Built from the two head flags, not from the stored tags, so the answer has one fixed spelling
// and order whatever the page wrote.
QString KstvUrl::getRobots() const
{
    if (m_headContainsNoFollow && m_headContainsNoIndex)
        return QStringLiteral("nofollow,noindex");
    if (m_headContainsNoFollow)
        return QStringLiteral("nofollow");
    if (m_headContainsNoIndex)
        return QStringLiteral("noindex");
    return QStringLiteral("");
}

void KstvUrl::setSpellingCount(std::int64_t count) { page().more().spelling = count; }

std::int64_t KstvUrl::getSpellingCount() const { return m_page && m_page->extras ? m_page->extras->spelling : 0; }

void KstvUrl::setGrammarCount(std::int64_t count, bool partial)
{
    PageExtras& extras = page().more();
    extras.grammar = count;
    // The mark is written with every count, so a later complete count clears the one left by an
    // earlier partial count.
    extras.grammarPartial = partial;
}

std::int64_t KstvUrl::getGrammarCount() const { return m_page && m_page->extras ? m_page->extras->grammar : 0; }

bool KstvUrl::isGrammarCountPartial() const { return m_page && m_page->extras && m_page->extras->grammarPartial; }

// Counts UTF-16 units, not visible characters: an emoji outside the basic plane adds 2. A page
// without a title gives 0.
int KstvUrl::getTitlelength() const { return int(getLinkPageTitle().size()); }

int KstvUrl::getDescriptionlength() const { return int(getMetaDescription().size()); }

// These four values are all derived from the outbound occurrences and the kinds of their targets,
// so they go stale together when either changes. The next getter call works them out again.
void KstvUrl::dropLinkCaches()
{
    if (!m_page)
        return;
    m_page->linkedImages.reset();
    m_page->hrefCount.reset();
    if (m_page->extras) {
        m_page->extras->linkedVideo.reset();
        m_page->extras->linkedAudio.reset();
    }
}

// Counts occurrences, not distinct targets: two links to one page count twice. With five
// occurrences, one to an image and one with the text "[linked file]", the result is 3.
int KstvUrl::getLinkCount() const
{
    if (m_page && m_page->hrefCount)
        return *m_page->hrefCount;
    int count = 0;
    for (const KstvLinkInstance* occurrence : m_outbound) {
        const KstvUrl* target = occurrence->target();
        // An occurrence without a target cannot be told to be media, so it goes on to the text
        // check and can still count as a link.
        if (target && (target->getIsAudio() || target->getIsVideo() || target->getIsImage()))
            continue;
        if (occurrence->linkText() == QLatin1String("[linked file]"))
            continue;
        ++count;
    }
    // Only pages have a page-data block; other records count again when asked.
    if (m_page && mayFillCaches())
        m_page->hrefCount = count;
    return count;
}

std::int32_t KstvUrl::countOcurrencesOfStringInString(const QString& term, const QString& text)
{
    // An empty term would match at every position and never move the search on.
    if (term.isEmpty() || text.isEmpty())
        return 0;
    std::int32_t count = 0;
    qsizetype from = text.indexOf(term, 0, Qt::CaseInsensitive);
    while (from >= 0) {
        ++count;
        // Moves on by one character, not by the length of the term, so overlapping matches count:
        // "aa" is found 3 times in "aaaa", at positions 0, 1 and 2.
        from = text.indexOf(term, from + 1, Qt::CaseInsensitive);
    }
    return count;
}

// Each text is searched by itself, so a term is not found across the border between two entries.
std::int32_t KstvUrl::countOcurrencesOfStringInArray(const QString& term, const QStringList& texts)
{
    std::int32_t count = 0;
    for (const QString& text : texts)
        count += countOcurrencesOfStringInString(term, text);
    return count;
}

std::optional<QString> KstvUrl::fileLocationForArchive() const
{
    // A missing data or archive folder means there is no archive to look in, so both checks return
    // without a log line. The line below is kept for a page whose own file is absent.
    if (!QFileInfo(AppPaths::dataFolder()).isDir())
        return std::nullopt;
    if (!QFileInfo(AppPaths::subfolder(AppPaths::Subfolder::Archive)).isDir())
        return std::nullopt;
    const QString path = ArchiveNames::pathForUrl(getActualLinkUrl());
    // isFile() also turns down a folder that happens to have this name, which the callers could
    // not read as text.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return path;
    Log::line(1, QStringLiteral("no archive file at %1").arg(path));
    return std::nullopt;
}

// A result of 0 has several meanings: no archive file, a file that cannot be opened, text that is
// not valid UTF-8, or a term that does not occur. Callers cannot tell these apart.
std::int32_t KstvUrl::countOcurrencesOfStringInArchive(const QString& term) const
{
    const std::optional<QString> path = fileLocationForArchive();
    if (!path)
        return 0;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const std::optional<QString> text = decodeUtf8(file.readAll());
    return text ? countOcurrencesOfStringInString(term, *text) : 0;
}

bool KstvUrl::archiveContainsOneOfTheseTerms(const QStringList& terms) const
{
    // Checked first so that an empty list costs no file access.
    if (terms.isEmpty())
        return false;
    const std::optional<QString> path = fileLocationForArchive();
    if (!path)
        return false;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file is read and decoded once for all terms, where a countOcurrencesOfStringInArchive
    // call per term would read it each time. The search below stops at the first term found, and
    // an empty term matches nothing.
    const std::optional<QString> text = decodeUtf8(file.readAll());
    if (!text)
        return false;
    return std::any_of(terms.begin(), terms.end(),
        [&text](const QString& term) { return countOcurrencesOfStringInString(term, *text) > 0; });
}

std::int32_t KstvUrl::counter(Counter which) const
{
    return m_page && m_page->extras ? m_page->extras->counters[which] : 0;
}

// Recounts one term over the URL, the page parts and, on request, the archived copy, overwriting
// the counters of the previous term. The getOcurrences getters then read what the latest call
// left. Returns whether the term occurs at all.
bool KstvUrl::countSEOTerm(const QString& term, ArchiveSearch archive)
{
    PageData& data = page();
    PageExtras& extras = data.more();
    auto& counters = extras.counters;
    counters[InUrl] = countOcurrencesOfStringInString(term, getActualLinkUrl());
    counters[InTitle] = countOcurrencesOfStringInString(term, data.title);
    counters[InDescription] = countOcurrencesOfStringInString(term, data.metaDescription);
    // The loop below adds to these counters, so they must start at zero. They are cleared outside
    // the check for headings because a page without any would otherwise keep the counts of the
    // previous term.
    counters[InHeadings] = counters[InH1s] = counters[InH2s] = counters[InH3s] = counters[InH4s] = 0;
    if (data.headings) {
        for (const QString& heading : std::as_const(*data.headings)) {
            const std::int32_t count = countOcurrencesOfStringInString(term, heading);
            // Added before the level is looked at, so a heading with four or more leading tabs
            // counts here but in none of the H1 to H4 counters. Those four can add up to less than
            // this one.
            counters[InHeadings] += count;
            if (count == 0)
                continue;
            if (thisIsAnH1(heading))
                counters[InH1s] += count;
            else if (thisIsAnH2(heading))
                counters[InH2s] += count;
            else if (thisIsAnH3(heading))
                counters[InH3s] += count;
            else if (thisIsAnH4(heading))
                counters[InH4s] += count;
        }
    }
    counters[InKeywords] = countOcurrencesOfStringInString(term, data.keywords);
    // The archived copy holds the title, description, headings and keywords too; only what it
    // has beyond them counts as body text.
    const std::int32_t inPageParts
        = counters[InTitle] + counters[InDescription] + counters[InHeadings] + counters[InKeywords];
    const std::int32_t inArchive = archive == ArchiveSearch::Read ? countOcurrencesOfStringInArchive(term) : 0;
    // With 1 hit in the title, 1 in the description, 2 in headings and 10 in the archive, 10 - 4
    // leaves 6 for the body. The floor of 0 covers an archive that was not read or holds fewer
    // hits than the parts.
    counters[InArchive] = std::max(inArchive - inPageParts, 0);
    // The H1 to H4 counters stay out because InHeadings already contains them. Continuing the
    // example with 1 hit in the URL, the total is 6 + 1 + 4 = 11.
    extras.totalOcurrences = counters[InArchive] + counters[InUrl] + inPageParts;
    return extras.totalOcurrences != 0;
}

std::int32_t KstvUrl::getOcurrencesInUrl() const { return counter(InUrl); }

std::int32_t KstvUrl::getOcurrencesInTitle() const { return counter(InTitle); }

std::int32_t KstvUrl::getOcurrencesInDescription() const { return counter(InDescription); }

std::int32_t KstvUrl::getOcurrencesInKeywords() const { return counter(InKeywords); }

std::int32_t KstvUrl::getOcurrencesInHeadings() const { return counter(InHeadings); }

std::int32_t KstvUrl::getOcurrencesInH1s() const { return counter(InH1s); }

std::int32_t KstvUrl::getOcurrencesInH2s() const { return counter(InH2s); }

std::int32_t KstvUrl::getOcurrencesInH3s() const { return counter(InH3s); }

std::int32_t KstvUrl::getOcurrencesInH4s() const { return counter(InH4s); }

std::int32_t KstvUrl::getOcurrencesInArchive() const { return counter(InArchive); }

std::int32_t KstvUrl::getTotalOccurrences() const
{
    return m_page && m_page->extras ? m_page->extras->totalOcurrences : 0;
}

void KstvUrl::setSearchTerms(const QStringList& terms)
{
    PageData& data = page();
    // Works like setPriority: an empty list is written only where extras exist, to clear older
    // terms.
    if (!terms.isEmpty() || data.extras)
        data.more().searchTerms = terms;
}

QStringList KstvUrl::getSearchTerms() const
{
    return m_page && m_page->extras ? m_page->extras->searchTerms : QStringList();
}

// The two modes answer with different things: a regex search returns the matched pieces of the
// body, a plain search returns those of the given terms that matched, in their given order. No hit
// is nullopt, not an empty list.
std::optional<QStringList> KstvUrl::dataContainsOneOfTheseTerms(const QStringList& terms, bool isRegex) const
{
    const std::optional<QString> text = decodeUtf8(getData());
    if (isRegex) {
        if (terms.isEmpty())
            return std::nullopt;
        // Just the first entry is used as the pattern. A body that could not be decoded is passed
        // as empty text instead of returning early, so an invalid pattern is still logged.
        const QStringList matches = applyRegexToString(terms.first(), text.value_or(QString()));
        if (matches.isEmpty())
            return std::nullopt;
        return matches;
    }
    if (!text)
        return std::nullopt;
    QStringList found;
    for (const QString& term : terms) {
        if (KstvPatternMatcher::stringMatchesPattern(*text, term))
            found.append(term);
    }
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

QStringList KstvUrl::applyRegexToString(const QString& pattern, const QString& text)
{
    // The dot also matches line breaks, so a pattern such as "<p>.*?</p>" can span several lines
    // of a page.
    const QRegularExpression expression(
        pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (!expression.isValid()) {
        Log::line(0, QStringLiteral("error in regex: %1").arg(expression.errorString()));
        return {};
    }
    QStringList matches;
    if (text.isEmpty())
        return matches;
    // Safe to use as a count only after the validity check above, since Qt answers -1 for an
    // invalid pattern.
    const int groups = expression.captureCount();
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (groups == 0) {
            matches.append(match.captured(0));
            continue;
        }
        QString joined;
        // With groups, their texts are joined without a separator in place of the whole match: on
        // "10-20", "(\d+)-(\d+)" yields "1020" while "\d+-\d+" yields "10-20". A group that took
        // no part adds nothing.
        for (int group = 1; group <= groups; ++group)
            joined += match.captured(group);
        matches.append(joined);
    }
    return matches;
}

// Returns occurrences, not targets, so an image placed twice on a page is listed twice. The
// pointers are the ones in m_outbound; a cached result has to be dropped when that list changes.
QList<KstvLinkInstance*> KstvUrl::linkedMedia(bool (KstvUrl::*isKind)() const) const
{
    QList<KstvLinkInstance*> media;
    for (KstvLinkInstance* occurrence : m_outbound) {
        const KstvUrl* target = occurrence->target();
        if (target && (target->*isKind)())
            media.append(occurrence);
    }
    return media;
}

QList<KstvLinkInstance*> KstvUrl::getLinkedImagesArray() const
{
    // The optional tells "not worked out yet" from "worked out, none found", so a page without
    // images is not searched again.
    if (m_page && m_page->linkedImages)
        return *m_page->linkedImages;
    QList<KstvLinkInstance*> media = linkedMedia(&KstvUrl::getIsImage);
    // On other threads the list is still returned, but it is built anew at each call.
    if (m_page && mayFillCaches())
        m_page->linkedImages = media;
    return media;
}

QList<KstvLinkInstance*> KstvUrl::getLinkedVideoArray() const
{
    if (m_page && m_page->extras && m_page->extras->linkedVideo)
        return *m_page->extras->linkedVideo;
    QList<KstvLinkInstance*> media = linkedMedia(&KstvUrl::getIsVideo);
    // The video and audio caches live in the extras, unlike the image cache, so storing even an
    // empty result needs them.
    if (m_page && mayFillCaches())
        m_page->more().linkedVideo = media;
    return media;
}

QList<KstvLinkInstance*> KstvUrl::getLinkedAudioArray() const
{
    if (m_page && m_page->extras && m_page->extras->linkedAudio)
        return *m_page->extras->linkedAudio;
    QList<KstvLinkInstance*> media = linkedMedia(&KstvUrl::getIsAudio);
    if (m_page && mayFillCaches())
        m_page->more().linkedAudio = media;
    return media;
}

void KstvUrl::invalidateLinkedImagesArray()
{
    // Reset rather than emptied: an empty list would be taken as a valid answer of no images.
    if (m_page)
        m_page->linkedImages.reset();
}

void KstvUrl::invalidateLinkedVideoArray()
{
    if (m_page && m_page->extras)
        m_page->extras->linkedVideo.reset();
}

void KstvUrl::invalidateLinkedAudioArray()
{
    if (m_page && m_page->extras)
        m_page->extras->linkedAudio.reset();
}

int KstvUrl::getImageqty() const { return int(getLinkedImagesArray().size()); }

double KstvUrl::getTotalImageWeightAsNumber() const
{
    double total = 0;
    for (const KstvLinkInstance* occurrence : getLinkedImagesArray())
        total += double(occurrence->target()->getFileSizeInKBytes());
    return total;
}

QString KstvUrl::getTotalImageWeight() const
{
    // The cast drops the fraction instead of rounding, so 99.9 reads "99 kb".
    return QStringLiteral("%1 kb").arg(static_cast<std::int32_t>(getTotalImageWeightAsNumber()));
}

// Asks the lookups once and then answers from the stored list, an empty one included, until a
// caller passes refresh. Changes elsewhere in the scan do not show before that.
QList<KstvUrl*> KstvUrl::getUrlsWithDuplicatesRefresh(const KstvUrlLookups& lookups, bool refresh)
{
    PageExtras& extras = page().more();
    if (!refresh && extras.duplicates)
        return *extras.duplicates;
    extras.duplicates = lookups.duplicatesOf(*this);
    return *extras.duplicates;
}

namespace {

QList<KstvUrl*> sortedByTitle(QList<KstvUrl*> records)
{
    // Records whose titles differ at most in case keep the order the lookup gave them, so the list
    // does not shuffle between refreshes.
    std::stable_sort(records.begin(), records.end(), [](const KstvUrl* a, const KstvUrl* b) {
        return a->getLinkPageTitle().compare(b->getLinkPageTitle(), Qt::CaseInsensitive) < 0;
    });
    return records;
}

}

QList<KstvUrl*> KstvUrl::getUrlsWithDuplicateTitlesRefresh(const KstvUrlLookups& lookups, bool refresh)
{
    PageExtras& extras = page().more();
    if (!refresh && extras.duplicateTitles)
        return *extras.duplicateTitles;
    const QHash<QString, QList<KstvUrl*>> byTitle = lookups.duplicateTitles();
    // A title the lookup does not know gives an empty list. Nothing is filtered out here, so this
    // record can be among the results, unlike with duplicatesOf.
    extras.duplicateTitles = sortedByTitle(byTitle.value(getLinkPageTitle()));
    return *extras.duplicateTitles;
}

QList<KstvUrl*> KstvUrl::getUrlsWithDuplicateDescriptionsRefresh(const KstvUrlLookups& lookups, bool refresh)
{
    PageExtras& extras = page().more();
    if (!refresh && extras.duplicateDescriptions)
        return *extras.duplicateDescriptions;
    const QHash<QString, QList<KstvUrl*>> byDescription = lookups.duplicateDescriptions();
    // The group is found by description but sorted by title, since its records share the first and
    // can differ in the second.
    extras.duplicateDescriptions = sortedByTitle(byDescription.value(getMetaDescription()));
    return *extras.duplicateDescriptions;
}

int KstvUrl::getPossibleduplicates(const KstvUrlLookups& lookups) const
{
    // Asks the lookups at every call and neither reads nor fills the stored list, so the number
    // can differ from the size of a list that was not refreshed.
    return int(lookups.duplicatesOf(*this).size());
}

std::optional<int> KstvUrl::getNumberOfRedirectsToHere(const KstvUrlLookups& lookups) const
{
    return lookups.redirectsTo(getActualLinkUrl());
}
