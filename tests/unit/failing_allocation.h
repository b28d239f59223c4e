// Allocations that fail on demand, to show what the module does when its
// memory runs out. The test binary's malloc, calloc and realloc fail once for
// an armed size; AddressSanitizer brings an allocator of its own, so under
// it nothing can be armed.
#pragma once

#include <cstddef>

// Whether FailNextAllocation can take effect in this build.
bool AllocationFailuresAvailable();
// The next malloc, calloc or realloc of exactly this many bytes in all
// answers null (realloc leaving the block it was given as it was); every
// other allocation is served as usual.
void FailNextAllocation(size_t bytes);
