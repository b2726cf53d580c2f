/*
 * Tunes and trims glibc's heap; with other C libraries both functions do nothing.
 */
#include "platform/FreedMemory.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keepFreedMemoryReturnable()
{
#if defined(__GLIBC__)
    // Setting either threshold also turns off glibc's dynamic adjustment.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
