/*
 * Answers the crawl's questions by reading the settings snapshot and the scan state afresh on each
 * call, so a change in either shows in the next answer. Both are held by reference, the settings
 * even as a reference to the shared pointer, so their owners must outlive this object and the
 * pointer must be set before a settings question is asked.
 */
#include "crawl/CrawlQueries.h"

#include "crawl/ScanState.h"
#include "model/UrlStrings.h"
#include "sites/ScanSettings.h"

bool CrawlQueries::shouldIgnoreSlash() const { return settings().ignoreSlash; }

bool CrawlQueries::getCheckImages() const
{
    if (settings().imagesOn)
        return true;
    // An orphan check can need images even when image checking is off.
    return m_state.actionWhenFinished == FinishAction::OrphanCheck && settings().checkForOrphanedImages;
}

bool CrawlQueries::shouldCacheData() const { return settings().checkSpelling || settings().checkGrammar; }

bool CrawlQueries::shouldShowSearchTermsColumn() const
{
    const int tag = settings().multipleSearchTerms;
    // Value 1 shows the column regardless; 2 shows it only while the search is not reversed.
    return tag == 1 || (tag == 2 && !settings().reverseSearch);
}

bool CrawlQueries::shouldLogModifiedDate(bool lastModifiedColumnShown) const
{
    return settings().includeLastmod || lastModifiedColumnShown;
}

QString CrawlQueries::getChangeFrequencyForTag(int tag)
{
    static const char* const names[] = { "none", "always", "hourly", "daily", "weekly", "monthly", "yearly", "never" };
    // Keeps the index within the eight names: 3 gives "daily", while -1 or 8 gives an empty text.
    if (tag < 0 || tag > 7)
        return QStringLiteral("");
    return QLatin1String(names[tag]);
}

TextEncoding CrawlQueries::getDetectedEncoding() const
{
    return m_state.detectedEncoding == TextEncodings::None ? TextEncodings::Utf8 : m_state.detectedEncoding;
}

bool CrawlQueries::isPlainTextMode() const { return m_state.plainTextMode; }

bool CrawlQueries::startingPointWasXML() const { return m_state.scanningXMLFile; }

KstvUrlRules CrawlQueries::recordRules() const
{
    // Filled by value, so rules handed out earlier do not follow later changes.
    KstvUrlRules rules;
    rules.ignoreSlash = settings().ignoreSlash;
    rules.pathAllowed = UrlStrings::qbURLPathAllowedCharacterSet();
    rules.startedFromXml = m_state.scanningXMLFile;
    rules.compatibilityMapping = settings().compatibilityMapping;
    return rules;
}

bool CrawlQueries::getScanningHttpsSite() const { return m_state.scanningHttpsSite; }

bool CrawlQueries::hasInsecureContent() const { return !m_state.insecureList.isEmpty(); }

QString CrawlQueries::getStartingDir() const
{
    // A directory that is set wins even if it is empty; the URL field counts only when none is
    // set.
    if (m_state.startingDir)
        return *m_state.startingDir;
    return m_state.urlField.value_or(QStringLiteral(""));
}

bool CrawlQueries::ignoreScheme() const { return settings().ignoreScheme; }

bool CrawlQueries::wordpressUrls() const { return settings().wordpressUrls || m_state.treatStartAsPage; }
