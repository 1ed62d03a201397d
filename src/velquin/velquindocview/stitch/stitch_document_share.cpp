// Publishing and sharing the stitched panorama (commands 6259 and 6003).
#include <wx/intl.h>
#include <wx/log.h>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/velquindocview/common/output_commands.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"

namespace velquin {

// The publish job (the scene images and their tours) is not part of this build yet: the
// command says so rather than seeming to publish.
void StitchDocument::OnPublishPano(wxCommandEvent&) {
  const wxString text = _("Publishing panoramas is not available in this build.");
  wxLogMessage("%s", text);
  UiPrompts::Get().ShowMessage(ViewFrame(), text, VelquinApp::GetAppTitle(),
                               wxOK | wxICON_INFORMATION);
}

void StitchDocument::OnSharePano(wxCommandEvent&) {
  wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
  refresh.SetEventObject(this);
  if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);

  Configuration* config = Configuration::Instance();
  std::vector<GpuDeviceInfo> gpus;
  if (config->Acceleration.PreferUsingGPU) gpus = VelquinApp::GetGpuDevices();
  std::vector<VeroDediOperation> edits;
  if (StitchPreviewSource* preview = Preview()) edits = preview->GetEditOperations();
  PanoCreatorStitchImp creator(current_.ImageList, current_.ParamList, current_.ShiftParamList,
                               gpus, current_.CommParam, edits, &data_model_.GetOptimizerParams());

  ShareRequest request;
  request.spec.type = pano_info_.Type;
  request.spec.littlePlanetFlag = config->LittlePlanet.IsMinus90 ? 1 : 0;
  const wxSize size = GetPanoSize();
  request.spec.width = size.x;
  request.spec.height = size.y;
  request.spec.cropWidth = size.x;
  request.spec.cropHeight = size.y;
  request.creator = &creator;
  request.ceiling = ceiling_image_;
  request.ceil_degree = ceil_floor_.CeilDegree;
  request.floor = floor_image_;
  request.floor_degree = ceil_floor_.FloorDegree;
  request.longitude = gps_.Longitude;
  request.latitude = gps_.Latitude;
  request.north_pan = gps_.NorthPan;
  request.skew = gps_.Skew;
  RunShareCommand(ViewFrame(), request);
}

}  // namespace velquin
