/*
 * Forwards to the store that m_store answers, asking again on each call.
 */
#include "views/core/OccurrenceSource.h"

#include "model/KstvScanStore.h"

std::size_t ScanStoreOccurrences::occurrenceCount() const { return m_store().instanceCount(); }

KstvLinkInstance* ScanStoreOccurrences::occurrenceAt(std::size_t index) const { return m_store().instanceAt(index); }
