#pragma once
// Every modal question the program asks the user goes through the prompts in force: the real
// dialogs and message boxes, or a scripted stand-in that tests and tools install. So nothing
// that asks can block a run without a user.
// Threads: GUI thread (the stand-ins may be called from wherever their user calls them).
#include <wx/string.h>

class wxWindow;

namespace velquin {

class UiPrompts {
 public:
  virtual ~UiPrompts() = default;

  // The lens-type dialog (ImageTypeDlg with the caption "Image Type"): true when it ended
  // with OK, and then `type` is the choice (0 circular fisheye, 1 drum fisheye, 2 full-frame
  // fisheye, 3 wide-angle or normal).
  virtual bool ChooseImageType(wxWindow* parent, int& type) = 0;

  // A message box with the given wx style bits (wxOK, wxYES_NO, wxICON_...); the answer as
  // wxOK, wxYES, wxNO or wxCANCEL.
  virtual int ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                          long style) = 0;

  // The prompts in force.
  static UiPrompts& Get();
  // Makes `prompts` (not owned; null: the real dialogs) the prompts in force and returns the
  // previous ones.
  static UiPrompts* Install(UiPrompts* prompts);
};

// The real dialogs.
class DialogPrompts : public UiPrompts {
 public:
  bool ChooseImageType(wxWindow* parent, int& type) override;
  int ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                  long style) override;
};

}  // namespace velquin
