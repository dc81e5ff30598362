// Loading a large database allocates tens of megabytes in small pieces, and on a fresh process every 4 KiB page
// of it costs a page fault when first touched. Growing the heap once, ahead of the load, and asking for
// transparent huge pages there (where the system grants them on request) turns those faults into one per 2 MiB.
// The reserved memory costs nothing until it is touched.
#include "ToolCommand.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {

void ReserveHeapForLoading(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size < (4 << 20))
        return; // small files load quickly anyway
    // The model takes about twice the file; the file's own buffer is allocated apart from the heap.
    const size_t bytes = static_cast<size_t>(st.st_size) * 3 + (16u << 20);
    // Keep what is freed at the top of the heap, and grow it in one step now.
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<size_t>(bytes * 2, INT32_MAX)));
    ::mallopt(M_TOP_PAD, static_cast<int>(std::min<size_t>(bytes, INT32_MAX)));
    // Small blocks come from the heap; the first that does not fit grows it by the whole pad.
    char* before = static_cast<char*>(::sbrk(0));
    void* blocks[64] = {};
    for (int i = 0; i < 64 && ::sbrk(0) == before; ++i)
        blocks[i] = std::malloc(32 << 10);
    for (void* b : blocks)
        std::free(b);
    char* after = static_cast<char*>(::sbrk(0));
    if (before == reinterpret_cast<char*>(-1) || after <= before)
        return; // the heap did not grow by brk (another allocator): nothing to advise
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(before) + page - 1) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(start), reinterpret_cast<uintptr_t>(after) - start, MADV_HUGEPAGE);
}

} // namespace tool
