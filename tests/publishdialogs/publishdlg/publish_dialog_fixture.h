#pragma once
// The ground of the publish dialog's GUI tests: scripted prompts in force, the dialog's
// class-wide folder and caption set to a temporary world, settings of a panorama to open it on,
// and the dialog shown modeless (its pages filled as ShowModal fills them) or modal with steps
// run inside its modal loop.
// GUI thread only.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "publishdatamodel/publish_param.h"
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "support/gui.h"
#include "support/panel_fixture.h"
#include "support/temp_dir.h"

namespace VQ::Test {

class PublishDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A spherical panorama of 4000 x 2000 over 360 degrees, published as "pano1" into out() as
  // a Flash and an HTML5 tour.
  PublishParam Sphere() const;
  // A cylinder of 4000 x 1000 over 360 degrees.
  PublishParam Cylinder() const;

  // The dialog on `settings`, shown modeless: its pages are filled.
  PublishPanoramaDlg& Open(const PublishParam& settings);
  // The dialog on `settings`, shown modally; `steps` run inside its modal loop and must end it
  // (or leave it to the watchdog, which fails the test). The code ShowModal returned.
  int RunModal(const PublishParam& settings, const std::function<void(PublishPanoramaDlg&)>& steps);
  PublishPanoramaDlg& dialog() const { return *dialog_; }
  // Closes and destroys the dialog now.
  void CloseDialog();

  template <class W>
  W* Get(int id) const {
    W* window = Find<W>(dialog_, id);
    EXPECT_NE(window, nullptr) << "no control " << id;
    return window;
  }
  // The notebook's page titles in order.
  std::vector<std::string> PageTitles() const;

  ScriptedPrompts& prompts() { return prompts_; }
  wxString out() const { return W(world_.file("out")); }
  wxString DefaultOutput() const { return W(world_.file("default-output")); }
  std::string Path(const std::string& name) const { return world_.file(name); }
  static wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
  static bool IsDir(const wxString& path);
  // The names in a folder, sorted ("" entries excluded); empty for a missing folder.
  static std::vector<std::string> Listing(const wxString& folder);

 private:
  TempDir world_;
  ScriptedPrompts prompts_;
  velquin::UiPrompts* previous_prompts_ = nullptr;
  wxString previous_output_, previous_caption_;
  PublishPanoramaDlg* dialog_ = nullptr;
};

}  // namespace VQ::Test
