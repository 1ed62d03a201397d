#pragma once
// Render jobs for the executor, mode-loop and entry tests: a smooth procedural scene on the
// sphere, rectilinear photos rendered from it with known cameras, seam masks that split the
// panorama between the photos, and comparisons of a render against the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "panocoordstrans/panocoordstrans.h"
#include "render/director/pano_director.h"
#include "render/pixels/render_pixels.h"
#include "support/temp_dir.h"
#include "tests/render/support/director_test_support.h"
#include "velquin/optimize/optimizer_params.h"

namespace VQ::Test::Exec {

// The scene's colour in the direction (lon, lat), degrees, as fractions of full scale: smooth,
// continuous everywhere on the sphere (a function of the unit direction), different per channel.
inline void SceneFractions(double lonDeg, double latDeg, double rgb[3]) {
  const double lon = lonDeg * VQ::Camera::kPi / 180.0, lat = latDeg * VQ::Camera::kPi / 180.0;
  const double x = std::cos(lat) * std::cos(lon), y = std::cos(lat) * std::sin(lon),
               z = std::sin(lat);
  rgb[0] = 0.5 + 0.35 * std::sin(2.0 * x + 1.3 * y + 0.4);
  rgb[1] = 0.5 + 0.3 * std::cos(1.7 * y - 1.1 * z) * std::sin(1.2 * x + 0.9);
  rgb[2] = 0.45 + 0.3 * std::sin(1.5 * z + 0.8 * x * y + 0.2);
}

template <class T>
vigra::RGBValue<T> SceneColour(double lonDeg, double latDeg, double gain = 1.0) {
  double f[3];
  SceneFractions(lonDeg, latDeg, f);
  const double full = VQ::Render::FullValue<T>();
  auto c = [&](double v) {
    return static_cast<T>(std::clamp(std::floor(v * gain * full + 0.5), 0.0, full));
  };
  return vigra::RGBValue<T>(c(f[0]), c(f[1]), c(f[2]));
}

// Longitude and latitude (degrees) of panorama pixel (x, y) of a w x h equirectangular sphere,
// with the renderer's centre convention (w / 2 - 0.5).
inline void PanoPixelToLonLat(double x, double y, int w, int h, double& lon, double& lat) {
  lon = (x - (w * 0.5 - 0.5)) / w * 360.0;
  lat = -(y - (h * 0.5 - 0.5)) / h * 180.0;
}

// A photo of the scene taken by the camera of `record`: every photo pixel looks up the scene in
// the direction the camera model maps it to, times `gain`.
template <class T>
RenderImage<T> MakeScenePhoto(const ImageRenderParams& record, double gain = 1.0) {
  RenderImage<T> out;
  out.image.Resize(record.Width, record.Height, vigra::RGBValue<T>());
  out.alpha.Resize(record.Width, record.Height, T(0));
  ForEachPhotoDirection(record, [&](int u, int v, double lon, double lat) {
    out.image.PixelRef(u, v) = SceneColour<T>(lon, lat, gain);
  });
  return out;
}

// A job of scene photos rendered into a w x h sphere (or cylinder / little planet).
template <class T>
struct SceneJob {
  SceneJob(int w, int h) {
    output.width = w;
    output.height = h;
    output.cropRight = w;
    output.cropBottom = h;
    output.hfov = 360;
    output.seamMode = 0;
    output.workFolder = folder.path() + "/";
  }

  void AddPhoto(double yaw, double pitch, double hfov, int w, int h, double gain = 1.0) {
    params.push_back(RectilinearPhoto(yaw, pitch, hfov, w, h));
    images.push_back(MakeScenePhoto<T>(params.back(), gain));
  }

  // Working seam masks (800 x 400): pixel (x, y) belongs to owner(lon, lat).
  void SplitMasks(const std::function<int(double, double)>& owner) {
    masks.clear();
    for (std::size_t i = 0; i < params.size(); ++i) masks.emplace_back(800, 400, T(0));
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 800; ++x) {
        double lon, lat;
        PanoPixelToLonLat(x, y, 800, 400, lon, lat);
        const int i = owner(lon, lat);
        if (i >= 0 && i < static_cast<int>(masks.size()))
          masks[i].PixelRef(x, y) = VQ::Render::FullValue<T>();
      }
  }

  PanoDirector<T> MakeDirector(zedadudazev::PanoRender::PanoRenderProgressListener* listener =
                                   nullptr,
                               int forcedMode = -1) {
    return PanoDirector<T>(&images, &params, &pano, &output, listener, nullptr, forcedMode,
                           masks.empty() ? nullptr : &masks, nullptr);
  }

  TempDir folder;
  std::vector<RenderImage<T>> images;
  std::vector<ImageRenderParams> params;
  RenderImage<T> pano;
  PanoOutputParams output;
  std::vector<MaskImageRef<T>> masks;
};

// The optimiser's view of a job's photos: their orientations and fields of view, a full sphere,
// smart seams.
inline OptimizerParams OptimizerParamsOf(const std::vector<ImageRenderParams>& records) {
  OptimizerParams p;
  p.image_count = static_cast<int32_t>(records.size());
  p.image_type = 3;
  for (const ImageRenderParams& r : records) {
    p.res_a.push_back(0);
    p.res_b.push_back(0);
    p.res_c.push_back(0);
    p.res_yaw.push_back(static_cast<float>(r.Yaw));
    p.res_pitch.push_back(static_cast<float>(r.Pitch));
    p.res_roll.push_back(static_cast<float>(r.Roll));
    p.res_d.push_back(0);
    p.res_e.push_back(0);
    p.res_hfov.push_back(static_cast<float>(r.Hfov));
  }
  p.sph_roi_hfov = 360;
  p.sph_pano_vfov_top = 0;
  p.sph_pano_vfov_bottom = 180;
  p.seam_mode = 0;
  return p;
}

// PSNR (dB) of the rendered sphere against the scene over the pixels with full alpha; the
// count of those pixels in `covered`.
template <class T>
double ScenePsnr(const RenderImage<T>& pano, long& covered, double gain = 1.0) {
  const int w = pano.image.width(), h = pano.image.height();
  const double full = VQ::Render::FullValue<T>();
  double sum = 0;
  covered = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (pano.alpha.PixelRef(x, y) != VQ::Render::FullValue<T>()) continue;
      double lon, lat;
      PanoPixelToLonLat(x, y, w, h, lon, lat);
      const vigra::RGBValue<T> want = SceneColour<T>(lon, lat, gain);
      const vigra::RGBValue<T> got = pano.image.PixelRef(x, y);
      for (int c = 0; c < 3; ++c) {
        const double d = (double(got[c]) - double(want[c])) / full;
        sum += d * d;
      }
      ++covered;
    }
  if (covered == 0) return 0;
  const double mse = sum / (3.0 * covered);
  return mse > 0 ? 10.0 * std::log10(1.0 / mse) : 200.0;
}

// Progress of a three-photo render through the entry, the same for both CPU multi-band
// executors: the director's 0..20, initialize's 21 and 23, then per photo the start, a third and
// two thirds of a step, then 90, 95, 100. Photos around the horizon, split in thirds, into a
// 600 x 300 panorama of the case's type, cropped or not.
struct ProgressCase {
  const char* name;
  int panoType;  // of the output description
  bool crop;
  std::vector<int> reports;
};
inline const ProgressCase kThreePhotoProgress[] = {
    {"UncroppedSphere", 0, false,
     {0, 1, 2, 3, 4, 5, 20, 21, 23, 25, 31, 38, 45, 51, 58, 65, 71, 78, 90, 95, 100}},
    {"CroppedSphere", 0, true,
     {0, 1, 2, 3, 4, 5, 20, 21, 23, 23, 29, 36, 43, 49, 56, 63, 69, 76, 90, 95, 100}},
    {"Cylinder", 2, false,
     {0, 1, 2, 3, 4, 5, 20, 21, 23, 23, 29, 36, 43, 49, 56, 63, 69, 76, 90, 95, 100}},
};

inline void SetUpProgressJob(SceneJob<vigra::UInt8>& job, const ProgressCase& c) {
  for (int i = 0; i < 3; ++i) job.AddPhoto(-120 + 120 * i, 0, 100, 160, 120);
  job.SplitMasks([](double lon, double) { return lon < -60 ? 0 : lon < 60 ? 1 : 2; });
  job.output.panoType = c.panoType;
  if (c.crop) {
    job.output.cropLeft = 100;
    job.output.cropRight = 500;
    job.output.cropTop = 50;
    job.output.cropBottom = 250;
  }
}

// Everything printed to standard output while `body` runs.
inline std::string CaptureOutput(const std::function<void()>& body) {
  ::testing::internal::CaptureStdout();
  try {
    body();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace VQ::Test::Exec
