#pragma once

// Whether the program is built with AddressSanitizer, for the few places that cannot work
// under it: loads past a text's end that stay within a page, the C library's heaps (the
// sanitizer's allocator serves every block), a failed `new` in the tests (its operator new ends
// the program with a report instead of throwing). GCC names the build by a macro, clang by a
// feature test. QUARROW_ADDRESS_SANITIZER is 1 or 0, for the preprocessor.

#if defined(__SANITIZE_ADDRESS__)
#define QUARROW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARROW_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(QUARROW_ADDRESS_SANITIZER)
#define QUARROW_ADDRESS_SANITIZER 0
#endif

inline constexpr bool addressSanitizerBuild = QUARROW_ADDRESS_SANITIZER != 0;
