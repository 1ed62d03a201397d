#pragma once
// Whether this build runs under a sanitizer that changes how much memory stays resident
// (AddressSanitizer's quarantine and shadow, ThreadSanitizer's shadow): tests of peak-memory
// figures skip there.
#include <gtest/gtest.h>

namespace VQ::Test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemorySanitized = true;
#else
inline constexpr bool kMemorySanitized = false;
#endif

}  // namespace VQ::Test

#define VQ_SKIP_MEMORY_FIGURES_UNDER_SANITIZERS()                                   \
  do {                                                                              \
    if (::VQ::Test::kMemorySanitized)                                               \
      GTEST_SKIP() << "peak-memory figures mean nothing under a sanitizer's shadow"; \
  } while (0)
