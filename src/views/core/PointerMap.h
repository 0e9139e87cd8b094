#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

/// A map from pointers to small values for one pass over a scan: open addressing with linear
/// probing in one flat array, so a look-up costs one memory access where a node-based map costs
/// several. Entries are only added, never removed.
template <class Value> class PointerMap {
public:
    explicit PointerMap(std::size_t expected = 1024)
    {
        const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, expected * 2));
        m_slots.resize(capacity);
        m_shift = 64 - std::countr_zero(capacity);
    }

    /// The value of `key`, or null when it has none.
    const Value* find(const void* key) const
    {
        if (!key)
            return m_hasNull ? &m_nullValue : nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (slot.key == key)
                return &slot.value;
            if (!slot.key)
                return nullptr;
        }
    }

    /// Starts loading the slot of `key`, for a look-up a little later.
    void prefetch(const void* key) const { __builtin_prefetch(&m_slots[slotOf(key)]); }

    void insert(const void* key, Value value)
    {
        if (!key) {
            m_hasNull = true;
            m_nullValue = value;
            return;
        }
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        place(key, value);
    }

    std::size_t size() const { return m_size + (m_hasNull ? 1 : 0); }

private:
    struct Slot {
        const void* key = nullptr;
        Value value {};
    };

    std::size_t slotOf(const void* key) const
    {
        return std::size_t((std::uintptr_t(key) * 0x9E3779B97F4A7C15ULL) >> m_shift);
    }

    void place(const void* key, Value value)
    {
        for (std::size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.key == key) {
                slot.value = value;
                return;
            }
            if (!slot.key) {
                slot = { key, value };
                ++m_size;
                return;
            }
        }
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.size() * 2, Slot {});
        m_shift -= 1;
        m_size = 0;
        for (const Slot& slot : old) {
            if (slot.key)
                place(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    int m_shift = 60;
    std::size_t m_size = 0;
    bool m_hasNull = false;
    Value m_nullValue {};
};
