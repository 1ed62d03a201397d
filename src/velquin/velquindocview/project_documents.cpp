// The two project documents and their views, so far as the shell needs them.
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/velquindocview/doc_commands.h"
#include "velquin/velquindocview/pano_document.h"
#include "velquin/velquindocview/pano_view.h"

namespace velquin {
namespace {

void QueueToFirstView(wxDocument& doc, int command) {
  if (wxView* view = doc.GetFirstView()) {
    view->QueueEvent(new wxCommandEvent(wxEVT_MENU, command));
  }
}

// The view lives in the main frame, the application's top window (none in a console
// application).
wxWindow* MainFrame() {
  auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
  return app ? app->GetTopWindow() : nullptr;
}

void NotBuilt(const wxString& what) {
  wxLogMessage("%s", what);
  UiPrompts::Get().ShowMessage(MainFrame(), what, VelquinApp::GetAppTitle(),
                               wxOK | wxICON_INFORMATION);
}

// An empty project whose import cannot start is closed again, once the command has returned.
void CloseLater(wxView& view) {
  wxDocument* doc = view.GetDocument();
  wxDocManager* manager = doc ? doc->GetDocumentManager() : nullptr;
  if (!manager) return;
  manager->CallAfter([manager, doc] {
    if (manager->GetDocuments().Member(doc)) manager->CloseDocument(doc, true);
  });
}

// The document's name went into the frame's title when the view took the frame; with the
// project closed the frame shows the application's title again.
void ShowAppTitle(wxView& view) {
  if (wxWindow* frame = view.GetFrame()) frame->SetLabel(VelquinApp::GetAppTitle());
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(PanoDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(PanoView, wxView);

bool PanoDocument::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  QueueToFirstView(*this, kCmdImportPanorama);
  return true;
}

bool PanoDocument::OnOpenDocument(const wxString& filename) {
  NotBuilt(wxString::Format(_("Opening panorama projects is not available in this build: %s"),
                            filename));
  return false;
}

wxBEGIN_EVENT_TABLE(PanoView, wxView)
  EVT_MENU(kCmdImportPanorama, PanoView::OnImportPanorama)
wxEND_EVENT_TABLE()

bool PanoView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  SetFrame(MainFrame());
  return true;
}

void PanoView::OnDraw(wxDC*) {}

bool PanoView::OnClose(bool delete_window) {
  if (!wxView::OnClose(delete_window)) return false;
  ShowAppTitle(*this);
  SetFrame(nullptr);
  return true;
}

void PanoView::OnImportPanorama(wxCommandEvent&) {
  NotBuilt(_("Importing panoramic images is not available in this build."));
  CloseLater(*this);
}

}  // namespace velquin
