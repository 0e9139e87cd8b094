#pragma once

#include "model/CacheHint.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class KstvUrl;

/// Text keys to records in one open-addressing table: a scan looks up every link it meets, so
/// a lookup costs one hash of the key, a walk over neighbouring slots of a contiguous array and
/// one comparison of characters when the stored hash agrees. Keys are kept as the QStrings given
/// (sharing their characters with the caller) and nothing is removed before `clear()`.
class FlatUrlIndex {
public:
    FlatUrlIndex();

    /// Stores `value` under `key`, replacing the record of an equal key; false (and nothing
    /// stored) for a null record.
    bool insertOrAssign(const QString& key, KstvUrl* value);
    /// The record stored under `key`; null when there is none.
    KstvUrl* find(QStringView key) const;
    /// `find` with the key's hash made beforehand by `hashOf` under `seed` (on any thread).
    KstvUrl* find(QStringView key, std::uint32_t hash, std::size_t seed) const;

    /// The hash the table keeps for `key` under `seed`; every table of the process is made with
    /// the seed `currentSeed` answers at that moment.
    static std::uint32_t hashOf(QStringView key, std::size_t seed);
    static std::size_t currentSeed();

    /// Hints that the key with `hash` will be looked up soon: the first stage fetches its slot
    /// into the cache, the second (some links later, once the slot is there) its characters and
    /// its record. Only a hint: it changes nothing.
    void prefetchSlot(std::uint32_t hash, std::size_t seed) const
    {
        if (seed == m_seed && !m_slots.empty())
            CacheHint::prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    }
    void prefetchEntry(std::uint32_t hash, std::size_t seed) const
    {
        if (seed != m_seed || m_slots.empty())
            return;
        const Slot& slot = m_slots[hash & (m_slots.size() - 1)];
        if (slot.value && slot.hash == hash) {
            // Every line of the key: a URL's characters span two or three, and the comparison
            // reads them all.
            const char* chars = reinterpret_cast<const char*>(slot.chars);
            const std::size_t bytes = std::size_t(slot.length) * sizeof(char16_t);
            CacheHint::prefetchBytes(chars, bytes);
            CacheHint::prefetch(slot.value);
        }
    }

    /// The record in the slot the key with `hash` lands on, when that slot holds the same hash:
    /// most likely the key's record. Only for hints once the entry is in the cache: the caller
    /// may not take it for the key's record.
    KstvUrl* likelyValue(std::uint32_t hash, std::size_t seed) const
    {
        if (seed != m_seed || m_slots.empty())
            return nullptr;
        const Slot& slot = m_slots[hash & (m_slots.size() - 1)];
        return slot.hash == hash ? slot.value : nullptr;
    }

    std::size_t size() const { return m_size; }
    /// Makes room for `count` keys without growing again.
    void reserve(std::size_t count);
    void clear();

private:
    // A slot points straight at its key's characters, so a hit reads the slot and the key and
    // nothing else. `value` null marks an empty slot.
    struct Slot {
        const char16_t* chars = nullptr;
        KstvUrl* value = nullptr;
        std::uint32_t hash = 0;
        std::uint32_t length = 0;
    };

    // Slots in one piece of memory; a large table is backed by huge pages, since a scan's
    // lookups land all over it and each would otherwise cost a page walk as well.
    class Slots {
    public:
        Slots() = default;
        explicit Slots(std::size_t count);
        Slots(Slots&& other) noexcept { swap(other); }
        Slots& operator=(Slots&& other) noexcept
        {
            swap(other);
            return *this;
        }
        ~Slots();
        void swap(Slots& other) noexcept
        {
            std::swap(m_slots, other.m_slots);
            std::swap(m_count, other.m_count);
        }
        std::size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        Slot& operator[](std::size_t index) { return m_slots[index]; }
        const Slot& operator[](std::size_t index) const { return m_slots[index]; }
        Slot* begin() { return m_slots; }
        Slot* end() { return m_slots + m_count; }

    private:
        Slot* m_slots = nullptr;
        std::size_t m_count = 0;
    };

    std::uint32_t hashOf(QStringView key) const { return hashOf(key, m_seed); }
    KstvUrl* findHashed(QStringView key, std::uint32_t hash) const;
    void rehash(std::size_t capacity);
    static bool fits(std::size_t count, std::size_t capacity) { return count * 10 <= capacity * 7; }

    Slots m_slots;
    // Owns the characters the slots point at; a QString keeps its characters where they are when
    // the vector moves it.
    std::vector<QString> m_keys;
    std::size_t m_size = 0;
    std::size_t m_seed = 0;
};
