#pragma once
// The stitch job: renders the project's photos into one panorama file ("pano.tif" in the
// temporary folder), or, with the layers flag and more than one photo, one TIFF with alpha per
// photo that the document's external smart blender blends into that file while the job waits.
// Unless told to keep the output, the panorama is then re-saved at 8 bits per sample with its
// middle rows scrambled (readers unscramble it). The job ends by posting vqStitchOverEvent:
// 0 success, -2 a standard exception (its text; a file that cannot be written gives "Unable to
// save! Please make sure the driver is writable and non-shared with enough space."; a blend
// that failed, was refused or was cancelled "smartblend failed"), -1 anything else
// ("Unknown Error!").
//
// Smart-blend hand-shake: the job posts vqSmartBlendEvent and blocks in its executer's
// WaitForResume. The handler resumes it exactly once per request, after cancelling the job
// when the blend cannot run or failed; whoever cancels a waiting job resumes it as well (the
// closing document does), so no executer waits for ever.
//
// Threads: built on the GUI thread, which copies every input in; execute runs on an executer.
#include <atomic>
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "datamodel/records.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "threadpool/job.h"
#include "velquin/optimize/optimizer_params.h"
#include "velquin/production/pano_output_spec.h"
#include "velquin/production/progress_control.h"

class wxEvtHandler;

namespace AlgWrapper {

class StitchJob : public VQ::ThreadPool::Job {
 public:
  StitchJob(wxEvtHandler* handler, const std::vector<SourceImage>& images,
            const std::vector<ImageParam>& params, const std::vector<ShiftParam>& shifts,
            const std::vector<GpuDeviceInfo>& gpus, const CommParam& comm,
            const velquin::PanoOutputSpec& spec, const OptimizerParams& optimizer,
            const wxString& outputPath, bool layers, bool keepOutput, int bitDepth);

  void execute() override;

 private:
  void RenderSingle(double& hfov);
  void RenderLayers();

  std::vector<SourceImage> images_;
  std::vector<ImageParam> params_;
  std::vector<ShiftParam> shifts_;
  std::vector<GpuDeviceInfo> gpus_;
  OptimizerParams optimizer_;
  CommParam comm_;
  velquin::PanoOutputSpec spec_;
  wxString outputPath_;
  int bitDepth_;
  bool layers_;
  bool keepOutput_;
};

// The job's progress window: percent p of [start, end] becomes the job's
// trunc((end - start) * (p / 100.0) + start); an inverted window is not taken. Without a job
// nothing is reported and nothing is cancelled. Any thread.
class PanoRenderProgressImp : public velquin::PanoCreatorProgressControl {
 public:
  PanoRenderProgressImp(VQ::ThreadPool::Job* job, int start, int end)
      : job_(job), start_(start), end_(end) {}
  bool IsCancelled() override;
  void SetPercent(int percent) override;
  void SetRange(int start, int end) override;
  void GetRange(int* start, int* end) override;

 private:
  VQ::ThreadPool::Job* job_;
  std::atomic<int> start_;
  std::atomic<int> end_;
};

// The layer files of the photos in the output path's folder: "<name>.tif" after the photo's
// file name without folder and extension, "<name>_<i>.tif" (i the photo's index) when an
// earlier layer or the output itself has that name.
wxArrayString LayerPaths(const wxString& outputPath, const std::vector<SourceImage>& images);

// The job's message for a failure text.
wxString StitchFailureMessage(const char* what);

}  // namespace AlgWrapper
