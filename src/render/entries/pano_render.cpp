/*
 * Carries one render job from set-up to finished panorama for both sample types. The two entries
 * share a template that builds a PanoDirector, initialises it, drops its preparation data and lets
 * RenderWithModeFallback try the render modes. A stage that fails prints an error and returns
 * false, while cancellation is tested between stages and leaves as an exception.
 */
#include "render/entries/pano_render.h"

#include <chrono>
#include <cstdio>

#include "render/director/pano_director.h"
#include "render/entries/render_mode_loop.h"
#include "render/records/console_text.h"

namespace {

using Clock = std::chrono::steady_clock;

float MsSince(Clock::time_point start) {
  return std::chrono::duration<float, std::milli>(Clock::now() - start).count();
}

// The format needs exactly one floating-point conversion. The colour is set back to bright white,
// not to whatever was active before.
void PrintTiming(const char* format, float ms) {
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightYellow);
  std::printf(format, ms);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
}

template <class T>
bool RenderPanorama(std::vector<RenderImage<T>>& photos, std::vector<ImageRenderParams>& params,
                    RenderImage<T>& output, PanoOutputParams& outputParams,
                    zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                    GpuDeviceInfo* gpu, uint32_t forcedMode,
                    std::vector<MaskImageRef<T>>* seamMasks,
                    std::vector<ViewTransform>* viewTransforms) {
  CheckRenderCancelled(listener);
  // The default of -1 arrives as 4294967295 in the unsigned parameter, fails the test and becomes
  // the director's -1 for automatic choice; 2 stays 2.
  const int forced = forcedMode <= 3 ? static_cast<int>(forcedMode) : -1;
  // The director's destructor releases everything and prints both release lines, also while
  // an exception passes.
  PanoDirector<T> director(&photos, &params, &output, &outputParams, listener, gpu, forced,
                           seamMasks, viewTransforms);
  Clock::time_point clock = Clock::now();
  CheckRenderCancelled(listener);
  if (!director.Initialize()) {
    std::printf("[error] Fail to initialize the proj and blend engine!\n");
    return false;
  }
  // Comes only after Initialize has succeeded, and before the render modes run. It counts towards
  // the initialization time printed below.
  director.ReleasePreparation();
  CheckRenderCancelled(listener);
  PrintTiming("[timing] --- initialization cost %f ms\n", MsSince(clock));
  clock = Clock::now();
  CheckRenderCancelled(listener);
  // The output and its alpha are resized and cleared inside this call for each attempted mode, so
  // after a failure they may hold an unfinished picture.
  if (!VigraPanoRender::RenderWithModeFallback(director)) {
    std::printf("[error] Fail to render the images!\n");
    return false;
  }
  CheckRenderCancelled(listener);
  PrintTiming("[timing] --- proj and blend cost %f ms\n", MsSince(clock));
  CheckRenderCancelled(listener);
  return true;
}

}  // namespace

bool PanoRender_8bit(std::vector<RenderImage8>& photos, std::vector<ImageRenderParams>& params,
                     RenderImage8& output, PanoOutputParams& outputParams,
                     zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                     GpuDeviceInfo* gpu, uint32_t forcedMode,
                     std::vector<MaskImageRef<vigra::UInt8>>* seamMasks,
                     std::vector<ViewTransform>* viewTransforms) {
  return RenderPanorama(photos, params, output, outputParams, listener, gpu, forcedMode,
                        seamMasks, viewTransforms);
}

bool PanoRender_16bit(std::vector<RenderImage16>& photos, std::vector<ImageRenderParams>& params,
                      RenderImage16& output, PanoOutputParams& outputParams,
                      zedadudazev::PanoRender::PanoRenderProgressListener* listener,
                      GpuDeviceInfo* gpu, uint32_t forcedMode,
                      std::vector<MaskImageRef<vigra::UInt16>>* seamMasks,
                      std::vector<ViewTransform>* viewTransforms) {
  return RenderPanorama(photos, params, output, outputParams, listener, gpu, forcedMode,
                        seamMasks, viewTransforms);
}
