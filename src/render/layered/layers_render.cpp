/*
 * Runs one layered render from start to end for 8-bit or 16-bit layers. Each entry builds an
 * engine on the stack, initializes it, renders with the default executors and releases it,
 * returning false when either step fails.
 */
#include "render/layered/layers_render.h"

#include <cstdio>

namespace {

// Releases the engine when the entry is left, whichever way.
template <class T>
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(LayersPanoRenderEngine<T>& engine) : engine_(engine) {}
  // Runs on a normal return and on an exception such as a cancellation, so the release line is
  // printed in both cases.
  ~ReleaseOnExit() { ReleaseLayersPanoRenderEngine(engine_); }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  LayersPanoRenderEngine<T>& engine_;
};

template <class T>
bool RenderLayers(std::vector<RenderImage<T>>& layers, RenderImage<T>& output,
                  const std::vector<MaskImageRef<T>>* masks,
                  zedadudazev::PanoRender::LayersPanoRenderProgressListener* listener,
                  GpuDeviceInfo* gpu) {
  LayersPanoRenderEngine<T> engine(&layers, &output, masks, listener, gpu);
  // Declared after the engine and therefore destroyed before it. If the engine's constructor
  // throws, this guard does not exist yet and nothing is released.
  ReleaseOnExit<T> release(engine);
  // A failed Initialize skips the render, and the output is left as the caller passed it.
  return engine.Initialize() && engine.RenderWithFallback();
}

}  // namespace

template <class T>
void ReleaseLayersPanoRenderEngine(LayersPanoRenderEngine<T>& engine) {
  std::printf("\tRelease LayersPanoRender Engine in success!\n");
  engine.Release();
}

bool LayersPanoRender_8bit(std::vector<RenderImage8>& layers, RenderImage8& output,
                           std::vector<MaskImageRef<vigra::UInt8>>* mosaicMasks,
                           zedadudazev::PanoRender::LayersPanoRenderProgressListener* listener,
                           GpuDeviceInfo* gpu) {
  return RenderLayers(layers, output, mosaicMasks, listener, gpu);
}

bool LayersPanoRender_16bit(std::vector<RenderImage16>& layers, RenderImage16& output,
                            std::vector<MaskImageRef<vigra::UInt16>>* /*mosaicMasks*/,
                            zedadudazev::PanoRender::LayersPanoRenderProgressListener* /*listener*/,
                            GpuDeviceInfo* gpu) {
  // The sample type is spelled out because it cannot be deduced from a nullptr argument.
  return RenderLayers<vigra::UInt16>(layers, output, nullptr, nullptr, gpu);
}

template void ReleaseLayersPanoRenderEngine(LayersPanoRenderEngine<vigra::UInt8>&);
template void ReleaseLayersPanoRenderEngine(LayersPanoRenderEngine<vigra::UInt16>&);
