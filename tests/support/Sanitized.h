#pragma once
// Whether this test program runs under AddressSanitizer: its shadow memory,
// quarantine of freed blocks and checks multiply what a process takes, so
// bounds of time and memory scale by kCostFactor there, and a bound of
// resident memory means nothing (the release tree checks it).

#if defined(__SANITIZE_ADDRESS__)
#define ORVEX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEX_UNDER_ASAN 1
#endif
#endif

namespace sanitized {
#ifdef ORVEX_UNDER_ASAN
inline constexpr bool kOn = true;
inline constexpr int kCostFactor = 3;
#else
inline constexpr bool kOn = false;
inline constexpr int kCostFactor = 1;
#endif
} // namespace sanitized
