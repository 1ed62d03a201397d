#pragma once
// The document manager of the two project kinds: at most one project open, new projects of
// either kind on request of the main frame (after the cached-image pool is released), and an
// open-file selection with an "All Project Format" filter that reports unreadable choices.
// Everything else (closing, saving, the current view, command routing) is the library's.
// GUI thread only.
#include <wx/docview.h>

namespace velquin {

class VelquinDocManager : public wxDocManager {
 public:
  // Project kinds of CreateNewDocument.
  enum Kind { kStitchProject = 0, kPanoramaProject = 1 };

  explicit VelquinDocManager(long flags = 0, bool initialize = true);

  // A new, empty project of `kind` (its document starts the import), or null: unknown kind,
  // no template, or the open project refused to close.
  wxDocument* CreateNewDocument(int kind);

  wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path,
                                    long flags, bool save = false) override;

  // "All Project Format|" and every visible template's filter joined by ";", then per
  // visible template "|", its description, " (", its filter, ") |" and its filter.
  static wxString BuildOpenFilter(wxDocTemplate** templates, int noTemplates);
};

// Registers the stitch project ("*.vq") and then the panorama project ("*.vqp") templates.
void RegisterProjectTemplates(wxDocManager& manager);

}  // namespace velquin
