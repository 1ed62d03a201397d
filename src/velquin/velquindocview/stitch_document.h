#pragma once
// The stitch project's document, so far as the document manager and the main frame need it:
// a new project queues the photo import to its view. Project contents, reading and writing
// come with the stitch document itself. GUI thread only.
#include <wx/docview.h>

namespace velquin {

class StitchDocument : public wxDocument {
 public:
  StitchDocument() = default;

  // The library's new-document step, then the import command (7276) queued to the first view.
  bool OnNewDocument() override;
  // Opening a stitch project is not part of this build yet: says so and fails.
  bool OnOpenDocument(const wxString& filename) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(StitchDocument);
};

}  // namespace velquin
