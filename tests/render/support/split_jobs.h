#pragma once
// Render jobs of the executor tests whose photos split the panorama between them: photo sets of
// one photo, four photos around the horizon and above it, and two rings of six that reach both
// poles; seam masks that give each working pixel to the nearest photo; an optional crop; and the
// strip budget that cuts a render into a given number of strips.
#include <cmath>
#include <memory>
#include <vector>

#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"

namespace VQ::Test::Exec {

struct PhotoSpec {
  double yaw, pitch, hfov;
  int w, h;
  double gain;
};

// Photo sets: a single photo; four photos around the horizon and above it; and two rings of six
// at +-50 degrees that reach both poles with no photo looking at either.
inline std::vector<PhotoSpec> PhotoSet(int which) {
  switch (which) {
    case 1:
      return {{25, 10, 90, 300, 225, 1.0}};
    case 4:
      return {{-50, 5, 100, 300, 225, 1.0},
              {40, -8, 95, 300, 225, 0.85},
              {5, 20, 90, 260, 260, 1.1},
              {150, 15, 100, 300, 225, 0.95}};
    default: {
      std::vector<PhotoSpec> ring;
      for (int i = 0; i < 6; ++i) {
        ring.push_back({-150.0 + 60 * i, 50, 100, 220, 220, i % 2 ? 0.9 : 1.0});
        ring.push_back({-120.0 + 60 * i, -50, 100, 220, 220, i % 2 ? 1.0 : 0.9});
      }
      return ring;
    }
  }
}

// Each working pixel goes to the photo whose centre is nearest on the sphere.
inline int NearestPhoto(const std::vector<PhotoSpec>& photos, double lon, double lat) {
  const double d2r = VQ::Camera::kPi / 180.0;
  int best = 0;
  double bestDot = -2;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    const double dot = std::sin(lat * d2r) * std::sin(photos[i].pitch * d2r) +
                       std::cos(lat * d2r) * std::cos(photos[i].pitch * d2r) *
                           std::cos((lon - photos[i].yaw) * d2r);
    if (dot > bestDot) {
      bestDot = dot;
      best = static_cast<int>(i);
    }
  }
  return best;
}

struct CropSpec {
  int left, top, right, bottom;  // right and bottom exclusive; all 0 for no crop
};

template <class T>
std::unique_ptr<SceneJob<T>> MakeJob(int w, int h, int photos, const CropSpec& crop) {
  auto job = std::make_unique<SceneJob<T>>(w, h);
  const std::vector<PhotoSpec> set = PhotoSet(photos);
  for (const PhotoSpec& p : set) job->AddPhoto(p.yaw, p.pitch, p.hfov, p.w, p.h, p.gain);
  if (set.size() > 1)
    job->SplitMasks([&](double lon, double lat) { return NearestPhoto(set, lon, lat); });
  if (crop.right > 0) {
    job->output.cropLeft = crop.left;
    job->output.cropTop = crop.top;
    job->output.cropRight = crop.right;
    job->output.cropBottom = crop.bottom;
  }
  return job;
}

// The strip budget (MiB) that cuts an h-row render w wide into `strips` strips (0: many).
inline int BlockMBFor(int strips, int w, int h, int bytesPerSample) {
  if (strips == 0) return 1;
  if (strips == 1) return 1000;
  const double rows = std::ceil(double(h) / strips);
  return static_cast<int>(std::ceil(rows * 3 * w * bytesPerSample / double(VQ::Test::RenderCpu::kMiB)));
}

}  // namespace VQ::Test::Exec
