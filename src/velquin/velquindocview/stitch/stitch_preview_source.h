#pragma once
// What the stitch document takes from its view's preview panel: the unedited panorama for the
// project's "pano.tif", the displayed one for the panorama queries, the edit list for the ".pe"
// file and for every full-size output. The stitch view implements it; a view that does not (the shell's least view, a document without
// a view) gives none, and the document then saves no preview and no edit file.
// GUI thread only.
#include <vector>

#include <wx/docview.h>
#include <wx/image.h>
#include <wx/string.h>

#include "velquin/verodedi/vero_dedi_snapshot.h"

namespace velquin {

class StitchPreviewSource {
 public:
  virtual ~StitchPreviewSource() = default;

  // The preview panel's panorama before its edit list; an invalid image when it holds none.
  virtual wxImage GetUneditedPanorama() const = 0;
  // The panorama the panel displays (after its edit list); an invalid image when none.
  virtual wxImage GetDisplayedPanorama() const = 0;
  // Writes the panel's edit list as a ".pe" file at path; false on failure.
  virtual bool SaveVeroDediFile(const wxString& path) = 0;
  // A copy of the panel's active edit steps, in the panel's fixed order, that owns copies of
  // what its records point to: it stays valid whatever the panel does next.
  virtual VeroDediSnapshot GetEditOperations() const = 0;
};

// The view as a preview source, or none when it does not implement one.
inline StitchPreviewSource* AsPreviewSource(wxView* view) {
  return dynamic_cast<StitchPreviewSource*>(view);
}

}  // namespace velquin
