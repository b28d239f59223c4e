// The test binary's malloc: glibc's, but for the one size a test armed.
#include "failing_malloc.h"

#if defined(__SANITIZE_ADDRESS__)
#define STAVENOR_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STAVENOR_OWN_ALLOCATOR 1
#endif
#endif

#if defined(STAVENOR_OWN_ALLOCATOR)

bool MallocFailuresAvailable() { return false; }
void FailNextMalloc(size_t) {}

#else

extern "C" void* __libc_malloc(size_t bytes);

namespace {

size_t failingSize = 0;  // 0: nothing armed

}  // namespace

bool MallocFailuresAvailable() { return true; }
void FailNextMalloc(size_t bytes) { failingSize = bytes; }

extern "C" void* malloc(size_t bytes) {
    if (failingSize != 0 && bytes == failingSize) {
        failingSize = 0;
        return nullptr;
    }
    return __libc_malloc(bytes);
}

#endif
