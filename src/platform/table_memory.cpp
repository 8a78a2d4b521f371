#include "platform/table_memory.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {
constexpr std::size_t LargePage = std::size_t(2) << 20;
}

void* allocateTableMemory(std::size_t bytes) {
    // Whole large pages, aligned to them; the advice is only a hint, and the
    // memory works the same without it.
    const std::size_t rounded = (bytes + LargePage - 1) / LargePage * LargePage;
    void* memory = nullptr;
    if (rounded < bytes || posix_memalign(&memory, LargePage, rounded) != 0) return nullptr;
    madvise(memory, rounded, MADV_HUGEPAGE);
    std::memset(memory, 0, bytes);
    return memory;
}

void releaseTableMemory(void* memory) { std::free(memory); }

#else

void* allocateTableMemory(std::size_t bytes) { return std::calloc(bytes, 1); }

void releaseTableMemory(void* memory) { std::free(memory); }

#endif
