#pragma once
// One call per transform from in-memory test images through cached images and back, with the
// diagnostics the transform printed.
#include <string>

#include "scs_fixtures.h"
#include "scubicsphere/cubic2sphere.h"
#include "scubicsphere/cylinder/cylinder2cubic.h"
#include "scubicsphere/littleplanet.h"
#include "scubicsphere/sphere2cubic.h"

namespace VQ::Test::Scs {

template <class T>
struct RunResult {
  bool ok = false;
  MemRgb<T> image;
  std::string printed;
};

struct CubeOptions {
  int face = 6;
  vigra::Rect2D region{0, 0, -1, -1};
  zedadudazev::handler::IProgressListener* listener = nullptr;
  double angle = 2 * kPi;
  int faceSize = 0;
};

template <class T>
RunResult<T> RunSphereToCubic(const MemRgb<T>& sphere, const CubeOptions& o = CubeOptions()) {
  const CachedRgb<T> src = ToCached(sphere);
  CachedRgb<T> dst;
  SphereToCubic<Rgb<T>> s;
  s.source = &src;
  s.destination = &dst;
  s.listener = o.listener;
  s.region = o.region;
  s.angle = o.angle;
  s.faceSize = o.faceSize;
  s.face = o.face;
  RunResult<T> r;
  StdoutCapture out;
  r.ok = s.Run();
  r.printed = out.Text();
  r.image = ToMemory(dst);
  return r;
}

template <class T>
RunResult<T> RunCubicToSphere(const MemRgb<T>& strip, int height = 0,
                              const vigra::Rect2D& region = vigra::Rect2D(0, 0, -1, -1),
                              zedadudazev::handler::IProgressListener* listener = nullptr) {
  const CachedRgb<T> src = ToCached(strip);
  CachedRgb<T> dst;
  CubicToSphere<Rgb<T>> c(src, dst, listener, height, region);
  RunResult<T> r;
  StdoutCapture out;
  r.ok = c.Run();
  r.printed = out.Text();
  r.image = ToMemory(dst);
  return r;
}

template <class T>
RunResult<T> RunLittlePlanet(const MemRgb<T>& sphere, unsigned north,
                             zedadudazev::handler::IProgressListener* listener = nullptr) {
  const CachedRgb<T> src = ToCached(sphere);
  CachedRgb<T> dst;
  SphereToLittlePlanet<CachedRgb<T>> p(src, dst, north, listener, 360, 0,
                                       vigra::Rect2D(0, 0, -1, -1), 300);
  RunResult<T> r;
  StdoutCapture out;
  r.ok = p.Run();
  r.printed = out.Text();
  r.image = ToMemory(dst);
  return r;
}

struct CylinderOptions {
  double fov = 360;
  vigra::Rect2D region{0, 0, -1, -1};
  zedadudazev::handler::IProgressListener* listener = nullptr;
  const MemRgb<unsigned char>* prefill = nullptr;  // the destination's content before the run
};

template <class T>
RunResult<T> RunCylinderToCubic(const MemRgb<T>& cylinder,
                                const CylinderOptions& o = CylinderOptions()) {
  const CachedRgb<T> src = ToCached(cylinder);
  CachedRgb<T> dst;
  if (o.prefill) {
    MemRgb<T> start(o.prefill->width(), o.prefill->height());
    for (int y = 0; y < start.height(); ++y)
      for (int x = 0; x < start.width(); ++x)
        for (int c = 0; c < 3; ++c) start(x, y)[c] = (*o.prefill)(x, y)[c];
    dst = ToCached(start);
  }
  CylinderToCubic<Rgb<T>> c(src, dst, o.listener, o.fov, o.region);
  RunResult<T> r;
  StdoutCapture out;
  r.ok = c.Run();
  r.printed = out.Text();
  r.image = ToMemory(dst);
  return r;
}

// The in-memory 8-bit instance, as the ceiling and floor patches use it.
inline RunResult<unsigned char> RunLittlePlanetInMemory(const MemRgb<unsigned char>& sphere,
                                                        unsigned north, int size) {
  MemRgb<unsigned char> dst;
  SphereToLittlePlanet<MemRgb<unsigned char>> p(sphere, dst, north, nullptr, 360, size,
                                                vigra::Rect2D(0, 0, -1, -1), 300);
  RunResult<unsigned char> r;
  StdoutCapture out;
  r.ok = p.Run();
  r.printed = out.Text();
  r.image = dst;
  return r;
}

// `run()` gives a RunResult. Its image must not depend on the thread count, in the whole-image
// pass and in the block pass that `blockLimits` forces.
template <class Run>
void ExpectSameForOneAndEightThreads(Run run,
                                     const VQ::SCubicSphere::WholePassLimits& blockLimits) {
  for (const bool blockPass : {false, true}) {
    LimitsScope limits(blockPass ? blockLimits : VQ::SCubicSphere::WholePassLimits());
    decltype(run()) one, eight;
    {
      ThreadCountScope t(1);
      one = run();
    }
    {
      ThreadCountScope t(8);
      eight = run();
    }
    ASSERT_TRUE(one.ok && eight.ok);
    EXPECT_TRUE(SameImage(one.image, eight.image)) << (blockPass ? "block pass" : "whole pass");
  }
}

// Cached images whose tiles go to swap files under a tiny budget give the result of a roomy
// one, in both passes.
template <class Run>
void ExpectSameUnderTinyBudget(Run run, const VQ::SCubicSphere::WholePassLimits& blockLimits) {
  for (const bool blockPass : {false, true}) {
    LimitsScope limits(blockPass ? blockLimits : VQ::SCubicSphere::WholePassLimits());
    const auto roomy = run();
    decltype(run()) tiny;
    {
      BudgetScope budget(2 * kMiB);
      tiny = run();
    }
    ASSERT_TRUE(roomy.ok && tiny.ok);
    EXPECT_TRUE(SameImage(roomy.image, tiny.image)) << (blockPass ? "block pass" : "whole pass");
  }
}

}  // namespace VQ::Test::Scs
