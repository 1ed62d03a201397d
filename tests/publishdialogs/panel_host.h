#pragma once
// The ground of the property panels' GUI tests: a shown host dialog that, like the
// control-button dialog, runs its children's transfers recursively and receives what the
// panels post (position, anchor and image events, recorded in arrival order); scripted
// prompts in force for the file choosers. A test state image folder holds a 24 x 16 "btn1.png"
// and its "btn2.png" and "btn3.png".
// GUI thread only.
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

#include "publishdialogs/controlbuttons/control_button_events.h"
#include "support/gui.h"
#include "support/panel_fixture.h"
#include "support/temp_dir.h"

namespace VQ::Test {

// Writes a w x h PNG of one colour.
bool WritePng(const std::string& path, int width, int height);

class PanelHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  wxDialog* host() const { return host_; }
  ScriptedPrompts& prompts() { return prompts_; }
  const TempDir& images() const { return images_; }
  wxString Image(const std::string& name) const { return wxString::FromUTF8(images_.file(name)); }

  // A new panel in the host (the host and then `args` for its constructor), laid out.
  template <class P, class... Args>
  P* Host(Args&&... args) {
    auto* panel = new P(host_, std::forward<Args>(args)...);
    Place(panel);
    return panel;
  }
  void Place(wxWindow* panel);

  // What reached the host, after handling what is queued.
  std::vector<vqControlButtonPosEvent> PosEvents();
  std::vector<vqControlButtonPosEvent> AnchorEvents();
  std::vector<wxCommandEvent> ImageEvents();
  void ClearEvents();

 private:
  ScriptedPrompts prompts_;
  velquin::UiPrompts* previous_prompts_ = nullptr;
  TempDir images_;
  wxDialog* host_ = nullptr;
  std::vector<vqControlButtonPosEvent> pos_, anchor_;
  std::vector<wxCommandEvent> image_;
};

}  // namespace VQ::Test
