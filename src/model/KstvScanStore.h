#pragma once

#include "model/BlockArena.h"
#include "model/KstvLinkInstance.h"
#include "model/KstvUrl.h"
#include "model/OccurrenceBuffers.h"

#include <QString>

#include <cstddef>
#include <memory>

/// Owns every URL record and link occurrence of one scan (or of one page tool's session). Records
/// and occurrences point at each other with plain pointers, which stay valid until `clear()` or
/// the store's end drops the whole graph at once; nothing is freed one by one.
///
/// Main thread only.
class KstvScanStore {
public:
    KstvScanStore() = default;
    KstvScanStore(const KstvScanStore&) = delete;
    KstvScanStore& operator=(const KstvScanStore&) = delete;

    /// A new record with the defaults of a new URL.
    KstvUrl* createUrl();
    /// A bare record (the page tools' plain records).
    KstvUrl* createPlainUrl();

    /// Joins `parent` to `target` by a new occurrence: sets its ends and text, its rel, target
    /// attribute and hreflang when non-empty, adds it to the target's inbound and the parent's
    /// outbound list, and appends it to the flat list of occurrences.
    KstvLinkInstance* addInstance(KstvUrl* parent, KstvUrl* target, const QString& linkText, const QString& rel,
        const QString& targetAttr, const QString& hreflang);
    /// Makes room in `page`'s outbound list for `count` more occurrences.
    void reserveOutbound(KstvUrl& page, qsizetype count) { page.reserveOutboundInstances(count, &m_lists); }
    /// A bare occurrence, for callers that join the ends themselves.
    KstvLinkInstance* createInstance();

    std::size_t urlCount() const { return m_urls.size(); }
    /// Records in order of creation.
    KstvUrl* urlAt(std::size_t index) { return &m_urls.at(index); }
    std::size_t instanceCount() const { return m_instances.size(); }
    /// Occurrences in order of creation: the flat list of the scan.
    KstvLinkInstance* instanceAt(std::size_t index) { return &m_instances.at(index); }

    /// Drops every record and occurrence; every pointer handed out becomes invalid.
    void clear();
    /// A token of the records held now: it expires when `clear()` drops them or the store goes, so
    /// whatever keeps a record pointer or a queued call for them can tell that they are gone.
    std::weak_ptr<const void> generation() const { return m_generation; }

private:
    // The records' lists of occurrences; declared first, so that it goes after the records.
    OccurrenceBuffers m_lists;
    // An arena never moves what it holds, so the pointers handed out stay valid as the scan
    // grows; a scan makes millions of occurrences, so they come in large blocks.
    BlockArena<KstvUrl> m_urls;
    BlockArena<KstvLinkInstance> m_instances;
    std::shared_ptr<const int> m_generation = std::make_shared<const int>(0);
};
