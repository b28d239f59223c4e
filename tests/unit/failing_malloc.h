// Allocations that fail on demand, to show what the module does when its
// memory runs out. The test binary's malloc fails once for an armed size;
// AddressSanitizer brings an allocator of its own, so under it nothing can
// be armed.
#pragma once

#include <cstddef>

// Whether FailNextMalloc can take effect in this build.
bool MallocFailuresAvailable();
// The next malloc of exactly this many bytes answers null; every other
// allocation is served as usual.
void FailNextMalloc(size_t bytes);
