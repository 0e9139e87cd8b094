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
    /// `settings` is the scan session's snapshot, which the start completes.
    CrawlQueries(const std::shared_ptr<const ScanSettings>& settings, const ScanState& state)
        : m_settings(settings)
        , m_state(state)
    {
    }

    bool shouldIgnoreSlash() const;
    bool getCheckImages() const;
    bool shouldCacheData() const;
    bool shouldShowSearchTermsColumn() const;
    bool shouldLogModifiedDate(bool lastModifiedColumnShown = false) const;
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
