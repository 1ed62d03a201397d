#pragma once
// Render jobs for the working-scale stage tests: photos of one smooth synthetic scene taken by
// known cameras (each photo may be scaled by an exposure gain), a director whose stages can be
// stopped after the colour stage, and small mask queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "render/director/pano_director.h"
#include "render/pixels/render_pixels.h"
#include "support/temp_dir.h"
#include "tests/render/support/director_test_support.h"

namespace VQ::Test::Stages {

constexpr uint64_t kGiB = 1ull << 30;

// Scene colour in the direction (lon, lat) (degrees) as fractions of full scale. Smooth and
// continuous over the whole sphere (a function of the unit direction); every channel stays in
// 0.2 .. 0.6, so a photo taken 1.3 times brighter does not clip.
inline void SceneFractions(double lonDeg, double latDeg, double rgb[3]) {
  const double lon = lonDeg * VQ::Camera::kPi / 180.0, lat = latDeg * VQ::Camera::kPi / 180.0;
  const double x = std::cos(lat) * std::cos(lon), y = std::cos(lat) * std::sin(lon),
               z = std::sin(lat);
  rgb[0] = 0.40 + 0.12 * std::sin(3.0 * x + 2.0 * y + 0.3) + 0.06 * std::sin(6.0 * z + 4.0 * x * y);
  rgb[1] = 0.38 + 0.11 * std::cos(2.5 * y - 1.5 * z) * std::sin(2.0 * x + 0.9) +
           0.05 * std::sin(7.0 * x * z);
  rgb[2] = 0.36 + 0.10 * std::sin(2.0 * z + 1.7 * x * y + 0.2) + 0.05 * std::cos(5.0 * y);
}

// A photo of the scene taken by the camera of `record`, `gain` times as bright; the alpha is
// zero (nothing excluded).
template <class T>
RenderImage<T> MakeScenePhoto(const ImageRenderParams& record, double gain) {
  const double full = VQ::Render::FullValue<T>();
  RenderImage<T> out;
  out.image.Resize(record.Width, record.Height, vigra::RGBValue<T>(T(0), T(0), T(0)));
  out.alpha.Resize(record.Width, record.Height, T(0));
  ForEachPhotoDirection(record, [&](int u, int v, double lon, double lat) {
    double f[3];
    SceneFractions(lon, lat, f);
    vigra::RGBValue<T> c;
    for (int k = 0; k < 3; ++k)
      c[k] = static_cast<T>(std::clamp(std::floor(f[k] * gain * full + 0.5), 0.0, full));
    out.image.PixelRef(u, v) = c;
  });
  return out;
}

// A circular fisheye record (lens type 0 or 1) of w x h pixels with its image circle.
inline ImageRenderParams FisheyePhoto(int lens, double yaw, double pitch, double hfov, int w,
                                      int h) {
  ImageRenderParams r = RectilinearPhoto(yaw, pitch, hfov, w, h);
  r.Src_Type = lens;
  r.Radius = 0.48 * std::min(w, h);
  return r;
}

// Where a photo layout puts its photos: a stage job of either sample type.
class PhotoSet {
 public:
  virtual ~PhotoSet() = default;
  // A photo of the scene taken by the camera of `record`, `gain` times as bright.
  virtual void Add(const ImageRenderParams& record, double gain = 1.0) = 0;
  virtual PanoOutputParams& Output() = 0;
  void AddPhoto(double yaw, double pitch, double hfov = 100, double gain = 1.0, int w = 320,
                int h = 240) {
    Add(RectilinearPhoto(yaw, pitch, hfov, w, h), gain);
  }
};

// Everything a director of the stage tests points at.
template <class T>
struct StageJob : PhotoSet {
  explicit StageJob(int width = 2000, int height = 1000) {
    output.width = width;
    output.height = height;
    output.cropRight = width;
    output.cropBottom = height;
    output.hfov = 360;
    output.seamMode = 0;
    output.workFolder = folder.path() + "/";
  }

  void Add(const ImageRenderParams& record, double gain = 1.0) override {
    params.push_back(record);
    images.push_back(MakeScenePhoto<T>(record, gain));
    // Registers this thread with the image store before any counted work.
    (void)images.back().alpha.PixelRef(0, 0);
  }
  PanoOutputParams& Output() override { return output; }

  std::string BlendInfo() const { return ReadFileText(folder.file("blend_info.txt")); }

  TempDir folder;
  std::vector<RenderImage<T>> images;
  std::vector<ImageRenderParams> params;
  RenderImage<T> pano;
  PanoOutputParams output;
  std::vector<MaskImageRef<T>> masks;
  std::vector<ViewTransform> views;
};

// A director whose seam stage can be left out, so a test can work on the masks the earlier
// stages left.
template <class T>
class StageDirector : public PanoDirector<T> {
 public:
  explicit StageDirector(StageJob<T>& job, bool seams = true)
      : PanoDirector<T>(&job.images, &job.params, &job.pano, &job.output, nullptr, nullptr, -1,
                        job.masks.empty() ? nullptr : &job.masks,
                        job.views.empty() ? nullptr : &job.views),
        seams_(seams) {}
  void FindSmartSeams() override {
    if (seams_) PanoDirector<T>::FindSmartSeams();
  }
  void FindGraphCutSeams() override {
    if (seams_) PanoDirector<T>::FindGraphCutSeams();
  }

 private:
  bool seams_;
};

// Standard output of `body`.
inline std::string Quiet(const std::function<void()>& body) {
  ::testing::internal::CaptureStdout();
  try {
    body();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// Runs Initialize quietly; its standard output goes to `out` when given.
template <class Director>
bool InitializeQuietly(Director& d, std::string* out = nullptr) {
  bool ok = false;
  const std::string text = Quiet([&] { ok = d.Initialize(); });
  if (out) *out = text;
  return ok;
}

template <class T>
bool IsFull(T v) {
  return v == VQ::Render::FullValue<T>();
}

// Number of lines of `text` that contain `needle`.
inline int CountLines(const std::string& text, const std::string& needle) {
  int n = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.substr(start, end - start).find(needle) != std::string::npos) ++n;
    start = end + 1;
  }
  return n;
}

}  // namespace VQ::Test::Stages
