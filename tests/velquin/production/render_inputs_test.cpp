// The render inputs from photo files: bands and depths, grey photos, orientation at every
// depth, fisheye squares and their alpha, edited masks, the drum-fisheye mask rule and the
// shift re-projection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "production_fixtures.h"
#include "cached_file_image/cf_import.h"
#include "velquin/production/inputs/render_inputs.h"

namespace {

using ProductionTest::PhotoRecord;
using ProductionTest::Rgb16;
using ProductionTest::Rgb8;
using ProductionTest::WriteImage;
using Rgb32 = vigra::RGBValue<vigra::UInt32>;

class RenderInputs : public ProductionTest::PoolTest {};

template <class T>
vigra::BasicImage<vigra::RGBValue<T>> Pattern(int w, int h, unsigned scale) {
  vigra::BasicImage<vigra::RGBValue<T>> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img(x, y) = vigra::RGBValue<T>(T((x + 1) * scale), T((y + 1) * scale), T((x + y) * scale));
  return img;
}

std::string ThrownBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Band counts 1, 3 and 4 load (grey into three equal channels, alpha dropped); any other count
// and a pixel type other than the loader's are refused with the loader's texts.
TEST_F(RenderInputs, BandsAndDepthsOfTheFile) {
  vigra::BasicImage<vigra::UInt8> grey(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) grey(x, y) = static_cast<vigra::UInt8>(10 * x + y);
  const vigra::BasicImage<vigra::UInt8> alpha(5, 4, vigra::UInt8(200));
  const auto rgb = Pattern<vigra::UInt8>(5, 4, 10);
  WriteImage(grey, files.file("grey.png"));
  vigra::ImageExportInfo two(files.file("two.png").c_str());
  vigra::exportImageAlpha(vigra::srcImageRange(grey), vigra::srcImage(alpha), two);
  WriteImage(rgb, files.file("rgb.png"));
  vigra::ImageExportInfo four(files.file("rgba.png").c_str());
  vigra::exportImageAlpha(vigra::srcImageRange(rgb), vigra::srcImage(alpha), four);
  WriteImage(Pattern<vigra::UInt16>(5, 4, 1000), files.file("rgb16.png"));
  WriteImage(Pattern<vigra::UInt32>(5, 4, 100000), files.file("rgb32.tif"));

  const auto g = VQ::Test::ToMemory(velquin::LoadSourceImageRGB8(PhotoRecord(files.file("grey.png"))));
  ASSERT_EQ(g.width(), 5);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(g(x, y), Rgb8(grey(x, y), grey(x, y), grey(x, y)));
  EXPECT_TRUE(VQ::Test::SameImage(
      VQ::Test::ToMemory(velquin::LoadSourceImageRGB8(PhotoRecord(files.file("rgb.png")))), rgb));
  EXPECT_TRUE(VQ::Test::SameImage(
      VQ::Test::ToMemory(velquin::LoadSourceImageRGB8(PhotoRecord(files.file("rgba.png")))), rgb));
  EXPECT_TRUE(VQ::Test::SameImage(
      VQ::Test::ToMemory(velquin::LoadSourceImageRGB16(PhotoRecord(files.file("rgb16.png")))),
      Pattern<vigra::UInt16>(5, 4, 1000)));
  EXPECT_TRUE(VQ::Test::SameImage(
      VQ::Test::ToMemory(velquin::LoadSourceImageRGB32(PhotoRecord(files.file("rgb32.tif")))),
      Pattern<vigra::UInt32>(5, 4, 100000)));

  struct Refused {
    const char* file;
    int depth;
    const char* text;
  };
  for (const Refused& r : {Refused{"two.png", 8, "bands num error"},
                           Refused{"rgb16.png", 8, "not 8 bit image"},
                           Refused{"rgb.png", 16, "not 16 bit image"},
                           Refused{"rgb16.png", 32, "not 32 bit image"}}) {
    const SourceImage s = PhotoRecord(files.file(r.file));
    const std::string what = ThrownBy([&] {
      if (r.depth == 8) velquin::LoadSourceImageRGB8(s);
      if (r.depth == 16) velquin::LoadSourceImageRGB16(s);
      if (r.depth == 32) velquin::LoadSourceImageRGB32(s);
    });
    EXPECT_EQ(what, r.text) << r.file << " at " << r.depth;
  }
}

// VIGRA's own import into the tile store, pixel by pixel, then the orientation: what the
// row-wise load must give.
template <class Sample>
vigra::BasicImage<vigra::RGBValue<Sample>> ImportedByVigra(const std::string& path, int code) {
  using Rgb = vigra::RGBValue<Sample>;
  const vigra::ImageImportInfo info(path.c_str());
  const int w = info.width(), h = info.height();
  vigra::CachedFileImage<Rgb> image(w, h, Rgb(0, 0, 0));
  if (info.numBands() == 4) {
    vigra::CachedFileImage<Sample> alpha(w, h, Sample(0));
    vigra::importImageAlpha(info, vigra::destImage(image), vigra::destImage(alpha));
  } else {
    vigra::importImage(info, vigra::destImage(image));
  }
  EXPECT_TRUE(ApplyExifOrientation<Sample>(image, NormalizeOrientationCode(code)));
  return VQ::Test::ToMemory(image);
}

template <class T>
vigra::BasicImage<T> Noise(int w, int h, unsigned seed, unsigned most) {
  vigra::BasicImage<T> img(w, h);
  unsigned v = seed;
  for (auto it = img.begin(); it != img.end(); ++it) {
    v = v * 1103515245u + 12345u;
    *it = T((v >> 8) % (most + 1));
  }
  return img;
}

template <class T>
vigra::BasicImage<vigra::RGBValue<T>> NoiseRgb(int w, int h, unsigned seed, unsigned most) {
  const auto r = Noise<T>(w, h, seed, most), g = Noise<T>(w, h, seed + 1, most),
             b = Noise<T>(w, h, seed + 2, most);
  vigra::BasicImage<vigra::RGBValue<T>> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img(x, y) = vigra::RGBValue<T>(r(x, y), g(x, y), b(x, y));
  return img;
}

// Odd sizes whose rows cross tiles, grey, colour and alpha files at 8, 16 and 32 bits, every
// orientation: the photo's pixels are exactly those of VIGRA's import.
TEST_F(RenderInputs, RowsLoadAsVigraImportsThem) {
  // Rows a little over one tile wide; a short photo over two tiles and a bit.
  auto across = [](auto pixel, int more) {
    using Pixel = decltype(pixel);
    const vigra::CachedFileImage<Pixel> probe(1, 1, Pixel());
    return (1 << probe.GetStore()->ShiftX()) + more;
  };
  const int w8 = across(Rgb8(), 37), w16 = across(Rgb16(), 5), w32 = across(Rgb32(), 1);
  WriteImage(NoiseRgb<vigra::UInt8>(w8, 13, 1, 255), files.file("c.jpg"));
  WriteImage(Noise<vigra::UInt8>(2 * w8 + 3, 7, 7, 255), files.file("g.jpg"));
  WriteImage(NoiseRgb<vigra::UInt8>(97, 301, 3, 255), files.file("c8.png"));
  WriteImage(NoiseRgb<vigra::UInt16>(w16, 9, 11, 65535), files.file("c16.png"));
  WriteImage(Noise<vigra::UInt16>(w16 + 2, 5, 13, 65535), files.file("g16.png"));
  vigra::ImageExportInfo rgba(files.file("a16.tif").c_str());
  rgba.setCompression("NONE");
  vigra::exportImageAlpha(vigra::srcImageRange(NoiseRgb<vigra::UInt16>(w16, 3, 17, 65535)),
                          vigra::srcImage(Noise<vigra::UInt16>(w16, 3, 19, 65535)), rgba);
  WriteImage(NoiseRgb<vigra::UInt32>(w32, 3, 23, 4000000000u), files.file("c32.tif"));
  struct File {
    const char* name;
    int depth;
  };
  for (const File f : {File{"c.jpg", 8}, File{"g.jpg", 8}, File{"c8.png", 8}, File{"c16.png", 16},
                       File{"g16.png", 16}, File{"a16.tif", 16}, File{"c32.tif", 32}}) {
    const std::string path = files.file(f.name);
    for (int code = 1; code <= 8; ++code) {
      SourceImage s = PhotoRecord(path);
      s.Orientation = code;
      bool same = false;
      if (f.depth == 8)
        same = VQ::Test::SameImage(VQ::Test::ToMemory(velquin::LoadSourceImageRGB8(s)),
                                   ImportedByVigra<vigra::UInt8>(path, code));
      if (f.depth == 16)
        same = VQ::Test::SameImage(VQ::Test::ToMemory(velquin::LoadSourceImageRGB16(s)),
                                   ImportedByVigra<vigra::UInt16>(path, code));
      if (f.depth == 32)
        same = VQ::Test::SameImage(VQ::Test::ToMemory(velquin::LoadSourceImageRGB32(s)),
                                   ImportedByVigra<vigra::UInt32>(path, code));
      EXPECT_TRUE(same) << f.name << " orientation " << code;
    }
  }
}

// Code 6 turns W x H into H x W with input (x, y) at (y, W - 1 - x), at every depth; code 3
// turns it half round; codes outside 1..8 leave it.
TEST_F(RenderInputs, OrientationAtEveryDepth) {
  WriteImage(Pattern<vigra::UInt8>(6, 4, 9), files.file("o8.png"));
  WriteImage(Pattern<vigra::UInt16>(6, 4, 900), files.file("o16.png"));
  WriteImage(Pattern<vigra::UInt32>(6, 4, 90000), files.file("o32.tif"));
  struct Case {
    int code;
    bool swapped;
  };
  for (const Case c : {Case{1, false}, Case{3, false}, Case{6, true}, Case{0, false}}) {
    SourceImage s8 = PhotoRecord(files.file("o8.png")), s16 = PhotoRecord(files.file("o16.png")),
                s32 = PhotoRecord(files.file("o32.tif"));
    s8.Orientation = s16.Orientation = s32.Orientation = c.code;
    const auto a = VQ::Test::ToMemory(velquin::LoadSourceImageRGB8(s8));
    const auto b = VQ::Test::ToMemory(velquin::LoadSourceImageRGB16(s16));
    const auto d = VQ::Test::ToMemory(velquin::LoadSourceImageRGB32(s32));
    const auto p8 = Pattern<vigra::UInt8>(6, 4, 9);
    const auto p16 = Pattern<vigra::UInt16>(6, 4, 900);
    const auto p32 = Pattern<vigra::UInt32>(6, 4, 90000);
    ASSERT_EQ(a.width(), c.swapped ? 4 : 6) << c.code;
    ASSERT_EQ(b.width(), a.width());
    ASSERT_EQ(d.width(), a.width());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        int tx = x, ty = y;
        if (c.code == 3) tx = 5 - x, ty = 3 - y;
        if (c.code == 6) tx = y, ty = 5 - x;
        EXPECT_EQ(a(tx, ty), p8(x, y)) << c.code << " at " << x << "," << y;
        EXPECT_EQ(b(tx, ty), p16(x, y)) << c.code;
        EXPECT_EQ(d(tx, ty), p32(x, y)) << c.code;
      }
  }
}

// Photos of any depth reach the render's depth by the conversion rule; another depth is an
// error rather than a photo silently left out.
TEST_F(RenderInputs, PhotosOfEveryDepthAtTheRendersDepth) {
  vigra::BasicImage<Rgb16> p16(2, 1);
  p16(0, 0) = Rgb16(65535, 32768, 128);
  p16(1, 0) = Rgb16(129, 0, 32767);
  WriteImage(p16, files.file("p16.png"));
  vigra::BasicImage<Rgb8> p8(1, 1, Rgb8(255, 1, 0));
  WriteImage(p8, files.file("p8.png"));
  vigra::BasicImage<Rgb32> p32(1, 1, Rgb32(4294967295u, 2147483648u, 65537u));
  WriteImage(p32, files.file("p32.tif"));
  std::vector<SourceImage> images{PhotoRecord(files.file("p16.png")),
                                  PhotoRecord(files.file("p8.png")),
                                  PhotoRecord(files.file("p32.tif"))};
  ASSERT_EQ(images[0].BitDepth, 16);
  ASSERT_EQ(images[2].BitDepth, 32);
  std::vector<int32_t> flags{7, 7, 7, 7};
  const auto r8 = velquin::BuildRenderImages8(images, {}, &flags);
  EXPECT_EQ(flags, (std::vector<int32_t>{0, 0, 0}));
  ASSERT_EQ(r8.size(), 3u);
  EXPECT_EQ(r8[0].image.PixelRef(0, 0), Rgb8(255, 128, 0));
  EXPECT_EQ(r8[0].image.PixelRef(1, 0), Rgb8(1, 0, 127));
  EXPECT_EQ(r8[1].image.PixelRef(0, 0), Rgb8(255, 1, 0));
  EXPECT_EQ(r8[2].image.PixelRef(0, 0), Rgb8(255, 128, 0));
  for (const auto& r : r8) EXPECT_EQ(r.alpha.width(), 1) << "no alpha";
  const auto r16 = velquin::BuildRenderImages16(images, {}, nullptr);
  EXPECT_EQ(r16[0].image.PixelRef(0, 0), Rgb16(65535, 32768, 128));
  EXPECT_EQ(r16[1].image.PixelRef(0, 0), Rgb16(65535, 257, 0));
  EXPECT_EQ(r16[2].image.PixelRef(0, 0), Rgb16(65535, 32768, 1));

  images[1].BitDepth = 12;
  EXPECT_EQ(ThrownBy([&] { velquin::BuildRenderImages8(images, {}, nullptr); }), "bit error");
}

// A circular fisheye becomes the square around its circle: no alpha when the square lies in
// the photo; an alpha when it reaches past an edge, whose usable part starts three columns
// into the copied part (the edge moved two inwards, then strictly inside).
TEST_F(RenderInputs, FisheyeSquaresAndTheirAlpha) {
  const auto photo = Pattern<vigra::UInt8>(300, 200, 1);
  WriteImage(photo, files.file("fish.png"));
  SourceImage inside = PhotoRecord(files.file("fish.png"), 0);
  inside.Info.Center_X = 150;
  inside.Info.Center_Y = 100;
  inside.Info.Radius = 80;
  SourceImage left = inside;
  left.Info.Center_X = 50;
  SourceImage drum = inside;
  drum.Info.Type = 1;
  const auto r = velquin::BuildRenderImages8({inside, left, drum}, {}, nullptr);
  ASSERT_EQ(r[0].image.width(), 160);
  ASSERT_EQ(r[0].image.height(), 160);
  EXPECT_EQ(r[0].alpha.width(), 1);
  EXPECT_EQ(r[2].alpha.width(), 1) << "drum fisheyes are cut the same way";
  EXPECT_EQ(r[0].image.PixelRef(0, 0), photo(70, 20));
  EXPECT_EQ(r[0].image.PixelRef(159, 159), photo(229, 179));

  const auto& a = r[1].alpha;
  ASSERT_EQ(a.width(), 160);
  ASSERT_EQ(a.height(), 160);
  EXPECT_EQ(r[1].image.PixelRef(30, 5), photo(0, 25)) << "the photo's first column at 30";
  EXPECT_EQ(a.PixelRef(32, 80), 255);
  EXPECT_EQ(a.PixelRef(33, 80), 0) << "first usable column: left + 3";
  EXPECT_EQ(a.PixelRef(33, 0), 255) << "the outermost row is excluded";
  EXPECT_EQ(a.PixelRef(33, 1), 0);
  EXPECT_EQ(a.PixelRef(10, 80), 255) << "beyond the photo";

  SourceImage none = inside;
  none.Info.Radius = 0;
  EXPECT_EQ(ThrownBy([&] { velquin::BuildRenderImages8({none}, {}, nullptr); }),
            "image circle error");
}

// The edited mask excludes what the user painted pure white; blue and every other colour are
// ignored. The flag list says which photo's alpha came from a mask.
TEST_F(RenderInputs, EditedMaskWhiteExcludesBlueDoesNot) {
  WriteImage(Pattern<vigra::UInt8>(40, 30, 3), files.file("m.png"));
  WriteImage(Pattern<vigra::UInt8>(40, 30, 2), files.file("plain.png"));
  const SourceImage masked = PhotoRecord(files.file("m.png"));
  wxImage paint(20, 10);
  paint.SetAlpha();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool white = x < 10;
      paint.SetRGB(x, y, white ? 255 : 0, white ? 255 : 0, 255);
      paint.SetAlpha(x, y, 255);
    }
  paint.SetRGB(3, 3, 255, 255, 254);  // almost white is not white
  masked.SetMask(paint, 5, 8);
  ASSERT_TRUE(masked.HasMask());
  const SourceImage plain = PhotoRecord(files.file("plain.png"));

  std::vector<int32_t> flags;
  const auto r8 = velquin::BuildRenderImages8({masked, plain}, {}, &flags);
  EXPECT_EQ(flags, (std::vector<int32_t>{1, 0}));
  const auto& a = r8[0].alpha;
  ASSERT_EQ(a.width(), 40);
  ASSERT_EQ(a.height(), 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool white = x >= 5 && x < 15 && y >= 8 && y < 18 && !(x == 8 && y == 11);
      ASSERT_EQ(a.PixelRef(x, y), white ? 255 : 0) << x << "," << y;
    }
  EXPECT_EQ(r8[1].alpha.width(), 1);
  const auto r16 = velquin::BuildRenderImages16({masked}, {}, nullptr);
  EXPECT_EQ(r16[0].alpha.PixelRef(5, 8), 65535);
  EXPECT_EQ(r16[0].alpha.PixelRef(15, 8), 0);
}

// With a drum fisheye as the first photo every record asks for its alpha; otherwise only the
// photos with an edited mask do.
TEST_F(RenderInputs, UseMaskFlagsOfTheRecords) {
  WriteImage(Pattern<vigra::UInt8>(8, 6, 3), files.file("a.png"));
  WriteImage(Pattern<vigra::UInt8>(8, 6, 5), files.file("b.png"));
  SourceImage a = PhotoRecord(files.file("a.png")), b = PhotoRecord(files.file("b.png"));
  b.SetMask(wxImage(2, 2), 0, 0);
  ImageParam p;
  p.Yaw = 12;
  const auto normal = velquin::BuildImageRenderParams({a, b}, {p, p});
  EXPECT_FALSE(normal[0].B_Use_Mask);
  EXPECT_TRUE(normal[1].B_Use_Mask);
  EXPECT_EQ(normal[0].Yaw, 12);
  a.Info.Type = 1;
  const auto drum = velquin::BuildImageRenderParams({a, b}, {p, p});
  EXPECT_TRUE(drum[0].B_Use_Mask);
  EXPECT_TRUE(drum[1].B_Use_Mask);
  EXPECT_EQ(ThrownBy([&] { velquin::BuildImageRenderParams({}, {}); }), "no stitch image");
  EXPECT_EQ(ThrownBy([&] { velquin::BuildImageRenderParams({a, b}, {p}); }),
            "image num and param num is not the same");
}

// A shift record whose source, destination and final cameras are one camera gives the photo
// back (within one level of rounding) where the final camera looks below the panorama's tenth
// row under the horizon; a camera looking up gives nothing: black and excluded.
TEST(ShiftReprojection, OneCameraGivesThePhotoBack) {
  for (const float pitch : {-70.0f, 70.0f}) {
    const ImageRenderParams cam = VQ::Test::RectilinearPhoto(30, pitch, 60, 120, 90);
    RenderImage8 image;
    image.image = VQ::Test::Exec::MakeScenePhoto<vigra::UInt8>(cam).image;
    image.alpha.Resize(120, 90, vigra::UInt8(0));
    image.alpha.PixelRef(60, 45) = 255;
    ShiftParam s;
    s.src_img_type = 3;
    s.src_opt_hfov = s.dst_opt_hfov = 60;
    s.src_opt_y = s.dst_opt_y = s.fin_opt_y = 30;
    s.src_opt_p = s.dst_opt_p = s.fin_opt_p = pitch;
    s.dst_opt_pano_w = 3600;
    s.dst_opt_pano_h = 1800;
    s.dst_img_w = 120;
    s.dst_img_h = 90;
    vigra::BasicImage<Rgb8> rgb;
    vigra::BasicImage<vigra::UInt8> alpha;
    velquin::ReprojectShiftImage8(image, s, rgb, alpha);
    ASSERT_EQ(rgb.width(), 120);
    ASSERT_EQ(alpha.width(), 120);
    long compared = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) {
        if (pitch > 0) {
          ASSERT_EQ(rgb(x, y), Rgb8(0, 0, 0)) << x << "," << y;
          ASSERT_EQ(alpha(x, y), 255);
          continue;
        }
        if (alpha(x, y) == 255 && !(x == 60 && y == 45)) continue;  // no source pixel
        const Rgb8 want = image.image.PixelRef(x, y);
        for (int c = 0; c < 3; ++c) ASSERT_LE(std::abs(rgb(x, y)[c] - want[c]), 1) << x << "," << y;
        ++compared;
      }
    if (pitch < 0) {
      EXPECT_GT(compared, 120 * 90 * 9 / 10);
      EXPECT_EQ(alpha(60, 45), 255) << "the source alpha comes along";
    }
    // Without an alpha there is none afterwards either.
    image.alpha.Resize(1, 1, vigra::UInt8(0));
    velquin::ReprojectShiftImage8(image, s, rgb, alpha);
    EXPECT_EQ(alpha.width(), 1);
  }
}

}  // namespace
