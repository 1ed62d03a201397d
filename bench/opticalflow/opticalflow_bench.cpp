// The flow at the crop sizes the structure deformation meets (400 x 200, 800 x 400), one
// thread, beside OpenCV's Farneback and DIS flows on the same pairs for scale; and the median
// flow found on a sample photo against its copy shifted by (2.5, -1) px.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <vigra/impex.hxx>

#include "opticalflow/optical_flow_interface.h"
#include "support/flow_images.h"
#include "support/sample_data.h"
#include "support/synthetic_scene.h"

namespace {

using surround360::optical_flow::makeFlowByName;

constexpr double kShiftX = 3.0, kShiftY = -1.0;
const char* kPhoto = "skimage-petra/DFM_4209.jpg";

// Leaves out a margin of an eighth of the height on all four sides, because content near the
// border may have no counterpart in the shifted image and would pull the median off. 400 x 200
// gives a margin of 25 and a 350 x 150 rectangle; 800 x 400 gives 50 and 700 x 300.
cv::Rect Interior(const cv::Size& size) {
  const int m = size.height / 8;
  return cv::Rect(m, m, size.width - 2 * m, size.height - 2 * m);
}

// The flow passed in is the one left by the last iteration, so the counters describe a single
// result and not a mean.
void ReportMedian(benchmark::State& state, const cv::Mat& flow) {
  const cv::Point2f m = VQ::Test::MedianFlow(flow, Interior(flow.size()));
  state.counters["median_u"] = m.x;
  state.counters["median_v"] = m.y;
}

// Both OpenCV flows work on single-channel images, while the pairs come as BGRA.
cv::Mat Grey(const cv::Mat& bgra) {
  cv::Mat g;
  cv::cvtColor(bgra, g, cv::COLOR_BGRA2GRAY);
  return g;
}

void BM_PixFlowLow(benchmark::State& state) {
  cv::setNumThreads(1);
  const auto pair = VQ::Test::WorldPair(kShiftX, kShiftY, static_cast<int>(state.range(0)),
                                        static_cast<int>(state.range(1)));
  const auto flow = makeFlowByName("pixflow_low");
  const cv::Mat none;
  cv::Mat field;
  // An untimed run first, so that a flow that misses the known shift is not timed at all.
  flow->estimateFlow(pair.first, pair.second, none, none, none, field, 0);
  const cv::Point2f m = VQ::Test::MedianFlow(field, Interior(field.size()));
  // Each axis may be off by half a pixel: with a shift of (3, -1), u must lie in 2.5 to 3.5 and v
  // in -1.5 to -0.5.
  if (std::abs(m.x - kShiftX) > 0.5 || std::abs(m.y - kShiftY) > 0.5) {
    state.SkipWithError("flow misses the shift");
    return;
  }
  for (auto _ : state) {
    flow->estimateFlow(pair.first, pair.second, none, none, none, field, 0);
    benchmark::DoNotOptimize(field.data);
  }
  ReportMedian(state, field);
}
// The arguments are width and height. The OpenCV benchmarks below use the same two sizes, so the
// times can be set side by side.
BENCHMARK(BM_PixFlowLow)
    ->Args({400, 200})
    ->Args({800, 400})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Times calc(grey0, grey1, field) on the textured pair of the benchmark's size.
template <class Calc>
void TimeOpenCvFlow(benchmark::State& state, Calc calc) {
  // The thread count is a global OpenCV setting, so each benchmark sets it for itself and does not
  // depend on which one ran before.
  cv::setNumThreads(1);
  const auto pair = VQ::Test::WorldPair(kShiftX, kShiftY, static_cast<int>(state.range(0)),
                                        static_cast<int>(state.range(1)));
  // Converted before the loop, so the grey conversion is not part of the OpenCV times.
  const cv::Mat g0 = Grey(pair.first), g1 = Grey(pair.second);
  cv::Mat field;
  for (auto _ : state) {
    calc(g0, g1, field);
    benchmark::DoNotOptimize(field.data);
  }
  // There is no accuracy limit here: an OpenCV flow that misses the shift shows up in the median
  // counters and does not fail the run.
  ReportMedian(state, field);
}

void BM_OpenCvFarneback(benchmark::State& state) {
  TimeOpenCvFlow(state, [](const cv::Mat& g0, const cv::Mat& g1, cv::Mat& field) {
    // Pyramid scale 0.5, 3 levels, window 15, 3 iterations, polynomial neighbourhood 5 with sigma
    // 1.2. Flags of 0 mean that the field left by the previous iteration is not used as a starting
    // guess.
    cv::calcOpticalFlowFarneback(g0, g1, field, 0.5, 3, 15, 3, 5, 1.2, 0);
  });
}
BENCHMARK(BM_OpenCvFarneback)
    ->Args({400, 200})
    ->Args({800, 400})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_OpenCvDis(benchmark::State& state) {
  // Created once outside the loop, so its set-up is not timed; the lambda may hold it by reference
  // because it is called only before this function returns.
  const cv::Ptr<cv::DISOpticalFlow> dis =
      cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_MEDIUM);
  TimeOpenCvFlow(state, [&](const cv::Mat& g0, const cv::Mat& g1, cv::Mat& field) {
    dis->calc(g0, g1, field);
  });
}
BENCHMARK(BM_OpenCvDis)
    ->Args({400, 200})
    ->Args({800, 400})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// An 800 x 400 crop of a real photo against its copy shifted by (2.5, -1) px.
void BM_PixFlowLowPhoto(benchmark::State& state) {
  if (!VQ::Test::SampleExists(kPhoto)) {
    state.SkipWithError(VQ::Test::SampleMissingMessage(kPhoto).c_str());
    return;
  }
  cv::setNumThreads(1);
  VQ::Test::SceneImage8 photo;
  try {
    const vigra::ImageImportInfo info(VQ::Test::SamplePath(kPhoto).c_str());
    // The import writes into memory that must already exist, so the image takes the file's size
    // first.
    photo.resize(info.width(), info.height());
    // vigra reports an unreadable file by throwing; the handler turns that into a skip, so the
    // other benchmarks still run.
    vigra::importImage(info, vigra::destImage(photo));
  } catch (const std::exception& e) {
    state.SkipWithError((std::string("cannot read ") + kPhoto + ": " + e.what()).c_str());
    return;
  }
  // An 840 x 440 region around the photo's centre, 20 px larger on each side than the 800 x 400
  // crop, which leaves more room than the shift needs. A 4000 x 3000 photo gives a region starting
  // at (1580, 1280). The photo must be at least 840 x 440.
  const cv::Rect region(photo.width() / 2 - 420, photo.height() / 2 - 220, 840, 440);
  const auto pair = VQ::Test::MakeShiftedPair(VQ::Test::ToBgra(photo, region),
                                              cv::Rect(20, 20, 800, 400), 2.5, -1.0);
  const auto flow = makeFlowByName("pixflow_low");
  const cv::Mat none;
  cv::Mat field;
  for (auto _ : state) {
    flow->estimateFlow(pair.first, pair.second, none, none, none, field, 0);
    benchmark::DoNotOptimize(field.data);
  }
  const cv::Point2f m = VQ::Test::MedianFlow(field, Interior(field.size()));
  char label[64];
  // The label sets the measured median beside the true shift; no limit is applied to it, so the
  // reader judges the accuracy.
  std::snprintf(label, sizeof label, "median (%.3f, %.3f) px for (2.5, -1)", m.x, m.y);
  state.SetLabel(label);
  ReportMedian(state, field);
}
BENCHMARK(BM_PixFlowLowPhoto)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
