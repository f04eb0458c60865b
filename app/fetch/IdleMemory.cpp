#include "IdleMemory.h"

// Any C library header defines __GLIBC__ on glibc; it must come before the test.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace stormtap {

void keepHeapForTheRound()
{
#ifdef __GLIBC__
    // Fixed values also stop glibc from moving the thresholds by itself.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

void releaseIdleMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace stormtap
