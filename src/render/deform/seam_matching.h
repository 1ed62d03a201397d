#pragma once
// Matching along the seam of one overlapping pair and the smooth displacement of the photo
// that moves: optical flow in both directions proposes where each seam-line pixel of the
// moving photo is found in its partner, a window correlation keeps the trustworthy
// proposals, and a membrane interpolation fills the seam buffer between the accepted
// matches and a zero boundary.
//
// All buffers cover the pair's rectangle, w columns by h rows, row-major.
// Threads: re-entrant; a flow generator is made and destroyed inside each match.
#include <cstdint>

#include "render/deform/struct_deform_data.h"

namespace zedadudazev::PanoStructDeform {

// The per-pair buffers one match reads and writes.
struct PairBuffers {
  const uint8_t* cropMoving;
  const uint8_t* cropFixed;
  const uint8_t* cropValid;
  const uint8_t* seamLineCrop;
  const uint8_t* seamBufferCrop;
  const uint8_t* grayMoving;
  const uint8_t* alphaMoving;
  const uint8_t* grayFixed;
  const uint8_t* alphaFixed;
  float* flowMovingToFixed;  // 2 floats per pixel
  float* flowFixedToMoving;
  float* dispX;
  float* dispY;
  uint8_t* solveMask;
};

// Luminance (truncated) and alpha bytes of both crops.
void PreparePairChannels(const uint8_t* cropMoving, const uint8_t* cropFixed, int w, int h,
                         uint8_t* grayMoving, uint8_t* alphaMoving, uint8_t* grayFixed,
                         uint8_t* alphaFixed);

// Normalised cross-correlation of the windows of `radius` around (xa, ya) in A and (xb, yb)
// in B over the samples inside the rectangle and under non-zero alpha in both. -5 when a
// variance comes out negative; not a number for a window without variance.
double PatchNcc(const uint8_t* grayA, const uint8_t* grayB, const uint8_t* alphaA,
                const uint8_t* alphaB, int w, int h, int xa, int ya, int xb, int yb, int radius);

// The flows of the pair ("pixflow_low") both ways into the pair's flow buffers.
void ComputePairFlows(const PairBuffers& pair, int w, int h);

// The match passes over flows already in the buffers: forward and backward matches that pass
// the threshold into dispX, dispY and solveMask. False when neither pass found 5; otherwise
// the pixels outside the seam buffer and the rectangle border are fixed at zero.
bool AcceptSeamMatches(const PairBuffers& pair, float matchThreshold, int matchWindow, int w,
                       int h);

// ComputePairFlows, then AcceptSeamMatches.
bool MatchSeamLine(const PairBuffers& pair, float matchThreshold, int matchWindow, int w, int h);

// Gauss-Seidel sweeps of the unsolved pixels (solveMask >= 200) towards the mean of their four
// neighbours, until the change is at most 0.5 or `sweeps` have run. Prints the change every
// 200 sweeps.
void InterpolateDisplacement(const uint8_t* solveMask, float* disp, int w, int h, int sweeps);

}  // namespace zedadudazev::PanoStructDeform
