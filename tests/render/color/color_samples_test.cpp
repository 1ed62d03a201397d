/*
 * Checks the two RANSAC filters for colour samples, one fitting a ratio and one a line, and then
 * the sampling of the overlap between two photos. The filter tests plant samples around a known
 * model and use the x field as a tag to see which survive. The sampling tests build a PairScene,
 * whose two panorama-sized images differ by a brightness factor. Its Run samples one rectangle,
 * leaving the filtered samples in the solver and their photo positions in a separate list. That
 * second list can be shorter, as a sample may lie outside a photo.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/color/color_samples.h"
#include "render/color/gain_solver.h"

namespace {

using VQ::Render::ColorCorrespondence;
using VQ::Render::ColorPairSource;
using VQ::Render::ColorSample;
using VQ::Render::FilterSamplesByLine;
using VQ::Render::FilterSamplesByRatio;
using VQ::Render::GainSolver;
using VQ::Render::SampleColorPair;

// The luminance weights add up to 1, so a grey sample has its own value as luminance, up to
// rounding, and tests can reason in plain levels. The tag travels in x, which the filters leave
// alone.
ColorSample Grey(float a, float b, int tag = 0) {
  ColorSample s;
  for (int c = 0; c < 3; ++c) {
    s.colorA[c] = a;
    s.colorB[c] = b;
  }
  s.x = tag;
  return s;
}

// The ratio filter's own luminance of a grey value.
float Luma(float v) { return 0.299f * v + 0.587f * v + 0.114f * v; }

// Inliers follow `model` within a small noise; outliers are pushed well away from it. The x
// field tags each sample so the test can tell which survived.
struct PlantedSet {
  std::vector<ColorSample> samples;
  std::vector<int> inlierTags;
};

// Model, noise and shift are given in 8-bit levels; the scale is applied only to the finished
// colours, so the same set serves 16 bits with a scale of 256. Inliers are made first and get the
// lowest tags, which leaves inlierTags in ascending order, ready to compare with SortedTags.
template <class Model>
PlantedSet Plant(int inliers, int outliers, float scale, float noise, float outlierShift,
                 uint32_t seed, Model model) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> base(20.0f, 200.0f), jitter(-noise, noise);
  std::uniform_int_distribution<int> where(0, inliers + outliers);
  PlantedSet set;
  int tag = 0;
  for (int i = 0; i < inliers + outliers; ++i) {
    const bool inlier = i < inliers;
    const float a = base(rng);
    const float b = model(a) + (inlier ? jitter(rng) : outlierShift);
    ColorSample s = Grey(a * scale, b * scale, tag);
    // Inserting at a random place mixes inliers with outliers, so that list position says nothing
    // about them. The remainder by size + 1 keeps the index between 0 and the end: the first
    // sample can only go to 0.
    set.samples.insert(set.samples.begin() + (where(rng) % (set.samples.size() + 1)), s);
    if (inlier) set.inlierTags.push_back(tag);
    ++tag;
  }
  return set;
}

std::vector<int> Tags(const std::vector<ColorSample>& s) {
  std::vector<int> t;
  for (const auto& x : s) t.push_back(x.x);
  return t;
}

std::vector<int> SortedTags(std::vector<ColorSample> s) {
  std::vector<int> t = Tags(s);
  std::sort(t.begin(), t.end());
  return t;
}

struct FilterCase {
  const char* name;
  bool line;
  int bits;
  float shift;  // outlier offset in 8-bit units
};
const FilterCase kFilters[] = {
    {"Ratio8", false, 8, 90.0f},    {"Ratio16", false, 16, 90.0f},
    {"RatioBelow8", false, 8, -70.0f}, {"Line8", true, 8, 45.0f},
    {"Line16", true, 16, -45.0f},
};

class PlantedInliers : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PlantedInliers, KeepsEveryInlierInOrderAndDropsTheOutliers) {
  const FilterCase& c = GetParam();
  // The 16-bit cases multiply noise, shift and colours by 256 alike, so they pass only if the
  // filter scales its threshold with the bit depth.
  const float scale = c.bits == 8 ? 1.0f : 256.0f;
  // Noise of 4 levels stays far inside the thresholds (40 and 20 levels at 8 bits).
  PlantedSet set =
      c.line ? Plant(300, 60, scale, 4.0f, c.shift, 3, [](float a) { return 0.8f * a + 15.0f; })
             : Plant(300, 60, scale, 4.0f, c.shift, 4, [](float a) { return 1.3f * a; });
  const std::vector<ColorSample> before = set.samples;
  const bool ok = c.line ? FilterSamplesByLine(set.samples, c.bits)
                         : FilterSamplesByRatio(set.samples, c.bits);
  ASSERT_TRUE(ok);
  EXPECT_EQ(SortedTags(set.samples), set.inlierTags);
  // Survivors keep their relative order.
  std::vector<int> expectedOrder;
  // Walks the list as it was before filtering, since the filter works in place and the original
  // order would be lost.
  for (const auto& s : before)
    if (std::find(set.inlierTags.begin(), set.inlierTags.end(), s.x) != set.inlierTags.end())
      expectedOrder.push_back(s.x);
  EXPECT_EQ(Tags(set.samples), expectedOrder);
}

INSTANTIATE_TEST_SUITE_P(Filters, PlantedInliers, ::testing::ValuesIn(kFilters),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RansacFilters, TrialCountAndEmptyInput) {
  EXPECT_EQ(VQ::Render::RansacTrialCount(), 1839);
  std::vector<ColorSample> none;
  // False is returned for an empty list. It does not signal that everything was filtered out:
  // tests below get true together with an emptied list.
  EXPECT_FALSE(FilterSamplesByRatio(none, 8));
  EXPECT_FALSE(FilterSamplesByLine(none, 16));
  std::vector<ColorSample> one{Grey(10, 20)};
  // Bit depths other than 8 and 16 are refused by an exception, not by the return value.
  EXPECT_THROW(FilterSamplesByRatio(one, 12), std::invalid_argument);
  EXPECT_THROW(FilterSamplesByLine(one, 0), std::invalid_argument);
}

// A sample with a grey first colour a whose second colour's residual against the ratio 2
// comes out as exactly `residual` in the filter's single-precision arithmetic: the blue
// channel is tuned, as its small weight moves the luminance by less than one unit in the
// last place per step.
ColorSample WithResidual(float a, float residual, int tag) {
  ColorSample s = Grey(a, 0.0f, tag);
  const float ya = Luma(a);
  // Written as the same sum in the same order as Luma. Another order of the float operations could
  // round differently and miss the exact residual.
  auto luma = [](const float c[3]) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; };
  // A grey of 2a + residual is already close: for a = 100 and residual 40 it is 240, against a
  // target luminance of 240. The loop only removes the rounding error that is left.
  s.colorB[0] = s.colorB[1] = s.colorB[2] = 2.0f * a + residual;
  for (int step = 0; step < 1000000; ++step) {
    const float got = luma(s.colorB) - 2.0f * ya;
    if (got == residual) return s;
    // Moves blue to the neighbouring float, up if the residual is too small and down if it is too
    // large.
    s.colorB[2] = std::nextafter(s.colorB[2], got < residual ? 1e9f : -1e9f);
  }
  ADD_FAILURE() << "no colour with residual " << residual;
  return s;
}

TEST(RansacFilters, RatioThresholdIsInclusive) {
  for (int bits : {8, 16}) {
    const float s = bits == 8 ? 1.0f : 256.0f;
    std::vector<ColorSample> samples;
    // Inliers at exactly twice the first colour: the ratio is exactly 2.
    for (int i = 0; i < 20; ++i) samples.push_back(Grey(100 * s, 200 * s, i));
    samples.push_back(WithResidual(100 * s, 40.0f * s, 100));
    // Just over the limit of 40 levels, so it must go. At 16 bits the two residuals are 10240 and
    // 10368.
    samples.push_back(WithResidual(100 * s, 40.5f * s, 101));
    ASSERT_TRUE(FilterSamplesByRatio(samples, bits));
    EXPECT_EQ(samples.size(), 21u) << bits << " bits";
    // Reading the last element works because the survivors keep their order, with tag 100 added
    // after the twenty.
    EXPECT_EQ(samples.back().x, 100) << "a residual of exactly the threshold stays";
  }
}

TEST(RansacFilters, RatioFilterSkipsEqualAndBlackSamples) {
  std::vector<ColorSample> same;
  for (int i = 0; i < 30; ++i) same.push_back(Grey(float(10 + i), float(10 + i), i));
  ASSERT_TRUE(FilterSamplesByRatio(same, 8));
  EXPECT_TRUE(same.empty()) << "every trial is skipped, so nothing is an inlier";

  std::vector<ColorSample> mixed;
  for (int i = 0; i < 30; ++i) mixed.push_back(Grey(float(50 + i), 1.5f * float(50 + i), i));
  mixed.push_back(Grey(0.0f, 250.0f, 100));  // black first colour: never an inlier, kept
  mixed.push_back(Grey(0.001f, 3.0f, 101));
  ASSERT_TRUE(FilterSamplesByRatio(mixed, 8));
  // All 30 samples of ratio 1.5 and both dark ones remain. The black one would have a residual of
  // 250, far over 40 levels, so it is evidently not judged by the threshold.
  EXPECT_EQ(mixed.size(), 32u);
}

TEST(RansacFilters, LineFilterNeedsTwoDistinctLuminances) {
  std::vector<ColorSample> one{Grey(10, 20)};
  // The call succeeds although nothing survives; only the list shows the outcome.
  ASSERT_TRUE(FilterSamplesByLine(one, 8));
  EXPECT_TRUE(one.empty()) << "a single sample never draws two different indices";
  std::vector<ColorSample> flat;
  // The first colour is fixed at 70 while the second runs from 20 to 29, a vertical line on which
  // no slope can be computed.
  for (int i = 0; i < 10; ++i) flat.push_back(Grey(70, float(20 + i), i));
  ASSERT_TRUE(FilterSamplesByLine(flat, 8));
  EXPECT_TRUE(flat.empty()) << "equal first luminances give no slope";
}

TEST(RansacFilters, ResultsDoNotDependOnTheThreadCount) {
  std::vector<std::vector<ColorSample>> lists;
  // The lists hold 110 to 157 samples with slopes from 0.70 to 1.17. Noise of 15 and outliers only
  // 30 away lie near the line threshold of 20 levels, so a change in the random draws is likely to
  // change the survivors.
  for (int p = 0; p < 48; ++p)
    lists.push_back(Plant(80 + p, 30, 1.0f, 15.0f, 30.0f, 100u + unsigned(p),
                          [p](float a) { return (0.7f + 0.01f * p) * a + 5.0f; })
                        .samples);
  auto filterAll = [&](int threads) {
    // The filters edit their list in place, so each run needs a fresh copy.
    std::vector<std::vector<ColorSample>> work = lists;
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
#pragma omp parallel for schedule(dynamic)
    // Each turn touches only its own list. Which thread takes which list varies from run to run,
    // so random state shared between threads could show up as differing results.
    for (int p = 0; p < int(work.size()); ++p) {
      FilterSamplesByLine(work[std::size_t(p)], 8);
      FilterSamplesByRatio(work[std::size_t(p)], 8);
    }
    omp_set_num_threads(before);
    return work;
  };
  const auto one = filterAll(1);
  const auto eight = filterAll(8);
  // Compares tags in list order, so both the choice of survivors and their sequence must agree.
  for (std::size_t p = 0; p < lists.size(); ++p) EXPECT_EQ(Tags(one[p]), Tags(eight[p])) << p;
}

// ---- Sampling a pair ----

template <class T>
using Rgb = vigra::BasicImage<vigra::RGBValue<T>>;
template <class T>
using Mask = vigra::BasicImage<T>;

// At 800 px for 360 degrees, one degree is 2.22 px and the view centre lies at (400, 200). The
// expected positions in the tests below follow from this.
ImageParams Pano() {
  ImageParams p;
  p.type = VQ::Camera::kEquirectangular;
  p.SetSize(800, 400);
  p.hfov = 360.0;
  return p;
}

ImageParams Photo(int32_t type, uint32_t w, uint32_t h, double hfov) {
  ImageParams s;
  s.type = type;
  s.SetSize(w, h);
  s.hfov = hfov;
  const double k[4] = {1, 0, 0, 0};
  s.SetRadial(k, 4);
  s.SetCircleCentre((w + 1) * 0.5, (h + 1) * 0.5);
  // The squared radius of the circle that just fits the photo: 400 x 400 gives 40000, which is 200
  // squared. The conversion to double comes first, so the product is not formed in 32-bit
  // integers.
  s.SetCircleRadius2(double(std::min(w, h)) * std::min(w, h) * 0.25);
  return s;
}

ProjParams ToPhoto(const ImageParams& photo) {
  ProjParams p;
  Pano().InitProjParams(photo, p, 0);
  return p;
}

// Two photos with everything the sampler needs to compare them. The source points at members of
// the same object, so a copied scene would still refer to the images, masks and transforms of the
// first one.
template <class T>
struct PairScene {
  Rgb<T> imageI, imageJ;
  Mask<T> maskI, maskJ;
  ProjParams toI, toJ;
  GainSolver solver;
  std::vector<ColorCorrespondence> found;
  ColorPairSource<T> source;

  PairScene(int32_t lensI, uint32_t wI, uint32_t hI, uint32_t wJ, uint32_t hJ, double fovI,
            float factorJ)
      : imageI(800, 400), imageJ(800, 400), maskI(800, 400, vigra::NumericTraits<T>::max()),
        maskJ(800, 400, vigra::NumericTraits<T>::max()),
        toI(ToPhoto(Photo(lensI, wI, hI, fovI))),
        toJ(ToPhoto(Photo(VQ::Camera::kRectilinear, wJ, hJ, 90.0))) {
    const float s = sizeof(T) == 1 ? 1.0f : 256.0f;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 800; ++x) {
        // Values run from 40 to 139. Even with the factor 1.5 the largest is 208.5, or 53376 at 16
        // bits, so neither pixel type overflows.
        const float v = float(40 + (x * 7 + y * 3) % 100);
        imageI(x, y) = vigra::RGBValue<T>(T(v * s), T(v * 0.8f * s), T(v * 0.6f * s));
        imageJ(x, y) = vigra::RGBValue<T>(T(v * factorJ * s), T(v * 0.8f * factorJ * s),
                                          T(v * 0.6f * factorJ * s));
      }
    // Room for three photos while the pair uses 0 and 2: a mix-up between a photo's index and its
    // place in the pair would not go unnoticed.
    solver.Allocate(3);
    source.i = 0;
    source.j = 2;
    source.imageI = &imageI;
    source.imageJ = &imageJ;
    source.maskI = &maskI;
    source.maskJ = &maskJ;
    source.transformI = &toI;
    source.transformJ = &toJ;
    // These are the sizes of the original photos, not of the 800 x 400 images; the sampler needs
    // them to turn centred positions into photo pixels.
    source.srcWidthI = int(wI);
    source.srcHeightI = int(hI);
    source.srcWidthJ = int(wJ);
    source.srcHeightJ = int(hJ);
  }
  // Corners are inclusive, so a rectangle with equal corners covers one pixel. A scene can be run
  // again, and the new samples replace the earlier ones.
  bool Run(IntRect r, std::string* printed = nullptr) {
    source.overlap = r;
    ::testing::internal::CaptureStdout();
    const bool ok = SampleColorPair(source, solver, found);
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return ok;
  }
  // Valid only after a Run that stored a list, since the pointer is dereferenced unchecked.
  const std::vector<ColorSample>& Samples() const { return *solver.pairSamples[0][2]; }
};

template <class T>
class SamplePair : public ::testing::Test {};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(SamplePair, SampleTypes);

TYPED_TEST(SamplePair, OnePixelOverlapGivesOneSampleAndItsPhotoPositions) {
  // Photo J is a portrait photo of another size: its own centre counts.
  PairScene<TypeParam> scene(VQ::Camera::kRectilinear, 400, 300, 300, 400, 90.0, 1.5f);
  std::string printed;
  // The single pixel is the panorama centre, which both photos see at their own centre.
  ASSERT_TRUE(scene.Run(IntRect{400, 200, 400, 200}, &printed));
  ASSERT_EQ(scene.Samples().size(), 1u);
  EXPECT_EQ(scene.Samples()[0].x, 400) << "absolute once filtered";
  EXPECT_EQ(scene.Samples()[0].y, 200);
  ASSERT_EQ(scene.found.size(), 1u);
  const ColorCorrespondence& c = scene.found[0];
  EXPECT_EQ(c.imageA, 0);
  EXPECT_EQ(c.imageB, 2);
  EXPECT_EQ(c.panoX, 400.0f);
  // Holds for 16-bit images too: correspondences are reported on the 8-bit scale.
  EXPECT_EQ(c.maxValue, 255.0f);
  EXPECT_EQ(c.flag, 0);
  // The panorama centre is each photo's centre.
  EXPECT_NEAR(c.imageAX, 200.0f, 1e-3);
  EXPECT_NEAR(c.imageAY, 150.0f, 1e-3);
  // Photo J is 300 x 400, so its centre is (150, 200). Using the size of photo I, or swapping
  // width and height, would give (200, 150).
  EXPECT_NEAR(c.imageBX, 150.0f, 1e-3);
  EXPECT_NEAR(c.imageBY, 200.0f, 1e-3);
  EXPECT_EQ(printed, "\t\t[info]sample ccpts in overlap[0,2],filter[1->1->1]\n");
}

TYPED_TEST(SamplePair, IdenticalPhotosLeaveNoSample) {
  PairScene<TypeParam> scene(VQ::Camera::kRectilinear, 400, 300, 400, 300, 90.0, 1.0f);
  // With a factor of 1 both colours are equal everywhere, so there is nothing to correct and no
  // sample remains. The return value is then false.
  EXPECT_FALSE(scene.Run(IntRect{380, 190, 420, 210}));
  ASSERT_NE(scene.solver.pairSamples[0][2], nullptr) << "the empty list is still stored";
  EXPECT_TRUE(scene.Samples().empty());
  EXPECT_TRUE(scene.found.empty());
}

TYPED_TEST(SamplePair, SamplesOutsideThePhotosStayInTheListOnly) {
  PairScene<TypeParam> scene(VQ::Camera::kRectilinear, 400, 300, 400, 300, 90.0, 1.5f);
  // One row across the whole panorama: 134 grid points, of which only those within the
  // photos' 90-degree view give correspondences.
  ASSERT_TRUE(scene.Run(IntRect{0, 200, 799, 200}));
  // The grid step is 6 px: 0, 6, up to 798 makes 134 points. Points outside both photos count
  // here, since the list of samples is not limited to what the photos show.
  EXPECT_EQ(scene.Samples().size(), 134u);
  ASSERT_FALSE(scene.found.empty());
  for (const ColorCorrespondence& c : scene.found) {
    // Half of the 90-degree view is 45 degrees, or 100 px of panorama, on either side of the
    // centre.
    EXPECT_LT(std::fabs(c.panoX - 400.0f), 101.0f) << "maps into the photo";
    EXPECT_GT(c.imageAX, 0.0f);
    EXPECT_LT(c.imageAX, 400.0f);
  }
  // About 200 px of view at 6 px per step gives some 33 points, well below the bound.
  EXPECT_LT(scene.found.size(), 40u);
  // Masks decide which grid points are sampled at all.
  scene.maskJ(6, 200) = 0;
  // Half of the full mask value already excludes a point, just as zero does. Both changed pixels
  // lie on the grid, at 6 and 12, so the count falls from 134 to 132.
  scene.maskI(12, 200) = vigra::NumericTraits<TypeParam>::max() / 2;
  ASSERT_TRUE(scene.Run(IntRect{0, 200, 799, 200}));
  EXPECT_EQ(scene.Samples().size(), 132u);
}

TEST(SamplePairLens, FisheyeCircleDropsSamplesNearTheRim) {
  using T = vigra::UInt8;
  // A 180-degree circular fisheye: find a grid point whose position lies inside the photo but
  // beyond 0.98 of the half width from its centre.
  PairScene<T> fish(VQ::Camera::kCircularFisheye, 400, 400, 400, 400, 180.0, 1.5f);
  PairScene<T> plain(VQ::Camera::kFullFrameFisheye, 400, 400, 400, 400, 180.0, 1.5f);
  plain.source.transformJ = plain.source.transformI;
  fish.source.transformJ = fish.source.transformI;
  plain.source.srcWidthJ = plain.source.srcHeightJ = 400;
  fish.source.srcWidthJ = fish.source.srcHeightJ = 400;
  int rim = -1;
  // Scans from 90 degrees left of the centre inwards and stops at the first point that qualifies.
  // PanoToImage works with coordinates relative to the centre, hence the 400 taken off before and
  // the 200 added after.
  for (int x = 200; x < 400 && rim < 0; ++x) {
    double u = 0, v = 0;
    if (!fish.toI.PanoToImage(x - 400, 0, u, v, true)) continue;
    const double px = u + 200, py = v + 200;
    const double d2 = (px - 200) * (px - 200) + (py - 200) * (py - 200);
    // 0.9604 is 0.98 squared, so the point must be at least 196 px from the centre of a photo with
    // a half width of 200.
    if (d2 >= 200.0 * 200.0 * 0.9604 && px > 0 && px < 400) rim = x;
  }
  ASSERT_GE(rim, 0) << "no rim position in the fisheye's view";
  ASSERT_TRUE(fish.Run(IntRect{rim, 200, rim, 200}));
  // The circle test affects only the correspondences; the colour sample itself stays.
  EXPECT_EQ(fish.Samples().size(), 1u);
  EXPECT_TRUE(fish.found.empty()) << "beyond the circle";

  // The same point through a lens without circle test gives its correspondence.
  double u = 0, v = 0;
  ASSERT_TRUE(plain.toI.PanoToImage(rim - 400, 0, u, v, true));
  // The other lens may map the point outside its photo, where no correspondence is expected, so
  // the comparison is made only if it lands inside.
  if (u + 200 > 0 && u + 200 < 400) {
    ASSERT_TRUE(plain.Run(IntRect{rim, 200, rim, 200}));
    EXPECT_EQ(plain.found.size(), 1u);
  }
}

TEST(SamplePairInput, RejectsBadPairsAndRectangles) {
  using T = vigra::UInt8;
  PairScene<T> scene(VQ::Camera::kRectilinear, 400, 300, 400, 300, 90.0, 1.5f);
  // The right edge is inclusive, so 800 is one past the last column, 799.
  scene.source.overlap = IntRect{0, 0, 800, 10};
  EXPECT_THROW(SampleColorPair(scene.source, scene.solver, scene.found), std::out_of_range);
  // A valid rectangle again, so that the exceptions below can only come from the pair.
  scene.source.overlap = IntRect{0, 0, 10, 10};
  scene.source.j = 0;
  EXPECT_THROW(SampleColorPair(scene.source, scene.solver, scene.found), std::invalid_argument);
  // The solver has room for photos 0 to 2, so 3 is the first index out of range.
  scene.source.j = 3;
  EXPECT_THROW(SampleColorPair(scene.source, scene.solver, scene.found), std::invalid_argument);
  scene.source.j = 2;
  scene.source.maskJ = nullptr;
  EXPECT_THROW(SampleColorPair(scene.source, scene.solver, scene.found), std::invalid_argument);
}

}  // namespace
