#pragma once
// SphereToCubic turns a spherical (equirectangular) panorama held in a cached image into the
// faces of a cube: all six side by side in a strip six faces wide and one face high, or one
// face alone. Faces 0 ... 3 (front, right, back, left) look around the horizon from longitude
// 0 on, face 4 up, face 5 down. Inside a face, column j lies at a = 2j - N and row i at
// b = 2i - N: column 0 is on the face edge, there is no half-pixel offset.
//
// Two passes: a whole-image pass on in-memory copies that maps one quadrant of each face and
// mirrors it, used while the sphere is small enough and the memory is there; and a block pass
// over bands of face rows that holds only the source rectangle a band needs. Both sample with
// SampleBicubic, run their rows in parallel and talk to the listener from the workers.
//
// Usage: fill the record, call Run. Threads: Run on one thread at a time per record; the
// source and destination are used by that thread only (its workers touch in-memory copies).
#include <cstdint>
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/progress_listener.h"

// The pixel-type-free geometry of the conversion.
struct SphereToCubicGeometry {
  // Sphere position (X, Y) of pixel (j, i) of face k of edge N, for a sphere W wide (even) and
  // sourceHeight high; a sphere lower than W/2 rows is taken as centred on the horizon.
  static void FacePixelToSphere(std::int64_t j, std::int64_t i, std::int64_t N, int k,
                                std::int64_t W, int sourceHeight, double& X, double& Y);
  // The same for pixel (x, y) of a 6:1 strip; throws vigra::PreconditionViolation
  // "Invalid parameter!" for a position outside the strip or a strip that is not 6:1.
  static void StripPixelToSphere(std::int64_t x, std::int64_t y, std::int64_t stripWidth,
                                 std::int64_t stripHeight, std::int64_t W, int sourceHeight,
                                 double& X, double& Y);
  // Source rectangles (right and bottom exclusive, inside the source) that the three column
  // groups of one band of the strip (side faces, top face, bottom face) read.
  static void FindSourceBounds(int sourceWidth, int sourceHeight, std::int64_t stripWidth,
                               std::int64_t stripHeight, const vigra::Rect2D groups[3],
                               std::int64_t W, vigra::Rect2D sources[3]);
};

template <class Pixel>
struct SphereToCubic : SphereToCubicGeometry {
  typedef vigra::CachedFileImage<Pixel> Image;
  typedef vigra::BasicImage<Pixel> MemImage;
  typedef VQ::SCubicSphere::BicubicView<Pixel> Sampler;

  const Image* source = nullptr;  // the sphere, read only
  Image* destination = nullptr;   // resized to the output when its size differs
  zedadudazev::handler::IProgressListener* listener = nullptr;  // may be null
  // Part of the output to produce; an empty rectangle means all of it.
  vigra::Rect2D region{0, 0, -1, -1};
  double angle = 6.283185307179586;  // radians the source width covers
  int sphere360W = 0;                // derived: width at 360 degrees, even
  int sourceWidth = 0;               // derived
  int sourceHeight = 0;              // derived
  int faceSize = 0;                  // face edge; 0 or less = derived from sphere360W
  int face = 6;                      // 6 = the strip of all faces, 0 ... 5 = that face alone

  // True on success, false when a pass fails. Throws the size errors of CheckSizes (and a
  // failed resize of the destination); lets zedadudazev::handler::CancelException through.
  bool Run();

  // Derives sphere360W, the source size, faceSize and the region; throws
  // vigra::PreconditionViolation "The size of source image is 0." or "Invalid Image. Width is
  // less than height * 2.".
  void CheckSizes();
  int OutputWidth() const { return face == 6 ? 6 * faceSize : faceSize; }
  int OutputHeight() const { return faceSize; }

  bool RunEntire();
  bool RunBlockWise();
  // Converts face by face from an in-memory copy of the whole source into an in-memory output.
  bool TransformFaces(const MemImage& src, MemImage& out, int whichFace, int width360,
                      const Sampler& sampler);
  // Converts the output rectangle `block` of the strip into `buffer` from its top-left corner
  // on; the sampler views the source block whose top-left is sourceOrigin in the sphere.
  bool TransformBlock(MemImage& buffer, const vigra::Rect2D& block,
                      const vigra::Point2D& sourceOrigin, const vigra::Rect2D& wholeOutput,
                      const vigra::Rect2D& wholeSource, int width360, const Sampler& sampler);
};

extern template struct SphereToCubic<vigra::RGBValue<unsigned char>>;
extern template struct SphereToCubic<vigra::RGBValue<unsigned short>>;
extern template struct SphereToCubic<vigra::RGBValue<unsigned int>>;
