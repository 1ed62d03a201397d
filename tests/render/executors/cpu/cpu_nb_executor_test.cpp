#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vigra/accessor.hxx>

#include "cached_file_image/cfimage_manager.h"
#include "render/entries/pano_render.h"
#include "render/executors/cpu/cpu_nb_executor.h"
#include "render/projection/sampler.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/split_jobs.h"

namespace {

using vigra::CFImageManager;
using VigraPanoRender::CachedCPUNBPanoCreationExecutor;
using VQ::Test::MemoryFigures;
using VQ::Test::RecordingListener;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::CropSpec;
using VQ::Test::Exec::MakeJob;
using VQ::Test::Exec::PanoPixelToLonLat;
using VQ::Test::Exec::ProgressCase;
using VQ::Test::Exec::SceneColour;
using VQ::Test::Exec::SceneJob;
using VQ::Test::Exec::ScenePsnr;
using VQ::Test::Exec::SetUpProgressJob;
using VQ::Test::Exec::kThreePhotoProgress;

constexpr uint64_t kPlentyOfMemory = 16ull << 30;

template <class T>
bool RenderEntry(SceneJob<T>& job, zedadudazev::PanoRender::PanoRenderProgressListener* l,
                 uint32_t forced = static_cast<uint32_t>(-1)) {
  auto* masks = job.masks.empty() ? nullptr : &job.masks;
  if constexpr (sizeof(T) == 1)
    return PanoRender_8bit(job.images, job.params, job.pano, job.output, l, nullptr, forced, masks,
                           nullptr);
  else
    return PanoRender_16bit(job.images, job.params, job.pano, job.output, l, nullptr, forced,
                            masks, nullptr);
}

// Photo 0 owns the western half of the sphere, photo 1 the eastern one.
int WestEast(double lon, double) { return lon < 0 ? 0 : 1; }

template <class T>
class CpuNbExecutor : public ::testing::Test {
 protected:
  MemoryFigures memory_{kPlentyOfMemory};
};
using SampleTypes = ::testing::Types<vigra::UInt8, vigra::UInt16>;
TYPED_TEST_SUITE(CpuNbExecutor, SampleTypes);

// One photo's render into outputs of the right size that hold other pixels: outside the
// photo's box they come out clear, and only tiles the box meets are in memory (a layer keeps
// its own photo's part alone).
TYPED_TEST(CpuNbExecutor, SinglePhotoClearsStaleOutputsAndWritesOnlyItsBox) {
  using T = TypeParam;
  using Rgb = vigra::RGBValue<T>;
  const int w = 4000, h = 2000;
  SceneJob<T> job(w, h);
  job.AddPhoto(30, 10, 40, 300, 200);
  PanoDirector<T> director = job.MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
  job.pano.image.Resize(w, h, Rgb(T(9), T(9), T(9)));
  job.pano.alpha.Resize(w, h, T(9));
  CachedCPUNBPanoCreationExecutor<T> executor(&director, &job.pano.image, &job.pano.alpha,
                                              nullptr);
  CaptureOutput([&] {
    ASSERT_TRUE(executor.initialize());
    ASSERT_TRUE(executor.execute());
  });
  const IntRect box = director.panoRois[0];
  ASSERT_LT(box.x1 - box.x0, w / 4);
  // Before anything reads them: no tile away from the box was brought in.
  auto untouchedOutside = [&](auto& cached) {
    auto* store = cached.GetStore();
    const int tw = 1 << store->ShiftX(), th = 1 << store->ShiftY();
    int outside = 0, touched = 0;
    for (int ty = 0; ty < store->TilesDown(); ++ty)
      for (int tx = 0; tx < store->TilesAcross(); ++tx) {
        if (tx * tw <= box.x1 && (tx + 1) * tw > box.x0 && ty * th <= box.y1 &&
            (ty + 1) * th > box.y0)
          continue;
        const int n = ty * store->TilesAcross() + tx;
        ++outside;
        touched += store->TileInMemory(n) || store->TileStored(n);
      }
    EXPECT_GT(outside, 0);
    return touched;
  };
  EXPECT_EQ(untouchedOutside(job.pano.image), 0);
  EXPECT_EQ(untouchedOutside(job.pano.alpha), 0);

  const auto image = VQ::Test::RenderCpu::ToMemory(job.pano.image);
  const auto alpha = VQ::Test::RenderCpu::ToMemory(job.pano.alpha);
  long covered = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      covered += alpha(x, y) != 0;
      if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1) continue;
      ASSERT_EQ(alpha(x, y), T(0)) << x << "," << y;
      ASSERT_EQ(image(x, y), Rgb(T(0), T(0), T(0))) << x << "," << y;
    }
  EXPECT_GT(covered, 10000);
}

// The render of one photo is its plain projection: same pixels, same coverage.
TYPED_TEST(CpuNbExecutor, SinglePhotoEqualsDirectProjection) {
  using T = TypeParam;
  SceneJob<T> job(400, 200);
  job.AddPhoto(30, 10, 90, 200, 150);
  PanoDirector<T> director = job.MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
  RecordingListener listener;
  CachedCPUNBPanoCreationExecutor<T> executor(&director, &job.pano.image, &job.pano.alpha,
                                              &listener);
  CaptureOutput([&] {
    ASSERT_TRUE(executor.initialize());
    ASSERT_TRUE(executor.execute());
  });
  EXPECT_EQ(executor.ProgressStep(), 75);
  ASSERT_FALSE(listener.reports.empty());
  EXPECT_EQ(listener.reports.back(), 25 + 75);  // uncropped sphere: execute starts at 25

  // Reference: every panorama pixel mapped into the photo and sampled there.
  const ImageRenderParams& record = job.params[0];
  ImageParams photo;
  FillImageTransform(photo, record);
  ImageParams sphere = VQ::Test::RenderCpu::MakeSphere(400, 200);
  ProjParams toPhoto;
  sphere.InitProjParams(photo, toPhoto, 0);
  const auto photoMem = VQ::Test::RenderCpu::ToMemory(job.images[0].image);
  vigra::BasicImage<vigra::RGBValue<T>> want(400, 200, vigra::RGBValue<T>(0, 0, 0));
  vigra::BasicImage<T> wantMask(400, 200, T(0));
  // The render projects inside the photo's bounding box (the camera model's estimate, which
  // may miss a rim pixel); the reference looks at the same box.
  const IntRect box = director.panoRois[0];
  long covered = 0, outsideBox = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) {
      double u, v;
      if (!toPhoto.PanoToImage(x - 199.5, y - 99.5, u, v, true)) continue;
      u += photo.circle_cx;
      v += photo.circle_cy;
      if (u < 0 || v < 0 || u > record.Width - 1 || v > record.Height - 1) continue;
      if (x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1) {
        ++outsideBox;
        continue;
      }
      want(x, y) = SampleBilinearRGB(vigra::srcImageRange(photoMem), u, v, 1.0f, 1.0f, 1.0f);
      wantMask(x, y) = VQ::Render::FullValue<T>();
      ++covered;
    }
  ASSERT_GT(covered, 5000);
  EXPECT_LT(outsideBox, covered / 100);  // a rim pixel here and there, well under 1 %
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(VQ::Test::RenderCpu::ToMemory(job.pano.image), want));
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(VQ::Test::RenderCpu::ToMemory(job.pano.alpha),
                                             wantMask));
}

struct PairCase {
  const char* name;
  int w0, h0, w1, h1;
};
const PairCase kPairs[] = {{"SameSize", 300, 225, 300, 225},
                           {"LandscapeAndPortrait", 300, 225, 225, 300}};

template <class T>
void CheckPairMatchesScene(const PairCase& c) {
  SceneJob<T> job(800, 400);
  job.AddPhoto(-40, 0, 100, c.w0, c.h0);
  job.AddPhoto(40, 0, 100, c.w1, c.h1);
  job.SplitMasks(WestEast);
  bool ok = false;
  const std::string out = CaptureOutput([&] { ok = RenderEntry(job, nullptr); });
  ASSERT_TRUE(ok) << out;
  EXPECT_NE(out.find("[CPU-NON-BLOCK-WISE OMP IN SUCCESS]"), std::string::npos) << out;
  ASSERT_EQ(job.pano.image.width(), 800);
  ASSERT_EQ(job.pano.image.height(), 400);
  long covered = 0;
  const double psnr = ScenePsnr(job.pano, covered);
  EXPECT_GE(psnr, 35.0) << "covered " << covered;
  EXPECT_GT(covered, 800 * 400 / 5);
  // Behind the camera pair nothing is covered.
  EXPECT_EQ(job.pano.alpha.PixelRef(0, 200), T(0));
  EXPECT_EQ(job.pano.alpha.PixelRef(799, 200), T(0));
  if (c.h1 > c.w1) {
    // Lon 40, lat 50: only the upright photo's full height reaches it.
    const int x = static_cast<int>(400 + 40.0 / 360 * 800), y = static_cast<int>(200 - 50.0 / 180 * 400);
    EXPECT_EQ(job.pano.alpha.PixelRef(x, y), VQ::Render::FullValue<T>());
  }
}

class CpuNbPairs8 : public ::testing::TestWithParam<PairCase> {};
TEST_P(CpuNbPairs8, MatchScene) {
  MemoryFigures memory(kPlentyOfMemory);
  CheckPairMatchesScene<vigra::UInt8>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(All, CpuNbPairs8, ::testing::ValuesIn(kPairs),
                         [](const auto& i) { return std::string(i.param.name); });

class CpuNbPairs16 : public ::testing::TestWithParam<PairCase> {};
TEST_P(CpuNbPairs16, MatchScene) {
  MemoryFigures memory(kPlentyOfMemory);
  CheckPairMatchesScene<vigra::UInt16>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(All, CpuNbPairs16, ::testing::ValuesIn(kPairs),
                         [](const auto& i) { return std::string(i.param.name); });

// Seams are cut at the working scale (800 x 400): a working pixel on a photo's edge can go to
// that photo while part of it, at full size, is covered only by a neighbour. Those pixels are
// blended from the neighbour, so the coverage is the union of the photos' own, and the picture
// still matches the scene.
TYPED_TEST(CpuNbExecutor, EveryPixelAPhotoCoversEndsCovered) {
  using T = TypeParam;
  struct Photo {
    double yaw, pitch, hfov;
  };
  const std::vector<Photo> photos = {{-40, 5, 100}, {35, -8, 95}, {0, 50, 90}, {110, 20, 100}};
  const int W = 3000, H = 1500;
  RecordingListener listener;
  auto render = [&](SceneJob<T>& job, const std::vector<Photo>& set) {
    for (const Photo& p : set) job.AddPhoto(p.yaw, p.pitch, p.hfov, 300, 225);
    bool ok = false;
    listener.reports.clear();
    const std::string out = CaptureOutput([&] { ok = RenderEntry(job, &listener); });
    ASSERT_TRUE(ok) << out;
  };
  vigra::BasicImage<T> want(W, H, T(0));
  for (const Photo& p : photos) {
    SceneJob<T> alone(W, H);
    render(alone, {p});
    const auto a = VQ::Test::RenderCpu::ToMemory(alone.pano.alpha);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (a(x, y) != 0) want(x, y) = a(x, y);
  }
  SceneJob<T> all(W, H);
  render(all, photos);
  ASSERT_FALSE(listener.reports.empty());
  EXPECT_EQ(listener.reports.back(), 100);
  for (int p : listener.reports) EXPECT_LE(p, 100);
  const auto got = VQ::Test::RenderCpu::ToMemory(all.pano.alpha);
  long wanted = 0, missing = 0, extra = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      wanted += want(x, y) != 0;
      missing += want(x, y) != 0 && got(x, y) == 0;
      extra += want(x, y) == 0 && got(x, y) != 0;
    }
  ASSERT_GT(wanted, W * H / 10);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(extra, 0);
  long covered = 0;
  EXPECT_GE(ScenePsnr(all.pano, covered), 35.0);
}

// Two photos of the same area around the 180-degree meridian at different exposures, split at
// the wrap: the pyramids must treat the first and last columns as neighbours, so the colour
// steps no more across the wrap than between any two columns inside.
TYPED_TEST(CpuNbExecutor, WrapJoinsFirstAndLastColumn) {
  using T = TypeParam;
  SceneJob<T> job(800, 400);
  job.AddPhoto(180, 0, 100, 300, 225, 1.0);
  job.AddPhoto(180, 0, 100, 300, 225, 0.5);
  job.SplitMasks([](double lon, double) { return lon < 0 ? 0 : 1; });
  bool ok = false;
  const std::string out = CaptureOutput([&] { ok = RenderEntry(job, nullptr); });
  ASSERT_TRUE(ok) << out;
  const double full = VQ::Render::FullValue<T>();
  double wrapStep = 0, innerStep = 0, sideGap = 0;
  for (int y = 150; y < 250; ++y) {
    auto px = [&](int x) { return vigra::RGBValue<T>(job.pano.image.PixelRef(x, y)); };
    ASSERT_EQ(job.pano.alpha.PixelRef(0, y), T(full));
    ASSERT_EQ(job.pano.alpha.PixelRef(799, y), T(full));
    for (int c = 0; c < 3; ++c) {
      wrapStep = std::max(wrapStep, std::abs(double(px(0)[c]) - double(px(799)[c])) / full);
      for (int x = 1; x < 40; ++x)
        innerStep = std::max(innerStep, std::abs(double(px(x)[c]) - double(px(x - 1)[c])) / full);
      // Far from the wrap each side shows its own photo: the exposures differ by half.
      sideGap = std::max(sideGap, std::abs(double(px(100)[c]) - double(px(699)[c])) / full);
    }
  }
  EXPECT_GT(sideGap, 0.15);
  // One column of the blended transition, plus the scene's own slope.
  EXPECT_LE(wrapStep, 2.0 * innerStep + 2.0 / 255);
}

// A ring looking up at 50 degrees reaches the zenith with no photo pitched at it: the director
// asks for a virtual zenith view, which the executor blends and writes over the rows around the
// pole. Those rows must still show the scene.
TYPED_TEST(CpuNbExecutor, VirtualZenithFillsThePoleRows) {
  using T = TypeParam;
  SceneJob<T> job(800, 400);
  for (int i = 0; i < 6; ++i) job.AddPhoto(-150 + 60 * i, 50, 100, 240, 240, i % 2 ? 0.9 : 1.0);
  job.SplitMasks([](double lon, double) { return std::min(5, static_cast<int>((lon + 180) / 60)); });
  PanoDirector<T> director = job.MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
  ASSERT_TRUE(director.needVirtualZenith);
  ASSERT_FALSE(director.needVirtualNadir);
  CachedCPUNBPanoCreationExecutor<T> executor(&director, &job.pano.image, &job.pano.alpha,
                                              nullptr);
  bool ok = false;
  CaptureOutput([&] { ok = executor.initialize() && executor.execute(); });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(executor.HasVirtualViewBuffers());
  // Rows 0 .. L + R: replaced by the view, then faded back to the panorama.
  const int rows = static_cast<int>(3.0 / 180 * 400) + director.virtualBandRows;
  const double full = VQ::Render::FullValue<T>();
  double sum = 0;
  long n = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < 800; ++x) {
      double lon, lat;
      PanoPixelToLonLat(x, y, 800, 400, lon, lat);
      const auto want = SceneColour<T>(lon, lat, 0.95);  // between the two exposures
      const auto got = vigra::RGBValue<T>(job.pano.image.PixelRef(x, y));
      for (int c = 0; c < 3; ++c) {
        const double d = (double(got[c]) - double(want[c])) / full;
        sum += d * d;
      }
      ++n;
    }
  const double psnr = 10 * std::log10(3.0 * n / sum);
  // Measured 41 dB (the blend lands between the two exposures); 35 leaves room.
  EXPECT_GE(psnr, 35.0);

  // The same job without the view differs in the replaced rows: the view really was written.
  SceneJob<T> plain(800, 400);
  plain.images = job.images;
  plain.params = job.params;
  plain.masks = job.masks;
  PanoDirector<T> plainDirector = plain.MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(plainDirector.Initialize()); });
  plainDirector.needVirtualZenith = false;
  CachedCPUNBPanoCreationExecutor<T> plainExecutor(&plainDirector, &plain.pano.image,
                                                   &plain.pano.alpha, nullptr);
  CaptureOutput([&] { ok = plainExecutor.initialize() && plainExecutor.execute(); });
  ASSERT_TRUE(ok);
  EXPECT_FALSE(plainExecutor.HasVirtualViewBuffers());
  long differ = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < 800; ++x)
      differ += !(vigra::RGBValue<T>(plain.pano.image.PixelRef(x, y)) ==
                  vigra::RGBValue<T>(job.pano.image.PixelRef(x, y)));
  EXPECT_GT(differ, 800 * rows / 4);
}

// Results do not depend on the number of threads: two small photos, and twelve photos with
// the pole views, whose rows the threads without a photo of their own share out.
struct ThreadCountCase {
  const char* name;
  int width, height, photos;
};
const ThreadCountCase kThreadCounts[] = {{"TwoPhotos", 400, 200, 2},
                                         {"PoleRings", 1600, 800, 12}};

TYPED_TEST(CpuNbExecutor, SameResultForAnyThreadCount) {
  using T = TypeParam;
  for (const ThreadCountCase& c : kThreadCounts) {
    auto render = [&](int threads) {
      VQ::Test::RenderCpu::ThreadCountScope scope(threads);
      std::unique_ptr<SceneJob<T>> job;
      if (c.photos == 2) {
        job = std::make_unique<SceneJob<T>>(c.width, c.height);
        job->AddPhoto(-40, 0, 100, 200, 150);
        job->AddPhoto(40, 0, 100, 200, 150, 0.8);
        job->SplitMasks(WestEast);
      } else {
        job = MakeJob<T>(c.width, c.height, c.photos, CropSpec{0, 0, 0, 0});
      }
      bool ok = false;
      CaptureOutput([&] { ok = RenderEntry(*job, nullptr); });
      EXPECT_TRUE(ok) << c.name;
      return std::make_pair(VQ::Test::RenderCpu::ToMemory(job->pano.image),
                            VQ::Test::RenderCpu::ToMemory(job->pano.alpha));
    };
    const auto one = render(1);
    for (int threads : {3, 8}) {
      const auto many = render(threads);
      EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(one.first, many.first))
          << c.name << ", " << threads << " threads";
      EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(one.second, many.second))
          << c.name << ", " << threads << " threads";
    }
  }
}

// The photos wait out of memory (in their swap files) while the pyramid is built and come back
// as they were; a caller that reads them no more has their pixels freed by the render.
TYPED_TEST(CpuNbExecutor, PhotosLeaveMemoryDuringTheBlend) {
  using T = TypeParam;
  auto& manager = CFImageManager::Instance();
  for (const bool release : {false, true}) {
    auto job = MakeJob<T>(800, 400, 4, CropSpec{0, 0, 0, 0});
    job->output.releasePhotos = release;
    const auto before = VQ::Test::RenderCpu::ToMemory(job->images[1].image);
    PanoDirector<T> director = job->MakeDirector(nullptr, 0);
    CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
    CachedCPUNBPanoCreationExecutor<T> e(&director, &job->pano.image, &job->pano.alpha, nullptr);
    const uint64_t held = manager.BlocksInUse();
    bool ok = false;
    CaptureOutput([&] { ok = e.initialize(); });
    ASSERT_TRUE(ok);
    EXPECT_LT(manager.BlocksInUse(), held) << "the photos stayed in memory";
    CaptureOutput([&] { ok = e.execute(); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(director.photosReleased, release);
    if (release) {
      for (const RenderImage<T>& photo : job->images) EXPECT_EQ(photo.image.width(), 1);
    } else {
      EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(
          VQ::Test::RenderCpu::ToMemory(job->images[1].image), before));
    }
  }
}

// The working-scale seams leave pixels along the photos' edges to no photo; the photo that
// covers them blends them over a box around them. The panorama must be the one a hand-over
// over the whole window gives, bit for bit: with and without the wrap, cropped or not, with the
// pole views (whose photos are checked against the views either way). In 8 bits the blend mask
// fades within a few levels, so a photo handing over a few pixels builds a small sub-box of
// its box (below a twentieth of the window, where its own box is larger); in 16 bits it
// reaches the coarse levels of these small panoramas and the boxes grow to the whole window,
// which must give the same too, as must the twelve photos of the pole case, whose unassigned
// pixels lie all over them.
struct HandOverCase {
  const char* name;
  int width, height;
  int photos;
  CropSpec crop;
  bool poles;
  bool smallBox8 = true;  // some 8-bit box below a twentieth of the window
};
const HandOverCase kHandOvers[] = {
    {"FourPhotosWrap", 2400, 1200, 4, {0, 0, 0, 0}, false},
    {"CroppedColumnsNoWrap", 2400, 1200, 4, {300, 100, 1900, 1000}, false},
    {"CroppedRowsWrap", 2400, 1200, 4, {0, 150, 2400, 900}, false},
    {"SmallWrap", 800, 400, 4, {0, 0, 0, 0}, false},
    {"PoleViews", 1600, 800, 12, {0, 0, 0, 0}, true, false},
};

template <class T>
void CheckHandOverBoxesEqualWholeWindow(const HandOverCase& c) {
  MemoryFigures memory(kPlentyOfMemory);
  struct Render {
    vigra::BasicImage<vigra::RGBValue<T>> image;
    vigra::BasicImage<T> alpha;
    std::vector<IntRect> boxes;
    long long window = 0;
  };
  auto render = [&](bool inBoxes) {
    Render r;
    auto job = MakeJob<T>(c.width, c.height, c.photos, c.crop);
    PanoDirector<T> director = job->MakeDirector();
    CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
    EXPECT_EQ(director.needVirtualZenith || director.needVirtualNadir, c.poles);
    CachedCPUNBPanoCreationExecutor<T> e(&director, &job->pano.image, &job->pano.alpha, nullptr);
    e.SetHandOverInBoxes(inBoxes);
    bool ok = false;
    const std::string out = CaptureOutput([&] { ok = e.initialize() && e.execute(); });
    EXPECT_TRUE(ok) << out;
    r.image = VQ::Test::RenderCpu::ToMemory(job->pano.image);
    r.alpha = VQ::Test::RenderCpu::ToMemory(job->pano.alpha);
    r.boxes = e.HandOverBoxes();
    r.window = static_cast<long long>(director.cropWidth) * director.cropHeight;
    return r;
  };
  const Render whole = render(false);
  const Render boxed = render(true);
  ASSERT_FALSE(whole.boxes.empty()) << "the case no longer has unassigned pixels";
  ASSERT_EQ(boxed.boxes.size(), whole.boxes.size());
  long long smallest = whole.window;
  std::string shown;
  for (const IntRect& b : boxed.boxes) {
    smallest = std::min(smallest, static_cast<long long>(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1));
    shown += " [" + std::to_string(b.x0) + "," + std::to_string(b.y0) + " .. " +
             std::to_string(b.x1) + "," + std::to_string(b.y1) + "]";
  }
  if (sizeof(T) == 1 && c.smallBox8) {
    EXPECT_LT(smallest, whole.window / 20) << "boxes:" << shown;
  }
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(boxed.alpha, whole.alpha));
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(boxed.image, whole.image)) << "boxes:" << shown;
}

class CpuNbHandOver : public ::testing::TestWithParam<HandOverCase> {};
TEST_P(CpuNbHandOver, BoxesEqualTheWholeWindowRgb8) {
  CheckHandOverBoxesEqualWholeWindow<vigra::UInt8>(GetParam());
}
TEST_P(CpuNbHandOver, BoxesEqualTheWholeWindowRgb16) {
  CheckHandOverBoxesEqualWholeWindow<vigra::UInt16>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(All, CpuNbHandOver, ::testing::ValuesIn(kHandOvers),
                         [](const auto& i) { return std::string(i.param.name); });

// A ring looking up at the zenith, whose cap the seams give to a photo looking down: the ring's
// first photo takes the cap's pixels over, the pole view meets them and takes that photo whole;
// the panorama is the whole window's again.
TYPED_TEST(CpuNbExecutor, HandOverBoxesEqualTheWholeWindowUnderThePoleView) {
  using T = TypeParam;
  auto render = [](bool inBoxes, std::string& out) {
    SceneJob<T> job(800, 400);
    for (int i = 0; i < 6; ++i) job.AddPhoto(-150 + 60 * i, 50, 100, 240, 240, i % 2 ? 0.9 : 1.0);
    job.AddPhoto(0, -50, 100, 240, 240);
    job.SplitMasks([](double lon, double lat) {
      return lat > 75 ? 6 : std::min(5, static_cast<int>((lon + 180) / 60));
    });
    PanoDirector<T> director = job.MakeDirector();
    CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
    EXPECT_TRUE(director.needVirtualZenith);
    CachedCPUNBPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha, nullptr);
    e.SetHandOverInBoxes(inBoxes);
    bool ok = false;
    out = CaptureOutput([&] { ok = e.initialize() && e.execute(); });
    EXPECT_TRUE(ok) << out;
    return std::make_pair(VQ::Test::RenderCpu::ToMemory(job.pano.image),
                          VQ::Test::RenderCpu::ToMemory(job.pano.alpha));
  };
  std::string wholeOut, boxedOut;
  const auto whole = render(false, wholeOut);
  const auto boxed = render(true, boxedOut);
  ASSERT_NE(wholeOut.find("unassigned pixels"), std::string::npos) << wholeOut;
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(boxed.second, whole.second));
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(boxed.first, whole.first)) << boxedOut;
}

// Photos side by side, each over boxes of its own, give the panorama of photos added one after
// another over the whole window, bit for bit: with and without the wrap, cropped, with the pole
// views and their hand-over, on a cylinder and a little planet, with photo alpha masks and
// with photos that cross the wrap, on one thread and on several.
struct SideBySideCase {
  const char* name;
  int width, height;
  int photos;
  CropSpec crop;
  int panoType;
  bool alphaMasks;
  int threads;
};
const SideBySideCase kSideBySide[] = {
    {"FourPhotosWrap", 2400, 1200, 4, {0, 0, 0, 0}, 0, false, 6},
    {"CroppedColumnsNoWrap", 2400, 1200, 4, {300, 100, 1900, 1000}, 0, false, 6},
    {"PoleRings", 1600, 800, 12, {0, 0, 0, 0}, 0, false, 6},
    {"PoleRingsOneThread", 1600, 800, 12, {0, 0, 0, 0}, 0, false, 1},
    {"Cylinder", 1600, 800, 4, {0, 0, 0, 0}, 2, false, 6},
    {"LittlePlanet", 1000, 1000, 4, {0, 0, 0, 0}, 3, false, 6},
    {"AlphaMasks", 1600, 800, 4, {0, 0, 0, 0}, 0, true, 6},
};

template <class T>
void CheckSideBySideEqualsOneByOne(const SideBySideCase& c) {
  MemoryFigures memory(kPlentyOfMemory);
  VQ::Test::RenderCpu::ThreadCountScope threads(c.threads);
  struct Render {
    vigra::BasicImage<vigra::RGBValue<T>> image;
    vigra::BasicImage<T> alpha;
    int sideBySide = 0;
  };
  auto render = [&](bool sideBySide) {
    Render r;
    auto job = MakeJob<T>(c.width, c.height, c.photos, c.crop);
    job->output.panoType = c.panoType;
    // Photo 3 (the one crossing the wrap) is masked out in its lower left quarter and over a
    // band, photo 1 in a corner.
    if (c.alphaMasks) {
      for (int i : {1, 3}) {
        job->params[i].B_Use_Mask = true;
        RenderImage<T>& photo = job->images[i];
        const int w = photo.image.width(), h = photo.image.height();
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if ((x < w / 2 && y > h / 2) || (i == 3 && y % 40 < 5))
              photo.alpha.PixelRef(x, y) = VQ::Render::FullValue<T>();
      }
    }
    PanoDirector<T> director = job->MakeDirector();
    CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
    CachedCPUNBPanoCreationExecutor<T> e(&director, &job->pano.image, &job->pano.alpha, nullptr);
    e.SetPhotosSideBySide(sideBySide);
    bool ok = false;
    const std::string out = CaptureOutput([&] { ok = e.initialize() && e.execute(); });
    EXPECT_TRUE(ok) << out;
    r.image = VQ::Test::RenderCpu::ToMemory(job->pano.image);
    r.alpha = VQ::Test::RenderCpu::ToMemory(job->pano.alpha);
    r.sideBySide = e.MostPhotosSideBySide();
    return r;
  };
  const Render oneByOne = render(false);
  const Render sideBySide = render(true);
  EXPECT_EQ(oneByOne.sideBySide, 0);
  if (c.threads > 1) {
    EXPECT_GT(sideBySide.sideBySide, 1);
  } else {
    EXPECT_EQ(sideBySide.sideBySide, 1);
  }
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(sideBySide.alpha, oneByOne.alpha));
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(sideBySide.image, oneByOne.image));
}

// Photos of one pixel count, landscape and portrait, some with alpha masks: the copies the
// side-by-side projections read them into pass from photo to photo with their memory, laid
// out anew for each. The panorama is the one-by-one panorama.
TYPED_TEST(CpuNbExecutor, SideBySidePhotosOfOnePixelCountTurnedEqualOneByOne) {
  using T = TypeParam;
  VQ::Test::RenderCpu::ThreadCountScope threads(4);
  auto render = [](bool sideBySide) {
    SceneJob<T> job(1600, 800);
    for (int i = 0; i < 8; ++i) {
      const bool portrait = i % 2 != 0;
      job.AddPhoto(-157.5 + 45 * i, i % 3 == 0 ? 10 : -10, 70, portrait ? 240 : 360,
                   portrait ? 360 : 240, i % 2 ? 0.9 : 1.0);
      if (i % 3 != 1) continue;
      job.params[static_cast<std::size_t>(i)].B_Use_Mask = true;
      RenderImage<T>& photo = job.images[static_cast<std::size_t>(i)];
      for (int y = 0; y < photo.image.height(); ++y)
        for (int x = 0; x < photo.image.width(); ++x)
          if (x < photo.image.width() / 3 || y % 30 < 4)
            photo.alpha.PixelRef(x, y) = VQ::Render::FullValue<T>();
    }
    PanoDirector<T> director = job.MakeDirector();
    CaptureOutput([&] { EXPECT_TRUE(director.Initialize()); });
    CachedCPUNBPanoCreationExecutor<T> e(&director, &job.pano.image, &job.pano.alpha, nullptr);
    e.SetPhotosSideBySide(sideBySide);
    bool ok = false;
    const std::string out = CaptureOutput([&] { ok = e.initialize() && e.execute(); });
    EXPECT_TRUE(ok) << out;
    if (sideBySide) {
      EXPECT_GT(e.MostPhotosSideBySide(), 1);
    }
    return std::make_pair(VQ::Test::RenderCpu::ToMemory(job.pano.image),
                          VQ::Test::RenderCpu::ToMemory(job.pano.alpha));
  };
  const auto oneByOne = render(false);
  const auto sideBySide = render(true);
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(sideBySide.second, oneByOne.second));
  EXPECT_TRUE(VQ::Test::RenderCpu::SameImage(sideBySide.first, oneByOne.first));
}

class CpuNbSideBySide : public ::testing::TestWithParam<SideBySideCase> {};
TEST_P(CpuNbSideBySide, EqualsOneByOneRgb8) {
  CheckSideBySideEqualsOneByOne<vigra::UInt8>(GetParam());
}
TEST_P(CpuNbSideBySide, EqualsOneByOneRgb16) {
  CheckSideBySideEqualsOneByOne<vigra::UInt16>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(All, CpuNbSideBySide, ::testing::ValuesIn(kSideBySide),
                         [](const auto& i) { return std::string(i.param.name); });

class CpuNbProgress : public ::testing::TestWithParam<ProgressCase> {};
TEST_P(CpuNbProgress, ReportsEachStage) {
  const ProgressCase& c = GetParam();
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<vigra::UInt8> job(600, 300);
  SetUpProgressJob(job, c);
  RecordingListener listener;
  bool ok = false;
  const std::string out = CaptureOutput([&] { ok = RenderEntry(job, &listener); });
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(listener.reports, c.reports);
  EXPECT_EQ(job.pano.image.width(), c.crop ? 400 : 600);
  long covered = 0;
  for (int y = 0; y < job.pano.alpha.height(); ++y)
    for (int x = 0; x < job.pano.alpha.width(); ++x) covered += job.pano.alpha.PixelRef(x, y) != 0;
  EXPECT_GT(covered, 1000);
}
INSTANTIATE_TEST_SUITE_P(All, CpuNbProgress, ::testing::ValuesIn(kThreePhotoProgress),
                         [](const auto& i) { return std::string(i.param.name); });

// A cancellation is a false answer of the whole-image executor, in either step.
struct CancelCase {
  const char* name;
  int cancelAt;  // report from which the listener answers "cancelled"
  bool initializeOk;
};
const CancelCase kCancels[] = {{"DuringInitialize", 21, false}, {"DuringExecute", 25, true}};

class CpuNbCancel : public ::testing::TestWithParam<CancelCase> {};
TEST_P(CpuNbCancel, AnswersFalse) {
  const CancelCase& c = GetParam();
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<vigra::UInt8> job(400, 200);
  job.AddPhoto(-40, 0, 100, 200, 150);
  job.AddPhoto(40, 0, 100, 200, 150);
  job.SplitMasks(WestEast);
  PanoDirector<vigra::UInt8> director = job.MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
  RecordingListener listener(c.cancelAt);
  CachedCPUNBPanoCreationExecutor<vigra::UInt8> executor(&director, &job.pano.image,
                                                         &job.pano.alpha, &listener);
  bool initialized = false, executed = true;
  const std::string out = CaptureOutput([&] {
    initialized = executor.initialize();
    if (initialized) executed = executor.execute();
  });
  EXPECT_EQ(initialized, c.initializeOk);
  if (!c.initializeOk) {
    EXPECT_NE(out.find("PanoRender cancelled!\n"), std::string::npos) << out;
  } else {
    EXPECT_FALSE(executed);
  }
}
INSTANTIATE_TEST_SUITE_P(All, CpuNbCancel, ::testing::ValuesIn(kCancels),
                         [](const auto& i) { return std::string(i.param.name); });

// What the buffers need beyond the memory that is available makes initialize fail, so the mode
// loop can fall back instead of the process running out of memory later.
TEST(CpuNbMemory, InitializeFailsWhenTheBuffersDoNotFit) {
  SceneJob<vigra::UInt8> job(400, 200);
  job.AddPhoto(-40, 0, 100, 200, 150);
  job.AddPhoto(40, 0, 100, 200, 150);
  job.SplitMasks(WestEast);
  PanoDirector<vigra::UInt8> director = job.MakeDirector();
  {
    MemoryFigures memory(kPlentyOfMemory);
    CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
  }
  CachedCPUNBPanoCreationExecutor<vigra::UInt8> executor(&director, &job.pano.image,
                                                         &job.pano.alpha, nullptr);
  bool ok = true;
  std::string out;
  {
    MemoryFigures memory(executor.RequiredBytes() - 1);
    out = CaptureOutput([&] { ok = executor.initialize(); });
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find("not enough memory for the whole-image render"), std::string::npos) << out;
  {
    MemoryFigures memory(executor.RequiredBytes());
    CaptureOutput([&] { ok = executor.initialize(); });
  }
  EXPECT_TRUE(ok);
}

// A photo whose image is smaller than its record says cannot be projected: execute fails
// instead of reading outside the photo.
TEST(CpuNbPhotoSize, PhotoSmallerThanItsRecordFailsExecute) {
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<vigra::UInt8> job(400, 200);
  job.AddPhoto(-40, 0, 100, 200, 150);
  job.AddPhoto(40, 0, 100, 200, 150);
  job.images[1].image.Resize(100, 75, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  job.images[1].alpha.Resize(100, 75, 0);
  job.SplitMasks(WestEast);
  PanoDirector<vigra::UInt8> director = job.MakeDirector();
  CaptureOutput([&] { ASSERT_TRUE(director.Initialize()); });
  CachedCPUNBPanoCreationExecutor<vigra::UInt8> executor(&director, &job.pano.image,
                                                         &job.pano.alpha, nullptr);
  bool initialized = false, executed = true;
  CaptureOutput([&] {
    initialized = executor.initialize();
    executed = executor.execute();
  });
  EXPECT_TRUE(initialized);
  EXPECT_FALSE(executed);
}

}  // namespace
