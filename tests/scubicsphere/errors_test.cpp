// What each transform reports for inputs it cannot convert: the exception text, or false with
// the diagnostic on standard output, and a destination left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vigra/error.hxx>

#include "transform_runs.h"

namespace {

using namespace VQ::Test::Scs;
typedef Rgb<unsigned char> Rgb8;

// The record of one run, filled in by Observe. A run that throws never assigns result, so it stays
// false and says nothing about the transform's return value.
struct Outcome {
  std::string thrown;  // what() of the exception, "" when none
  bool result = false;
  std::string printed;
  bool destinationKept = false;  // a 7 x 5 destination of (1, 2, 3) still is one
};

// b exists to take over a's contents; returning a after the move is what gives the caller the
// empty image.
CachedRgb<unsigned char> Empty() {
  CachedRgb<unsigned char> a;
  CachedRgb<unsigned char> b(std::move(a));
  return a;  // the moved-from image: 0 x 0, no store
}

CachedRgb<unsigned char> Marked() { return CachedRgb<unsigned char>(7, 5, Rgb8(1, 2, 3)); }

// Judges by the size and the last pixel, (6, 4) of 7 x 5. The size comparisons come first so that
// PixelRef is not reached for an image that lacks that pixel.
bool Kept(const CachedRgb<unsigned char>& d) {
  return d.width() == 7 && d.height() == 5 && d.PixelRef(6, 4) == Rgb8(1, 2, 3);
}

// Runs the callable with standard output captured. The callable gets destinationKept by reference,
// because a run that ends in an exception can't return it. Exceptions outside std::exception, such
// as the cancel exception, pass through.
template <class F>
Outcome Observe(F run) {
  Outcome o;
  StdoutCapture out;
  try {
    o.result = run(o.destinationKept);
  } catch (const std::exception& e) {
    o.thrown = e.what();
  }
  o.printed = out.Text();
  return o;
}

Outcome SphereToCubicOf(const CachedRgb<unsigned char>& src, int face, vigra::Rect2D region) {
  return Observe([&](bool& kept) {
    auto dst = Marked();
    SphereToCubic<Rgb8> s;
    s.source = &src;
    s.destination = &dst;
    s.face = face;
    s.region = region;
    // dst dies when the lambda is left, so it is examined before the exception moves on; the
    // rethrow lets Observe record the text.
    try {
      const bool ok = s.Run();
      kept = Kept(dst);
      return ok;
    } catch (...) {
      kept = Kept(dst);
      throw;
    }
  });
}

// There is no handler here: if Run threw, kept would stay false and a row expecting a kept
// destination would fail.
Outcome CubicToSphereOf(const CachedRgb<unsigned char>& src) {
  return Observe([&](bool& kept) {
    auto dst = Marked();
    CubicToSphere<Rgb8> c(src, dst, nullptr, 0, vigra::Rect2D(0, 0, -1, -1));
    const bool ok = c.Run();
    kept = Kept(dst);
    return ok;
  });
}

// run is a callable so that the images are built when the test executes, not during static
// initialisation of the table.
struct ErrorCase {
  const char* name;
  std::function<Outcome()> run;
  const char* thrown;  // expected part of what(), or "" for no exception
  bool result;
  const char* printed;  // expected part of standard output
  bool destinationKept;
};

const vigra::Rect2D kAll(0, 0, -1, -1);

const ErrorCase kErrors[] = {
    {"SphereToCubicEmptySource", [] { return SphereToCubicOf(Empty(), 6, kAll); },
     "The size of source image is 0.", false, "", true},
    {"SphereToCubicNarrowSource",
     [] { return SphereToCubicOf(CachedRgb<unsigned char>(100, 60), 6, kAll); },
     "Invalid Image. Width is less than height * 2.", false, "", true},
    {"SphereToCubicFaceWithRegion",
     [] {
       // 200 is exactly 2 x 100, so the width check that stops the 100 x 60 source (100 < 120)
       // lets this one through. The failure comes later, as a false result, with the destination
       // already changed.
       return SphereToCubicOf(CachedRgb<unsigned char>(200, 100), 3, vigra::Rect2D(0, 0, 10, 10));
     },
     "", false, "block wise\n", false},
    {"CubicToSphereNotSixToOne", [] { return CubicToSphereOf(CachedRgb<unsigned char>(700, 100)); },
     "", false, "invalid source image size.\n", true},
    {"CubicToSphereEmptySource", [] { return CubicToSphereOf(Empty()); }, "", false,
     "invalid source image size.\n", true},
    {"LittlePlanetEmptyCachedSource",
     [] {
       return Observe([](bool& kept) {
         const auto src = Empty();
         auto dst = Marked();
         SphereToLittlePlanet<CachedRgb<unsigned char>> p(src, dst, 1, nullptr, 360, 0, kAll, 300);
         const bool ok = p.Run();
         kept = Kept(dst);
         return ok;
       });
     },
     "", false, "No image input.\n", true},
    {"LittlePlanetEmptyInMemorySource",
     [] {
       // The in-memory kind reads pixels with dst(x, y), and Kept takes cached images, so the
       // check is written out here.
       return Observe([](bool& kept) {
         const MemRgb<unsigned char> src;
         MemRgb<unsigned char> dst(7, 5, Rgb8(1, 2, 3));
         SphereToLittlePlanet<MemRgb<unsigned char>> p(src, dst, 0, nullptr, 360, 64, kAll, 300);
         const bool ok = p.Run();
         kept = dst.width() == 7 && dst(6, 4) == Rgb8(1, 2, 3);
         return ok;
       });
     },
     "", false, "No image input.\n", true},
};

class TransformErrors : public ::testing::TestWithParam<ErrorCase> {};
TEST_P(TransformErrors, Reported) {
  const auto& c = GetParam();
  const Outcome o = c.run();
  // result is compared just for rows that expect no exception; for those, an unexpected exception
  // shows up as a non-empty thrown.
  if (*c.thrown) {
    EXPECT_NE(o.thrown.find(c.thrown), std::string::npos) << o.thrown;
  } else {
    EXPECT_EQ(o.thrown, "");
    EXPECT_EQ(o.result, c.result);
  }
  // An empty expected text is found at position 0 of whatever was printed, so rows with "" accept
  // any output.
  EXPECT_NE(o.printed.find(c.printed), std::string::npos) << o.printed;
  EXPECT_EQ(o.destinationKept, c.destinationKept);
}
INSTANTIATE_TEST_SUITE_P(All, TransformErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& i) { return std::string(i.param.name); });

// The size errors are the image library's precondition exceptions.
TEST(TransformErrors, SizeErrorsArePreconditionViolations) {
  const CachedRgb<unsigned char> src(100, 60);
  CachedRgb<unsigned char> dst;
  SphereToCubic<Rgb8> s;
  s.source = &src;
  s.destination = &dst;
  // face and region keep their defaults here. The table sees exceptions as std::exception, so the
  // concrete type is pinned down in this test.
  EXPECT_THROW(s.Run(), vigra::PreconditionViolation);
}

}  // namespace
