// The panorama settings dialog shown modally: keeping the type, declaring it cylindrical with
// its pan angle, the little planet's 180 degrees, and Cancel.
#include "velquin/stitchsettings/panorama_settings_dlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

#include "support/panel_fixture.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"

namespace {

// Runs the dialog in a real modal loop and checks what it shows and what it hands back. Run builds
// the dialog, sets up the steps, and blocks in ShowModal until those steps press OK or Cancel;
// Look copies the controls' state from inside the steps. Types are numbers in the given and
// returned pair but positions in the choice, and the two differ: cylindrical is type 2, yet entry
// 1 or 0 depending on the given type.
class PanoSettingsDialog : public VQ::Test::PanelTest {
 protected:
  // A copy by value, since the dialog is gone once Run returns and the checks come after that.
  struct Seen {
    std::vector<wxString> entries;
    int minimum = 0, maximum = 0, value = 0;
    bool enabled = false;
  };
  static wxChoice* TypeChoice(wxDialog& d) {
    return VQ::Test::Find<wxChoice>(&d, velquin::PanoSettingsIds::kTypeChoice);
  }
  static wxSpinCtrl* Spin(wxDialog& d) {
    // The spin control is found by its class; the first among the direct children counts, and Look
    // uses it without a null check.
    for (wxWindow* child : d.GetChildren()) {
      if (auto* spin = dynamic_cast<wxSpinCtrl*>(child)) return spin;
    }
    return nullptr;
  }
  static Seen Look(wxDialog& d) {
    Seen seen;
    for (unsigned i = 0; i < TypeChoice(d)->GetCount(); ++i) {
      seen.entries.push_back(TypeChoice(d)->GetString(i));
    }
    seen.minimum = Spin(d)->GetMin();
    seen.maximum = Spin(d)->GetMax();
    seen.value = Spin(d)->GetValue();
    seen.enabled = Spin(d)->IsEnabled();
    return seen;
  }
  // Opens the dialog for (type, pan), runs `steps` in its modal loop; the result and answer.
  std::pair<int, std::pair<int, int>> Run(std::pair<int, int> given,
                                          std::function<void(PanoramaSettingsDlg&)> steps) {
    PanoramaSettingsDlg dialog(frame(), given, "Panorama Settings");
    // Set up before ShowModal, which doesn't return until the steps close the dialog; steps that
    // press no closing button would hang the test.
    VQ::Test::WhenModal<PanoramaSettingsDlg> when(std::move(steps));
    const int result = dialog.ShowModal();
    EXPECT_TRUE(when.done());
    return {result, dialog.GetTypeAndPanFov()};
  }
};

TEST_F(PanoSettingsDialog, ASphereKeptKeepsItsPanAngle) {
  Seen seen;
  const auto [result, answer] = Run({0, 200}, [&](PanoramaSettingsDlg& d) {
    seen = Look(d);
    VQ::Test::Click(d.FindWindow(wxID_OK));
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(seen.entries, (std::vector<wxString>{"Spherical Panorama", "Cylindrical Panorama"}));
  EXPECT_FALSE(seen.enabled);
  EXPECT_EQ(seen.value, 200);
  // The disabled spin control still shows 200, and OK returns it with type 0.
  EXPECT_EQ(answer, std::make_pair(0, 200));
}

TEST_F(PanoSettingsDialog, CylindricalOpensTheSpinAtFullCircle) {
  Seen picked, back;
  const auto [result, answer] = Run({0, 200}, [&](PanoramaSettingsDlg& d) {
    VQ::Test::SelectItem(TypeChoice(d), 1);
    picked = Look(d);
    // Going back to the sphere only disables the spin control: it keeps 360 and doesn't return to
    // the given 200.
    VQ::Test::SelectItem(TypeChoice(d), 0);
    back = Look(d);
    VQ::Test::SelectItem(TypeChoice(d), 1);
    Spin(d)->SetValue(250);
    VQ::Test::Click(d.FindWindow(wxID_OK));
  });
  EXPECT_TRUE(picked.enabled);
  EXPECT_EQ(picked.value, 360);
  EXPECT_EQ(picked.minimum, 1);
  EXPECT_EQ(picked.maximum, 360);
  EXPECT_FALSE(back.enabled);
  EXPECT_EQ(back.value, 360);
  EXPECT_EQ(result, wxID_OK);
  // Entry 1 comes back as type 2, with the 250 set after the last selection.
  EXPECT_EQ(answer, std::make_pair(2, 250));
}

TEST_F(PanoSettingsDialog, ALittlePlanetGoesTo180WhateverItWasGiven) {
  // One angle below the spin control's least value of 1 and two above 180; each ends at 180.
  for (const int given : {0, 200, 360}) {
    Seen seen;
    const auto [result, answer] = Run({3, given}, [&](PanoramaSettingsDlg& d) {
      seen = Look(d);
      VQ::Test::Click(d.FindWindow(wxID_OK));
    });
    // With a single entry the cylinder is already selected, so OK alone turns type 3 into type 2.
    EXPECT_EQ(seen.entries, std::vector<wxString>{"Cylindrical Panorama"});
    EXPECT_TRUE(seen.enabled);
    EXPECT_EQ(seen.value, 180) << given;
    EXPECT_EQ(seen.maximum, 180);
    EXPECT_EQ(answer, std::make_pair(2, 180)) << given;
  }
}

TEST_F(PanoSettingsDialog, CancelHandsBackWhatWasGiven) {
  const auto [result, answer] = Run({1, 360}, [](PanoramaSettingsDlg& d) {
    VQ::Test::SelectItem(TypeChoice(d), 1);
    // Both the entry and the angle are changed before Cancel, so the given {1, 360} can't come
    // from the controls.
    Spin(d)->SetValue(90);
    VQ::Test::Click(d.FindWindow(wxID_CANCEL));
  });
  EXPECT_EQ(result, wxID_CANCEL);
  EXPECT_EQ(answer, std::make_pair(1, 360));
}

}  // namespace
