#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

struct ScanSettings;
class KstvUrl;
class ScanObserver;

/// Counts URLs as done, bad and dubious and drives the progress displays from the counts.
class ProgressCounters {
public:
    /// What the counters need to know of the rest of the scan at the moment of a call.
    struct Context {
        std::int64_t collectionSize = 0;
        std::int64_t seoPageCount = 0;
    };

    /// `settings` is the controller's current snapshot, replaced when a scan starts.
    ProgressCounters(ScanObserver& observer, const std::shared_ptr<const ScanSettings>& settings)
        : m_observer(&observer)
        , m_settings(settings)
    {
    }

    void setObserver(ScanObserver& observer) { m_observer = &observer; }

    /// Zeroes the counters and the percentage last shown (a new scan).
    void reset();

    /// Counts one settled record: never beyond the collection size; settles its bad flag; counts a
    /// dubious one; and updates the displays when the whole percentage changes or the last record
    /// is done.
    void incNumberDone(KstvUrl& record, const Context& context);
    /// Sets the record's bad flag from its status and moves the bad count with the flag, so that a
    /// record answered again (a recheck, a retry) is counted once and leaves the bad list when its
    /// new answer is good.
    void settleBadFlag(KstvUrl& record);

    /// "%i %@ %i %@": done, "of", size, "links checked" (localised words).
    static QString linksCheckedText(std::uint64_t done, std::int64_t size);
    static QString linksCheckedText(
        std::uint64_t done, std::int64_t size, const QString& of, const QString& linksChecked);

    /// The count fields: "%i of %i" and the bad count.
    void updateCountFields(std::int64_t collectionSize);
    /// The sitemap info line: pages excluded because of a canonical and because of noindex.
    static QString sitemapInfoText(int canonical, int noIndex);
    /// The page-search info line.
    static QString pageSearchInfoText(
        bool reverse, int multipleTermsTag, const QStringList& searchTerms, const QString& termText);

    std::uint64_t numberDone() const { return m_numberDone; }
    void setNumberDone(std::uint64_t done) { m_numberDone = done; }
    std::int32_t badCollectionCount() const { return m_bad; }
    void setBadCollectionCount(std::int32_t count) { m_bad = count; }
    std::int64_t dubiousCollectionCount() const { return m_dubious; }
    int lastCustomIcon() const { return m_lastCustomIcon; }
    /// The whole percentage last shown; -1 before any.
    int shownPercent() const { return m_shownPercent; }

private:
    ScanObserver* m_observer;
    const std::shared_ptr<const ScanSettings>& m_settings;
    std::uint64_t m_numberDone = 0;
    std::int32_t m_bad = 0;
    std::int64_t m_dubious = 0;
    int m_lastCustomIcon = -1;
    int m_shownPercent = -1;
    // The words of the links-checked line, looked up once per scan rather than per URL.
    QString m_of;
    QString m_linksChecked;
};
