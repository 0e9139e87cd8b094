#pragma once

#include "model/KstvUrlRules.h"

#include "platform/TextCodec.h"

#include <QString>

#include <cstdint>
#include <memory>

struct ScanSettings;
struct ScanState;

/// The settings and state questions the rest of the crawl asks, answered from the scan's
/// settings snapshot and its state.
class CrawlQueries {
public:
    /// `settings` is the controller's current snapshot, replaced when a scan starts.
    CrawlQueries(const std::shared_ptr<const ScanSettings>& settings, const ScanState& state)
        : m_settings(settings)
        , m_state(state)
    {
    }

    bool getAuthentication() const;
    QString getAuthenticationUserName() const;
    QString getAuthenticationPassword() const;
    QString getAuthenticationUserNameFieldName() const;
    QString getAuthenticationPasswordFieldName() const;
    bool getTrustInvalidCertificate() const;
    float getTimeoutInterval() const;
    static QString getHighlightUsing() { return QStringLiteral("background"); }
    static QString getHighlightBorderStyle() { return QStringLiteral("solid"); }
    static QString getHighlightBorderWidth() { return QStringLiteral("1px"); }
    bool getIgnoreQS() const;
    bool shouldTrim() const { return getIgnoreQS(); }
    bool shouldIgnoreSlash() const;
    bool getObserveRobotsTag() const;
    bool getObserveCanonicalElsewhere() const;
    bool getCheckImages() const;
    bool shouldLoadImages() const;
    bool getCountKeywordsForCurrentSite() const;
    bool shouldArchive() const;
    bool shouldCacheData() const;
    bool shouldParsePDFs() const;
    bool checkErrorPages() const;
    bool isUsingTitles() const;
    bool shouldIgnoreSessid() const;
    QString getSessidParam() const;
    bool shouldShowSearchTermsColumn() const;
    bool shouldLogModifiedDate(bool lastModifiedColumnShown = false) const;
    bool shouldFlagBlacklisted() const;
    bool shouldHighlight() const;
    static bool urlIsHTML(const QString&) { return true; }
    static QString getChangeFrequencyForTag(int tag);
    /// UTF-8 while no encoding was detected.
    TextEncoding getDetectedEncoding() const;
    bool isPlainTextMode() const;
    bool startingPointWasXML() const;
    /// The scan's rules for its records' own operations.
    KstvUrlRules recordRules() const;
    bool getScanningHttpsSite() const;
    bool hasInsecureContent() const;
    QString getStartingDir() const;
    bool ignoreScheme() const;
    bool wordpressUrls() const;

private:
    const ScanSettings& settings() const { return *m_settings; }

    const std::shared_ptr<const ScanSettings>& m_settings;
    const ScanState& m_state;
};
