#pragma once
// The panorama type codes the second-generation video path meets, each behind its own enum so
// that one encoding is never read as another: what a host asks the render entry for, what the
// output description carries, the director's kind, and the camera model's projection.
//
// Threads: constants and pure functions; any thread.
#include <cstdint>

#include "panocoordstrans/panocoordstrans.h"

namespace VQ::Video {

// GPUVideoPanorama_8bit_RenderImpls2::SetOutput.
enum class RequestedPanoType : int32_t { kSpherical = 0, kCylindrical = 1, kLittlePlanet = 2 };
// PanoOutputParams::panoType (a cube is rendered as a sphere).
enum class OutputPanoType : int32_t {
  kSpherical = 0,
  kCube = 1,
  kCylindrical = 2,
  kLittlePlanet = 3,
};
// The second-generation director's panorama kind.
enum class VideoPanoKind : int32_t { kSpherical = 0, kCylindrical = 1, kLittlePlanet = 2 };

// 1 cylindrical, 2 little planet, any other value spherical.
constexpr OutputPanoType OutputTypeOfRequest(int32_t requested) {
  return requested == static_cast<int32_t>(RequestedPanoType::kCylindrical)
             ? OutputPanoType::kCylindrical
         : requested == static_cast<int32_t>(RequestedPanoType::kLittlePlanet)
             ? OutputPanoType::kLittlePlanet
             : OutputPanoType::kSpherical;
}

// 2 cylindrical, 3 little planet, any other code spherical.
constexpr VideoPanoKind KindOfOutputType(int32_t code) {
  return code == static_cast<int32_t>(OutputPanoType::kCylindrical) ? VideoPanoKind::kCylindrical
         : code == static_cast<int32_t>(OutputPanoType::kLittlePlanet)
             ? VideoPanoKind::kLittlePlanet
             : VideoPanoKind::kSpherical;
}

// The panorama description's projection of a kind.
constexpr int32_t ProjectionOfKind(VideoPanoKind kind) {
  return kind == VideoPanoKind::kCylindrical    ? VQ::Camera::kCylindrical
         : kind == VideoPanoKind::kLittlePlanet ? VQ::Camera::kStereographic
                                                : VQ::Camera::kEquirectangular;
}

}  // namespace VQ::Video
