/*
 * Checks the steps that turn a pair's optical flow into a displacement field along the seam: grey
 * and alpha channels are split off, windows are compared by correlation, seam pixels with a good
 * match are accepted, and the gaps between them are interpolated. The steps share the solve mask,
 * where 0 marks a match that keeps its displacement, 255 a pixel to be filled in and 150 a pixel
 * held at zero. PairFixture supplies identical textured crops, so the flows set by a test alone
 * decide which matches are found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render/deform/seam_matching.h"
#include "support/stdout_capture.h"

namespace {

using namespace zedadudazev::PanoStructDeform;

ByteBuffer Texture(int w, int h, unsigned seed) {
  // The fixed seed gives the same texture on each run with the same standard library, and
  // different seeds give unrelated textures.
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(0, 255);
  ByteBuffer b(std::size_t(w) * h);
  for (auto& v : b) v = static_cast<uint8_t>(d(gen));
  return b;
}

TEST(SeamMatching, ChannelsAreTruncatedLuminanceAndAlpha) {
  const ByteBuffer moving = {255, 0, 0, 9, 10, 20, 30, 0};
  const ByteBuffer fixed = {0, 255, 0, 255, 0, 0, 255, 1};
  ByteBuffer gm(2), am(2), gf(2), af(2);
  PreparePairChannels(moving.data(), fixed.data(), 2, 1, gm.data(), am.data(), gf.data(),
                      af.data());
  // Green shows the truncation: 0.587 * 255 = 149.685 gives 149, where rounding would give 150.
  // Pixel (10, 20, 30) gives 18.15, so 18.
  EXPECT_EQ(gm, (ByteBuffer{76, 18}));
  // Alpha is copied as it is; 9 and 1 are not turned into 0 or 255.
  EXPECT_EQ(am, (ByteBuffer{9, 0}));
  EXPECT_EQ(gf, (ByteBuffer{149, 29}));
  EXPECT_EQ(af, (ByteBuffer{255, 1}));
}

TEST(SeamMatching, PatchNccOfWindows) {
  const int w = 30, h = 30;
  const ByteBuffer tex = Texture(w, h, 1), other = Texture(w, h, 2);
  const ByteBuffer opaque(w * h, 255);
  EXPECT_NEAR(
      PatchNcc(tex.data(), tex.data(), opaque.data(), opaque.data(), w, h, 15, 15, 15, 15, 8), 1.0,
      1e-9);
  // Windows cut by the rectangle keep the samples both sides have.
  EXPECT_NEAR(PatchNcc(tex.data(), tex.data(), opaque.data(), opaque.data(), w, h, 2, 28, 2, 28, 8),
              1.0, 1e-9);
  // Samples under a zero alpha are left out: B differs only there.
  ByteBuffer spoiled = tex, alphaB = opaque;
  // Column 12 is 3 columns left of the window centre, and 255 - v differs from v for every byte,
  // so these samples would lower the correlation if their alpha did not exclude them.
  for (int y = 10; y < 20; ++y)
    spoiled[y * w + 12] = 255 - spoiled[y * w + 12], alphaB[y * w + 12] = 0;
  EXPECT_NEAR(
      PatchNcc(tex.data(), spoiled.data(), opaque.data(), alphaB.data(), w, h, 15, 15, 15, 15, 8),
      1.0, 1e-9);
  EXPECT_LT(
      PatchNcc(tex.data(), other.data(), opaque.data(), opaque.data(), w, h, 15, 15, 15, 15, 8),
      0.5);
  // A constant window gives no number (or a negative variance), which passes no threshold.
  for (int value : {0, 77, 100, 255}) {
    const ByteBuffer flat(w * h, static_cast<uint8_t>(value));
    const double ncc =
        PatchNcc(flat.data(), tex.data(), opaque.data(), opaque.data(), w, h, 15, 15, 15, 15, 8);
    // Written as a negated comparison so that NaN passes as well: every ordered comparison with
    // NaN is false, and EXPECT_LT would fail on it.
    EXPECT_FALSE(ncc >= 0.15) << value << ": " << ncc;
  }
}

// A pair of identical textured crops with the seam line at column `seamCol` of `seamRows`
// rows, the seam buffer everywhere, and flows set by the test.
struct PairFixture {
  int w = 40, h = 30;
  ByteBuffer gray, alpha, valid, line, buffer, solve;
  FloatBuffer toFixed, toMoving, dx, dy;
  PairFixture(int seamCol, int seamRows)
      : gray(Texture(40, 30, 5)),
        alpha(40 * 30, 255),
        valid(40 * 30, 255),
        line(40 * 30, 0),
        buffer(40 * 30, 255),
        solve(40 * 30, 255),
        toFixed(40 * 30 * 2, 0.0f),
        toMoving(40 * 30 * 2, 0.0f),
        dx(40 * 30, 0.0f),
        dy(40 * 30, 0.0f) {
    for (int y = 5; y < 5 + seamRows; ++y) line[y * w + seamCol] = 255;
  }
  // The pointers refer to the fixture's own vectors, so the fixture must outlive the result and
  // its vectors must not be resized meanwhile. Both sides get the same grey and alpha planes; the
  // first two pointers stay null, as the calls here work without them.
  PairBuffers Buffers() {
    return PairBuffers{nullptr,         nullptr,      valid.data(), line.data(),  buffer.data(),
                       gray.data(),     alpha.data(), gray.data(),  alpha.data(), toFixed.data(),
                       toMoving.data(), dx.data(),    dy.data(),    solve.data()};
  }
};

TEST(SeamMatching, NeedsFiveMatchesInOnePass) {
  struct Case {
    int seamRows;
    bool forward, backward;  // whether the pass's flows land inside the rectangle
    bool ok;
  };
  // With four rows both passes succeed, yet their matches are not added up to eight: one pass
  // alone has to reach five.
  for (const Case& c : {Case{5, true, false, true}, Case{5, false, true, true},
                        Case{4, true, true, false}, Case{9, false, false, false}}) {
    PairFixture f(20, c.seamRows);
    for (int i = 0; i < f.w * f.h; ++i) {
      // From column 20 a flow of 100 lands in column 120 of a 40-column crop, which disables the
      // pass; the backward flow leaves on the other side.
      if (!c.forward) f.toFixed[i * 2] = 100.0f;
      if (!c.backward) f.toMoving[i * 2] = -100.0f;
    }
    EXPECT_EQ(AcceptSeamMatches(f.Buffers(), 0.85f, 17, f.w, f.h), c.ok)
        << c.seamRows << " " << c.forward << c.backward;
    // Matches are marked in the solve mask even when too few are found and the call returns false.
    int matched = 0;
    for (uint8_t s : f.solve) matched += s == 0;
    EXPECT_EQ(matched, (c.forward || c.backward) ? c.seamRows : 0);
  }
}

TEST(SeamMatching, ForwardMatchesLandAtTargetAndLeaveBufferDropped) {
  // The moving crop shows at q what the fixed crop shows at q + (3, 0).
  PairFixture f(20, 12);
  const ByteBuffer fixedGray = Texture(f.w, f.h, 9);
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x)
      f.gray[y * f.w + x] = fixedGray[y * f.w + std::min(x + 3, f.w - 1)];
  // The backward flow points outside, so only forward matches can contribute.
  for (int i = 0; i < f.w * f.h; ++i) f.toFixed[i * 2] = 3.0f, f.toMoving[i * 2] = -100.0f;
  // The seam buffer ends below row 10: targets in rows 10.. are dropped.
  for (int y = 10; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) f.buffer[y * f.w + x] = 0;
  PairBuffers b = f.Buffers();
  // The fixture uses one texture for both sides; the fixed side needs the unshifted one here.
  b.grayFixed = fixedGray.data();
  // Of the seam rows 5..16, only 5..9 have targets inside the buffer: exactly the five matches
  // required.
  ASSERT_TRUE(AcceptSeamMatches(b, 0.85f, 17, f.w, f.h));
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      const int i = y * f.w + x;
      const bool border = x == 0 || y == 0 || x == f.w - 1 || y == f.h - 1;
      if (x == 23 && y >= 5 && y < 10) {
        EXPECT_EQ(f.solve[i], 0) << y;
        // The match is stored at its target, column 20 + 3 = 23, with the flow negated: the
        // displacement leads from the fixed position back to the moving pixel.
        EXPECT_EQ(f.dx[i], -3.0f);
        EXPECT_EQ(f.dy[i], 0.0f);
      } else {
        EXPECT_EQ(f.solve[i], border || y >= 10 ? 150 : 255) << x << "," << y;
        EXPECT_EQ(f.dx[i], 0.0f);
      }
    }
}

TEST(SeamMatching, InterpolationIsMembraneBetweenMatchesAndBorder) {
  const int w = 21, h = 21;
  ByteBuffer solve(w * h, 255);
  FloatBuffer disp(w * h, 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) solve[y * w + x] = 150;
  // A single match of 8 in the centre is the only source; the border, marked 150, holds zero.
  solve[10 * w + 10] = 0;
  disp[10 * w + 10] = 8.0f;
  const std::string out = VQ::Test::CaptureStdout(
      [&] { InterpolateDisplacement(solve.data(), disp.data(), w, h, 3000); });
  EXPECT_NE(out.find("\t[Parallelized-PE iteration(0)]F2 diff:"), std::string::npos);
  // Matches and border pixels are conditions of the interpolation and must keep their exact
  // values.
  EXPECT_EQ(disp[10 * w + 10], 8.0f);
  EXPECT_EQ(disp[0], 0.0f);
  // Symmetric, falling off from the match to the border.
  for (int d = 1; d < 10; ++d) {
    EXPECT_GT(disp[10 * w + 10 + d - 1], disp[10 * w + 10 + d]) << d;
    EXPECT_GT(disp[10 * w + 10 + d], 0.0f);
    // The tolerance leaves room for an iterative result, which need not be exactly symmetric.
    EXPECT_NEAR(disp[10 * w + 10 + d], disp[(10 + d) * w + 10], 0.3f);
    EXPECT_NEAR(disp[10 * w + 10 + d], disp[10 * w + 10 - d], 0.3f);
  }
}

TEST(SeamMatching, ZeroMatchesStopAfterFirstSweep) {
  const int w = 15, h = 15;
  ByteBuffer solve(w * h, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || x == 7)
        solve[y * w + x] = x == 7 ? 0 : 150;
  FloatBuffer disp(w * h, 0.0f);
  const std::string out = VQ::Test::CaptureStdout(
      [&] { InterpolateDisplacement(solve.data(), disp.data(), w, h, 3000); });
  // All values are zero from the start, so the first sweep changes nothing. Comparing the whole
  // text shows that no second sweep was reported, although 3000 were allowed.
  EXPECT_EQ(out, "\t[Parallelized-PE iteration(0)]F2 diff:0.000000, max diff:0.000000\n");
  for (float v : disp) EXPECT_EQ(v, 0.0f);
}

}  // namespace
