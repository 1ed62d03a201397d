#pragma once
// The programming interface of the second-generation video engine: a host whose camera rig may
// change between frames sets records, rotations, the output description and seam masks; Apply
// recomputes what they made stale; then each frame set is rendered into a cropped panorama.
// The engine also renders one projected camera alone, blends layers the host projected itself
// (with the host's blend masks), computes seam masks for such layers, and hands its working-size
// seam masks out or takes them in. The implementation is multiband_video_engine2.h; nothing in
// the application constructs it.
//
// Buffers are host memory, rows packed: frames, layers and the output RGBA (four bytes a pixel;
// a frame's fourth channel is the exclusion mask its record's B_Use_Mask asks for), masks one
// byte (255 the image's pixel). Sizes the caller keeps to: frames are the first record's width x
// height x 4 bytes, or the sphere record's source size x 4 when that record is in force (the
// first record is then its destination square); layers and the output are the crop window
// W x H x 4, layer masks W x H. Seam masks handed in or out are per camera.
//
// Every operation returns bool and throws nothing; failures print short console lines. After a
// setter other than SetFrames, SetSeamMasks and the reserved values, Apply comes before the next
// render (a render refuses otherwise).
//
// Threads: one host thread drives an engine.
#include <vector>

#include "render/records/render_params.h"
#include "render/video/video_engine.h"

namespace zedadudazev::PanoRender {

class GPUVideoPanorama_8bit_Engine2 {
 public:
  using Bytes = std::vector<unsigned char>;

  virtual ~GPUVideoPanorama_8bit_Engine2() = default;
  // A copy of the record (none: false); a later record replaces it.
  virtual bool SetSphereCropRecord(const SphereCropRecord* record) = 0;
  virtual bool SetRenderParams(const std::vector<ImageRenderParams>& records) = 0;
  virtual bool SetRenderParamsAt(const ImageRenderParams& record, int index) = 0;
  // Nine floats row by row (null: nothing).
  virtual bool RotateImage(const float* rotation, int index) = 0;
  virtual bool RotatePanorama(const float* rotation) = 0;
  // A new output description; the next Apply builds the OpenCL state anew.
  virtual bool SetOutputParams(const PanoOutputParams& output) = 0;
  // One width x height mask per camera; the next Apply plans no seams.
  virtual bool SetSeamMasks(const std::vector<const unsigned char*>& masks, int width,
                            int height) = 0;
  // `masks` empty (one per camera is appended) or holding one per camera.
  virtual bool GetSeamMasks(std::vector<Bytes>& masks, int width, int height) = 0;
  // One frame per camera for the next renders; `width` and `height` are not read (the records
  // give the frame size); with `alsoForSeams` the next Apply plans the seams on them.
  virtual bool SetFrames(const std::vector<const unsigned char*>& frames, int width, int height,
                         bool alsoForSeams) = 0;
  // Kept for the host (and mirrored into the director); nothing reads them.
  virtual bool SetReservedValue1(const int* value) = 0;
  virtual bool SetReservedValue2(const int* value) = 0;
  virtual bool SetReservedValue3(const int* value) = 0;
  virtual bool SetReservedValue4(const int* value) = 0;
  virtual bool Apply() = 0;
  // One layer and one mask per camera, blended multi-band into `output`.
  virtual bool BlendLayers(const std::vector<const unsigned char*>& layers,
                           const std::vector<const unsigned char*>& masks,
                           unsigned char* output) = 0;
  virtual bool RenderFrame(unsigned char* output) = 0;
  // Camera `index` projected alone (black and transparent where it does not reach).
  virtual bool RenderSingleImage(int index, unsigned char* output) = 0;
  // Seam masks (W x H, one per layer) of two or more layers at the working size; `masks` empty
  // (one per layer is appended) or holding one per layer.
  virtual bool ComputeSeamMasks(const std::vector<const unsigned char*>& layers,
                                std::vector<Bytes>& masks) = 0;
};

}  // namespace zedadudazev::PanoRender
