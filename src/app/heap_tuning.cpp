#include "app/heap_tuning.h"

#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // The largest values glibc's own adjustment reaches on 64-bit systems.
    constexpr int mmapThreshold = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
    mallopt(M_TRIM_THRESHOLD, 2 * mmapThreshold);
#endif
}
