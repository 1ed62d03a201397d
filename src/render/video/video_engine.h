#pragma once
// The programming interface of the GPU video panorama engines: a host that owns synchronised
// camera frames hands them to an engine once per frame set and gets the blended panorama back.
// The engines themselves are in multiband_video_engine.h, feather_video_engine.h and
// view_corrected_engine.h; nothing in the application constructs them.
//
// Frames and outputs are host memory: 8-bit RGBA, four bytes a pixel, rows packed without gaps
// (the fourth channel of a camera frame is an exclusion mask, read only when the camera's
// record asks for its source mask: 255 leaves the pixel out), or I420 YUV 4:2:0 of
// width x height x 3 / 2 bytes (yuv_frames.h). Masks are one byte a pixel.
//
// Every operation returns bool and never throws for OpenCL failures, only for cancellation
// (std::runtime_error "PanoRender cancelled!" from the progress listener); failures print short
// console lines.
//
// Threads: one host thread drives an engine; in asynchronous mode the engine overlaps its
// transfers and kernels on two OpenCL queues ordered by events, and every frame ends with both
// queues finished, so frames never overlap.
#include <CL/cl.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "render/records/render_listeners.h"

namespace zedadudazev::PanoRender {

// How a circular-fisheye frame is cut into the square that holds its image circle. The host
// fills the source size, the circle centre and the radius; Initialize computes the rest
// (VQ::Video::FillSphereCropRecord).
struct SphereCropRecord {
  int32_t srcWidth = 0;
  int32_t srcHeight = 0;
  float centerX = 0;
  float centerY = 0;
  float radius = 0;
  int32_t dstWidth = 0;
  int32_t dstHeight = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t leftLimit = 0;
  int32_t rightLimit = 0;
  int32_t topLimit = 0;
  int32_t bottomLimit = 0;
};
static_assert(sizeof(SphereCropRecord) == 52, "thirteen 4-byte fields");

// The OpenCL events of one frame: ten slots, slot 0 never holds one. A slot is overwritten by
// the next camera's operation of the same kind; the event it held is released then. The record
// releases every event it holds when it goes, and with Release.
class FrameEventRecord {
 public:
  enum Slot : int {
    kFrameWritten = 1,
    kSphereDone = 2,
    kLayerCleared = 2,    // the view-corrected engine, which has no sphere cut: buffers cleared
    kProjectionDone = 3,
    kMaskWritten = 4,
    kCameraBlended = 5,   // pyramid update (multi-band) or accumulation (feather) of a camera
    kFrameBlended = 6,    // level 0 reconstructed (multi-band) or normalised (feather)
    kReadBack = 7,
    kYuvToRgbaDone = 8,
    kRgbaToYuvDone = 9,
  };
  static constexpr int kSlots = 10;

  FrameEventRecord() = default;
  FrameEventRecord(const FrameEventRecord&) = delete;
  FrameEventRecord& operator=(const FrameEventRecord&) = delete;

  // The event of the slot; null when it holds none.
  cl_event Get(int slot) const;
  // Where an operation stores the event it signals. The slot's event moves to `previous`, so
  // it stays alive while the same operation still waits for it.
  cl_event* Produce(int slot, VQ::Ocl::ClEvent& previous);
  // The events of `slots` that exist, copied into `list`; their count.
  cl_uint WaitList(std::initializer_list<int> slots, cl_event* list) const;
  // Events held now.
  int Count() const;
  void Release();

 private:
  VQ::Ocl::ClEvent slots_[kSlots];
};

// The multi-band and feather engines.
class GPUVideoPanorama_8bit_Engine {
 public:
  virtual ~GPUVideoPanorama_8bit_Engine() = default;
  // `frames`: one host frame per camera, in camera order; `output`: the panorama.
  virtual bool RenderFrame(const std::vector<const unsigned char*>& frames,
                           unsigned char* output) = 0;
  virtual bool Initialize() = 0;
  virtual bool Release() = 0;
};

// The live view of one camera put into a static panorama: panorama size, the frame, the
// view-correction mapping (a rotation Rmat and a homography Hmat, each row by row, and the
// lens), the panorama rows and columns the view reaches, and the rows of the static band. The
// host owns it; the engine reads it.
struct ViewCorrectionRecord {
  int32_t panoWidth = 0;
  int32_t panoHeight = 0;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  // Below 2 a fisheye with an image circle, 2 a full-frame fisheye, 3 and above rectilinear.
  int32_t imageType = 3;
  float Rmat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float Hmat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float a = 0, b = 0, c = 0;
  float shiftX = 0, shiftY = 0;
  float r_t = 0;  // radial threshold in normalised radius
  float fov = 0;  // degrees
  float u0 = 0, v0 = 0;  // image circle centre, pixels
  float R = 0;           // image circle radius, pixels
  int32_t VC_proj_min_J = 0, VC_proj_max_J = 0;
  int32_t VC_proj_min_I = 0, VC_proj_max_I = 0;
  int32_t sliceRowMin = 0, sliceRowMax = 0;
};
static_assert(sizeof(ViewCorrectionRecord) == 4 * 39, "thirty-nine 4-byte fields");

class GPUVideoPanoImageVC_8bit_Engine {
 public:
  virtual ~GPUVideoPanoImageVC_8bit_Engine() = default;
  // `panorama`: the whole static panorama (only the band's rows are read); `frame`: the live
  // camera; `output`: the whole panorama.
  virtual bool RenderFrame(const unsigned char* panorama, const unsigned char* frame,
                           unsigned char* output) = 0;
  virtual bool Initialize() = 0;
  virtual bool Release() = 0;
};

// What every engine is constructed with besides its rig.
struct VideoEngineOptions {
  GpuDeviceInfo* gpuRequest = nullptr;  // not owned; none: the fastest device
  // Kernel binary cache and kernel sources; empty: the request's folders, or the defaults.
  std::string kernelCacheFolder;
  std::string kernelSourceFolder;
  PanoRenderProgressListener* listener = nullptr;  // not owned; may be none
  bool asyncMode = false;
};

}  // namespace zedadudazev::PanoRender
