/*
 * Plans and runs the blending of panorama-sized layers. The constructor copies any given masks,
 * Initialize fills in missing masks and the pyramid's level sizes, and RenderWithFallback then
 * lets executors read all this through the engine's accessors and write to the caller's output.
 * Initialize must have returned true before rendering, and Release comes last because it drops the
 * masks and level tables that the executors use.
 */
#include "render/layered/layers_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "render/layered/mosaic_masks.h"
#include "render/pixels/band_resize.h"
#include "render/pixels/region_copy.h"
#include "render/pyramid/pyramid_levels.h"
#include "render/records/console_text.h"

namespace {

// Rows per band when a given mask of another size than the first is copied.
constexpr std::int64_t kCopyBandBytes = 4 << 20;

// The top-left w x h of src as a new cached mask: a plain copy when the sizes agree.
template <class T>
MaskImageRef<T> CopyTopLeft(const MaskImageRef<T>& src, int w, int h) {
  if (src.width() == w && src.height() == h) return MaskImageRef<T>(src);
  MaskImageRef<T> out(w, h, T(0));
  // The budget is in bytes, so it is divided by the bytes of one row: a 16-bit mask 1000 wide
  // takes 2000 bytes a row, giving bands of 2097 rows. The clamp keeps at least one row for very
  // wide masks and no more than the mask's height.
  const int band = static_cast<int>(std::clamp<std::int64_t>(
      kCopyBandBytes / (std::int64_t(std::max(w, 1)) * std::int64_t(sizeof(T))), 1,
      std::max(h, 1)));
  vigra::BasicImage<T> buffer(std::max(w, 1), band);
  for (int y = 0; y < h; y += band) {
    const int n = std::min(band, h - y);
    // Both corners of an IntRect are inclusive, hence the - 1; the last band may be shorter than
    // the buffer.
    const IntRect rect{0, y, w - 1, y + n - 1}, inBand{0, 0, w - 1, n - 1};
    CopyCachedRectToImage(src, buffer, rect, inBand);
    CopyImageRectToCached(buffer, out, inBand, rect);
  }
  return out;
}

}  // namespace

template <class T>
LayersPanoRenderEngine<T>::LayersPanoRenderEngine(std::vector<RenderImage<T>>* layers,
                                                  RenderImage<T>* output,
                                                  const std::vector<MaskImageRef<T>>* masks,
                                                  Listener* listener, GpuDeviceInfo* gpu)
    : layers_(layers),
      emptyMask_(1, 1, T(0)),
      panoImage_(output ? &output->image : nullptr),
      panoAlpha_(output ? &output->alpha : nullptr),
      gpu_(gpu),
      listener_(listener) {
  // With no masks given the list stays empty, which is what later tells Initialize to compute
  // them.
  if (!masks || masks->empty()) return;
  const int w = masks->front().width(), h = masks->front().height();
  mosaicMasks_.reserve(masks->size());
  for (const MaskImageRef<T>& m : *masks) mosaicMasks_.push_back(CopyTopLeft(m, w, h));
}

template <class T>
const MaskImageRef<T>& LayersPanoRenderEngine<T>::MosaicMaskOf(std::size_t i) const {
  // The index is not checked here; Initialize makes sure that a non-empty list given by the caller
  // has one mask per layer.
  return mosaicMasks_.empty() ? emptyMask_ : mosaicMasks_[i];
}

// Works on reduced copies of all layers at once, so the resulting masks have the working size and
// not the layer size. Every layer is read with the width and height of layer 0, which Initialize
// must have set before. The copies are freed on return; only mosaicMasks_ remains.
template <class T>
void LayersPanoRenderEngine<T>::ComputeMasks() {
  std::printf("\t Do seam success...\n");
  int w = 0, h = 0;
  VQ::Render::MosaicWorkingSize(width_, height_, w, h);
  const std::size_t n = layers_->size();
  std::vector<vigra::CachedFileImage<vigra::RGBValue<T>>> images(n);
  std::vector<vigra::CachedFileImage<T>> masks(n);
  for (std::size_t i = 0; i < n; ++i) {
    images[i].Resize(w, h, vigra::RGBValue<T>(T(0), T(0), T(0)));
    masks[i].Resize(w, h, T(0));
    VQ::Render::ResizeNoInterpolation((*layers_)[i].image, width_, height_, images[i]);
    VQ::Render::ResizeNoInterpolation((*layers_)[i].alpha, width_, height_, masks[i]);
  }
  VQ::Render::ComputeMosaicMasks(images, masks, mosaicMasks_);
  std::printf("\t seam success.\n");
}

template <class T>
bool LayersPanoRenderEngine<T>::Initialize() {
  if (!layers_ || layers_->size() < 2) return false;
  const std::size_t n = layers_->size();
  // An empty list passes, since it means that the masks are still to be computed.
  if (!mosaicMasks_.empty() && mosaicMasks_.size() != n) {
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightRed);
    std::printf("[error] LAYER-PanoRender: %zu mosaic masks for %zu layers\n",
                mosaicMasks_.size(), n);
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
    return false;
  }
  width_ = (*layers_)[0].image.width();
  height_ = (*layers_)[0].image.height();
  if (mosaicMasks_.empty()) ComputeMasks();

  pyramidLevels_ = VQ::Render::PanoramaPyramidLevels(static_cast<uint32_t>(std::max(width_, 0)),
                                                     static_cast<uint32_t>(std::max(height_, 0)));
  // Rounds up, so an odd width of 5 gives 3 and the last column keeps a place in the half-size
  // image.
  halfWidth_ = (width_ + 1) / 2;
  halfHeight_ = (height_ + 1) / 2;
  std::vector<uint32_t> w, h;
  // One entry more than pyramidLevels_, because level 0 is the full size. The tables are then
  // copied to int vectors, as the accessors hand out int pointers.
  VQ::Render::PyramidLevelSizes(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                pyramidLevels_ + 1, w, h);
  levelWidths_.assign(w.begin(), w.end());
  levelHeights_.assign(h.begin(), h.end());
  return true;
}

// Gives both outputs the layer size filled with zeros, so that the next executor does not start
// from what a failed one wrote. The size is kept at 1 x 1 or more.
template <class T>
void LayersPanoRenderEngine<T>::ClearOutput() {
  panoImage_->Resize(std::max(width_, 1), std::max(height_, 1),
                     vigra::RGBValue<T>(T(0), T(0), T(0)));
  panoAlpha_->Resize(std::max(width_, 1), std::max(height_, 1), T(0));
}

template <class T>
bool LayersPanoRenderEngine<T>::RenderWithFallback(const Factory& factory) {
  using VigraPanoRender::LayerExecutorKind;
  auto make = [&](LayerExecutorKind kind) {
    return factory ? factory(kind, *this)
                   : VigraPanoRender::CreateLayersPanoCreationExecutor<T>(kind, *this);
  };
  // All exist for the whole render; they go in the reverse order: strip-wise, GPU,
  // whole-image. Without a GPU request there is no GPU executor (nor its release line).
  auto cpuWhole = make(LayerExecutorKind::kCpuWhole);
  auto gpuWhole = gpu_ ? make(LayerExecutorKind::kGpuWhole) : nullptr;
  auto cpuStrips = make(LayerExecutorKind::kCpuStrips);

  bool result = false;
  // Forgets the previous render, so BlendedBy stays empty if every attempt fails now.
  blendedBy_.reset();
  // True when the executor rendered the panorama. A failed execute is not final as long as an
  // executor is left: the output is cleared for it. A whole-image executor answers a
  // cancellation with false; the check after it ends the render all the same.
  auto attempt = [&](VigraPanoRender::CachedLayersExecutor<T>* e, LayerExecutorKind kind,
                     bool last) {
    // No clearing here: only execute is taken to have touched the output. result also keeps its
    // value, which is still false at this point.
    if (!e || !e->initialize()) {
      CheckLayerRenderCancelled(listener_);
      return false;
    }
    result = e->execute();
    if (result) {
      blendedBy_ = kind;
      return true;
    }
    // The cancellation check comes first, so a cancelled render leaves by exception without
    // clearing the output or trying the next executor.
    CheckLayerRenderCancelled(listener_);
    if (!last) ClearOutput();
    return false;
  };
  bool done = false;
  if (gpu_) {
    std::printf("GPU_NB prior\n");
    done = attempt(gpuWhole.get(), LayerExecutorKind::kGpuWhole, false);
  } else {
    std::printf("CPU_NB prior\n");
  }
  if (!done) done = attempt(cpuWhole.get(), LayerExecutorKind::kCpuWhole, false);
  if (!done) attempt(cpuStrips.get(), LayerExecutorKind::kCpuStrips, true);
  // Resetting by hand gives the same order as leaving the scope would, the reverse of creation, so
  // an exception destroys them in that order too. They hold a pointer to this engine and must be
  // gone before it is released.
  cpuStrips.reset();
  gpuWhole.reset();
  cpuWhole.reset();
  return result;
}

// The sizes and pyramidLevels_ keep their values, but the level tables are empty afterwards, so no
// executor may still be reading them.
template <class T>
void LayersPanoRenderEngine<T>::Release() {
  levelWidths_.clear();
  levelHeights_.clear();
  mosaicMasks_.clear();
  mosaicMasks_.shrink_to_fit();
  emptyMask_ = MaskImageRef<T>();
}

// The image goes first; if writing it throws, the alpha has not been touched.
template <class T>
void LayersPanoRenderEngine<T>::ParkLayer(std::size_t i) {
  RenderImage<T>& layer = (*layers_)[i];
  layer.image.SwapOut();
  layer.alpha.SwapOut();
}

template class LayersPanoRenderEngine<vigra::UInt8>;
template class LayersPanoRenderEngine<vigra::UInt16>;
