/*
 * Stores the caller's pointers without owning them and serves the small shared duties of both
 * sample types. Progress reports double as cancellation points, and the exposure fit started
 * beside the seams is collected through its future. The two queries read the caller's records
 * afresh on each call.
 */
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "render/director/pano_director.h"
#include "render/records/console_text.h"

PanoDirectorBase::PanoDirectorBase(std::vector<ImageRenderParams>* renderParams,
                                   PanoOutputParams* outputParams, Listener* listener,
                                   GpuDeviceInfo* gpu, int forcedMode,
                                   std::vector<ViewTransform>* viewTransforms)
    : gpuDevice(gpu),
      renderParams(renderParams),
      outputParams(outputParams),
      viewTransforms(viewTransforms),
      listener(listener),
      renderGpu(gpu),
      renderListener(listener),
      forcedMode(forcedMode >= 0 && forcedMode <= 3 ? forcedMode : -1) {
  // The initialisers above only copy the pointers, so testing them here is early enough. A forced
  // mode outside 0 to 3, such as 7, has become -1 by now.
  if (!renderParams || !outputParams)
    throw std::invalid_argument("PanoDirector: the photo records and the output are required");
  viewRotation.SetZero();
}

PanoDirectorBase::~PanoDirectorBase() = default;

void PanoDirectorBase::FinishExposureFit() {
  // get() empties the future, so a second call returns here.
  if (!exposureFit.valid()) return;
  const std::string lines = exposureFit.get();
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightGreen);
  std::fputs(lines.c_str(), stdout);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
}

void PanoDirectorBase::Report(int p) {
  if (!listener) return;
  listener->OnProgress(p);
  CheckRenderCancelled(listener);
}

bool PanoDirectorBase::IsWeakBlendImage(int i) const {
  const std::vector<int32_t>& weak = outputParams->weakBlendImages;
  return std::find(weak.begin(), weak.end(), i) != weak.end();
}

bool PanoDirectorBase::UseCorrectedGains() const {
  // The empty test comes first because photo 0 is read next.
  return !renderParams->empty() && (*renderParams)[0].expos_correct && colorCorrected;
}
