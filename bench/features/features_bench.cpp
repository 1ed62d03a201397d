// Detection, matching and RANSAC on the durlach-saumarkt photos, with OpenCV's SIFT on the same
// photo in the same run as the reference for detection.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <vigra/impex.hxx>

#include "features/sift.h"
#include "kdtreematch/kdtree_match.h"
#include "ransac/ransac.h"
#include "support/sample_data.h"

namespace {

namespace fs = std::filesystem;
using VQ::Features::RGB8Image;

const char* kPhotoSet = "durlach-saumarkt";

std::vector<std::string> PhotoPaths() {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(VQ::Test::SamplePath(kPhotoSet), ec))
    if (e.path().extension() == ".JPG") paths.push_back(e.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool LoadPhoto(const std::string& path, RGB8Image& image) {
  try {
    vigra::ImageImportInfo info(path.c_str());
    image.resize(info.width(), info.height());
    vigra::importImage(info, vigra::destImage(image));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

const RGB8Image* FirstPhoto() {
  static RGB8Image image;
  static const bool ok = [] {
    const auto paths = PhotoPaths();
    return !paths.empty() && LoadPhoto(paths.front(), image);
  }();
  return ok ? &image : nullptr;
}

void SetThreads(int n) {
  omp_set_num_threads(n);
  cv::setNumThreads(n);
}

void BM_DetectOurs(benchmark::State& state) {
  const RGB8Image* photo = FirstPhoto();
  if (!photo) {
    state.SkipWithError(VQ::Test::SampleMissingMessage(kPhotoSet).c_str());
    return;
  }
  SetThreads(static_cast<int>(state.range(0)));
  RGB8Image scratch;
  std::vector<SiftFeature> features;
  VQ::Features::DetectSiftFeatures(*photo, scratch, features, 3);
  if (features.size() < 100) {
    state.SkipWithError("too few features");
    return;
  }
  for (auto _ : state) {
    features.clear();
    VQ::Features::DetectSiftFeatures(*photo, scratch, features, 3);
    benchmark::DoNotOptimize(features.data());
  }
  state.counters["features"] = static_cast<double>(features.size());
  state.counters["width"] = photo->width();
}
BENCHMARK(BM_DetectOurs)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DetectOpenCV(benchmark::State& state) {
  const RGB8Image* photo = FirstPhoto();
  if (!photo) {
    state.SkipWithError(VQ::Test::SampleMissingMessage(kPhotoSet).c_str());
    return;
  }
  SetThreads(static_cast<int>(state.range(0)));
  cv::Mat grey(photo->height(), photo->width(), CV_8UC1);
  for (int y = 0; y < photo->height(); ++y)
    for (int x = 0; x < photo->width(); ++x) {
      const auto& p = (*photo)(x, y);
      grey.at<unsigned char>(y, x) =
          static_cast<unsigned char>(0.299 * p.red() + 0.587 * p.green() + 0.114 * p.blue() + 0.5);
    }
  cv::Ptr<cv::SIFT> sift = cv::SIFT::create();
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  sift->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
  if (keypoints.size() < 100) {
    state.SkipWithError("too few OpenCV features");
    return;
  }
  for (auto _ : state) {
    keypoints.clear();
    sift->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
    benchmark::DoNotOptimize(descriptors.data);
  }
  state.counters["features"] = static_cast<double>(keypoints.size());
}
BENCHMARK(BM_DetectOpenCV)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

struct PhotoSet {
  std::vector<VQ::KdTree::ImageFeatureSet> sets;
  int width = 0, height = 0;
};

// Features of the first `count` photos, detected once.
const PhotoSet* Features(int count) {
  static std::map<int, PhotoSet> cache;
  auto it = cache.find(count);
  if (it != cache.end()) return it->second.sets.empty() ? nullptr : &it->second;
  PhotoSet& ps = cache[count];
  const auto paths = PhotoPaths();
  if (static_cast<int>(paths.size()) < count) return nullptr;
  omp_set_num_threads(8);
  for (int i = 0; i < count; ++i) {
    RGB8Image image;
    if (!LoadPhoto(paths[static_cast<std::size_t>(i)], image)) {
      ps.sets.clear();
      return nullptr;
    }
    ps.width = image.width();
    ps.height = image.height();
    VQ::KdTree::ImageFeatureSet set;
    set.image = i;
    VQ::Features::DetectSiftFeatures(image, set.features, 3);
    ps.sets.push_back(std::move(set));
  }
  return &ps;
}

void BM_Match(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const PhotoSet* ps = Features(count);
  if (!ps) {
    state.SkipWithError(VQ::Test::SampleMissingMessage(kPhotoSet).c_str());
    return;
  }
  SetThreads(static_cast<int>(state.range(1)));
  std::vector<ImageMatch> matches;
  VQ::KdTree::MatchFeaturesKdTree(ps->sets, matches, ps->height, ps->width);
  if (matches.size() < 50) {
    state.SkipWithError("too few matches");
    return;
  }
  std::size_t features = 0;
  for (const auto& s : ps->sets) features += s.features.size();
  for (auto _ : state) {
    matches.clear();
    VQ::KdTree::MatchFeaturesKdTree(ps->sets, matches, ps->height, ps->width);
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["features"] = static_cast<double>(features);
  state.counters["matches"] = static_cast<double>(matches.size());
}
BENCHMARK(BM_Match)->Args({25, 1})->Args({25, 8})->UseRealTime()->Unit(benchmark::kMillisecond);

// The pair of the 25-photo set with the most candidate matches, fitted alone.
void BM_RansacPair(benchmark::State& state) {
  const PhotoSet* ps = Features(2);
  if (!ps) {
    state.SkipWithError(VQ::Test::SampleMissingMessage(kPhotoSet).c_str());
    return;
  }
  std::vector<ImageMatch> matches;
  VQ::KdTree::MatchFeaturesKdTree(ps->sets, matches, ps->height, ps->width);
  std::vector<ImageMatch> inliers;
  VQ::Ransac::FitPairAffineRansac(matches, inliers, ps->width, ps->height, 0.2f, 0.99f, 0.005f,
                                  false);
  if (matches.size() < 10 || inliers.size() < 5) {
    state.SkipWithError("pair without a model");
    return;
  }
  for (auto _ : state) {
    inliers.clear();
    VQ::Ransac::FitPairAffineRansac(matches, inliers, ps->width, ps->height,
                                    static_cast<float>(state.range(0)) / 100.0f, 0.99f, 0.005f,
                                    false);
    benchmark::DoNotOptimize(inliers.data());
  }
  state.counters["matches"] = static_cast<double>(matches.size());
  state.counters["inliers"] = static_cast<double>(inliers.size());
}
BENCHMARK(BM_RansacPair)->Arg(20)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_RansacFilterAll(benchmark::State& state) {
  const PhotoSet* ps = Features(25);
  if (!ps) {
    state.SkipWithError(VQ::Test::SampleMissingMessage(kPhotoSet).c_str());
    return;
  }
  std::vector<ImageMatch> matches, kept, rejected;
  VQ::KdTree::MatchFeaturesKdTree(ps->sets, matches, ps->height, ps->width);
  std::map<std::pair<int, int>, int> pairs;
  for (const auto& m : matches) ++pairs[{m.image1, m.image2}];
  for (auto _ : state) {
    VQ::Ransac::RansacFilterMatches(25, matches, kept, rejected, ps->height, ps->width, 0.99f,
                                    0.2f, 0.005f, false);
    benchmark::DoNotOptimize(kept.data());
  }
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.counters["per_pair_us"] = benchmark::Counter(
      static_cast<double>(pairs.size()) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["kept"] = static_cast<double>(kept.size());
}
BENCHMARK(BM_RansacFilterAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The algorithms print progress lines on standard output; the report goes to the original
  // standard output and the progress lines to /dev/null.
  const int reportFd = dup(1);
  const int devNull = open("/dev/null", O_WRONLY);
  std::fflush(stdout);
  if (devNull >= 0) dup2(devNull, 1);
  std::ofstream report("/dev/fd/" + std::to_string(reportFd));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::ConsoleReporter reporter;
  reporter.SetOutputStream(&report);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
