#pragma once
// Memory for the large tables that are probed at random (the transposition
// table): zeroed, and on systems that offer it backed by large pages, so that
// a probe seldom also misses the address-translation cache.
#include <cstddef>

// Null when the memory cannot be had.
void* allocateTableMemory(std::size_t bytes);
// Takes memory from allocateTableMemory (or null).
void releaseTableMemory(void* memory);
