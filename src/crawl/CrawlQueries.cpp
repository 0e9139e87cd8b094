#include "crawl/CrawlQueries.h"

#include "crawl/CrawlSite.h"
#include "crawl/ScanState.h"
#include "platform/Defaults.h"
#include "sites/KstvSettingsForm.h"

bool CrawlQueries::isOn(const char* control) const
{
    return m_site.form().isOn(QLatin1String(control));
}

QString CrawlQueries::text(const char* control) const
{
    const QString name = QLatin1String(control);
    return m_site.form().hasControl(name) ? m_site.form().text(name) : QString(QLatin1String(""));
}

bool CrawlQueries::getAuthentication() const
{
    return isOn("attemptAuthenticate");
}

QString CrawlQueries::getAuthenticationUserName() const
{
    return text("authenticationUsername");
}

QString CrawlQueries::getAuthenticationPassword() const
{
    return text("authenticationPassword");
}

QString CrawlQueries::getAuthenticationUserNameFieldName() const
{
    return text("authenticationUsernameFieldName");
}

QString CrawlQueries::getAuthenticationPasswordFieldName() const
{
    return text("authenticationPasswordFieldName");
}

bool CrawlQueries::getTrustInvalidCertificate() const
{
    return isOn("trustInvalidCert");
}

float CrawlQueries::getTimeoutInterval() const
{
    return m_site.form().floatValue(QStringLiteral("timeoutField"));
}

bool CrawlQueries::getIgnoreQS() const
{
    return isOn("qsButton");
}

void CrawlQueries::setIgnoreQS()
{
    m_site.form().setOn(QStringLiteral("qsButton"), true);
}

bool CrawlQueries::shouldIgnoreSlash() const
{
    return isOn("slashButton");
}

bool CrawlQueries::getObserveRobotsTag() const
{
    return m_defaults.boolean(QStringLiteral("sitemapObservesRobotsMetaNoindex"));
}

bool CrawlQueries::getObserveCanonicalElsewhere() const
{
    return m_defaults.boolean(QStringLiteral("sitemapObservesCanonicalElsewhere"));
}

bool CrawlQueries::getCheckImages() const
{
    if (m_site.imagesOn())
        return true;
    return m_state.actionWhenFinished == 15 && m_defaults.boolean(QStringLiteral("checkForOrphanedImages"));
}

bool CrawlQueries::shouldLoadImages() const
{
    return isOn("imgButton") && isOn("loadImgButton");
}

bool CrawlQueries::getCountKeywordsForCurrentSite() const
{
    return m_site.countKeywords();
}

bool CrawlQueries::shouldArchive() const
{
    return isOn("archiveButton") || isOn("countKeywords");
}

bool CrawlQueries::shouldCacheData() const
{
    return isOn("checkSpellingButton") || isOn("checkGrammarButton");
}

bool CrawlQueries::shouldParsePDFs() const
{
    return isOn("parsePDFs");
}

bool CrawlQueries::checkErrorPages() const
{
    return isOn("checkErrorPages");
}

bool CrawlQueries::isUsingTitles() const
{
    return isOn("uniqueTitleButton");
}

bool CrawlQueries::shouldIgnoreSessid() const
{
    return isOn("ignoreSessid");
}

QString CrawlQueries::getSessidParam() const
{
    const QString field = text("sessidParam");
    if (field.isEmpty())
        return QStringLiteral("sid=");
    return field + u'=';
}

bool CrawlQueries::shouldShowSearchTermsColumn() const
{
    const int tag = m_site.form().selectedTag(QStringLiteral("multipleSearchTerms"));
    return tag == 1 || (tag == 2 && !isOn("reverseSearch"));
}

bool CrawlQueries::shouldLogModifiedDate(bool lastModifiedColumnShown) const
{
    return m_defaults.boolean(QStringLiteral("includeLastmod")) || lastModifiedColumnShown;
}

bool CrawlQueries::shouldFlagBlacklisted() const
{
    return m_defaults.boolean(QStringLiteral("flagBlacklisted"));
}

bool CrawlQueries::shouldHighlight() const
{
    return !isOn("dontHighlightButton");
}

QString CrawlQueries::getChangeFrequencyForTag(int tag)
{
    static const char* const names[] = { "none", "always", "hourly", "daily", "weekly", "monthly", "yearly", "never" };
    if (tag < 0 || tag > 7)
        return QStringLiteral("");
    return QLatin1String(names[tag]);
}

TextEncoding CrawlQueries::getDetectedEncoding() const
{
    return m_state.detectedEncoding == TextEncodings::None ? TextEncodings::Utf8 : m_state.detectedEncoding;
}

bool CrawlQueries::isPlainTextMode() const
{
    return m_state.plainTextMode;
}

bool CrawlQueries::startingPointWasXML() const
{
    return m_state.scanningXMLFile;
}

bool CrawlQueries::getScanningHttpsSite() const
{
    return m_state.scanningHttpsSite;
}

bool CrawlQueries::hasInsecureContent() const
{
    return !m_state.insecureList.isEmpty();
}

bool CrawlQueries::isRechecking() const
{
    return m_state.rechecking;
}

bool CrawlQueries::stopPressed() const
{
    return m_state.stopPressed;
}

QString CrawlQueries::getStartingDir() const
{
    if (m_state.startingDir)
        return *m_state.startingDir;
    return m_state.urlField.value_or(QStringLiteral(""));
}

bool CrawlQueries::ignoreScheme() const
{
    return m_defaults.boolean(QStringLiteral("ignoreScheme"));
}

bool CrawlQueries::wordpressUrls() const
{
    return isOn("wordpressUrls") || m_state.treatStartAsPage;
}
