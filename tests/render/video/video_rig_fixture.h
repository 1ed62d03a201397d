#pragma once
// Synthetic camera rigs for the video engine tests: a procedural world, 2 to 6 cameras around
// the horizon rendered from it (RenderPhoto), their records, the output description of a small
// equirectangular panorama, the frames as packed RGBA, and the CPU whole-image executors'
// renders of the same rig as references.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/director/pano_director.h"
#include "render/video/video_rig_engine.h"
#include "support/synthetic_scene.h"
#include "support/temp_dir.h"

namespace VQ::Test::Video {

using Rgba = std::vector<unsigned char>;

// The world of every rig: 1024 x 512, seed 7, built once per process.
const VQ::Test::SyntheticWorld& World();

struct Rig {
  std::vector<VQ::Test::SceneCamera> cameras;
  std::vector<RenderImage8> photos;  // the director's frames
  std::vector<ImageRenderParams> params;
  PanoOutputParams output;
  std::vector<Rgba> frames;  // packed RGBA, alpha 255
  VQ::Test::TempDir folder;

  VQ::Video::VideoRig Inputs() {
    return VQ::Video::VideoRig{&photos, &params, &output, nullptr};
  }
  std::vector<const unsigned char*> FramePointers() const;
  // Adds a camera and its frame.
  void Add(const VQ::Test::SceneCamera& camera);
};

struct RigSpec {
  int panoWidth = 1024;
  int cameras = 4;
  int width = 400, height = 300;
  double hfov = 110;
  double pitch = 0;
  int blendMode = 0;  // 1 feather
  // Crop window (right and bottom exclusive); right 0: the whole panorama.
  int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
};

// Cameras at yaws -180 + 360 (i + 0.5) / n, alternating pitch +/- spec.pitch.
std::unique_ptr<Rig> MakeRig(const RigSpec& spec);

// An image with its coverage: RGBA, W x H.
struct Panorama {
  int width = 0, height = 0;
  Rgba rgba;
  unsigned char at(int x, int y, int c) const {
    return rgba[(std::size_t(y) * width + x) * 4 + c];
  }
};

// The rig rendered by the CPU whole-image multi-band (blendMode 0) or feather executor: colour
// and full alpha where covered.
Panorama CpuRender(Rig& rig);
// The same through the GPU whole-image executor of the blend mode on `device`.
Panorama GpuWholeRender(Rig& rig, GpuDeviceInfo* device);

// PSNR (dB) of the panorama against the world on every pixel whose alpha is not 0; the count
// in `covered`. The panorama is the window at (left, top) of a fullWidth-wide sphere (0: its
// own width).
double WorldPsnr(const Panorama& pano, long& covered, int fullWidth = 0, int left = 0,
                 int top = 0);

// Colour difference statistics over pixels both cover alike (the same alpha, not 0), at least
// `edge` pixels from the window's border: the largest channel difference, the share of pixels
// within `tol`, the count compared and the count whose coverage (alpha) differs at all.
struct Difference {
  long compared = 0, coverageDiffers = 0, within = 0;
  int worst = 0;
  double mean = 0;
  double withinShare() const { return compared ? double(within) / compared : 0; }
};
Difference Compare(const Panorama& a, const Panorama& b, int tol, int edge = 0);

// Packed RGBA of an RGB photo (alpha 255) and the reverse.
Rgba ToRgba(const VQ::Test::SceneImage8& image);

}  // namespace VQ::Test::Video
