/*
 * A hash table with linear probing that maps case-folded names to directory indexes. Adding and
 * finding share one hash and one comparison, both folding the incoming name byte by byte while
 * slots hold names already folded. The table is kept at most half full, so a probe reaches an
 * empty slot, which proves the name absent because nothing here clears a slot.
 */
#include "bookshell/container/EntryIndex.h"

#include <algorithm>
#include <bit>

uint32_t TEntryIndex::Hash(std::string_view name) const {
    // Folded bytes are gathered eight at a time so the multiply chain is an eighth as long.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t word = 0;
        for (size_t k = 0; k < 8; ++k) word |= uint64_t(Fold->Fold(uint8_t(name[i + k]))) << (8 * k);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    for (size_t k = 0; i + k < name.size(); ++k) tail |= uint64_t(Fold->Fold(uint8_t(name[i + k]))) << (8 * k);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    // Mixes the high half into the low bits, which pick the slot.
    return uint32_t(h >> 32 ^ h);
}

bool TEntryIndex::Matches(const TSlot& slot, std::string_view name) const {
    if (slot.Length != name.size()) return false;
    const size_t head = std::min(name.size(), InlineLength);
    for (size_t i = 0; i < head; ++i)
        if (char(Fold->Fold(uint8_t(name[i]))) != slot.Inline[i]) return false;
    // Applies to names over 48 bytes: one of 60 has its last 12 here.
    const char* tail = Pool.data() + slot.Offset;
    for (size_t i = head; i < name.size(); ++i)
        if (char(Fold->Fold(uint8_t(name[i]))) != tail[i - head]) return false;
    return true;
}

void TEntryIndex::Reserve(size_t count) {
    if (count * 2 <= Slots.size()) return;
    auto old = std::move(Slots);
    // Room for 100 names means 200 slots, rounded up to 256; a power of two lets the mask replace
    // a division.
    Slots.assign(std::bit_ceil(std::max<size_t>(count * 2, 16)), TSlot{});
    const size_t mask = Slots.size() - 1;
    for (const TSlot& s : old) {
        if (s.Index < 0) continue;
        // The stored hash is reused, so moving a slot needs no name.
        size_t at = s.Hash & mask;
        while (Slots[at].Index >= 0) at = (at + 1) & mask;
        Slots[at] = s;
    }
}

void TEntryIndex::Add(std::string_view name, int index) {
    // Must precede the probing, as growth moves slots. A ninth name in 16 slots doubles the table
    // to 32.
    if ((Count + 1) * 2 > Slots.size()) Reserve(std::max<size_t>(Count + 1, Slots.size()));
    const uint32_t hash = Hash(name);
    const size_t mask = Slots.size() - 1;
    size_t at = hash & mask;
    for (; Slots[at].Index >= 0; at = (at + 1) & mask)
        if (Slots[at].Hash == hash && Matches(Slots[at], name)) return;
    TSlot& slot = Slots[at];
    slot.Hash = hash;
    slot.Index = index;
    slot.Length = uint32_t(name.size());
    slot.Offset = uint32_t(Pool.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const char folded = char(Fold->Fold(uint8_t(name[i])));
        if (i < InlineLength) slot.Inline[i] = folded;
        else Pool += folded;
    }
    ++Count;
}

int TEntryIndex::Find(std::string_view name) const {
    // Without slots the mask would wrap around and the probe would read out of bounds.
    if (Slots.empty()) return -1;
    const uint32_t hash = Hash(name);
    const size_t mask = Slots.size() - 1;
    for (size_t at = hash & mask; Slots[at].Index >= 0; at = (at + 1) & mask)
        if (Slots[at].Hash == hash && Matches(Slots[at], name)) return Slots[at].Index;
    return -1;
}
