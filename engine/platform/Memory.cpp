#include "engine/platform/Memory.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace OrbEngine::Memory {

void reuseLargeBlocks() {
#if defined(__GLIBC__)
    // Blocks under 32 MiB come from the heap rather than from their own mappings, and the heap
    // keeps up to 128 MiB of free space at its top before it shrinks.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

} // namespace OrbEngine::Memory
