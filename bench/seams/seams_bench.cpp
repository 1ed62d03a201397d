// Seam and feather helpers at the working scale (800 x 400): the ordered graph cut on the grid
// max-flow solver, one pair cut by each of the two graph-cut seam solvers, the chamfer distance
// and the box blur; and the whole graph-cut seam stage on the working images of the 25
// durlach-saumarkt photos, with OpenCV's graph-cut seam finder on the same images in the same
// run as the reference.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/stitching/detail/seam_finders.hpp>
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <wx/init.h>

#include "bench/velquin/photo_alignment.h"
#include "render/director/pano_director.h"
#include "render/entries/pano_creation.h"
#include "render/pixels/box_blur.h"
#include "render/seams/chamfer.h"
#include "render/seams/graph_cut_pair.h"
#include "render/seams/seam_graph_cut.h"
#include "support/sample_data.h"
#include "velquin/production/inputs/render_inputs.h"

namespace {

using Rgb8 = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;
using Mask8 = vigra::BasicImage<vigra::UInt8>;
constexpr int kW = 800, kH = 400;

// The blur prints a timing line per pass; keep it out of the benchmark's report.
class StdoutToNull {
 public:
  StdoutToNull() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~StdoutToNull() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

struct Overlap {
  Rgb8 a{kW, kH}, b{kW, kH};
  Mask8 maskA{kW, kH, vigra::UInt8(255)}, maskB{kW, kH, vigra::UInt8(255)};
  int seam = 0;
};

// Two photos of one noisy scene; photo B is brighter except along a winding band of columns
// where both agree, so the cheapest cut follows the band. `noise` makes the flow harder.
Overlap MakeOverlap(int noise, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> scene(40, 120), jitter(-noise, noise);
  Overlap o;
  o.seam = kW / 2;
  for (int y = 0; y < kH; ++y) {
    const int centre = o.seam + int(40.0 * std::sin(y * 0.03));
    for (int x = 0; x < kW; ++x) {
      const int v = scene(rng);
      const bool band = std::abs(x - centre) <= 2;
      const int u = std::clamp(v + (band ? 0 : 60) + jitter(rng), 0, 255);
      o.a(x, y) = vigra::RGBValue<vigra::UInt8>(vigra::UInt8(v));
      o.b(x, y) = vigra::RGBValue<vigra::UInt8>(vigra::UInt8(u));
    }
  }
  return o;
}

void Cut(const Overlap& o, Mask8& labels) {
  const VQ::Render::RgbGains unit{1.0f, 1.0f, 1.0f};
  VQ::Render::GraphCutSeamWithOrder<vigra::UInt8>(o.a.upperLeft(), o.a.lowerRight(),
                                                  o.b.upperLeft(), o.maskA.upperLeft(),
                                                  o.maskB.upperLeft(), labels.upperLeft(), unit,
                                                  unit, 0);
}

// Each row must switch from full to 0 once, near the band.
bool LooksCut(const Mask8& labels) {
  for (int y = 0; y < kH; ++y) {
    int switches = 0;
    for (int x = 1; x < kW; ++x) switches += labels(x, y) != labels(x - 1, y);
    if (labels(0, y) != 255 || labels(kW - 1, y) != 0 || switches != 1) return false;
  }
  return true;
}

void BM_OrderedGraphCut(benchmark::State& st) {
  const Overlap o = MakeOverlap(int(st.range(0)), 7);
  Mask8 labels(kW, kH);
  Cut(o, labels);
  if (!LooksCut(labels)) {
    st.SkipWithError("cut does not separate the overlap along the band");
    return;
  }
  for (auto _ : st) {
    Cut(o, labels);
    benchmark::DoNotOptimize(labels.data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_OrderedGraphCut)->Arg(0)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same pair as a seam cut: photo A alone owns the first 4 columns, photo B alone the last
// 4, so the cut region is the whole 800 x 400 overlap; the seam follows the band.
Overlap MakeSeamPair(int noise) {
  Overlap o = MakeOverlap(noise, 7);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (x >= kW - 4) o.maskA(x, y) = 0;
      if (x < 4) o.maskB(x, y) = 0;
    }
  return o;
}

// Each row starts with photo A, ends with photo B and switches only inside the band (where
// the seam turns it may cross a row more than once at no extra cost).
bool FollowsTheBand(const Mask8& labels) {
  for (int y = 0; y < kH; ++y) {
    const int centre = kW / 2 + int(40.0 * std::sin(y * 0.03));
    if (labels(1, y) != 255 || labels(kW - 2, y) != 0) return false;
    for (int x = 2; x < kW - 1; ++x)
      if (labels(x, y) != labels(x - 1, y) && std::abs(x - centre) > 3) return false;
  }
  return true;
}

// Seam mode 1 ("C-Version GC", node-list solver) or 2 ("H-Version GC", grid solver), on one
// thread.
void BM_PairSeamCut(benchmark::State& st) {
  const int mode = int(st.range(0));
  const Overlap o = MakeSeamPair(10);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const IntRect rect{4, 0, kW - 5, kH - 1};
  Mask8 labels(kW, kH, vigra::UInt8(0));
  VQ::Render::GraphCutPairSeam<vigra::UInt8>(o.a, o.b, o.maskA, o.maskB, rect, labels, mode, 0);
  if (!FollowsTheBand(labels)) {
    omp_set_num_threads(threads);
    st.SkipWithError("the seam does not follow the band");
    return;
  }
  for (auto _ : st) {
    labels = Mask8(kW, kH, vigra::UInt8(0));
    VQ::Render::GraphCutPairSeam<vigra::UInt8>(o.a, o.b, o.maskA, o.maskB, rect, labels, mode,
                                               0);
    benchmark::DoNotOptimize(labels.data());
  }
  omp_set_num_threads(threads);
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_PairSeamCut)->ArgName("mode")->Arg(1)->Arg(2)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Chamfer(benchmark::State& st) {
  std::vector<int32_t> mask(std::size_t(kW * kH), 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double dx = (x - 400) / 350.0, dy = (y - 200) / 180.0;
      mask[std::size_t(y * kW + x)] = dx * dx + dy * dy < 1.0 ? 1 : 0;
    }
  std::vector<float> out(mask.size());
  VQ::Render::NormalizedChamferDistance(mask.data(), out.data(), kW, kH);
  if (out[std::size_t(200 * kW + 400)] != 1.0f || out[0] != 0.0f) {
    st.SkipWithError("distance map not normalised");
    return;
  }
  for (auto _ : st) {
    VQ::Render::NormalizedChamferDistance(mask.data(), out.data(), kW, kH);
    benchmark::DoNotOptimize(out.data());
  }
  st.SetBytesProcessed(st.iterations() * int64_t(mask.size()) * 4);
}
BENCHMARK(BM_Chamfer)->Unit(benchmark::kMillisecond);

void BM_BoxBlur(benchmark::State& st) {
  const unsigned size = unsigned(st.range(0));
  VQ::Render::FloatImage ones(kW, kH, 1.0f), image(kW, kH);
  {
    StdoutToNull quiet;
    VQ::Render::BoxBlurInPlace(ones, size, true);
  }
  if (ones(0, 0) != 1.0f || ones(kW / 2, kH / 2) != 1.0f) {
    st.SkipWithError("blur of a constant image changed it");
    return;
  }
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> v(0.0f, 1.0f);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image(x, y) = v(rng);
  StdoutToNull quiet;
  for (auto _ : st) {
    VQ::Render::BoxBlurInPlace(image, size, true);
    benchmark::DoNotOptimize(image.data());
  }
  st.SetBytesProcessed(st.iterations() * int64_t(kW) * kH * int64_t(sizeof(float)));
}
BENCHMARK(BM_BoxBlur)->Arg(3)->Arg(201)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- The graph-cut seam stage on real photos ----

namespace fs = std::filesystem;
using Rgb8Image = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;
const char* kPhotoSet = "durlach-saumarkt";
const wxInitializer* gWx = nullptr;  // set by main

// A director that leaves the seam stage out of Initialize, so that the stage can be timed on
// its own afterwards.
class PreparedDirector : public PanoDirector<vigra::UInt8> {
 public:
  using PanoDirector<vigra::UInt8>::PanoDirector;
  void FindGraphCutSeams() override {}
  void RunSeamStage() { PanoDirector<vigra::UInt8>::FindGraphCutSeams(); }
};

// The 25 photos aligned, their render job prepared up to the seam stage (as the stitch
// program renders them at width 6030), and the working images and masks the stage starts
// from.
struct PhotoStage {
  std::string error;  // why the stage cannot run; empty when it can
  vqbench::WorkFolder work;
  std::vector<RenderImage8> photos;
  std::vector<ImageRenderParams> records;
  PanoOutputParams output;
  RenderImage8 pano;
  std::unique_ptr<PreparedDirector> director;
  std::vector<Rgb8Image> images;
  std::vector<Mask8> seams;
};

void Prepare(PhotoStage& s) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(VQ::Test::SamplePath(kPhotoSet), ec))
    if (e.path().extension() == ".JPG") paths.push_back(e.path().string());
  std::sort(paths.begin(), paths.end());
  if (paths.empty()) {
    s.error = VQ::Test::SampleMissingMessage(kPhotoSet);
    return;
  }
  StdoutToNull quiet;
  DataModel model;
  vqbench::AlignmentRun run;
  if (!gWx || !vqbench::CheckLibrary(*gWx) || !vqbench::LoadPhotos(model, s.work, paths, 3) ||
      !vqbench::RunAlignment(model, run) || run.result != 0) {
    s.error = "the photos could not be aligned";
    return;
  }
  OptimizerParams params = model.GetOptimizerParams();
  std::vector<SourceImage> sources;
  model.GetEnabledImages(sources);
  try {
    s.photos = velquin::BuildRenderImages8(sources, {}, nullptr);
  } catch (const std::exception& e) {
    s.error = std::string("the photos could not be read: ") + e.what();
    return;
  }
  FillPanoOutputParams(params, s.output);
  const std::vector<int> noMasks(s.photos.size(), 0);
  for (std::size_t i = 0; i < s.photos.size(); ++i)
    s.records.push_back(MakeImageRenderParams(params, int(i), s.photos[i].image.width(),
                                              s.photos[i].image.height(), noMasks));
  if (!SetupPanoOutputGeometry(params, 6030, 3015, 0, s.output)) {
    s.error = "no output geometry";
    return;
  }
  s.output.seamMode = 2;
  s.pano.image.Resize(1, 1, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
  s.pano.alpha.Resize(1, 1, vigra::UInt8(0));
  s.director = std::make_unique<PreparedDirector>(&s.photos, &s.records, &s.pano, &s.output,
                                                  nullptr, nullptr, -1, nullptr, nullptr);
  if (!s.director->Initialize() || s.director->zoomedImages.size() != s.photos.size()) {
    s.error = "the render job could not be prepared";
    return;
  }
  s.images = s.director->zoomedImages;
  s.seams = s.director->zoomedSeamMasks;
}

PhotoStage* g_stage = nullptr;

// Prepared once, on first use; it lives until the program ends, but for its work folder,
// which main removes.
PhotoStage& Stage() {
  static PhotoStage* stage = [] {
    auto* s = new PhotoStage;
    g_stage = s;
    Prepare(*s);
    return s;
  }();
  return *stage;
}

void SetThreads(int n) {
  omp_set_num_threads(n);
  cv::setNumThreads(n);
}

// Every covered working pixel in exactly one seam mask.
bool Partitioned(const PreparedDirector& d) {
  for (int y = 0; y < d.zoomedHeight; ++y)
    for (int x = 0; x < d.zoomedWidth; ++x) {
      int owners = 0, coverers = 0;
      for (std::size_t k = 0; k < d.zoomedSeamMasks.size(); ++k) {
        owners += d.zoomedSeamMasks[k](x, y) != 0;
        coverers += d.zoomedOverlapMasks[k](x, y) == 255;
      }
      if (coverers > 0 && owners != 1) return false;
    }
  return true;
}

// The graph-cut seam stage ("H-Version GC") at range(0) threads.
void BM_GraphCutSeamStage(benchmark::State& st) {
  PhotoStage& s = Stage();
  if (!s.error.empty()) {
    st.SkipWithError(s.error.c_str());
    return;
  }
  const int saved = omp_get_max_threads();
  SetThreads(int(st.range(0)));
  PreparedDirector& d = *s.director;
  bool partitioned = true;
  for (auto _ : st) {
    st.PauseTiming();
    d.zoomedImages = s.images;
    d.zoomedSeamMasks = s.seams;
    st.ResumeTiming();
    {
      StdoutToNull quiet;
      d.RunSeamStage();
    }
    st.PauseTiming();
    partitioned = partitioned && Partitioned(d);
    st.ResumeTiming();
  }
  SetThreads(saved);
  if (!partitioned) st.SkipWithError("a covered pixel is not in exactly one seam mask");
  st.counters["photos"] = double(s.photos.size());
}
BENCHMARK(BM_GraphCutSeamStage)->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// OpenCV's graph-cut seam finder (colour cost) on the same working photos and coverage masks,
// each cut to the box it covers (OpenCV knows nothing of the 360-degree join).
void BM_OpenCvGraphCutSeams(benchmark::State& st) {
  PhotoStage& s = Stage();
  if (!s.error.empty()) {
    st.SkipWithError(s.error.c_str());
    return;
  }
  const PreparedDirector& d = *s.director;
  std::vector<cv::UMat> images, masks;
  std::vector<cv::Point> corners;
  for (std::size_t k = 0; k < s.images.size(); ++k) {
    const Mask8& coverage = d.zoomedOverlapMasks[k];
    int x0 = d.zoomedWidth, y0 = d.zoomedHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < coverage.height(); ++y)
      for (int x = 0; x < coverage.width(); ++x)
        if (coverage(x, y) == 255) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    if (x1 < x0) continue;
    cv::Mat image(y1 - y0 + 1, x1 - x0 + 1, CV_32FC3), mask(y1 - y0 + 1, x1 - x0 + 1, CV_8U);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const auto& p = s.images[k](x, y);
        image.at<cv::Vec3f>(y - y0, x - x0) = cv::Vec3f(p.blue(), p.green(), p.red());
        mask.at<uchar>(y - y0, x - x0) = coverage(x, y);
      }
    images.push_back(image.getUMat(cv::ACCESS_READ).clone());
    masks.push_back(mask.getUMat(cv::ACCESS_RW).clone());
    corners.emplace_back(x0, y0);
  }
  const int saved = omp_get_max_threads();
  SetThreads(int(st.range(0)));
  cv::detail::GraphCutSeamFinder finder(cv::detail::GraphCutSeamFinderBase::COST_COLOR);
  for (auto _ : st) {
    st.PauseTiming();
    std::vector<cv::UMat> work;
    for (const cv::UMat& m : masks) work.push_back(m.clone());
    st.ResumeTiming();
    finder.find(images, corners, work);
    benchmark::DoNotOptimize(work.data());
  }
  SetThreads(saved);
  st.counters["photos"] = double(images.size());
}
BENCHMARK(BM_OpenCvGraphCutSeams)->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  gWx = &init;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_stage && !g_stage->work.path().empty()) {
    std::error_code ec;
    fs::remove_all(g_stage->work.path(), ec);
  }
  return 0;
}
