/*
 * Creates and opens the two kinds of project on top of wxDocManager. A new project goes from its
 * kind to a file pattern, from the pattern to a template and from the template to a document. An
 * opened one gets its template from the filter picked in the dialog or, failing that, from the
 * file's name. Both ways need RegisterProjectTemplates to have run on the manager first.
 */
#include "velquin/shell/velquin_doc_manager.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "cached_file_image/cfimage_manager.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/velquindocview/pano/pano_document.h"
#include "velquin/velquindocview/pano/pano_view.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_view.h"

namespace velquin {
namespace {

// The top window, when a GUI application runs (a console application has none).
wxWindow* TopWindow() {
  auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
  return app ? app->GetTopWindow() : nullptr;
}

}  // namespace

VelquinDocManager::VelquinDocManager(long flags, bool initialize)
    : wxDocManager(flags, initialize) {}

wxDocument* VelquinDocManager::CreateNewDocument(int kind) {
  // Done before the kind is looked at; a failed release is only logged and creation goes on.
  if (!CFImageManager::Instance().ReleasePool()) wxLogMessage("cf release failed!");
  wxString pattern;
  if (kind == kStitchProject) {
    pattern = "*.vq";
  } else if (kind == kPanoramaProject) {
    pattern = "*.vqp";
  } else {
    return nullptr;
  }
  // The pattern stands in for a path. "*.vqp" does not match the filter "*.vq", so the two kinds
  // cannot be mixed up.
  wxDocTemplate* temp = FindTemplateForPath(pattern);
  if (!temp) return nullptr;
  if (GetMaxDocsOpen() > 0 && static_cast<int>(GetDocuments().GetCount()) >= GetMaxDocsOpen()) {
    wxDocument* open = static_cast<wxDocument*>(GetDocuments().GetFirst()->GetData());
    // Without force the document may refuse, for example when the user cancels a save question;
    // the new project is then given up.
    if (!CloseDocument(open, false)) return nullptr;
  }
  wxDocument* doc = temp->CreateDocument(wxString(), wxDOC_NEW);
  if (!doc) return nullptr;
  doc->SetDocumentName(temp->GetDocumentName());
  doc->SetDocumentTemplate(temp);
  if (!doc->OnNewDocument()) {
    // Deleting the last view deletes the document too, so doc must not be used after this.
    doc->DeleteAllViews();
    return nullptr;
  }
  return doc;
}

// The two registered templates give, untranslated, "All Project Format|*.vq;*.vqp|Skeinmark
// Project (*.vq) |*.vq|VeroDedi Project (*.vqp) |*.vqp". Entry 0 is the combined one.
wxString VelquinDocManager::BuildOpenFilter(wxDocTemplate** templates, int noTemplates) {
  wxString all;
  wxString each;
  for (int i = 0; i < noTemplates; ++i) {
    wxDocTemplate* t = templates[i];
    if (!t || !t->IsVisible()) continue;
    if (!all.empty()) all += ";";
    all += t->GetFileFilter();
    // Templates hold untranslated descriptions, so translating here follows the current language.
    each += "|" + wxGetTranslation(t->GetDescription()) + " (" + t->GetFileFilter() + ") |" +
            t->GetFileFilter();
  }
  return _("All Project Format") + "|" + all + each;
}

wxDocTemplate* VelquinDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates,
                                                     wxString& path, long, bool) {
  const wxString filter = BuildOpenFilter(templates, noTemplates);
  int index = 0;
  const wxString chosen = UiPrompts::Get().SelectFile(TopWindow(), _("Select a file"),
                                                      GetLastDirectory(), filter, index);
  if (chosen.empty()) {
    path.clear();
    return nullptr;
  }
  if (!wxFileName::FileExists(chosen)) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    wxString caption = app ? app->GetAppDisplayName() : wxString();
    if (caption.empty()) caption = _("File error");
    UiPrompts::Get().ShowMessage(TopWindow(), _("Sorry, could not open this file."), caption,
                                 wxOK | wxICON_EXCLAMATION);
    path.clear();
    return nullptr;
  }
  SetLastDirectory(wxFileName(chosen).GetPath());
  path = chosen;
  // Index 1 means templates[0] and index 2 templates[1], whatever the file's extension. Index 0,
  // the combined entry, names no kind, so the file name decides.
  if (index >= 1 && index - 1 < noTemplates) return templates[index - 1];
  wxDocTemplate* found = FindTemplateForPath(chosen);
  if (!found) {
    UiPrompts::Get().ShowMessage(TopWindow(), _("Sorry, the format for this file is unknown."),
                                 _("Open File"), wxOK | wxICON_EXCLAMATION);
  }
  return found;
}

void RegisterProjectTemplates(wxDocManager& manager) {
  // The constructor adds the template to the manager, which owns and deletes it.
  new wxDocTemplate(&manager, wxTRANSLATE("Skeinmark Project"), "*.vq", wxString(), "vq",
                    "Skeinmark Project Doc", "Skeinmark View", CLASSINFO(StitchDocument),
                    CLASSINFO(StitchView), wxTEMPLATE_VISIBLE);
  new wxDocTemplate(&manager, wxTRANSLATE("VeroDedi Project"), "*.vqp", wxString(), "vqp",
                    "VeroDedi Project Doc", "VeroDedi View", CLASSINFO(PanoDocument),
                    CLASSINFO(PanoView), wxTEMPLATE_VISIBLE);
}

}  // namespace velquin
