/*
 * Blends the layers of a panorama through a pyramid held wholly in memory. initialize compares the
 * need from RequiredBytes with the available memory, then sizes and clears the buffers. execute
 * needs a fresh initialize for each run, because it adds to the pyramid and coverageMask without
 * clearing them first. Per layer, CreateBlendMask fills blendMask, UpdateBlendMask cuts it to the
 * alpha and marks coverageMask, and the pyramid takes the result in. After the last layer the
 * pyramid is normalised, collapsed into a plain image and copied to the cached outputs.
 */
#pragma once
// Bodies of cpu_nb_layers_executor.h; included only by cpu_nb_layers_executor_rgb8.cpp and
// _rgb16.cpp.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/memory.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/executor_buffers.h"
#include "render/executors/cpu/layers/cpu_nb_layers_executor.h"
#include "render/executors/cpu/layers/layer_steps.h"
#include "render/layered/layers_engine.h"
#include "render/pixels/region_copy.h"
#include "render/pyramid/pyramid.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
CPUNBLayersPanoCreationExecutor<ImageType, AlphaType>::CPUNBLayersPanoCreationExecutor(
    Engine* engine, ImageType* panoImage, AlphaType* panoAlpha, Listener* listener)
    : Base(engine, panoImage, panoAlpha), listener(listener) {}

template <class ImageType, class AlphaType>
void CPUNBLayersPanoCreationExecutor<ImageType, AlphaType>::Report(int percent) {
  if (listener) listener->OnProgress(percent);
}

template <class ImageType, class AlphaType>
void CPUNBLayersPanoCreationExecutor<ImageType, AlphaType>::CheckCancel() {
  CheckLayerRenderCancelled(listener);
}

template <class ImageType, class AlphaType>
uint64_t CPUNBLayersPanoCreationExecutor<ImageType, AlphaType>::RequiredBytes() const {
  const Engine& e = *this->engine;
  auto pixels = [](int64_t w, int64_t h) {
    // The 64-bit factors matter: 60000 x 40000 is 2400000000 pixels, more than a signed 32-bit int
    // holds. A size of 0 or less counts as no pixels.
    return w > 0 && h > 0 ? static_cast<uint64_t>(w) * static_cast<uint64_t>(h) : 0;
  };
  uint64_t levels = 0;
  for (int k = 0; k < e.PyramidLevels(); ++k)
    levels += pixels(e.LevelWidths()[k], e.LevelHeights()[k]);
  const uint64_t s = sizeof(T);
  // At 8 bits a canvas of 8000 x 4000 has 32000000 pixels and needs 6 x 32000000 = 192000000 bytes
  // for the full-size images, twice that at 16 bits. A buffer added to initialize or execute has
  // to be counted here too, or the memory check no longer covers it.
  const uint64_t whole = pixels(e.Width(), e.Height());
  // Coverage and blend mask; the larger of the layer pair (RGB + alpha) and the finish's RGB
  // image; the half-size scratch; the pyramid.
  return 2 * s * whole + 4 * s * whole + 5 * s * pixels(e.HalfWidth(), e.HalfHeight()) +
         (sizeof(VQ::Render::AccumRgbOf<T>) + sizeof(VQ::Render::WeightOf<T>)) * levels;
}

template <class ImageType, class AlphaType>
bool CPUNBLayersPanoCreationExecutor<ImageType, AlphaType>::initialize() {
  const Engine& e = *this->engine;
  try {
    const int w = e.Width(), h = e.Height();
    const Rgb black(T(0), T(0), T(0));
    // The output alpha collects the coverage: it starts all 0, whatever an earlier attempt left.
    this->panoImage->Resize(w, h, black);
    this->panoAlpha->Resize(w, h, T(0));
    // On an overcommitting system a failed allocation only shows once the pages are touched,
    // so the need is checked against the memory there is.
    const uint64_t need = RequiredBytes();
    const uint64_t avail = VQ::Platform::QueryMemoryStatus().availVirtual;
    // The throw lands in the catch below, so a shortage is printed and answered with false before
    // the in-memory buffers are sized. The shift by 20 turns bytes into whole MiB, rounded down.
    if (need > avail)
      throw std::runtime_error("not enough memory for the whole-image layer blend (" +
                               std::to_string(need >> 20) + " MB needed, " +
                               std::to_string(avail >> 20) + " MB available)");
    blendMask.resize(w, h, T(0));
    coverageMask.resize(w, h, T(0));
    halfBlendMask.resize(e.HalfWidth(), e.HalfHeight(), T(0));
    halfImage.resize(e.HalfWidth(), e.HalfHeight(), black);
    halfMask.resize(e.HalfWidth(), e.HalfHeight(), T(0));
    CopyLevelSizes(e.LevelWidths(), e.LevelHeights(), e.PyramidLevels() + 1, levelWidths,
                   levelHeights);
    SizeAccumulationPyramid(pyramid, pyramidWeights, e.PyramidLevels(), levelWidths,
                            levelHeights);
    return true;
  } catch (const std::exception& ex) {
    std::printf("%s\n", ex.what());
    return false;
  }
}

template <class ImageType, class AlphaType>
bool CPUNBLayersPanoCreationExecutor<ImageType, AlphaType>::execute() {
  const Engine& e = *this->engine;
  try {
    const int w = e.Width(), h = e.Height();
    const IntRect all{0, 0, w - 1, h - 1};
    const std::size_t n = e.LayerCount();
    progressStep = LayersProgressStep(n);
    // Three layers give a step of 24. A layer adds 8, 16 and then 24 more, so the loop passes 0,
    // 48 and 70 to LoopReport.
    progress = 0;
    {
      // The inner scope frees both images before pano is allocated; RequiredBytes counts the
      // larger of the two needs, not their sum.
      RgbImage layer(w, h);
      Mask alpha(w, h);
      for (std::size_t i = 0; i < n; ++i) {
        CheckCancel();
        Report(LoopReport(progress));
        std::printf("\t Blend the %dth image\n", static_cast<int>(i) + 1);
        CreateBlendMask(static_cast<int>(i));
        CheckCancel();
        progress += progressStep / 3;
        CopyCachedRectToImage(e.Layer(i).image, layer, all, all);
        CopyCachedRectToImage(e.Layer(i).alpha, alpha, all, all);
        std::printf("\t Update blend mask...\n");
        UpdateBlendMask(alpha);
        progress += (2 * progressStep) / 3;
        // The pyramid overwrites the three level-0 images: they are its working set.
        AccumulatePhotoPyramid(layer, halfImage, alpha, halfMask, blendMask, halfBlendMask,
                               pyramid, pyramidWeights, e.PyramidLevels(), levelWidths.data(),
                               levelHeights.data(), true);
        CheckCancel();
        progress = std::min(70, progress + progressStep);
      }
    }
    Report(std::max(70, LoopReport(progress)));
    std::printf("\t Normalize the pyramid...\n");
    CheckCancel();
    // Has to wait for the last layer, since layers add into the sums it rescales, and to precede
    // the collapse, which is not given the weights.
    NormalizeAccumulatedPyramid(pyramid, pyramidWeights, e.PyramidLevels(), levelWidths.data(),
                                levelHeights.data());
    CheckCancel();
    Report(std::max(90, LoopReport(progress)));

    RgbImage pano(w, h, Rgb(T(0), T(0), T(0)));
    ReconstructPyramid(pyramid, pano, coverageMask, e.PyramidLevels(), levelWidths.data(),
                       levelHeights.data(), true);
    CheckCancel();
    Report(std::max(95, LoopReport(progress)));
    CheckCancel();
    std::printf("\t Recons the pyramid...\n");
    // The outputs are first written here, so a cancellation or failure earlier in execute leaves
    // them as initialize set them.
    CopyImageRectToCached(pano, *this->panoImage, all, all);
    CopyImageRectToCached(coverageMask, *this->panoAlpha, all, all);
    CheckCancel();
    Report(100);
    return true;
  } catch (const std::exception&) {
    // Unlike in initialize, the exception's text is not printed.
    return false;
  }
}

template <class ImageType, class AlphaType>
bool CPUNBLayersPanoCreationExecutor<ImageType, AlphaType>::CreateBlendMask(int i) {
  const Engine& e = *this->engine;
  const LayerBlendMask<T> source(e.MosaicMaskOf(static_cast<std::size_t>(i)), e.Width(),
                                 e.Height());
  // The whole mask has to be rewritten, because the pyramid step of the previous layer used
  // blendMask as working memory.
  source.Window(0, 0, e.Width(), e.Height(), blendMask);
  return true;
}

template <class ImageType, class AlphaType>
bool CPUNBLayersPanoCreationExecutor<ImageType, AlphaType>::UpdateBlendMask(
    const Mask& layerAlpha) {
  const int w = blendMask.width(), h = blendMask.height();
  // Larger masks are accepted and used in their top-left w x h pixels; a smaller one would be read
  // past its end, so it throws.
  vigra_precondition(layerAlpha.width() >= w && layerAlpha.height() >= h &&
                         coverageMask.width() >= w && coverageMask.height() >= h,
                     "UpdateBlendMask(): masks smaller than the layers.");
#pragma omp parallel for schedule(static)
  // An iteration touches just row y of the three masks, so the threads need no locking.
  // coverageMask is raised and never lowered, which lets it collect the coverage of all layers.
  for (int y = 0; y < h; ++y) ReconcileLayerRow(layerAlpha[y], blendMask[y], coverageMask[y], w);
  return true;
}

}  // namespace VigraPanoRender
