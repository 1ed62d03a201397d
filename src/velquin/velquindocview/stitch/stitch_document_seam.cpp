// The seam adjustment of the stitched preview: the render data is assembled once per request
// and kept while the job works; the job's end travels to the view as vqSeamAdjustOverEvent,
// whose handler frees the data on the GUI thread and hands the adjusted preview to the panel.
#include <wx/intl.h>
#include <wx/log.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "velquin/app/configuration.h"
#include "velquin/app/velquin_app.h"
#include "velquin/optimize/optimizer_params.h"
#include "velquin/production/core/pano_output_spec.h"
#include "velquin/seamadjust/seam_adjust_data.h"
#include "velquin/seamadjust/seam_adjust_job.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/yprrotator/gl_texture_image.h"

namespace velquin {

using bn_panostitch::common_gui::GLTextureImage;

namespace {

// The photos' records for the render data; "image param error" when a photo has none.
void ReadStitchRecords(const ::DataModel& model, std::vector<SourceImage>& images,
                       std::vector<ImageParam>& params, std::vector<ShiftParam>& shifts) {
  model.GetEnabledImages(images);
  for (const SourceImage& image : images) {
    ImageParam param;
    if (model.GetImageParam(image.FileName, param) != 1) {
      throw std::runtime_error(wxTRANSLATE("image param error"));
    }
    params.push_back(param);
  }
  for (const SourceImage& image : images) {
    ShiftParam shift;
    model.GetShiftParam(image.FileName, shift);
    shifts.push_back(shift);
  }
}

}  // namespace

void StitchDocument::OnDoSeamAdjust(vqDoSeamAdjustEvent& event) {
  if (IsSeamAdjusting()) {
    // One adjustment at a time on one render data: this one runs after the current one.
    waiting_seam_requests_.emplace_back(static_cast<vqDoSeamAdjustEvent*>(event.Clone()));
    return;
  }
  std::vector<SourceImage> images;
  std::vector<ImageParam> params;
  std::vector<ShiftParam> shifts;
  try {
    ReadStitchRecords(data_model_, images, params, shifts);
  } catch (const std::exception& e) {
    ShowError(wxGetTranslation(wxString::FromUTF8(e.what())));
    return;
  }
  vqShowProgressEvent progress(_("Please wait a moment..."), _("Adjusting seam..."), true, true);
  if (wxView* view = GetFirstView()) view->ProcessEvent(progress);

  // The default size of the enabled photos' parameters (0 x 0 without one).
  const PanoOutputSpec spec = WholeOutput(GetMaxPanoSize());
  const CommParam comm = data_model_.GetCommParam();
  std::vector<GpuDeviceInfo> gpus;
  if (Configuration::Instance()->Acceleration.PreferUsingGPU) gpus = VelquinApp::GetGpuDevices();
  if (!seam_adjust_render_data_) {
    seam_adjust_render_data_ = std::make_unique<SeamAdjustData>(
        images, params, shifts, gpus, spec, comm, data_model_.GetOptimizerParams());
  }
  seam_adjust_render_data_->SetStructDeformData(event.SeamState);

  wxEvtHandler* view = FirstView();
  auto finished = [this, completion = event.Completion, view](
                      int result, const wxString& message, GLTextureImage& image) {
    SeamAdjustFinishedCallback(result, message, image, completion, view);
  };
  AddJob(seam_jobs_->Make<AlgWrapper::SeamAdjustJob>(ViewFrame(), event.GetInt(),
                                                     seam_adjust_render_data_.get(),
                                                     std::move(finished)));
}

void StitchDocument::SeamAdjustFinishedCallback(
    int result, const wxString& message, GLTextureImage& image,
    const vqDoSeamAdjustEvent::CompletionFunction& completion, wxEvtHandler* view) {
  // Runs on the executer: nothing of the document is touched here; the view's handler frees
  // the render data on the GUI thread. The preview's buffer is freed with the last copy of
  // the event unless the request's completion took it.
  std::shared_ptr<GLTextureImage> preview(new GLTextureImage(image), [](GLTextureImage* p) {
    p->Release();
    delete p;
  });
  image = GLTextureImage();
  auto* over = new vqSeamAdjustOverEvent;
  over->Result = result;
  over->Message = message;
  if (completion) over->Completion = [completion, preview] { completion(*preview); };
  if (view) {
    view->QueueEvent(over);
  } else {
    delete over;
  }
}

void StitchDocument::EndSeamAdjust() {
  seam_adjust_render_data_.reset();
  // A request that cannot start (told to the user) lets the next one try.
  while (!IsSeamAdjusting() && !waiting_seam_requests_.empty()) {
    std::unique_ptr<vqDoSeamAdjustEvent> next = std::move(waiting_seam_requests_.front());
    waiting_seam_requests_.erase(waiting_seam_requests_.begin());
    OnDoSeamAdjust(*next);
  }
}

void StitchDocument::CancelSeamAdjust() {
  waiting_seam_requests_.clear();
  seam_jobs_->Close();
}

}  // namespace velquin
