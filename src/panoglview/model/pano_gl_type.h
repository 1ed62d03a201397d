#pragma once
// The projection of a panorama loaded into an OpenGL preview canvas.

namespace VQ::PanoGLView {

enum class PanoGLType : int {
  Cylinder = 1,    // cylindrical, covering a given horizontal field of view
  Sphere = 2,      // equirectangular, 360 by 180 degrees
  CubeStrip = 3,   // six square faces side by side or stacked
  HalfSphere = 4,  // equirectangular, 180 by 180 degrees
  None = 5,        // nothing loaded
};

inline bool IsSphereType(PanoGLType type) {
  return type == PanoGLType::Sphere || type == PanoGLType::HalfSphere;
}

}  // namespace VQ::PanoGLView
