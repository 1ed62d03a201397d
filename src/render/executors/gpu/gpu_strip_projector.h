#pragma once
// The strip projection both strip-wise GPU executors share: the photo (with its alpha when it
// masks) and its projection record uploaded once per photo, then per strip the ROI record, the
// block buffers zero-filled and the projection kernel run into them (strip row 0 is the
// strip's first panorama row, column x is window column x); on request the strip read back
// and pasted over its columns of cached targets.
//
// The buffers and kernels belong to the executor; the projector holds the host staging and
// which photo is on the device. Every function is false at the first failed transfer or
// kernel run. Threads: the render job's thread; blocking transfers on queue 0.
#include <CL/cl.h>

#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/linear_buffer.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "render/director/pano_director.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

// One device buffer an executor creates: its handle, size in bytes and access flags.
struct DeviceBufferRequest {
  VQ::Ocl::ClMem* buffer;
  std::size_t bytes;
  cl_mem_flags flags;
};

// Creates the buffers in order; false at the first that fails ("CREATE BUFFER ERROR "), each
// attempt without a context preceded by "context error".
inline bool CreateDeviceBuffers(OCLGPUEnv& env, std::initializer_list<DeviceBufferRequest> list) {
  for (const DeviceBufferRequest& r : list) {
    if (!env.context()) std::printf("context error\n");
    bool ok = false;
    cl_mem m = env.CreateBuffer(r.flags, r.bytes, ok);
    r.buffer->reset(ok ? m : nullptr);
    if (!ok) {
      std::printf("CREATE BUFFER ERROR \n");
      return false;
    }
  }
  return true;
}

template <class T>
class GpuStripProjector {
 public:
  using Rgb = vigra::RGBValue<T>;
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;
  // What the projector works with; nothing is owned. The source buffers hold srcWidth x
  // srcHeight pixels, the block buffers pitch x blockLines.
  struct Device {
    OCLGPUEnv* env = nullptr;
    FillZeroKernel* fill = nullptr;  // scalar fill of the sample type
    ProjBlockImageKernel* proj = nullptr;
    cl_mem srcImage = nullptr, srcMask = nullptr, roi = nullptr, crop = nullptr,
           projection = nullptr, blockImage = nullptr, blockMask = nullptr;
    int pitch = 1, blockLines = 1, srcWidth = 1, srcHeight = 1;
    TransferTiming* timing = nullptr;
    Listener* listener = nullptr;  // cancellation checks between upload chunks
  };

  // Binds the device objects, sizes the staging (pitch x blockLines pixels) and writes the
  // crop record; false when that write fails.
  bool Bind(const Device& device, const CropInfo& crop);
  // Forgets the photo on the device and frees the staging.
  void Reset();

  // Photo i's strip (full-panorama rows and columns inside the photo's window box `box`)
  // projected into the block buffers; `rows` receives the strip's rows, 0 when it has none.
  bool Project(const PanoDirector<T>& d, int i, const IntRect& strip, const IntRect& box,
               bool useMask, float gain, int& rows);
  // The projected strip's `rows` rows read back and pasted over the strip's columns of the
  // window-sized targets.
  bool Paste(const PanoDirector<T>& d, const IntRect& strip, int rows,
             vigra::CachedFileImage<Rgb>& image, vigra::CachedFileImage<T>& mask);

 private:
  bool Upload(const PanoDirector<T>& d, int i, bool useMask);

  Device dev_;
  vigra::BasicImage<Rgb> imageStage_;
  vigra::BasicImage<T> maskStage_;
  int uploaded_ = -1;  // the photo on the device
  bool uploadedMask_ = false;
};

}  // namespace VigraPanoRender

extern template class VigraPanoRender::GpuStripProjector<vigra::UInt8>;
extern template class VigraPanoRender::GpuStripProjector<vigra::UInt16>;
