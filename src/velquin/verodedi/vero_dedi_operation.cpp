/*
 * Fills a default record with the fields its kind uses, leaving its other pointers null, and
 * stores the given pointers as they are, so their targets must outlive the record's use.
 */
#include "velquin/verodedi/vero_dedi_operation.h"

VeroDediOperation MakeSeamAdjustOperation(int range, void* seamState) {
  VeroDediOperation op;
  op.kind = kVeroDediSeamAdjust;
  op.value.i = range;
  op.state = seamState;
  return op;
}

VeroDediOperation MakeDefogOperation(int degree, DehazeState* state) {
  VeroDediOperation op;
  op.kind = kVeroDediDefog;
  op.value.i = degree;
  op.state = state;
  return op;
}

VeroDediOperation MakeContrastOperation(int contrast, ClaheState* state) {
  VeroDediOperation op;
  op.kind = kVeroDediContrast;
  op.value.i = contrast;
  op.state = state;
  return op;
}

VeroDediOperation MakeExposureOperation(double factor) {
  VeroDediOperation op;
  op.kind = kVeroDediExposure;
  op.value.d = factor;
  return op;
}

// The series shares a union with the numbers, so `kind` has to be checked before `value` is read.
VeroDediOperation MakeRotationOperation(float* matrix, void* series) {
  VeroDediOperation op;
  op.kind = kVeroDediYawPitchRoll;
  op.value.ptr = series;
  op.matrix = matrix;
  return op;
}
