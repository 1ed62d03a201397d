#pragma once
// The two entry objects through which a host renders stitched video frames on the GPU (8 bits
// per channel). Nothing in the application creates them; they are the programming interface
// of the video engines for a host that owns the frames.
//   - GPUVideoPanorama_8bit_RenderImpls (first generation) holds a fixed set of render records
//     and drives one first-generation engine (multi-band or feather); its first successful
//     Initialize writes the engine's exposure gains back into the host's camera parameters.
//   - GPUVideoPanorama_8bit_RenderImpls2 (second generation) keeps its own copy of the camera
//     parameters, rebuilds the per-camera records and the output description from it, and
//     pushes only what changed to a second-generation engine on Update.
// Engine failures pass through as false results, the engine's cancellation exception ("PanoRender
// cancelled!") as it is.
//
// Threads: one host thread per object.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "render/entries/pano_creation.h"
#include "render/records/render_params.h"
#include "render/video/video_engine.h"
#include "render/video2/video_engine2.h"
#include "velquin/optimize/optimizer_params.h"

namespace zedadudazev::createPano {

// The engine's progress and cancellation queries handed on to the host's listener.
class VideoPanoRenderProgressListenerImpl final : public PanoRenderProgressListenerImpl {
 public:
  using PanoRenderProgressListenerImpl::PanoRenderProgressListenerImpl;
};

class GPUVideoPanorama_8bit_Render {
 public:
  virtual ~GPUVideoPanorama_8bit_Render() = default;
  virtual bool RenderFrame(const std::vector<const unsigned char*>& frames,
                           unsigned char* output) = 0;
  virtual bool Initialize() = 0;
  virtual bool Release() = 0;
};

class GPUVideoPanorama_8bit_RenderImpls final : public GPUVideoPanorama_8bit_Render {
 public:
  using Engine = PanoRender::GPUVideoPanorama_8bit_Engine;
  // Makes the engine over the wrapper's own records and output description (which live as long
  // as the wrapper) and its progress adapter.
  using EngineMaker = std::function<std::unique_ptr<Engine>(
      std::vector<ImageRenderParams>& records, PanoOutputParams& output,
      PanoRender::PanoRenderProgressListener* progress)>;

  // `cameraParams` (not owned; may be null) receives the gains; `host` (not owned; may be
  // null) gets the progress reports.
  GPUVideoPanorama_8bit_RenderImpls(std::vector<ImageRenderParams> records,
                                    PanoOutputParams output, OptimizerParams* cameraParams,
                                    createPanoProgressListener* host, const EngineMaker& make);
  ~GPUVideoPanorama_8bit_RenderImpls() override;
  GPUVideoPanorama_8bit_RenderImpls(const GPUVideoPanorama_8bit_RenderImpls&) = delete;
  GPUVideoPanorama_8bit_RenderImpls& operator=(const GPUVideoPanorama_8bit_RenderImpls&) = delete;

  bool RenderFrame(const std::vector<const unsigned char*>& frames,
                   unsigned char* output) override;
  // The engine's Initialize; after it succeeded, with exposure correction on and the gains not
  // yet fixed they become fixed, and an empty red-gain list receives every camera's gains.
  bool Initialize() override;
  bool Release() override;

  const std::vector<ImageRenderParams>& records() const { return records_; }

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<VideoPanoRenderProgressListenerImpl> progress_;
  std::vector<ImageRenderParams> records_;
  PanoOutputParams output_;
  OptimizerParams* cameraParams_;
};

class GPUVideoPanorama_8bit_Render2 {
 public:
  using Bytes = std::vector<unsigned char>;

  virtual ~GPUVideoPanorama_8bit_Render2() = default;
  // Type 1 cylindrical, 2 little planet, any other spherical; width x height pixels.
  virtual bool SetOutput(int32_t type, int32_t width, int32_t height) = 0;
  virtual bool RotateImage(const float* rotation, int index) = 0;
  virtual bool RotatePanorama(const float* rotation) = 0;
  virtual bool SetSphereCropRecord(const PanoRender::SphereCropRecord* record) = 0;
  // One flag per camera: non-zero uses the camera's source mask.
  virtual bool SetMaskFlags(const std::vector<int32_t>& flags) = 0;
  virtual bool SetOptimizerParams(const OptimizerParams& params) = 0;
  // Camera `index`'s orientation, field of view and lens values taken from `params`.
  virtual bool SetImageParams(const OptimizerParams& params, int index) = 0;
  virtual bool SetSeamMasks(const std::vector<const unsigned char*>& masks, int width,
                            int height) = 0;
  virtual bool GetSeamMasks(std::vector<Bytes>& masks, int width, int height) = 0;
  virtual bool SetFrames(const std::vector<const unsigned char*>& frames, int width, int height,
                         bool alsoForSeams) = 0;
  virtual bool SetReservedValue1(const int* value) = 0;
  virtual bool SetReservedValue2(const int* value) = 0;
  virtual bool SetReservedValue3(const int* value) = 0;
  virtual bool SetReservedValue4(const int* value) = 0;
  // Pushes what changed since the last successful Update to the engine and applies it.
  virtual bool Update() = 0;
  virtual bool BlendLayers(const std::vector<const unsigned char*>& layers,
                           const std::vector<const unsigned char*>& masks,
                           unsigned char* output) = 0;
  virtual bool RenderFrame(unsigned char* output) = 0;
  virtual bool RenderSingleImage(int index, unsigned char* output) = 0;
  virtual bool ComputeSeamMasks(const std::vector<const unsigned char*>& layers,
                                std::vector<Bytes>& masks) = 0;
};

// Update returns false, pushing nothing, before SetOutput, with a zero output size or before
// SetOptimizerParams; a failed Update keeps every change pending, so the next one repeats the
// whole push.
class GPUVideoPanorama_8bit_RenderImpls2 final : public GPUVideoPanorama_8bit_Render2 {
 public:
  using Engine2 = PanoRender::GPUVideoPanorama_8bit_Engine2;

  explicit GPUVideoPanorama_8bit_RenderImpls2(std::unique_ptr<Engine2> engine);
  ~GPUVideoPanorama_8bit_RenderImpls2() override;
  GPUVideoPanorama_8bit_RenderImpls2(const GPUVideoPanorama_8bit_RenderImpls2&) = delete;
  GPUVideoPanorama_8bit_RenderImpls2& operator=(const GPUVideoPanorama_8bit_RenderImpls2&) =
      delete;

  bool SetOutput(int32_t type, int32_t width, int32_t height) override;
  bool RotateImage(const float* rotation, int index) override;
  bool RotatePanorama(const float* rotation) override;
  bool SetSphereCropRecord(const PanoRender::SphereCropRecord* record) override;
  bool SetMaskFlags(const std::vector<int32_t>& flags) override;
  bool SetOptimizerParams(const OptimizerParams& params) override;
  // False for an index the camera lists do not hold.
  bool SetImageParams(const OptimizerParams& params, int index) override;
  bool SetSeamMasks(const std::vector<const unsigned char*>& masks, int width,
                    int height) override;
  bool GetSeamMasks(std::vector<Bytes>& masks, int width, int height) override;
  bool SetFrames(const std::vector<const unsigned char*>& frames, int width, int height,
                 bool alsoForSeams) override;
  bool SetReservedValue1(const int* value) override;
  bool SetReservedValue2(const int* value) override;
  bool SetReservedValue3(const int* value) override;
  bool SetReservedValue4(const int* value) override;
  bool Update() override;
  bool BlendLayers(const std::vector<const unsigned char*>& layers,
                   const std::vector<const unsigned char*>& masks, unsigned char* output) override;
  bool RenderFrame(unsigned char* output) override;
  bool RenderSingleImage(int index, unsigned char* output) override;
  bool ComputeSeamMasks(const std::vector<const unsigned char*>& layers,
                        std::vector<Bytes>& masks) override;

  const std::vector<ImageRenderParams>& records() const { return records_; }
  const PanoOutputParams& output() const { return output_; }
  const OptimizerParams& cameraParams() const { return cameraParams_; }

 private:
  void RebuildRecord(int i);
  // The output description from the requested type and size and the camera parameters; false
  // for a cylinder without a field of view.
  bool FillOutput();

  bool recordsChanged_ = false;
  bool recordChanged_ = false;
  bool outputChanged_ = false;
  bool maskFlagsChanged_ = false;
  std::vector<int32_t> dirty_;
  std::unique_ptr<Engine2> engine_;
  std::vector<ImageRenderParams> records_;
  PanoOutputParams output_;
  OptimizerParams cameraParams_;
  std::vector<int32_t> maskFlags_;
  int32_t outputType_ = -1;
  int32_t outputWidth_ = 0;
  int32_t outputHeight_ = 0;
  int changedIndex_ = -1;
};

}  // namespace zedadudazev::createPano
