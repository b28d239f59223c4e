// STAVENOR_UNDER_ASAN is defined when the build runs under AddressSanitizer
// (GCC says so with __SANITIZE_ADDRESS__, clang with __has_feature), whose
// allocator and limits some tests must allow for.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define STAVENOR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STAVENOR_UNDER_ASAN 1
#endif
#endif
