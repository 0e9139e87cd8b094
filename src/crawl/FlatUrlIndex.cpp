#include "crawl/FlatUrlIndex.h"

#include "model/BlockArena.h"

#include <QHashFunctions>

#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr std::size_t smallestCapacity = 64;

bool sameCharacters(const char16_t* stored, QStringView key)
{
    return std::memcmp(stored, key.utf16(), std::size_t(key.size()) * sizeof(char16_t)) == 0;
}

} // namespace

FlatUrlIndex::Slots::Slots(std::size_t count)
    : m_slots(static_cast<Slot*>(BlockMemory::allocate(count * sizeof(Slot))))
    , m_count(count)
{
    std::uninitialized_value_construct_n(m_slots, count);
}

FlatUrlIndex::Slots::~Slots()
{
    if (m_slots)
        BlockMemory::release(m_slots, m_count * sizeof(Slot));
}

// Keys come from the pages of the site being scanned: a per-process seed keeps a site from
// choosing links that all land in the same run of slots.
FlatUrlIndex::FlatUrlIndex()
    : m_seed(currentSeed())
{
}

std::size_t FlatUrlIndex::currentSeed() { return QHashSeed::globalSeed(); }

std::uint32_t FlatUrlIndex::hashOf(QStringView key, std::size_t seed)
{
    // The slot index and the stored hash come from the same 32 bits, so growing the table
    // never has to read a key again.
    const std::size_t full = qHash(key, seed);
    return std::uint32_t(full ^ (std::uint64_t(full) >> 32));
}

void FlatUrlIndex::reserve(std::size_t count)
{
    std::size_t capacity = m_slots.empty() ? smallestCapacity : m_slots.size();
    while (!fits(count, capacity))
        capacity *= 2;
    if (capacity != m_slots.size())
        rehash(capacity);
    m_keys.reserve(count);
}

void FlatUrlIndex::rehash(std::size_t capacity)
{
    Slots old(capacity);
    old.swap(m_slots);
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (!slot.value)
            continue;
        std::size_t index = slot.hash & mask;
        while (m_slots[index].value)
            index = (index + 1) & mask;
        m_slots[index] = slot;
    }
}

bool FlatUrlIndex::insertOrAssign(const QString& key, KstvUrl* value)
{
    if (!value || std::size_t(key.size()) > std::numeric_limits<std::uint32_t>::max())
        return false;
    if (m_slots.empty() || !fits(m_size + 1, m_slots.size()))
        rehash(m_slots.empty() ? smallestCapacity : m_slots.size() * 2);

    const std::uint32_t hash = hashOf(key);
    const auto length = std::uint32_t(key.size());
    const std::size_t mask = m_slots.size() - 1;
    std::size_t index = hash & mask;
    while (m_slots[index].value) {
        Slot& slot = m_slots[index];
        if (slot.hash == hash && slot.length == length && sameCharacters(slot.chars, key)) {
            slot.value = value;
            return true;
        }
        index = (index + 1) & mask;
    }

    // Characters that a QString only borrows (QString::fromRawData) may go away with their
    // owner, so those keys are copied; every other key shares the caller's characters.
    QString owned = key.data_ptr().isMutable() ? key : QString(key.constData(), key.size());
    Slot& slot = m_slots[index];
    slot.chars = reinterpret_cast<const char16_t*>(owned.constData());
    slot.value = value;
    slot.hash = hash;
    slot.length = length;
    m_keys.push_back(std::move(owned));
    ++m_size;
    return true;
}

KstvUrl* FlatUrlIndex::find(QStringView key) const
{
    if (m_size == 0 || std::size_t(key.size()) > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    return findHashed(key, hashOf(key));
}

KstvUrl* FlatUrlIndex::find(QStringView key, std::uint32_t hash, std::size_t seed) const
{
    if (m_size == 0 || std::size_t(key.size()) > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    // A hash made under another seed (the process seed was reset since) is made again.
    return findHashed(key, seed == m_seed ? hash : hashOf(key));
}

KstvUrl* FlatUrlIndex::findHashed(QStringView key, std::uint32_t hash) const
{
    const auto length = std::uint32_t(key.size());
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const Slot& slot = m_slots[index];
        if (!slot.value)
            return nullptr;
        if (slot.hash == hash && slot.length == length && sameCharacters(slot.chars, key))
            return slot.value;
    }
}

void FlatUrlIndex::clear()
{
    m_slots = {};
    m_keys = {};
    m_size = 0;
}
