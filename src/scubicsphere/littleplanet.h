#pragma once
// SphereToLittlePlanet turns a spherical panorama into a square "little planet": one pole at
// the centre (the zenith with `north` set, else the nadir), the rest of the sphere spread
// around it by a stereographic projection. The picture's inscribed circle reaches viewAngle/4
// from the pole (150 degrees for the 300 degrees every caller uses). Source column 0 lies on
// the horizontal axis right of the centre and the columns run counter-clockwise from there.
//
// Cached RGB images of 8, 16 and 32 bits (with progress and cancel) and in-memory 8-bit images
// (the ceiling and floor patches, no listener) share the logic. A whole-image pass on in-memory
// copies runs while the panorama is small enough and the memory is there, else a block pass
// over 256 x 256 blocks of the upper-left quarter. Both map only that quarter through the
// trigonometry and mirror the other three; with an odd sphere360W the mirrored quarters sit
// half a pixel off the exact mirror, which is the defined result.
//
// Usage: construct, Run once. Threads: Run on one thread; the images are used by that thread
// only, the workers of the parallel loops touch in-memory copies.
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "scubicsphere/progress_listener.h"

// Source position (u, v) of picture pixel (x, y) in an S x S picture, for a sphere of
// sphere360W columns at 360 degrees and sourceHeight rows, projection radius R.
void LittlePlanetSourceCoord(double x, double y, int S, int sphere360W, int sourceHeight, double R,
                             unsigned north, double& u, double& v);

// The source rectangle that the positions (u, v) of one block need: the smallest and largest
// truncated column and row, widened by 3 pixels on every side and not yet clipped to the
// source (the mirrored quarters derive their rectangles from it). `stride` entries per row.
vigra::Rect2D LittlePlanetSourceRect(const double* U, const double* V, int width, int height,
                                     int stride);

template <class Image>
class SphereToLittlePlanet {
 public:
  typedef typename Image::value_type Pixel;
  typedef vigra::BasicImage<Pixel> MemImage;

  // Angles in degrees: angle at most 1e-8 or above 360 becomes 360, a view angle at most 1e-7
  // or above 320 becomes 320. The cached instances derive the size (size 0) and keep the
  // listener; the in-memory instance keeps the size and has no listener.
  SphereToLittlePlanet(const Image& source, Image& destination, unsigned north,
                       zedadudazev::handler::IProgressListener* listener, double angleDegrees,
                       int size, const vigra::Rect2D& region, double viewAngleDegrees);

  // True on success; false for an empty source or a destination that cannot be sized. Throws
  // zedadudazev::handler::CancelException on a cancel; other failures of the block pass pass.
  bool Run();

  void ReportProgress(int percent);
  bool IsCancelled();

  const Image* source;
  Image* destination;
  double angle;          // radians the source width covers
  int size;              // side of the picture; below 1 = derived from the source
  vigra::Rect2D region;  // part of the picture to produce; empty = all of it
  double viewAngle;      // radians across the picture's width
  unsigned north;        // non-zero: zenith at the centre
  zedadudazev::handler::IProgressListener* listener;

 private:
  bool RunEntire(const MemImage& src, int sphere360W, MemImage& out, double view,
                 const vigra::Rect2D& part, unsigned zenith);
  bool RunBlockWise(int sphere360W, double view, const vigra::Rect2D& part, unsigned zenith);
};

extern template class SphereToLittlePlanet<vigra::CachedFileImage<vigra::RGBValue<unsigned char>>>;
extern template class SphereToLittlePlanet<vigra::CachedFileImage<vigra::RGBValue<unsigned short>>>;
extern template class SphereToLittlePlanet<vigra::CachedFileImage<vigra::RGBValue<unsigned int>>>;
extern template class SphereToLittlePlanet<vigra::BasicImage<vigra::RGBValue<unsigned char>>>;
