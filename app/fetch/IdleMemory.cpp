#include "IdleMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace stormtap {

void releaseIdleMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace stormtap
