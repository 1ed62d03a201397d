#pragma once
// The settings and the whole working state of the structure deformation: SD_Deform fills it
// from panorama-sized layers at a working scale, later runs with another strength reuse all
// that does not depend on the strength, and SD_Resample reads the displacement fields to warp
// the layers at any output size. One record serves one photo list; it owns every buffer.
//
// Buffers are vectors; an empty vector stands for "no buffer". Images are row-major at the
// working size; per-pair buffers cover the pair's rectangle.
//
// Threads: one thread at a time uses a record.
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

namespace zedadudazev::PanoStructDeform {

// Inclusive rectangle in working-image coordinates; it may reach past the image.
struct PairRoi {
  int32_t xMax = 0, xMin = 0, yMax = 0, yMin = 0;
  int Width() const { return xMax - xMin + 1; }
  int Height() const { return yMax - yMin + 1; }
};

using ByteBuffer = std::vector<uint8_t>;
using FloatBuffer = std::vector<float>;
// Per photo, one entry per entry of that photo's neighbour list.
template <class B>
using PairLists = std::vector<std::vector<B>>;

struct StructDeformData {
  int32_t workSize = 800;             // longer side of the working copies
  int32_t bufferWidth = 30;           // seam-buffer width in 3-4 chamfer units
  int32_t solveMaxIterations = 3000;  // most interpolation sweeps
  int32_t matchWindow = 17;           // side of the match-check window
  float matchThreshold = 0.6f;        // least accepted correlation
  int32_t maskMode = 0;               // distance-weighting flag of the mosaic masks
  int32_t workWidth = 0;
  int32_t workHeight = 0;
  std::vector<int32_t> deformFlags;  // 1: the photo has a partner of greater index
  int32_t strength = 50;             // 0..100; 0 switches the matching off
  int32_t imageCount = 0;
  std::vector<vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>> workImages;
  std::vector<vigra::BasicImage<vigra::UInt8>> workAlphas;
  int32_t runCount = 0;
  std::vector<vigra::BasicImage<vigra::UInt8>> workMasks;
  std::vector<FloatBuffer> flowFields;           // (dx, dy) per working pixel; empty: no partner
  std::vector<ByteBuffer> rgbaImages;            // R, G, B, A per working pixel
  std::vector<ByteBuffer> maskImages;            // copies of workMasks
  std::vector<std::vector<int32_t>> neighbours;  // overlapping photos, ascending
  PairLists<ByteBuffer> seamLines;
  PairLists<ByteBuffer> seamBuffers;
  PairLists<ByteBuffer> overlaps;
  PairLists<PairRoi> pairRois;
  PairLists<ByteBuffer> cropMoving;  // RGBA of the photo that moves
  PairLists<ByteBuffer> cropFixed;   // RGBA of its partner
  PairLists<ByteBuffer> cropValid;   // 255 inside the working image
  PairLists<FloatBuffer> dispX;
  PairLists<FloatBuffer> dispY;
  PairLists<ByteBuffer> solveMask;  // 255 unsolved, 150 fixed at zero, 0 matched
  PairLists<ByteBuffer> seamLineCrop;
  PairLists<ByteBuffer> seamBufferCrop;
  PairLists<FloatBuffer> flowMovingToFixed;  // (x, y) per pixel
  PairLists<FloatBuffer> flowFixedToMoving;
  PairLists<ByteBuffer> grayMoving;
  PairLists<ByteBuffer> alphaMoving;
  PairLists<ByteBuffer> grayFixed;
  PairLists<ByteBuffer> alphaFixed;
};

// Empty lists, zero sizes and counts, default settings; maskMode is left to the caller.
void InitStructDeformData(StructDeformData& data);
// Frees every buffer and empties every list; runCount 0, the settings stay. Safe to repeat.
void ReleaseStructDeformData(StructDeformData& data);
// bufferWidth and matchThreshold from strength.
void UpdateDeformSettings(StructDeformData& data);

}  // namespace zedadudazev::PanoStructDeform
