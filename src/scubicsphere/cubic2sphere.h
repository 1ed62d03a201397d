#pragma once
// CubicToSphere turns a cube strip (six F x F faces side by side, in the face order of
// SphereToCubic: front, right, back, left, top, bottom) held in a cached image into a
// spherical panorama 2h x h in another cached image. Sphere pixel (x, y) looks at longitude
// x * pi / h and polar angle y * pi / h (0 at the top row); there is no half-pixel offset.
//
// Two passes: a whole-image pass on in-memory copies, tried for strips below a size limit
// when the memory is there, and a block pass over square blocks of the sphere that holds only
// the strip rectangles a block needs; it is also the fallback when the whole-image pass fails.
// Both sample with SampleBicubic, the whole-image pass with the strip's face-group rule.
//
// Usage: construct, Run once, destroy. Threads: Run on one thread at a time per object; the
// cached images are touched by that thread only, the workers use in-memory copies.
#include <vector>
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/progress_listener.h"

// The pixel-type-free part: the sphere's angle tables and the mapping into the strip.
class CubicToSphereBase {
 public:
  // h = height, or derived from the face size F when height <= 0.
  CubicToSphereBase(int faceSize, int height);
  virtual ~CubicToSphereBase();

  // Strip position (sx, sy) of the direction (longitude, polar angle) for faces of edge F.
  static void SphereToStrip(double longitude, double polar, int F, double& sx, double& sy);

  // Strip positions of every pixel of a sphere block (row by row, block width per row), and
  // the strip rectangles they read: r1 on the side faces, r2 on the pole face of the block's
  // half of the sphere (blocks never reach across the middle row). Each rectangle covers the
  // sampler's window of every position, within the face group it belongs to.
  void FindSourceRects(int F, const vigra::Rect2D& block, std::vector<double>& positions,
                       vigra::Rect2D& r1, vigra::Rect2D& r2) const;

  int height;                      // sphere height h; the sphere is 2h x h
  std::vector<double> latitudes;   // h entries: polar angle of row i, i * pi / h
  std::vector<double> longitudes;  // 2h entries: longitude of column i, i * pi / h
};

template <class Pixel>
class CubicToSphere : public CubicToSphereBase {
 public:
  typedef vigra::CachedFileImage<Pixel> Image;
  typedef vigra::BasicImage<Pixel> MemImage;
  typedef VQ::SCubicSphere::BicubicView<Pixel> Sampler;

  // region: the part of the sphere the block pass produces; empty = all of it.
  CubicToSphere(const Image& source, Image& destination,
                zedadudazev::handler::IProgressListener* listener, int height,
                const vigra::Rect2D& region);

  // True on success; false when the source is not a 6:1 strip or the block pass fails. Lets
  // zedadudazev::handler::CancelException through.
  bool Run();

  const Image* source;
  Image* destination;
  vigra::Rect2D region;
  zedadudazev::handler::IProgressListener* listener;

 private:
  bool RunEntire(const MemImage& src, MemImage& out, int F);
  bool RunBlockWise(int F);
  bool RunBlock(MemImage& buffer, const vigra::Rect2D& block, const std::vector<double>& positions,
                const vigra::Rect2D& r1, const Sampler& s1, const vigra::Rect2D& r2,
                const Sampler& s2, int F);
};

extern template class CubicToSphere<vigra::RGBValue<unsigned char>>;
extern template class CubicToSphere<vigra::RGBValue<unsigned short>>;
extern template class CubicToSphere<vigra::RGBValue<unsigned int>>;
