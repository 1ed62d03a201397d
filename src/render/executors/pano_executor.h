#pragma once
// The executor family: one executor renders one job in one rendering mode. The director's mode
// loop and the layered engine build one per attempt, call initialize, then execute (only after
// initialize said true), then destroy it; false from either means "this mode failed, try the
// next one".
//
// Both bases take the panorama image type and the alpha type (cached RGB and mask images of the
// job's sample type). CPU executors keep the base releaseOpenCL; GPU executors release their
// OpenCL objects in their destructors.
//
// Threads: an executor is used by the thread that runs the render job; it parallelises inside
// with OpenMP and calls its listener from that thread only.
#include <cstdint>
#include <memory>

#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/director/pano_director.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "render/records/render_listeners.h"

template <class T>
class LayersPanoRenderEngine;

namespace VigraPanoRender {

template <class ImageType, class AlphaType>
class PanoCreationExecutor {
 public:
  using Sample = typename AlphaType::value_type;
  using Director = PanoDirector<Sample>;

  PanoCreationExecutor(Director* director, ImageType* panoImage, AlphaType* panoAlpha)
      : director(director), panoImage(panoImage), panoAlpha(panoAlpha) {}
  virtual ~PanoCreationExecutor() = default;
  PanoCreationExecutor(const PanoCreationExecutor&) = delete;
  PanoCreationExecutor& operator=(const PanoCreationExecutor&) = delete;

  virtual bool execute() { return true; }
  virtual bool initialize() { return true; }
  virtual bool releaseOpenCL() { return true; }

 protected:
  Director* director;  // none of the three is owned
  ImageType* panoImage;
  AlphaType* panoAlpha;
};

template <class ImageType, class AlphaType>
class LayersPanoCreationExecutor {
 public:
  using Sample = typename AlphaType::value_type;
  using Engine = LayersPanoRenderEngine<Sample>;

  LayersPanoCreationExecutor(Engine* engine, ImageType* panoImage, AlphaType* panoAlpha)
      : engine(engine), panoImage(panoImage), panoAlpha(panoAlpha) {}
  virtual ~LayersPanoCreationExecutor() = default;
  LayersPanoCreationExecutor(const LayersPanoCreationExecutor&) = delete;
  LayersPanoCreationExecutor& operator=(const LayersPanoCreationExecutor&) = delete;

  virtual bool execute() { return true; }
  virtual bool initialize() { return true; }
  virtual bool releaseOpenCL() { return true; }

 protected:
  Engine* engine;  // none of the three is owned
  ImageType* panoImage;
  AlphaType* panoAlpha;
};

// The instances the renderer uses: cached images of 8-bit or 16-bit samples.
template <class T>
using CachedPanoImage = vigra::CachedFileImage<vigra::RGBValue<T>>;
template <class T>
using CachedPanoAlpha = vigra::CachedFileImage<T>;
template <class T>
using CachedPanoExecutor = PanoCreationExecutor<CachedPanoImage<T>, CachedPanoAlpha<T>>;
template <class T>
using PanoExecutorPtr = std::unique_ptr<CachedPanoExecutor<T>>;

// Percent added per photo by the CPU executors: max(3, ceil(60 / n)) with the division in
// single precision, 75 for a single photo.
int CpuProgressStep(unsigned int imageCount);

// The executor of `mode` (RenderMode 0..3) for the job's blend mode (0 multi-band, any other
// value feather), built with the director's outputs, listener and (GPU modes) GPU request.
// Null for a mode outside 0..3, and for a GPU mode without a GPU request (the plan never has
// one), which the mode loop counts as a failed mode.
template <class T>
PanoExecutorPtr<T> CreatePanoCreationExecutor(int mode, PanoDirector<T>& director);

}  // namespace VigraPanoRender

extern template VigraPanoRender::PanoExecutorPtr<vigra::UInt8>
VigraPanoRender::CreatePanoCreationExecutor(int, PanoDirector<vigra::UInt8>&);
extern template VigraPanoRender::PanoExecutorPtr<vigra::UInt16>
VigraPanoRender::CreatePanoCreationExecutor(int, PanoDirector<vigra::UInt16>&);
