// The output sizes proposed for each projection type, and the inputs they refuse.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "velquin/production/cube/pano_sizes.h"

namespace {

struct BestSizeCase {
  const char* name;
  int type;
  double width0, hfov0;     // the first photo
  double roi, top, bottom;  // the optimiser's range (the cylinder's only)
  int width, height;
};

// One 4000-pixel photo of 90 degrees: a full circle of 16000 pixels.
const BestSizeCase kBest[] = {
    {"sphere", 0, 4000, 90, 0, 0, 0, 16000, 8000},
    {"cube_strip", 1, 4000, 90, 0, 0, 0, 30558, 5093},
    {"little_planet", 3, 4000, 90, 0, 0, 0, 8000, 8000},
    // N = int(1000 x 360 / 70 + 0.5) = 5143, rounded up to 5150.
    {"sphere_rounded_up", 0, 1000, 70, 0, 0, 0, 5150, 2575},
    {"cylinder_45_degrees", 2, 4000, 90, 360, 45, 135, 16000, 5092},
    {"cylinder_off_centre", 2, 4000, 90, 180, 30, 120, 8000, 5881},
    // 10 and 170 degrees from the zenith are held at 80 from the horizon: the whole height.
    {"cylinder_held_at_80", 2, 4000, 90, 360, 5, 175, 16000, 28884},
};

void PrintTo(const BestSizeCase& c, std::ostream* os) { *os << c.name; }

class GetBestSizeTable : public ::testing::TestWithParam<BestSizeCase> {};

TEST_P(GetBestSizeTable, Size) {
  const BestSizeCase& c = GetParam();
  std::vector<SourceImage> images(2);
  std::vector<ImageParam> params(2);
  params[0].Width = static_cast<int32_t>(c.width0);
  params[0].Hfov = c.hfov0;
  params[1].Width = 17;  // only the first photo counts
  params[1].Hfov = 3;
  OptimizerParams o;
  o.sph_roi_hfov = c.roi;
  o.sph_pano_vfov_top = c.top;
  o.sph_pano_vfov_bottom = c.bottom;
  int w = -1, h = -1;
  velquin::GetBestSize(images, params, o, c.type, w, h);
  EXPECT_EQ(w, c.width);
  EXPECT_EQ(h, c.height);
}

INSTANTIATE_TEST_SUITE_P(All, GetBestSizeTable, ::testing::ValuesIn(kBest),
                         [](const auto& info) { return std::string(info.param.name); });

std::string BestSizeError(std::size_t images, std::size_t params, int type, int width,
                          double hfov, double roi = 90) {
  std::vector<SourceImage> i(images);
  std::vector<ImageParam> p(params);
  if (!p.empty()) {
    p[0].Width = width;
    p[0].Hfov = hfov;
  }
  OptimizerParams o;
  o.sph_roi_hfov = roi;
  o.sph_pano_vfov_top = 45;
  o.sph_pano_vfov_bottom = 135;
  int w = 0, h = 0;
  try {
    velquin::GetBestSize(i, p, o, type, w, h);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// Lists of different or no length, a zero width, field of view or range, and a size beyond
// the int range give the size error; a type outside 0..3 its own, after the list check.
TEST(GetBestSize, RefusedInputs) {
  EXPECT_EQ(BestSizeError(2, 1, 0, 4000, 90), "GetBestSize error");
  EXPECT_EQ(BestSizeError(0, 0, 0, 4000, 90), "GetBestSize error");
  EXPECT_EQ(BestSizeError(0, 0, 7, 4000, 90), "GetBestSize error");
  EXPECT_EQ(BestSizeError(1, 1, 4, 4000, 90), "pano type is not support");
  EXPECT_EQ(BestSizeError(1, 1, -1, 4000, 90), "pano type is not support");
  for (int type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(BestSizeError(1, 1, type, 0, 90), "GetBestSize error");
    EXPECT_EQ(BestSizeError(1, 1, type, 4000, 0), "GetBestSize error");
    EXPECT_EQ(BestSizeError(1, 1, type, 4000, 1e-9), "GetBestSize error");
  }
  EXPECT_EQ(BestSizeError(1, 1, 2, 4000, 90, 0), "GetBestSize error");
  EXPECT_EQ(BestSizeError(1, 1, 0, 4000, 90, 0), "");  // the range is the cylinder's only
}

TEST(GetDefaultPanoSize, Table) {
  struct Case {
    int type, w0, h0, w, h;
  };
  const Case cases[] = {
      {1, 100, 100, 6144, 1024},
      {3, 100, 100, 2048, 2048},
      {0, 100, 100, 4096, 2048},
      {7, 100, 100, 4096, 2048},
      {2, 10000, 2000, 6324, 1264},
      // 10^10 pixels: the product needs 64 bits.
      {2, 100000, 100000, 2828, 2828},
      {2, 0, 500, 0, 500},  // no pixels: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.w0 << "x" << c.h0);
    int w = -1, h = -1;
    velquin::GetDefaultPanoSize(c.type, c.w0, c.h0, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

}  // namespace
