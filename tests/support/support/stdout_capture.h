#pragma once
// What a piece of code prints on standard output (the render and OpenCL diagnostics).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace VQ::Test {

// Everything `body` prints to standard output; what was printed before stays out.
inline std::string CaptureStdout(const std::function<void()>& body) {
  std::fflush(stdout);
  ::testing::internal::CaptureStdout();
  try {
    body();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace VQ::Test
