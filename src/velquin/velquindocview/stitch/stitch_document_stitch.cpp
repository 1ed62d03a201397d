// The stitch command: checks the enabled photos, then queues the alignment when camera
// parameters are missing, otherwise the render of the preview panorama. Nothing is queued or
// shown before every check has passed.
#include <wx/filename.h>
#include <wx/intl.h>

#include <exception>
#include <stdexcept>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/optimize/control_points.h"
#include "velquin/optimizejob/optimize_job.h"
#include "velquin/stitchjob/stitch_job.h"
#include "velquin/velquindocview/common/doc_helpers.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/stitch/stitch_document.h"

namespace velquin {
namespace {

// Touching edges count as inside: with outer 0,0,100,50 an inner rectangle at x 10 passes at width
// 90 (10 + 90 = 100) and fails at width 91. Two rectangles that contain each other are equal,
// which OnStitch uses as its equality test.
bool Contains(const ImageRect& outer, const ImageRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

void StitchDocument::OnStitch(wxCommandEvent&) {
  try {
    std::vector<SourceImage> enabled;
    data_model_.GetEnabledImages(enabled);
    if (enabled.empty()) throw std::runtime_error("no stitch image");
    for (const SourceImage& image : enabled) {
      if (!wxFileName::FileExists(wxString::FromUTF8(image.FileName.c_str()))) {
        throw FileNotExistException();
      }
    }
    const ImageRect r0 = enabled[0].GetRect(), v0 = enabled[0].GetValidRect();
    for (std::size_t i = 1; i < enabled.size(); ++i) {
      const ImageRect ri = enabled[i].GetRect(), vi = enabled[i].GetValidRect();
      // Photo 0 is the reference. The full rectangles must be equal, while the valid rectangles
      // need only the same size: they may sit at different positions as long as each lies inside
      // its own photo.
      if (!Contains(ri, r0) || !Contains(r0, ri) || vi.width != v0.width ||
          vi.height != v0.height || !Contains(ri, vi)) {
        throw std::runtime_error("stitch image resolution is not the same");
      }
    }
    if (r0.width < 3 || r0.height < 3) {
      throw std::runtime_error("Source images are too small to stitch!");
    }
    // One photo without camera parameters is enough to send the whole enabled set to alignment.
    // The render is reached only when the loop finds parameters for every photo.
    for (const SourceImage& image : enabled) {
      ImageParam param;
      if (data_model_.GetImageParam(image.FileName, param) != 1) {
        QueueAlignment(enabled);
        return;
      }
    }
    QueueRender();
  } catch (const FileNotExistException&) {
    ShowError(_("Source images does not exits"));
  } catch (const std::exception& e) {
    // The thrown text is also the key for the translation lookup, so rewording a throw makes its
    // message appear untranslated until the catalogs follow.
    ShowError(wxGetTranslation(wxString::FromUTF8(e.what())));
  } catch (...) {
    ShowError(_("Unknown Error! Please report this bug to Tavelle, thank you! (Don't forget the "
                "log file at root folder of application.)"));
  }
}

// Each photo marked for shift needs control points of its own. The first one without them ends the
// method with a message, before the dialog is shown or a job exists.
void StitchDocument::QueueAlignment(const std::vector<SourceImage>& enabled) {
  for (std::size_t i = 0; i < enabled.size(); ++i) {
    if (!enabled[i].Shift) continue;
    std::vector<ImageMatch> points;
    CollectControlPoints(enabled, {static_cast<int32_t>(i)}, points, data_model_);
    if (points.empty()) {
      UiPrompts::Get().ShowMessage(
          ViewFrame(), _("Please add appropriate match points for view correcting operation first."),
          _("Message"), wxOK | wxCENTRE);
      return;
    }
  }
  vqShowProgressEvent progress(_("Please wait a moment..."), _("Optimize Param"), true, true);
  if (wxView* view = GetFirstView()) view->ProcessEvent(progress);
  // The job writes a copy; panels painting meanwhile read the document's own model.
  if (aligning_) retired_.push_back(std::move(aligning_));
  // The job receives a raw pointer to this copy. An earlier copy is therefore moved to retired_
  // first, since this assignment would otherwise destroy it while an earlier job might still point
  // to it.
  aligning_ = std::make_unique<::DataModel>(data_model_);
  AddJob(jobs_->Make<OptimizeJob>(FirstView(), aligning_.get(), VelquinApp::GetOptDir()));
}

// Entry i of images, params and shifts describes the same photo, so each pass of the loop must add
// to both lists. A throw from here ends in the handlers of OnStitch, and comes before the dialog
// is requested.
void StitchDocument::QueueRender() {
  std::vector<SourceImage> images;
  data_model_.GetEnabledImages(images);
  std::vector<ImageParam> params;
  std::vector<ShiftParam> shifts;
  for (const SourceImage& image : images) {
    ImageParam param;
    if (data_model_.GetImageParam(image.FileName, param) != 1) {
      throw std::runtime_error("image param error");
    }
    params.push_back(param);
    ShiftParam shift;
    data_model_.GetShiftParam(image.FileName, shift);
    shifts.push_back(shift);
  }
  const int bit_depth = PanoBitDepth(images);
  Configuration* config = Configuration::Instance();
  // Also decides the dialog below: a layered render gets no Cancel button, one with the default
  // blender does.
  const bool layered = !config->Blender.Default;
  const PanoOutputSpec spec = WholeOutput(GetMaxPanoSize());
  CommParam comm = data_model_.GetCommParam();
  comm.IgnoreMasks = 1;
  std::vector<GpuDeviceInfo> gpus;
  // The list stays empty when the GPU is not preferred, and the job then gets no device.
  if (config->Acceleration.PreferUsingGPU) gpus = VelquinApp::GetGpuDevices();
  const wxString output = VelquinApp::GetTempDir() + "/pano.tif";

  wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
  refresh.SetEventObject(this);
  if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);
  vqShowProgressEvent progress(_("Please wait a moment..."), _("Make Pano"), !layered, true);
  if (wxView* view = GetFirstView()) view->ProcessEvent(progress);
  AddJob(jobs_->Make<AlgWrapper::StitchJob>(FirstView(), images, params, shifts, gpus, comm, spec,
                                            data_model_.GetOptimizerParams(), output, layered,
                                            false, bit_depth));
}

}  // namespace velquin
