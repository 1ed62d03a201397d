// Publishing the stitched panorama as a virtual tour (command 6259).
#include <wx/intl.h>

#include <stdexcept>

#include "publishdialogs/publishdlg/publish_dialog_ids.h"
#include "velquin/app/velquin_app.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/publishjob/publish_stitch_pano_job.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/common/publish_commands.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"

namespace velquin {

// The dialog works on request.settings. OK queues a job and stores the settings, kSave only stores
// them, and any other result returns before anything is queued or stored.
void StitchDocument::OnPublishPano(wxCommandEvent&) {
  RunOutputCommand([&] {
    if (!pano_ready_) throw std::runtime_error(wxTRANSLATE("pano is not ready"));
    if (current_.ImageList.empty()) throw std::runtime_error(wxTRANSLATE("Publish error:code 1"));

    PublishJobRequest request;
    request.spec = OutputSpec(true);
    // Share of the preview's angle that the crop covers, cut to whole degrees: a 1000 wide crop of
    // a 4000 wide preview with HFov 360 gives 90. The width test keeps the division from running
    // on a zero width.
    const int hfov = preview_width_ > 0
                         ? static_cast<int>(static_cast<double>(pano_info_.ClipRect.Width) /
                                            preview_width_ * pano_info_.HFov)
                         : 0;
    request.settings = PublishParamsFor(request.spec, hfov, gps_.Longitude, gps_.Latitude);

    const StitchPreviewSource* preview = Preview();
    // Fetched once, before the view handles the refresh, so the dialog and the creator below work
    // with the same picture. It stays an empty wxImage without a preview source.
    const wxImage image = preview ? preview->GetDisplayedPanorama() : wxImage();
    const ClipRectInfo& clip = pano_info_.ClipRect;
    wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
    refresh.SetEventObject(this);
    if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);
    const int result =
        ShowPublishDialog(ViewFrame(), _("Publish Panorama"), image,
                          wxRect(clip.X, clip.Y, clip.Width, clip.Height), request.settings);
    if (result != wxID_OK && result != PublishDlgIds::kSave) return;

    // Only a job needs the ceiling and floor patches and the creator, so saving the settings skips
    // them.
    if (result == wxID_OK) {
      request.ceiling = ceiling_image_;
      request.ceil_degree = ceil_floor_.CeilDegree;
      request.floor = floor_image_;
      request.floor_degree = ceil_floor_.FloorDegree;
      PanoCreatorStitchImp creator = MakeCreator();
      creator.SetImage(image);
      AddJob(MakePublishJob(jobs_.get(), FirstView(), GetFirstView(), creator, request));
    }
    StorePublishParams(request.settings, pano_info_.Type);
  });
}

}  // namespace velquin
