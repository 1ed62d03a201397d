#pragma once
// One entry of a panorama's non-destructive edit list, as the preview panel hands it to
// everything that makes a full-size picture: seam adjustment, defog, contrast, exposure and
// yaw/pitch/roll, in that order, each at most once. The record is 32 bytes of plain data; its
// pointers refer to objects owned elsewhere (the panel, or a VeroDediSnapshot that travels
// with a job), which receivers only read.
#include <cstdint>

enum VeroDediKind : std::int32_t {
  kVeroDediSeamAdjust = 0,
  kVeroDediDefog = 1,
  kVeroDediContrast = 2,
  kVeroDediExposure = 3,
  kVeroDediYawPitchRoll = 4,
};

struct VeroDediOperation {
  std::int32_t kind = kVeroDediSeamAdjust;
  // Kinds 0 to 2: the seam range, defog degree or contrast (i); kind 3: the exposure factor
  // (d); kind 4: the rotation series (ptr).
  union Value {
    std::int32_t i;
    double d;
    void* ptr;
  } value{};
  float* matrix = nullptr;  // kind 4: the rotation, nine floats row by row
  // Kind 0: the seam-adjust state; kind 1: the DehazeState; kind 2: the ClaheState.
  void* state = nullptr;
};
static_assert(sizeof(VeroDediOperation) == 32, "the edit record keeps its 32-byte layout");

struct DehazeState;
struct ClaheState;

VeroDediOperation MakeSeamAdjustOperation(int range, void* seamState);
VeroDediOperation MakeDefogOperation(int degree, DehazeState* state);
VeroDediOperation MakeContrastOperation(int contrast, ClaheState* state);
VeroDediOperation MakeExposureOperation(double factor);
VeroDediOperation MakeRotationOperation(float* matrix, void* series = nullptr);
