#pragma once
// CylinderToCubic turns a cylindrical panorama held in a cached image into a cube strip: six
// F x F faces side by side (front, right, back, left, top, bottom), as the cube-face writer and
// the multi-resolution tiler expect them. Source column 0 looks at the middle of the front
// face, longitude grows to the right, the source's middle row is the horizon; a source of less
// than 360 degrees covers the longitudes from the front face's middle towards the right face
// and leaves the rest black, as it leaves black every direction above or below the source.
//
// Two passes: a whole-image pass on in-memory copies while source height x cylinder360W stays
// within a limit (5e7), and a band pass over bands of strip rows that copies only the source
// rectangles a band reads. Both sample with SampleBicubic, which neither wraps around at the
// source's ends nor treats the strip as faces: the front face's centre column shows the seam.
//
// Usage: construct on the stack, Run once, drop. Threads: Run on one thread; the cached images
// are touched by that thread only, the row loops' workers read and write in-memory copies.
#include <cstdint>
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/progress_listener.h"

// The pixel-type-free geometry.
class CylinderToCubicGeometry {
 public:
  // Source position (sx, sy) of strip pixel (x, y) for faces of edge F, a cylinder360W wide
  // full circle and a source `height` high. The pixel index, not its centre, is mapped, so the
  // centre pixel of an even top or bottom face lies at an infinite sy.
  static void CubeStripPixelToCylinder(std::int64_t x, std::int64_t y, std::int64_t F,
                                       std::int64_t width360, int height, double& sx, double& sy);
  // The source rectangles (right and bottom exclusive, inside the source) that the band's
  // three destination rectangles (side faces, top face, bottom face) read.
  static void ComputeBlockSourceRects(int sourceWidth, int sourceHeight, std::int64_t F,
                                      const vigra::Rect2D destinations[3], std::int64_t width360,
                                      vigra::Rect2D sources[3]);
  // trunc(2 pi / hfov x W + 0.1) and trunc(width360 / pi + 0.5).
  static std::int64_t Width360(double hfov, int sourceWidth);
  static int DerivedFaceSize(std::int64_t width360);
  // Radians of a field of view in degrees; <= 1e-8 or > 360 is a full circle.
  static double FovRadians(double degrees);
};

template <class Pixel>
class CylinderToCubic : public CylinderToCubicGeometry {
 public:
  typedef vigra::CachedFileImage<Pixel> Image;
  typedef vigra::BasicImage<Pixel> MemImage;
  typedef VQ::SCubicSphere::BicubicView<Pixel> Sampler;

  // fovDegrees: the source's horizontal field of view. region: the part of the strip the band
  // pass produces (x1, y1 exclusive); an empty one means all of it.
  CylinderToCubic(const Image& source, Image& destination,
                  zedadudazev::handler::IProgressListener* listener, double fovDegrees,
                  const vigra::Rect2D& region = vigra::Rect2D(0, 0, -1, -1));

  // True on success; false for an empty source or face, or a band pass that transformed
  // nothing. A failed allocation of the band pass passes to the caller.
  bool Run();
  // Every pixel of `dst` (the whole strip) from the whole source `src`.
  bool RunEntire(const MemImage& src, MemImage& dst, std::int64_t width360);
  // The pixels of `clipped` (strip coordinates) into `block` from its top-left on, sampling
  // `sourceBlock`, which holds `sourceRect` of the source.
  bool TransformBlock(const vigra::Rect2D& clipped, const vigra::Rect2D& sourceRect,
                      const vigra::Size2D& stripSize, const vigra::Size2D& sourceSize,
                      std::int64_t width360, const MemImage& sourceBlock, MemImage& block);

  const Image* source;  // not owned
  Image* destination;   // resized to 6F x F when its size differs
  double hfov;          // radians
  int faceSize = 0;     // 0 or less: derived from the source
  vigra::Rect2D region;
  zedadudazev::handler::IProgressListener* listener;  // may be null

 private:
  bool RunBandWise(std::int64_t width360, int F, int W, int H);
};

extern template class CylinderToCubic<vigra::RGBValue<unsigned char>>;
extern template class CylinderToCubic<vigra::RGBValue<unsigned short>>;
