#include "engine/platform/HeapUse.h"

#include <malloc.h>  // mallinfo2 (glibc), mallinfo (Emscripten's dlmalloc)

namespace engine {

#ifdef __EMSCRIPTEN__
size_t HeapInUseBytes() { return static_cast<size_t>(mallinfo().uordblks); }
#else
// mallinfo's int fields overflow past 2 GiB; mallinfo2 has size_t ones.
size_t HeapInUseBytes() { return mallinfo2().uordblks; }
#endif

}  // namespace engine
