// The program's application object with a modal dialog open, for the termination-signal test:
// once the frame is shown it opens what VQ_TEST_DIALOG names ("lens": the lens-type dialog,
// "message": a message box, "nested": a message box over a dialog) with the real dialogs, and
// logs "showing <what>" just before each one's modal loop and "<what> ended: <answer>" after.
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <string>

#include "platform/threads.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"

wxIMPLEMENT_WX_THEME_SUPPORT

namespace {

int AskMessage(wxWindow* parent) {
  wxLogMessage("showing message box");
  return velquin::DialogPrompts().ShowMessage(parent, "Keep going?", "Question", wxYES_NO);
}

class ModalChild : public VelquinApp {
 public:
  bool OnInit() override {
    if (!VelquinApp::OnInit()) return false;
    CallAfter([this] { Show(); });
    return true;
  }

 private:
  void Show() {
    const char* what = std::getenv("VQ_TEST_DIALOG");
    const std::string kind = what ? what : "";
    wxWindow* frame = GetTopWindow();
    if (kind == "lens") {
      int type = -1;
      wxLogMessage("showing lens dialog");
      const bool chosen = velquin::DialogPrompts().ChooseImageType(frame, type);
      wxLogMessage("lens dialog ended: %s", chosen ? "chosen" : "cancelled");
    } else if (kind == "message") {
      wxLogMessage("message box ended: %d", AskMessage(frame));
    } else if (kind == "nested") {
      wxDialog outer(frame, wxID_ANY, "Outer");
      outer.Bind(wxEVT_INIT_DIALOG, [&outer](wxInitDialogEvent& event) {
        event.Skip();
        outer.CallAfter([&outer] { wxLogMessage("message box ended: %d", AskMessage(&outer)); });
      });
      wxLogMessage("showing outer dialog");
      wxLogMessage("outer dialog ended: %d", outer.ShowModal());
    }
  }
};

wxAppConsole* CreateChild() { return new ModalChild; }
wxAppInitializer g_app_initializer(&CreateChild);

}  // namespace

int main(int argc, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  return wxEntry(argc, argv);
}
