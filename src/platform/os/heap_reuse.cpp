#include "platform/os/heap_reuse.h"

#include <malloc.h>

namespace os {

void KeepFreedMemoryForReuse() {
  // Blocks under 4 MiB (a picture at the highest rate is under 2 MiB) come from the heap, which
  // keeps up to 32 MiB free at its top instead of trimming it. The samples of a file, far larger,
  // are still mapped on their own and go back to the kernel whole when freed. Fixed values also
  // stop the library from moving these limits as blocks come and go.
  ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

}  // namespace os
