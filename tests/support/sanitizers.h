// Whether the tests run under AddressSanitizer. Its shadow memory and quarantine inflate
// resident memory, and its checks slow a read of gigabytes many times over; measurements
// of either mean something only in the plain build.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
