// Sharing the stitched panorama (command 6003).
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

void StitchDocument::OnSharePano(wxCommandEvent&) {
  wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
  refresh.SetEventObject(this);
  // Processed at once rather than queued, so the view has closed an open preview tool before the
  // values below are read. Without a view the step is skipped and the request is still built.
  if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);

  PanoCreatorStitchImp creator = MakeCreator();
  ShareRequest request;
  request.spec = OutputSpec(false);
  // The request holds the address of this local, which ends with the handler, so nothing may keep
  // the pointer after RunShareCommand returns.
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
