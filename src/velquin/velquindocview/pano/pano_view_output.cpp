// The panorama view's side of the output commands: the ends of the save and publish jobs.
#include <wx/intl.h>

#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/job_events.h"
#include "velquin/velquindocview/pano/pano_view.h"

namespace velquin {

void PanoView::OnSaveStitchPanoOver(vqSaveStitchPanoOverEvent& event) {
  CloseProgress();
  if (event.Result != 0) {
    UiPrompts::Get().ShowMessage(nullptr, wxGetTranslation(event.Message),
                                 VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
    return;
  }
  // A panorama project hands nothing over: a success only opens the folder when asked.
  if (!event.OutputFolder.empty()) VelquinApp::OpenFolder(event.OutputFolder);
}

}  // namespace velquin
