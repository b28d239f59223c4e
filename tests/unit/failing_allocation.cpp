// The test binary's allocation functions: glibc's, but for the one size a
// test armed.
#include "failing_allocation.h"

#include "address_sanitizer.h"

// AddressSanitizer brings an allocator of its own.
#if defined(STAVENOR_UNDER_ASAN)

bool AllocationFailuresAvailable() { return false; }
void FailNextAllocation(size_t) {}

#else

extern "C" void* __libc_malloc(size_t bytes);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t bytes);

namespace {

size_t failingSize = 0;  // 0: nothing armed

bool Fails(size_t bytes) {
    if (failingSize == 0 || bytes != failingSize) return false;
    failingSize = 0;
    return true;
}

}  // namespace

bool AllocationFailuresAvailable() { return true; }
void FailNextAllocation(size_t bytes) { failingSize = bytes; }

extern "C" void* malloc(size_t bytes) { return Fails(bytes) ? nullptr : __libc_malloc(bytes); }

extern "C" void* calloc(size_t count, size_t size) {
    if (size != 0 && count <= static_cast<size_t>(-1) / size && Fails(count * size)) return nullptr;
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t bytes) {
    return Fails(bytes) ? nullptr : __libc_realloc(block, bytes);
}

#endif
