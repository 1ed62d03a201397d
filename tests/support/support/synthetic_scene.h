#pragma once
// A procedural equirectangular world and photos rendered from it with known cameras, for
// tests that need real pixels with a ground truth (alignment, rendering).
//
// The world: random Gaussian colour blobs of many sizes over band-limited colour noise, fixed
// seed, seamless across the 0/360 degree edge. Photos are rendered with the camera model
// (photo pixel -> panorama point) and the renderer's bilinear sampler. Any thread; the world
// is only read after construction.
#include <cstdint>
#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

namespace VQ::Test {

using SceneImage8 = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;
using SceneImage16 = vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>;

class SyntheticWorld {
 public:
  // width x height equirectangular pixels (width = 2 height), `blobs` random blobs.
  SyntheticWorld(int width, int height, uint32_t seed, int blobs = 6000);
  const SceneImage8& image() const { return image_; }

 private:
  SceneImage8 image_;
};

// The 4096 x 2048 world of seed 1, built once per process.
const SyntheticWorld& DefaultWorld();

// One photo's camera. Angles in degrees; lens codes of the camera model (0 circular fisheye,
// 1 drum fisheye, 2 full-frame fisheye, 3 rectilinear). Fisheye circles are centred with the
// given radius (0: half the shorter side); pixels outside stay black.
struct SceneCamera {
  int lens = 3;
  int width = 1200, height = 900;
  double hfov = 60, yaw = 0, pitch = 0, roll = 0;
  double circle_radius = 0;
};

SceneImage8 RenderPhoto(const SyntheticWorld& world, const SceneCamera& camera);

// Photo pixel (px, py) of `camera` as a world pixel; false when the mapping fails.
bool PhotoToWorld(const SyntheticWorld& world, const SceneCamera& camera, double px, double py,
                  double& wx, double& wy);

// Writes the photo (format from the extension: ".jpg" quality 95, ".png" lossless); 16-bit
// photos are the 8-bit values times 257. False when the file cannot be written.
bool SavePhoto(const SceneImage8& photo, const std::string& path);
bool SavePhoto16(const SceneImage8& photo, const std::string& path);

}  // namespace VQ::Test
