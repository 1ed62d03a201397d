#pragma once
// The panorama project's view, so far as a new project needs it: it lives in the main frame
// and answers the import command. Its panels, menus and commands come with the panorama view
// itself. GUI thread only.
#include <wx/docview.h>

namespace velquin {

class PanoView : public wxView {
 public:
  PanoView() = default;

  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC* dc) override;
  bool OnClose(bool delete_window) override;

 private:
  // Command 7277: the panorama import is not part of this build yet; says so and closes the
  // empty project.
  void OnImportPanorama(wxCommandEvent& event);

  wxDECLARE_DYNAMIC_CLASS(PanoView);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
