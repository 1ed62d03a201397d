/*
 * Resets and frees the deformation record and derives the two matching settings from the strength.
 * Initialising goes through the release first and then assigns a default record, so a buffer list
 * added to the record also belongs in the release.
 */
#include "render/deform/struct_deform_data.h"

namespace zedadudazev::PanoStructDeform {

namespace {
// Clears a list and gives its memory back.
template <class V>
void Free(V& v) {
  // clear() would keep the capacity; swapping with a temporary hands the memory to it, and it is
  // freed at the end of the statement.
  V().swap(v);
}
}  // namespace

void InitStructDeformData(StructDeformData& data) {
  const int32_t maskMode = data.maskMode;
  ReleaseStructDeformData(data);
  data = StructDeformData();
  data.maskMode = maskMode;
}

void ReleaseStructDeformData(StructDeformData& data) {
  Free(data.deformFlags);
  Free(data.workImages);
  Free(data.workAlphas);
  Free(data.workMasks);
  Free(data.flowFields);
  Free(data.rgbaImages);
  Free(data.maskImages);
  Free(data.neighbours);
  Free(data.seamLines);
  Free(data.seamBuffers);
  Free(data.overlaps);
  Free(data.pairRois);
  Free(data.cropMoving);
  Free(data.cropFixed);
  Free(data.cropValid);
  Free(data.dispX);
  Free(data.dispY);
  Free(data.solveMask);
  Free(data.seamLineCrop);
  Free(data.seamBufferCrop);
  Free(data.flowMovingToFixed);
  Free(data.flowFixedToMoving);
  Free(data.grayMoving);
  Free(data.alphaMoving);
  Free(data.grayFixed);
  Free(data.alphaFixed);
  data.runCount = 0;
}

void UpdateDeformSettings(StructDeformData& data) {
  // A greater strength widens the band and accepts weaker matches: 0 gives 10 and 0.85, 50 gives
  // 35 and 0.5, 100 gives 60 and 0.15.
  const float s = static_cast<float>(data.strength);
  data.bufferWidth = static_cast<int32_t>(s * 0.5f + 10.0f);
  const float product = s * 0.07f;
  const float quotient = product / 10.0f;
  data.matchThreshold = static_cast<float>(0.85 - static_cast<double>(quotient));
}

}  // namespace zedadudazev::PanoStructDeform
