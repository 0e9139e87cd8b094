#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class KstvLinkInstance;
class KstvScanStore;

/// Every link occurrence of a scan in order of discovery, read in place: the views keep their own
/// lists of what they show and never copy the scan's list.
class OccurrenceSource {
public:
    virtual ~OccurrenceSource() = default;
    virtual std::size_t occurrenceCount() const = 0;
    virtual KstvLinkInstance* occurrenceAt(std::size_t index) const = 0;
};

/// The occurrences a scan's store holds.
class ScanStoreOccurrences final : public OccurrenceSource {
public:
    explicit ScanStoreOccurrences(KstvScanStore& store)
        : m_store([&store]() -> KstvScanStore& { return store; })
    {
    }
    /// `store` answers the store to read at each call (the current scan's).
    explicit ScanStoreOccurrences(std::function<KstvScanStore&()> store)
        : m_store(std::move(store))
    {
    }
    std::size_t occurrenceCount() const override;
    KstvLinkInstance* occurrenceAt(std::size_t index) const override;

private:
    std::function<KstvScanStore&()> m_store;
};

/// Occurrences held in a list (tests, saved data).
class OccurrenceList final : public OccurrenceSource {
public:
    OccurrenceList() = default;
    explicit OccurrenceList(std::vector<KstvLinkInstance*> occurrences)
        : m_occurrences(std::move(occurrences))
    {
    }
    std::size_t occurrenceCount() const override { return m_occurrences.size(); }
    KstvLinkInstance* occurrenceAt(std::size_t index) const override { return m_occurrences[index]; }
    std::vector<KstvLinkInstance*>& occurrences() { return m_occurrences; }

private:
    std::vector<KstvLinkInstance*> m_occurrences;
};
