// The stitch project's document: lifecycle and framework operations.
#include "velquin/velquindocview/stitch_document.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/velquindocview/doc_commands.h"
#include "velquin/velquindocview/stitch_preview_source.h"

namespace velquin {

wxIMPLEMENT_DYNAMIC_CLASS(StitchDocument, wxDocument);

bool StitchDocument::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  if (wxView* view = GetFirstView()) {
    // Queued rather than processed here, so the import starts from the event loop after this
    // method has returned. The view's queue takes ownership of the event. Without a view nothing
    // is queued and the call still succeeds.
    view->QueueEvent(new wxCommandEvent(wxEVT_MENU, kCmdOpenImages));
  }
  return true;
}

bool StitchDocument::OnOpenDocument(const wxString& filename) {
  const wxString what =
      wxString::Format(_("Opening stitch projects is not available in this build: %s"), filename);
  // Passed through "%s" because the file name may contain a percent sign, which a format string
  // would interpret.
  wxLogMessage("%s", what);
  UiPrompts::Get().ShowMessage(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, what,
                               VelquinApp::GetAppTitle(), wxOK | wxICON_INFORMATION);
  return false;
}

}  // namespace velquin
