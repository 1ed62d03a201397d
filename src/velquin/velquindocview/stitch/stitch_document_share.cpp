// Publishing and sharing the stitched panorama (commands 6259 and 6003).
#include <wx/intl.h>
#include <wx/log.h>

#include <cstdio>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/http/share/share_pano_render_params.h"
#include "velquin/http/vq_http_uploader.h"
#include "velquin/production/creators/pano_creator_stitch.h"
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

  PanoOutputSpec spec;
  spec.type = pano_info_.Type;
  spec.littlePlanetFlag = config->LittlePlanet.IsMinus90 ? 1 : 0;
  const wxSize size = GetPanoSize();
  spec.width = size.x;
  spec.height = size.y;
  spec.cropWidth = size.x;
  spec.cropHeight = size.y;
  SharePanoRenderParams params;
  params.SetPanoInfo(spec);
  params.SetPanoCreator(&creator);
  params.SetLogoImages(true, ceiling_image_, floor_image_, ceil_floor_.CeilDegree,
                       ceil_floor_.FloorDegree);
  params.SetTempFolder(VelquinApp::GetTempDir());
  params.SetSecondFolder(VelquinApp::GetGpuDir());
  params.SetThirdFolder(VelquinApp::GetAppDir());
  std::printf("set pano type: m_panoInfo.type: %d\n", pano_info_.Type);
  std::fflush(stdout);

  VQHttpUploader uploader;
  uploader.AutoLogin = config->UserAutoLogin;
  uploader.SaveCredentials();
  uploader.SetRenderParams(&params);
  uploader.SetUploadNames(VelquinApp::GetProductName(), VelquinApp::GetVersionNum(),
                          VelquinApp::GetBuildNum());
  uploader.CreateProtocol();
  if (pano_info_.Type != 0) {
    UiPrompts::Get().ShowMessage(ViewFrame(), _("Please share a spherical panoramagram"),
                                 VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
    return;
  }
  uploader.SetCoordinateType(gps_.Skew ? 0 : 2);
  uploader.SetLocation(gps_.Longitude, gps_.Latitude, gps_.NorthPan);
  uploader.Share();
  config->UserAutoLogin = uploader.AutoLogin;
}

}  // namespace velquin
