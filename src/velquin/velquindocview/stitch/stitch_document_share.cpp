// Sharing the stitched panorama (command 6003).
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

void StitchDocument::OnSharePano(wxCommandEvent&) {
  wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
  refresh.SetEventObject(this);
  if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);

  Configuration* config = Configuration::Instance();
  PanoCreatorStitchImp creator = MakeCreator();
  SharePanoRenderParams params;
  params.SetPanoInfo(OutputSpec(false));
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
