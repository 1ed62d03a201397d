#pragma once
// Image helpers shared by the tests of cached-image users: copies between cached and in-memory
// images, an image comparison that names the first difference, and scopes for the OpenMP
// thread count and the cached-image budget. A binary that includes this header removes the
// program's private temporary folder (swap files) when its tests end.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <vigra/basicimage.hxx>

#include "cached_file_image/cachedfileimage.h"

namespace VQ::Test {

template <class T>
vigra::CachedFileImage<T> ToCached(const vigra::BasicImage<T>& img) {
  vigra::CachedFileImage<T> c(static_cast<int>(img.width()), static_cast<int>(img.height()), T());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) c.PixelRef(x, y) = img(x, y);
  return c;
}

template <class T>
vigra::BasicImage<T> ToMemory(const vigra::CachedFileImage<T>& c) {
  vigra::BasicImage<T> img(c.width(), c.height());
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) img(x, y) = c.PixelRef(x, y);
  return img;
}

template <class P>
std::string PixelText(const P& p) {
  std::ostringstream s;
  if constexpr (std::is_arithmetic_v<P>) {
    s << +p;
  } else {
    s << "(" << +p[0] << "," << +p[1] << "," << +p[2] << ")";
  }
  return s.str();
}

// Equal sizes and pixels; the failure names the first difference and the count.
template <class T>
::testing::AssertionResult SameImage(const vigra::BasicImage<T>& a, const vigra::BasicImage<T>& b) {
  if (a.width() != b.width() || a.height() != b.height())
    return ::testing::AssertionFailure() << "sizes differ: " << a.width() << "x" << a.height()
                                         << " vs " << b.width() << "x" << b.height();
  long count = 0;
  std::string first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a(x, y) == b(x, y))) {
        if (count++ == 0)
          first = "at (" + std::to_string(x) + "," + std::to_string(y) + ") " + PixelText(a(x, y)) +
                  " vs " + PixelText(b(x, y));
      }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ, first " << first;
}

// Sets the OpenMP thread count for one scope.
class ThreadCountScope {
 public:
  explicit ThreadCountScope(int n);
  ~ThreadCountScope();
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;

 private:
  int saved_;
};

// Sets the cached-image budget (and a fresh block pool) for one scope and restores the default
// after. Only valid while no cached image exists; throws std::logic_error otherwise.
class BudgetScope {
 public:
  explicit BudgetScope(std::int64_t bytes);
  ~BudgetScope();
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;
};

inline constexpr std::int64_t kMiB = 1 << 20;

// Registers, once per program, the removal of the private temporary folder after the tests.
bool RemovePrivateTempDirAfterTests();
namespace detail {
[[maybe_unused]] inline const bool g_privateTempCleanup = RemovePrivateTempDirAfterTests();
}  // namespace detail

}  // namespace VQ::Test
