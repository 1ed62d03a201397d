/*
 * Makes test pictures, writes them to disk, and checks pictures handed back as wxImage against
 * pixels worked out here. A test writes stored pixels, reads them through the code under test, and
 * passes the result to SamePixels with the original, a Crop of it, or its ReferenceShown version.
 * The turns and mirrors copy pixel by pixel and call nothing from the data model, so a mistake
 * there cannot cancel itself out in the expected picture.
 */
#include <gtest/gtest.h>

#include "tests/datamodel/pool_fixtures.h"

#include <vigra/impex.hxx>

#include "support/synthetic_scene.h"

namespace PoolTest {

Image8 Pattern(int w, int h) {
  Image8 out(w, h);
  // Red and green wrap modulo 256 in the cast: at x = 40, y = 0 red is 280, stored as 24.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out(x, y) = vigra::RGBValue<vigra::UInt8>(static_cast<vigra::UInt8>(x * 7 + y * 3),
                                                static_cast<vigra::UInt8>(x * 5 + y * 11 + 40),
                                                static_cast<vigra::UInt8>((x * y) % 251));
  return out;
}

Image8 ScenePhoto(int w, int h) {
  // The world is built on the first call and shared by later ones, so only the camera's size
  // differs between photos.
  static const VQ::Test::SyntheticWorld world(512, 256, 7, 300);
  VQ::Test::SceneCamera cam;
  cam.width = w;
  cam.height = h;
  cam.hfov = 70;
  cam.yaw = 40;
  cam.pitch = 10;
  return VQ::Test::RenderPhoto(world, cam);
}

void Write(const Image8& image, const std::string& path) {
  // A failed ASSERT returns from Write alone; the test calling it runs on, with the failure
  // recorded.
  ASSERT_TRUE(VQ::Test::SavePhoto(image, path)) << path;
}

void WriteFlat(const std::string& path, int w, int h, unsigned char value) {
  Write(Image8(w, h, vigra::RGBValue<vigra::UInt8>(value, value, value)), path);
}

wxImage ToWx(const Image8& image) {
  // `false` skips clearing the new picture, so the loop has to fill every byte, row by row as
  // packed RGB.
  wxImage out(image.width(), image.height(), false);
  unsigned char* d = out.GetData();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const auto& p = image(x, y);
      *d++ = p[0];
      *d++ = p[1];
      *d++ = p[2];
    }
  return out;
}

Image8 Crop(const Image8& image, const ImageRect& r) {
  Image8 out(r.width, r.height);
  // No clipping: `r` must lie wholly inside `image`.
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) out(x, y) = image(r.x + x, r.y + y);
  return out;
}

namespace {

// A quarter turn clockwise moves (X, Y) to (H - 1 - Y, X); counter-clockwise to (Y, W - 1 - X).
Image8 Clockwise(const Image8& in) {
  Image8 out(in.height(), in.width());
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x) out(in.height() - 1 - y, x) = in(x, y);
  return out;
}

Image8 CounterClockwise(const Image8& in) {
  Image8 out(in.height(), in.width());
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x) out(y, in.width() - 1 - x) = in(x, y);
  return out;
}

Image8 MirrorLeftRight(const Image8& in) {
  Image8 out(in.width(), in.height());
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x) out(in.width() - 1 - x, y) = in(x, y);
  return out;
}

Image8 MirrorTopBottom(const Image8& in) {
  Image8 out(in.width(), in.height());
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x) out(x, in.height() - 1 - y) = in(x, y);
  return out;
}

}  // namespace

Image8 ReferenceShown(const Image8& s, int code) {
  // Codes 5 to 8 swap width and height. Code 5 works out as a transpose: the turn takes (X, Y) to
  // (H - 1 - Y, X), and the mirror takes that to (Y, X).
  switch (code) {
    case 2: return MirrorLeftRight(s);
    case 3: return Clockwise(Clockwise(s));
    case 4: return MirrorTopBottom(s);
    case 5: return MirrorLeftRight(Clockwise(s));
    case 6: return CounterClockwise(s);
    case 7: return MirrorLeftRight(CounterClockwise(s));
    case 8: return Clockwise(s);
    default: return s;
  }
}

::testing::AssertionResult SamePixels(const wxImage& got, const Image8& want) {
  if (!got.IsOk()) return ::testing::AssertionFailure() << "no picture";
  // Compared before any pixel, so the loop stays inside both pictures.
  if (got.GetWidth() != want.width() || got.GetHeight() != want.height())
    return ::testing::AssertionFailure() << "size " << got.GetWidth() << "x" << got.GetHeight()
                                         << ", wanted " << want.width() << "x" << want.height();
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const auto& p = want(x, y);
      if (got.GetRed(x, y) != p[0] || got.GetGreen(x, y) != p[1] || got.GetBlue(x, y) != p[2])
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is (" << int(got.GetRed(x, y)) << ", "
               << int(got.GetGreen(x, y)) << ", " << int(got.GetBlue(x, y)) << "), wanted ("
               << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ")";
    }
  return ::testing::AssertionSuccess();
}

}  // namespace PoolTest
