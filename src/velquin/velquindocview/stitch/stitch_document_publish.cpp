// Publishing the stitched panorama as a virtual tour (command 6259).
#include <wx/intl.h>

#include <stdexcept>

#include "publishdialogs/publishdlg/publish_dialog_ids.h"
#include "velquin/app/velquin_app.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/publishjob/publish_stitch_pano_job.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/common/publish_settings.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"

namespace velquin {

void StitchDocument::OnPublishPano(wxCommandEvent&) {
  RunOutputCommand([&] {
    if (!pano_ready_) throw std::runtime_error("pano is not ready");
    if (current_.ImageList.empty()) throw std::runtime_error("Publish error:code 1");

    const PanoOutputSpec spec = OutputSpec(true);
    PublishSource source;
    source.type = pano_info_.Type;
    if (preview_width_ > 0) {
      source.croppedHfov = static_cast<int>(static_cast<double>(pano_info_.ClipRect.Width) /
                                            preview_width_ * pano_info_.HFov);
    }
    source.width = spec.cropWidth;
    source.height = spec.cropHeight;
    source.longitude = gps_.Longitude;
    source.latitude = gps_.Latitude;
    PublishParam settings = PublishSettingsFor(source);

    const StitchPreviewSource* preview = Preview();
    const wxImage image = preview ? preview->GetDisplayedPanorama() : wxImage();
    const ClipRectInfo& clip = pano_info_.ClipRect;
    wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
    refresh.SetEventObject(this);
    if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);
    const int result =
        ShowPublishDialog(ViewFrame(), _("Publish Panorama"), image,
                          wxRect(clip.X, clip.Y, clip.Width, clip.Height), settings);
    if (result != wxID_OK && result != PublishDlgIds::kSave) return;

    if (result == wxID_OK) {
      vqShowProgressEvent progress(_("Please wait a moment..."), _("Publish Pano"), true, true);
      if (wxView* view = GetFirstView()) view->ProcessEvent(progress);
      PanoCreatorStitchImp creator = MakeCreator();
      creator.SetImage(image);
      auto job = jobs_->Make<PublishStitchPanoJob>(FirstView(), creator, spec,
                                                   VelquinApp::GetTempDir(), 300.0f);
      if (ceiling_image_.IsOk()) job->SetTopLogo(ceiling_image_, ceil_floor_.CeilDegree);
      if (floor_image_.IsOk()) job->SetBottomLogo(floor_image_, ceil_floor_.FloorDegree);
      job->SetPublishParam(settings);
      AddJob(std::move(job));
    }
    StorePublishSettings(settings, pano_info_.Type);
  });
}

}  // namespace velquin
