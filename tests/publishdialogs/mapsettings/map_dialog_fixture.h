#pragma once
// The ground of the map settings dialog's GUI tests: the page folder set for the test (an
// empty folder, so the web view shows no page and only the test talks to the link server, or
// the application folder's "resource" with the offline pages the build installs), the dialog
// made and shown modally with steps run inside its modal loop, and the page's JavaScript.
// GUI thread only.
#include <gtest/gtest.h>
#include <wx/string.h>

#include <functional>
#include <string>

#include "publishdialogs/mapsettings/google_map_param_set_dlg.h"
#include "support/gui.h"
#include "support/temp_dir.h"

class wxComboBox;
class wxTextCtrl;
namespace VQ::Widgets {
class vqSpinCtrl;
}

namespace VQ::Test {

class MapDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The pages the build installed beside the program.
  void UseInstalledPages();

  wxGoogleMapParamSetDlg* Make(int provider, double longitude, double latitude, int zoom,
                               int map_type, bool converted = false, bool show_toolbar = true);
  wxGoogleMapParamSetDlg& dialog() const { return *dialog_; }
  // Shows the dialog modally and runs `steps` inside its modal loop; a dialog still open after
  // them is cancelled. The modal result.
  int Run(const std::function<void(wxGoogleMapParamSetDlg&)>& steps, int watchdog_ms = 60000);
  // The token in the page address the dialog gave its web view.
  std::string Token() const;

  wxTextCtrl* LongitudeField() const;
  wxTextCtrl* LatitudeField() const;
  VQ::Widgets::vqSpinCtrl* ZoomField() const;
  wxComboBox* MapModeChoice() const;

  // Runs `script` in the dialog's page; its value as text, or "<error>".
  wxString Eval(const wxString& script) const;

 private:
  TempDir empty_;
  wxString previous_folder_;
  WindowPtr<wxGoogleMapParamSetDlg> dialog_;
};

// Typing into a zoom field, then Return.
void TypeZoom(VQ::Widgets::vqSpinCtrl* spin, const wxString& keys);
// Return in a text field (wxEVT_TEXT_ENTER).
void PressEnter(wxTextCtrl* field);

}  // namespace VQ::Test
