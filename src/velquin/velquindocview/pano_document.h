#pragma once
// The panorama project's document, so far as the document manager and the main frame need
// it: a new project queues the panorama import to its view. Project contents, reading and
// writing come with the panorama document itself. GUI thread only.
#include <wx/docview.h>

namespace velquin {

class PanoDocument : public wxDocument {
 public:
  PanoDocument() = default;

  // The library's new-document step, then the import command (7277) queued to the first view.
  bool OnNewDocument() override;
  // Opening a panorama project is not part of this build yet: says so and fails.
  bool OnOpenDocument(const wxString& filename) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(PanoDocument);
};

}  // namespace velquin
