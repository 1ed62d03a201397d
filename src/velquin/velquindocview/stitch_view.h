#pragma once
// The stitch project's view, so far as a new project needs it: it lives in the main frame and
// answers the import command. Its panels, menus and commands come with the stitch view itself.
// GUI thread only.
#include <wx/docview.h>

namespace velquin {

class StitchView : public wxView {
 public:
  StitchView() = default;

  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC* dc) override;
  bool OnClose(bool delete_window) override;

 private:
  // Command 7276: the photo import is not part of this build yet; says so and closes the
  // empty project.
  void OnOpenImages(wxCommandEvent& event);

  wxDECLARE_DYNAMIC_CLASS(StitchView);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
