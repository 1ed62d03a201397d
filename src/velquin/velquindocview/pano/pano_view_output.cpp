// The panorama view's side of the output commands: the ends of the save and publish jobs.
#include <wx/intl.h>
#include <wx/window.h>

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

void PanoView::OnPublishStitchPanoOver(vqPublishStitchPanoOverEvent& event) {
  CloseProgress();
  if (event.Result != 0) {
    UiPrompts::Get().ShowMessage(nullptr, wxGetTranslation(event.Message),
                                 VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
    return;
  }
  if (!event.OpenPath.empty()) VelquinApp::OpenFolder(event.OpenPath);
  if (wxWindow* frame = GetFrame()) {
    auto* status = new vqSetStatusBarTextEvent;
    status->Texts[1] = _("Published.");
    wxQueueEvent(frame, status);
  }
}

}  // namespace velquin
