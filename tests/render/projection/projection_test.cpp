// Photo projection into a panorama window, against a per-pixel reference built here from the
// camera model's mapping and the bilinear sampler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/projection/photo_mapping.h"
#include "render/projection/projection.h"
#include "render/projection/sampler.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test;
using namespace VQ::Test::RenderCpu;

template <class X>
struct Id {
  using type = X;
};

struct Gains {
  float r = 1.0f, g = 1.0f, b = 1.0f;
};

// The slow, obvious form: every window pixel through PanoToImage, the circle and bounds tests,
// the exclusion mask at the nearest photo pixel, then the sampler.
template <class T>
void ReferenceProjection(const RgbImg<T>& photo, const typename Id<MaskImg<T>>::type* exclusion, RgbImg<T>& dest,
                         MaskImg<T>& destMask, const ProjParams& proj, const ImageParams& params,
                         const CropInfo& crop, int ox, int oy, Gains g) {
  const T full = VQ::Render::FullValue<T>();
  for (int j = 0; j < dest.height(); ++j)
    for (int i = 0; i < dest.width(); ++i) {
      const double X = (crop.left + ox + i) - (crop.pano_width * 0.5 - 0.5);
      const double Y = (crop.top + oy + j) - (crop.pano_height * 0.5 - 0.5);
      double u, v;
      if (!proj.PanoToImage(X, Y, u, v, true)) continue;
      if ((params.type == 0 || params.type == 1) && !(u * u + v * v < params.circle_radius2))
        continue;
      u += params.circle_cx;
      v += params.circle_cy;
      if (u < 0 || v < 0 || u > params.width - 1.0 || v > params.height - 1.0) continue;
      if (exclusion && (*exclusion)(int(std::floor(u + 0.5)), int(std::floor(v + 0.5))) == full)
        continue;
      destMask(ox + i, oy + j) = full;
      dest(i, j) = SampleBilinearRGB(vigra::srcImageRange(photo), u, v, g.r, g.g, g.b);
    }
}

template <class T>
void Project(const RgbImg<T>& photo, const typename Id<MaskImg<T>>::type* exclusion, RgbImg<T>& dest,
             MaskImg<T>& destMask, const ProjParams& proj, const ImageParams& params,
             const ImageParams& pano, const CropInfo& crop, int ox, int oy, Gains g) {
  const MaskImg<T> none(1, 1);
  ProjectPhotoToWindow(vigra::srcImageRange(photo), vigra::maskImage(exclusion ? *exclusion : none),
                       vigra::destImageRange(dest), vigra::destImage(destMask), proj, params, pano,
                       crop, ox, oy, exclusion != nullptr, g.r, g.g, g.b);
}

// Photos of several sizes, orientations and lenses seen from one panorama.
struct PhotoCase {
  const char* name;
  int32_t type;
  int w, h;
  double hfov, yaw, pitch, roll;
};
const PhotoCase kPhotos[] = {
    {"Landscape", 3, 320, 240, 70.0, 10.0, 5.0, 0.0},
    {"Portrait", 3, 240, 320, 50.0, -40.0, -10.0, 0.0},
    {"RolledQuarterTurn", 3, 300, 200, 60.0, 100.0, 20.0, 90.0},
    {"WideStrip", 3, 400, 90, 80.0, 170.0, 0.0, 3.0},  // reaches over the 180 degree seam
    {"CircularFisheye", 0, 260, 260, 180.0, -120.0, 30.0, 0.0},
    {"DrumFisheye", 1, 300, 220, 160.0, 60.0, -50.0, 10.0},
};

ImageParams PhotoParams(const PhotoCase& c) {
  return MakePhoto(c.type, static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), c.hfov, c.yaw,
                   c.pitch, c.roll);
}

template <class T>
class ProjectionT : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(ProjectionT, SampleTypes);

TYPED_TEST(ProjectionT, EveryPhotoEqualsTheReferenceInAWholeWindow) {
  using T = TypeParam;
  const ImageParams pano = MakeSphere(720, 360);
  const CropInfo crop = WholeWindow(pano);
  int seed = 0;
  for (const auto& c : kPhotos) {
    SCOPED_TRACE(c.name);
    const ImageParams params = PhotoParams(c);
    const ProjParams proj = PanoToPhoto(pano, params);
    const auto photo = MakePhotoImage<T>(c.w, c.h, ++seed);
    RgbImg<T> got(720, 360), want(720, 360);
    MaskImg<T> gotMask(720, 360, T(0)), wantMask(720, 360, T(0));
    const Gains g{1.0f, 1.0f, 1.0f};
    Project(photo, nullptr, got, gotMask, proj, params, pano, crop, 0, 0, g);
    ReferenceProjection(photo, nullptr, want, wantMask, proj, params, crop, 0, 0, g);
    EXPECT_TRUE(SameImage(gotMask, wantMask));
    EXPECT_TRUE(SameImage(got, want));
    EXPECT_GT(CountValue(gotMask, VQ::Render::FullValue<T>()), 1000) << "the photo is seen";
  }
}

TYPED_TEST(ProjectionT, CroppedWindowAtAnOffsetWithGainsAndExclusion) {
  using T = TypeParam;
  const ImageParams pano = MakeSphere(720, 360);
  const CropInfo crop{400, 200, 720, 360, 150, 60};  // output window inside the panorama
  const ImageParams params = MakePhoto(3, 300, 220, 75.0, -15.0, 10.0, 5.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const auto photo = MakePhotoImage<T>(300, 220, 3);
  const auto exclusion = MakeBoxMask<T>(300, 220, 100, 50, 180, 120);
  // The window is the part of the output from (ox, oy) on; the mask spans the output.
  const int ox = 40, oy = 25;
  RgbImg<T> got(300, 150), want(300, 150);
  MaskImg<T> gotMask(400, 200, T(0)), wantMask(400, 200, T(0));
  const Gains g{1.25f, 0.8f, 1.5f};
  Project(photo, &exclusion, got, gotMask, proj, params, pano, crop, ox, oy, g);
  ReferenceProjection(photo, &exclusion, want, wantMask, proj, params, crop, ox, oy, g);
  EXPECT_TRUE(SameImage(gotMask, wantMask));
  EXPECT_TRUE(SameImage(got, want));
  // Outside the window the mask stays untouched.
  for (int y = 0; y < oy; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(gotMask(x, y), 0);
}

// At flagged box pixels the projection reads only the photo pixels PhotoRectOfBox names: a photo
// and exclusion mask spoilt outside that rect project the same. Boxes over the seam, flags
// from one pixel to the whole box, every lens.
TYPED_TEST(ProjectionT, FlaggedPixelsReadOnlyThePhotoRectTheyName) {
  using T = TypeParam;
  const T full = VQ::Render::FullValue<T>();
  const ImageParams pano = MakeSphere(720, 360);
  const CropInfo crop = WholeWindow(pano);
  // Columns 560 .. 719 and 0 .. 199 (over the seam), rows 60 .. 299.
  std::vector<int> columns;
  for (int c = 560; c < 720 + 200; ++c) columns.push_back(c % 720);
  const int bw = static_cast<int>(columns.size()), bh = 240, firstRow = 60;
  struct Flags {
    const char* name;
    int step;  // every step-th pixel of the box in both directions, 0 for the middle one only
  };
  const Flags kFlags[] = {{"OnePixel", 0}, {"Sparse", 37}, {"Every", 1}};
  int seed = 10;
  for (const auto& c : kPhotos) {
    const ImageParams params = PhotoParams(c);
    const ProjParams proj = PanoToPhoto(pano, params);
    const auto photo = MakePhotoImage<T>(c.w, c.h, ++seed);
    const auto exclusion = MakeBoxMask<T>(c.w, c.h, c.w / 3, c.h / 4, c.w / 2, c.h / 2);
    for (const Flags& f : kFlags) {
      SCOPED_TRACE(std::string(c.name) + ", " + f.name);
      std::vector<char> where(static_cast<std::size_t>(bw) * bh, 0);
      for (int j = 0; j < bh; ++j)
        for (int i = 0; i < bw; ++i)
          where[static_cast<std::size_t>(j) * bw + i] =
              f.step == 0 ? (i == bw / 2 && j == bh / 2) : (i % f.step == 0 && j % f.step == 0);
      const IntRect rect =
          PhotoRectOfBox<T>(c.w, c.h, columns, bh, firstRow, proj, params, pano, crop, where);
      auto spoilt = photo;
      auto spoiltExclusion = exclusion;
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          if (x < rect.x0 || x > rect.x1 || y < rect.y0 || y > rect.y1) {
            spoilt(x, y) = vigra::RGBValue<T>(full, T(0), full);
            spoiltExclusion(x, y) = full;
          }
      auto project = [&](const RgbImg<T>& image, const MaskImg<T>& mask, RgbImg<T>& out,
                         MaskImg<T>& outMask) {
        ProjectPhotoToBox<T>(image.upperLeft(), image.lowerRight(), mask.upperLeft(), out,
                             outMask, columns, firstRow, proj, params, pano, crop, true, 1.2f,
                             1.0f, 0.9f, &where);
      };
      RgbImg<T> got(bw, bh), want(bw, bh);
      MaskImg<T> gotMask(bw, bh, T(0)), wantMask(bw, bh, T(0));
      project(photo, exclusion, want, wantMask);
      project(spoilt, spoiltExclusion, got, gotMask);
      EXPECT_TRUE(SameImage(gotMask, wantMask));
      EXPECT_TRUE(SameImage(got, want));
      const long covered = CountValue(wantMask, full);
      if (covered == 0) {
        EXPECT_LT(rect.x1, rect.x0) << "a rect for no sample";
        continue;
      }
      // The one pixel reads one bilinear cell.
      if (f.step == 0) {
        EXPECT_LE(rect.x1 - rect.x0, 1);
        EXPECT_LE(rect.y1 - rect.y0, 1);
      }
    }
  }
}

TYPED_TEST(ProjectionT, ExcludedPixelsKeepTheirValuesAndTheFlagGatesTheMask) {
  using T = TypeParam;
  const ImageParams pano = MakeSphere(720, 360);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 200, 200, 60.0, 0.0, 0.0, 0.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const auto photo = MakePhotoImage<T>(200, 200, 5);
  const auto allExcluded = MakeBoxMask<T>(200, 200, 0, 0, 199, 199);
  const vigra::RGBValue<T> marker(T(7), T(8), T(9));
  RgbImg<T> img(720, 360, marker);
  MaskImg<T> mask(720, 360, T(3));
  ProjectPhotoToWindow(vigra::srcImageRange(photo), vigra::maskImage(allExcluded),
                       vigra::destImageRange(img), vigra::destImage(mask), proj, params, pano, crop,
                       0, 0, true, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(CountValue(mask, T(3)), 720L * 360) << "a fully excluded photo writes nothing";
  EXPECT_EQ(CountValue(img, marker), 720L * 360);
  // With the flag clear the same mask is not read.
  ProjectPhotoToWindow(vigra::srcImageRange(photo), vigra::maskImage(allExcluded),
                       vigra::destImageRange(img), vigra::destImage(mask), proj, params, pano, crop,
                       0, 0, false, 1.0f, 1.0f, 1.0f);
  EXPECT_GT(CountValue(mask, VQ::Render::FullValue<T>()), 1000);
}

// Exact positions: with the camera looking at the panorama centre and the centre offset moved,
// the centre pixel (odd panorama width) maps exactly onto a chosen photo column.
struct EdgeCase {
  const char* name;
  double centreX;  // photo x of the panorama centre direction
  bool covered;
};
const EdgeCase kEdges[] = {
    {"OnLastColumn", 99.0, true},
    {"JustPastLastColumn", 99.0 + 1e-9, false},
    {"OnFirstColumn", 0.0, true},
    {"JustBeforeFirstColumn", -1e-9, false},
};
class ProjectionEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ProjectionEdge, InclusivePhotoBounds) {
  const auto& c = GetParam();
  const ImageParams pano = MakeSphere(721, 361);
  const CropInfo crop = WholeWindow(pano);
  ImageParams params = MakePhoto(3, 100, 80, 60.0, 0.0, 0.0, 0.0);
  params.SetCircleCentre(c.centreX, 40.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const auto photo = MakePhotoImage<vigra::UInt8>(100, 80, 1);
  RgbImg<vigra::UInt8> img(721, 361);
  MaskImg<vigra::UInt8> mask(721, 361, vigra::UInt8(0));
  Project(photo, nullptr, img, mask, proj, params, pano, crop, 0, 0, Gains{});
  double u, v;
  ASSERT_TRUE(proj.PanoToImage(0.0, 0.0, u, v, true));
  ASSERT_EQ(u, 0.0) << "the centre direction maps exactly onto the photo centre";
  EXPECT_EQ(mask(360, 180) == 255, c.covered);
}
INSTANTIATE_TEST_SUITE_P(All, ProjectionEdge, ::testing::ValuesIn(kEdges),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Projection, PointOnTheImageCircleIsNotCovered) {
  const ImageParams pano = MakeSphere(721, 361);
  const CropInfo crop = WholeWindow(pano);
  ImageParams params = MakePhoto(0, 100, 100, 180.0, 0.0, 0.0, 0.0);
  const auto photo = MakePhotoImage<vigra::UInt8>(100, 100, 1);
  for (double r2 : {0.0, 1e-12}) {
    params.SetCircleRadius2(r2);  // the centre direction lies at radius 0
    const ProjParams proj = PanoToPhoto(pano, params);
    RgbImg<vigra::UInt8> img(721, 361);
    MaskImg<vigra::UInt8> mask(721, 361, vigra::UInt8(0));
    Project(photo, nullptr, img, mask, proj, params, pano, crop, 0, 0, Gains{});
    EXPECT_EQ(mask(360, 180) == 255, r2 > 0.0) << "radius^2 " << r2;
  }
}

TEST(Projection, CoverageMaskLeavesOutTheFisheyeRim) {
  using T = vigra::UInt16;
  const ImageParams pano = MakeSphere(720, 360);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(0, 300, 300, 180.0, 30.0, -20.0, 0.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const auto photo = MakePhotoImage<T>(300, 300, 2);
  RgbImg<T> img(720, 360);
  MaskImg<T> windowMask(720, 360, T(0)), coverage(720, 360, T(0));
  Project(photo, nullptr, img, windowMask, proj, params, pano, crop, 0, 0, Gains{});
  ProjectCoverageMask(vigra::destImageRange(coverage), proj, params, crop, 0, 0);
  long rim = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 720; ++x) {
      double u, v;
      const bool mapped = proj.PanoToImage(x - 359.5, y - 179.5, u, v, true);
      const float ratio = mapped ? static_cast<float>(std::sqrt((u * u + v * v) /
                                                                params.circle_radius2))
                                 : 2.0f;
      const bool inWindow = windowMask(x, y) != 0;
      ASSERT_EQ(coverage(x, y) != 0, inWindow && ratio <= 0.95f) << x << "," << y;
      rim += inWindow && ratio > 0.95f;
    }
  EXPECT_GT(rim, 100) << "the rim between 0.95 and 1.0 of the radius is projected";
}

TEST(Projection, OutputDoesNotDependOnThreadCount) {
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(900, 450);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 500, 400, 90.0, 20.0, 15.0, -5.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const auto photo = MakePhotoImage<T>(500, 400, 4);
  RgbImg<T> one(900, 450), eight(900, 450);
  MaskImg<T> oneMask(900, 450, T(0)), eightMask(900, 450, T(0));
  {
    ThreadCountScope threads(1);
    Project(photo, nullptr, one, oneMask, proj, params, pano, crop, 0, 0, Gains{1.1f, 1, 0.9f});
  }
  {
    ThreadCountScope threads(8);
    Project(photo, nullptr, eight, eightMask, proj, params, pano, crop, 0, 0, Gains{1.1f, 1, 0.9f});
  }
  EXPECT_TRUE(SameImage(one, eight));
  EXPECT_TRUE(SameImage(oneMask, eightMask));
}

TEST(Projection, PhotoRangeSmallerThanItsDescriptionIsRefused) {
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(720, 360);
  const CropInfo crop = WholeWindow(pano);
  const ImageParams params = MakePhoto(3, 320, 240, 70.0, 0.0, 0.0, 0.0);
  const ProjParams proj = PanoToPhoto(pano, params);
  const auto small = MakePhotoImage<T>(240, 320, 1);  // the other orientation's buffer
  RgbImg<T> img(720, 360);
  MaskImg<T> mask(720, 360, T(0));
  try {
    Project(small, nullptr, img, mask, proj, params, pano, crop, 0, 0, Gains{});
    FAIL() << "no exception";
  } catch (const vigra::PreconditionViolation& e) {
    EXPECT_NE(std::string(e.what()).find("srcImageRange(): ROI rectangle outside image."),
              std::string::npos);
  }
  EXPECT_EQ(CountValue(mask, T(0)), 720L * 360) << "nothing written";
}

TEST(Projection, TurnedSecondMappingOnlyFillsWhatThePhotoSees) {
  // With the description's first field set the half-turned mapping is tried for pixels the
  // first misses; for an untilted photo both see the same directions, so each written pixel
  // equals the reference sample of one of the two mappings.
  using T = vigra::UInt8;
  const ImageParams pano = MakeSphere(720, 360);
  const CropInfo crop = WholeWindow(pano);
  ImageParams params = MakePhoto(3, 320, 240, 70.0, 175.0, 0.0, 0.0);
  params.tilt_enabled = 1;
  const ProjParams proj = PanoToPhoto(pano, params);
  const auto photo = MakePhotoImage<T>(320, 240, 6);
  RgbImg<T> got(720, 360), want(720, 360);
  MaskImg<T> gotMask(720, 360, T(0)), wantMask(720, 360, T(0));
  Project(photo, nullptr, got, gotMask, proj, params, pano, crop, 0, 0, Gains{});
  ImageParams plain = params;
  plain.tilt_enabled = 0;
  ReferenceProjection(photo, nullptr, want, wantMask, PanoToPhoto(pano, plain), plain, crop, 0, 0,
                      Gains{});
  long extra = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 720; ++x) {
      if (wantMask(x, y)) {
        ASSERT_EQ(gotMask(x, y), 255) << x << "," << y;
        ASSERT_EQ(got(x, y), want(x, y)) << x << "," << y;
      } else {
        extra += gotMask(x, y) != 0;
      }
    }
  // Rounding at the photo border may add a pixel or two, never a second copy of the photo.
  EXPECT_LT(extra, 20);
}


// A row's columns mapped together give what one column at a time gives, to the bit: lens
// distortion, shifted centres, the half-turned second mapping, a photo looking at a pole,
// directions within 1e-8 of the axis, behind the camera and past the photo's edges, and lenses
// the vector form leaves to the scalar one.
TEST(Projection, ColumnsMappedTogetherAreThoseMappedOneByOne) {
  struct SpanCase {
    const char* name;
    int32_t type;
    double hfov, yaw, pitch, roll;
    bool radial, shifted, halfTurn;
  };
  const SpanCase cases[] = {
      {"Plain", 3, 70.0, 10.0, 5.0, 0.0, false, false, false},
      {"Distorted", 3, 95.0, -40.0, -10.0, 12.0, true, false, false},
      {"DistortedShifted", 3, 60.0, 100.0, 20.0, 90.0, true, true, false},
      {"HalfTurn", 3, 70.0, 175.0, 0.0, 0.0, true, false, true},
      {"NearTheAxis", 3, 50.0, 0.0, 0.0, 0.0, true, false, false},
      {"AtTheZenith", 3, 120.0, 0.0, 90.0, 0.0, true, false, false},
      {"Fisheye", 0, 180.0, -120.0, 30.0, 0.0, false, false, false},
  };
  const ImageParams pano = MakeSphere(721, 361);  // odd: a column and a row on the axes
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    ImageParams photo = MakePhoto(c.type, 320, 240, c.hfov, c.yaw, c.pitch, c.roll);
    if (c.radial) {
      const double k[4] = {1.02, -0.03, 0.05, -0.04};
      photo.SetRadial(k, 4);
    }
    if (c.shifted) photo.SetShift(7.25, -3.5);
    photo.tilt_enabled = c.halfTurn ? 1 : 0;
    const ProjParams proj = PanoToPhoto(pano, photo);
    // Columns and rows a pixel apart, and a window of a millionth of one around the centre,
    // where directions come within 1e-8 of the axis.
    const double pitch = c.type == 3 && !c.halfTurn && c.pitch == 0.0 ? 1e-6 : 1.0;
    const int w = 721;
    const VQ::Render::detail::WindowMapping map(proj, photo, pano, w,
                                                [&](int i) { return (i - 360.0) * pitch; });
    long mapped = 0;
    for (int y = 0; y < 361; ++y) {
      const auto row = map.MakeRow((y - 180.0) * pitch);
      for (int first : {0, 3}) {
        const int n = w - first - (first ? 2 : 0);  // every tail length of the lanes
        std::vector<double> u(static_cast<std::size_t>(n)), v(u.size());
        std::vector<unsigned char> state(u.size());
        map.MapSpan(row, first, n, u.data(), v.data(), state.data());
        for (int k = 0; k < n; ++k) {
          double su = 0, sv = 0;
          const bool one = map.Map(row, first + k, su, sv);
          ASSERT_EQ(state[k], one ? VQ::Render::detail::kMapped : VQ::Render::detail::kOutside)
              << "row " << y << " column " << first + k;
          if (!one) continue;
          ++mapped;
          ASSERT_EQ(std::memcmp(&u[k], &su, sizeof su), 0) << "row " << y << " col " << first + k;
          ASSERT_EQ(std::memcmp(&v[k], &sv, sizeof sv), 0) << "row " << y << " col " << first + k;
        }
      }
    }
    EXPECT_GT(mapped, 5000) << "the photo is seen";
    if (pitch < 1.0) {
      EXPECT_EQ(mapped, 361L * (721 + 716)) << "the whole window is seen";
    }
  }

  // Photo centres that put one column of a row exactly on the photo's first, then its last
  // column: both bounds are inclusive.
  ImageParams photo = MakePhoto(3, 320, 240, 70.0, 10.0, 5.0, 0.0);
  const ProjParams proj = PanoToPhoto(pano, photo);
  const double X = 37.0, Y = 11.0;
  double ru = 0, rv = 0;
  ASSERT_TRUE(proj.PanoToImage(X, Y, ru, rv, true));
  for (const double edge : {0.0, 319.0}) {
    double cx = edge - ru;
    while (ru + cx < edge) cx = std::nextafter(cx, 1e9);
    while (ru + cx > edge) cx = std::nextafter(cx, -1e9);
    ASSERT_EQ(ru + cx, edge);
    photo.SetCircleCentre(cx, 120.0 - rv);
    const VQ::Render::detail::WindowMapping map(proj, photo, pano, 9,
                                                [&](int i) { return X - 4.0 + i; });
    double u[9], v[9];
    unsigned char state[9];
    map.MapSpan(map.MakeRow(Y), 0, 9, u, v, state);
    EXPECT_EQ(state[4], VQ::Render::detail::kMapped) << "on column " << edge;
    EXPECT_EQ(u[4], edge);
  }
}

}  // namespace
