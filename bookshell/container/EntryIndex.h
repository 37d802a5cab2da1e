#pragma once
// The directory's look-up index: answers exactly what a scan from entry 0 with case-blind
// comparison would answer, in one probe sequence and without allocating per look-up.

#include "common/CodePage.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// Large tables are asked for huge pages: a look-up lands at a random place in them, and with
// 4 KiB pages the address translation would miss as often as the cache does.
template <typename T>
struct THugePageAllocator {
    using value_type = T;
    static constexpr size_t Threshold = 2u << 20;
    THugePageAllocator() = default;
    template <typename U>
    THugePageAllocator(const THugePageAllocator<U>&) {}
    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < Threshold) return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        ::madvise(p, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < Threshold) ::operator delete(p, std::align_val_t(alignof(T)));
        else ::munmap(p, bytes);
    }
    template <typename U>
    bool operator==(const THugePageAllocator<U>&) const { return true; }
};

class TEntryIndex {
public:
    explicit TEntryIndex(const TCaseFold& fold) : Fold(&fold) {}

    // Adds a name in directory order; a name that folds to one already present is ignored,
    // so the first occurrence keeps winning.
    void Add(std::string_view name, int index);
    // The index of the first entry whose name matches, or -1.
    int Find(std::string_view name) const;
    void Reserve(size_t count);

private:
    static constexpr size_t InlineLength = 48;
    // One cache line: a hit on a name of up to 48 bytes reads nothing else.
    struct alignas(64) TSlot {
        uint32_t Hash = 0;
        int32_t Index = -1;   // -1: empty
        uint32_t Length = 0;  // of the whole folded name
        uint32_t Offset = 0;  // in Pool, of the bytes beyond the first 48
        char Inline[InlineLength];
    };

    uint32_t Hash(std::string_view name) const;
    bool Matches(const TSlot& slot, std::string_view name) const;

    const TCaseFold* Fold;
    std::vector<TSlot, THugePageAllocator<TSlot>> Slots;  // open addressing, size a power of two
    std::string Pool;                                     // folded tails of long names
    size_t Count = 0;
};
