#pragma once

// Whether the tests are built with AddressSanitizer, for the few cases that cannot run under
// it: its operator new ends the program with a report instead of throwing, and its shadow
// memory needs more address space than a test's limit leaves. GCC names the build by a macro,
// clang by a feature test.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizerBuild = true;
#else
inline constexpr bool addressSanitizerBuild = false;
#endif
#else
inline constexpr bool addressSanitizerBuild = false;
#endif
