// The panorama type panel in the fake document's frame: type and centre buttons, typed and
// preset heights, the preview line and the language switch.
#include "velquin/stitchsettings/pano_type_panel.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "support/locales.h"
#include "support/panel_fixture.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/velquin_app.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"

namespace {

namespace Ids = velquin::PanoTypeIds;
using VQ::Test::Find;
using VQ::Test::PumpUntil;

// Drives a hosted panel against the fake document. A test works the controls or hands the panel an
// event, the panel sends its change, the fake document records and applies it, and the view's hook
// then refreshes the panel, so one action can be checked in both the controls and the document.
// The lookups search panel_, so Open, or a test's own Host call, has to come first. Document
// fields that Open doesn't set can be prepared before it and are picked up by its refresh.
class TypePanel : public VQ::Test::PanelTest {
 protected:
  // A stitched spherical project of 6000 x 3000 photos, at 1500 pixels high.
  PanoTypePanel* Open(bool stitched_here = true) {
    doc().pano.ready = true;
    doc().pano.stitched_here = stitched_here;
    // None of the presets' heights, so the button starts as "Custom"; a sphere is twice as wide as
    // high, which makes the width field 3000.
    doc().pano.custom_height = 1500;
    doc().pano.best_width = 6000;
    doc().pano.best_height = 3000;
    panel_ = Host<PanoTypePanel>();
    // As the stitch view does after the panel's changes.
    view().after_change = [this](wxEvent&) { panel_->RefreshFromDocument(); };
    // Called by hand because no change has been sent yet that would trigger the hook above; until
    // a refresh the panel shows only its initial values.
    panel_->RefreshFromDocument();
    return panel_;
  }
  wxRadioButton* Radio(int id) { return Find<wxRadioButton>(panel_, id); }
  wxTextCtrl* Field(int id) { return Find<wxTextCtrl>(panel_, id); }
  wxStaticText* PreviewLine() {
    // The line is looked for by its translated beginning, so it's still found after a language
    // switch, provided the panel has been relabelled in the current language. Only direct children
    // are searched, and callers use the result without a null check.
    for (wxWindow* child : panel_->GetChildren()) {
      auto* text = dynamic_cast<wxStaticText*>(child);
      if (text && text->GetLabel().StartsWith(_("Preview Size"))) return text;
    }
    return nullptr;
  }
  // Two fields of every change of one class so far, each from the panel.
  template <class E>
  std::vector<std::pair<int, int>> Sent(wxEventType type, int E::*first, int E::*second) {
    // The member pointers choose the two fields, so one helper serves both event classes. E has to
    // be the class that belongs to `type`, as the result of As is dereferenced at once. The list
    // covers the whole test so far, in sending order.
    std::vector<std::pair<int, int>> sent;
    for (const auto& change : doc().ChangesOf(type)) {
      EXPECT_EQ(change.sender, panel_);
      const E* e = change.As<E>();
      sent.emplace_back(e->*first, e->*second);
    }
    return sent;
  }
  // Pairs of type and centre: {3, 1} is the little planet around the zenith, {3, 0} around the
  // nadir.
  std::vector<std::pair<int, int>> TypesSent() {
    return Sent(vqEVT_SET_PANO_TYPE, &vqSetPanoTypeEvent::Type, &vqSetPanoTypeEvent::PlanetUp);
  }
  // Pairs of kind and height: kinds 0 to 3 are the presets and carry height 0, kind 4 is a typed
  // height and carries it, as in {4, 1500}.
  std::vector<std::pair<int, int>> HeightsSent() {
    return Sent(vqEVT_CUSTOM_PANO_HEIGHT, &vqCustomPanoHeightEvent::Kind,
                &vqCustomPanoHeightEvent::Height);
  }

  PanoTypePanel* panel_ = nullptr;
};

// A height carried over from an earlier project is the user's own, not a recommended one.
TEST_F(TypePanel, TheMenuButtonSaysWhoseTheSizeIs) {
  Open();  // 1500 high: none of the menu's heights
  auto* button = Find<wxButton>(panel_, Ids::kRecommended);
  const wxString arrow(wxUniChar(0x25BC));
  EXPECT_EQ(button->GetLabel(), "Custom " + arrow);
  // The second preset, 2048 high. Handing the menu event straight to the panel avoids opening the
  // popup.
  wxCommandEvent medium(wxEVT_MENU, Ids::kFirstPreset + 1);
  medium.SetEventObject(panel_);
  panel_->GetEventHandler()->ProcessEvent(medium);
  EXPECT_EQ(Field(Ids::kHeight)->GetValue(), "2048");
  EXPECT_EQ(button->GetLabel(), "Recommended " + arrow);
  // SetValue raises the text event as typing does; 1999 matches no preset, so the label goes back.
  Field(Ids::kHeight)->SetValue("1999");
  EXPECT_EQ(button->GetLabel(), "Custom " + arrow);
}

TEST_F(TypePanel, BeforeTheFirstRefreshItShowsTheFirstChoicesAndNoSize) {
  // Hosted without Open, so neither the document's values nor a refresh have touched the controls.
  panel_ = Host<PanoTypePanel>();
  EXPECT_TRUE(Radio(Ids::kFirstType)->GetValue());
  EXPECT_TRUE(Radio(Ids::kNadir)->GetValue());
  EXPECT_EQ(PreviewLine()->GetLabel().utf8_string(), "Preview Size: 0 \xc3\x97 0");
  EXPECT_EQ(Field(Ids::kHeight)->GetValue(), "");
  EXPECT_TRUE(Field(Ids::kHeight)->IsEnabled());
  EXPECT_TRUE(doc().changes.empty());
}

TEST_F(TypePanel, TheCentreIsSentWithTheLittlePlanetAndUsableOnlyThen) {
  Open();
  // The enabled state follows through the event loop, so it's waited for; once one centre button
  // has changed, the other is checked directly.
  EXPECT_TRUE(PumpUntil([&] { return !Radio(Ids::kNadir)->IsEnabled(); }))
      << "spherical: the centre buttons are off";
  EXPECT_FALSE(Radio(Ids::kZenith)->IsEnabled());

  VQ::Test::SelectRadio(Radio(Ids::kFirstType + 3));
  EXPECT_TRUE(PumpUntil([&] { return Radio(Ids::kNadir)->IsEnabled(); }));
  EXPECT_TRUE(Radio(Ids::kZenith)->IsEnabled());
  VQ::Test::SelectRadio(Radio(Ids::kZenith));
  // The zenith is sent as PlanetUp 1 and stored as is_minus90 false; the two flags run in opposite
  // directions.
  EXPECT_FALSE(doc().pano.is_minus90);
  EXPECT_TRUE(Radio(Ids::kZenith)->GetValue()) << "the refresh shows the document's centre";
  VQ::Test::SelectRadio(Radio(Ids::kNadir));
  EXPECT_TRUE(doc().pano.is_minus90);
  VQ::Test::SelectRadio(Radio(Ids::kFirstType + 2));
  EXPECT_TRUE(PumpUntil([&] { return !Radio(Ids::kNadir)->IsEnabled(); }));
  EXPECT_FALSE(Radio(Ids::kZenith)->IsEnabled());

  // One entry for each of the four clicks: little planet with the nadir still set, zenith, nadir,
  // then type 2.
  EXPECT_EQ(TypesSent(), (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {3, 0}, {2, 0}}));
  EXPECT_EQ(doc().pano.type, 2);
}

TEST_F(TypePanel, ARefreshSelectsTheDocumentsTypeAndCentre) {
  // Set before Open, which leaves type and centre alone, so its refresh is what has to select
  // them.
  doc().pano.type = 3;
  doc().pano.is_minus90 = false;
  Open();
  EXPECT_TRUE(Radio(Ids::kFirstType + 3)->GetValue());
  EXPECT_TRUE(Radio(Ids::kZenith)->GetValue());
  EXPECT_TRUE(PumpUntil([&] { return Radio(Ids::kZenith)->IsEnabled(); }));
  EXPECT_TRUE(doc().changes.empty()) << "a refresh sends nothing";
}

TEST_F(TypePanel, ZeroOrClearedHeightSendsNothingAndLeavingRestoresIt) {
  Open();
  EXPECT_EQ(Field(Ids::kWidth)->GetValue(), "3000");
  EXPECT_EQ(Field(Ids::kHeight)->GetValue(), "1500");
  EXPECT_FALSE(Field(Ids::kWidth)->IsEnabled()) << "the width is never editable";
  EXPECT_TRUE(Field(Ids::kHeight)->IsEnabled());

  // The panel works out the width itself here: 0 high gives 0 wide although no change goes to the
  // document.
  Field(Ids::kHeight)->SetValue("0");
  EXPECT_EQ(Field(Ids::kWidth)->GetValue(), "0");
  Field(Ids::kHeight)->SetValue("");
  EXPECT_TRUE(HeightsSent().empty());

  // A made-up focus event, so the test doesn't depend on the window system giving the field real
  // focus.
  wxFocusEvent lost(wxEVT_KILL_FOCUS, Ids::kHeight);
  lost.SetEventObject(Field(Ids::kHeight));
  Field(Ids::kHeight)->GetEventHandler()->ProcessEvent(lost);
  EXPECT_EQ(Field(Ids::kHeight)->GetValue(), "1500");
  // Putting 1500 back goes out as a typed height; it's the only entry, as "0" and the empty text
  // sent none.
  EXPECT_EQ(HeightsSent(), (std::vector<std::pair<int, int>>{{4, 1500}}));

  // The full round: the text sends kind 4, the document stores 1000, and the hook's refresh writes
  // the width of 2000.
  Field(Ids::kHeight)->SetValue("1000");
  EXPECT_EQ(doc().pano.custom_height, 1000);
  EXPECT_EQ(Field(Ids::kWidth)->GetValue(), "2000") << "refreshed by the view";
  EXPECT_EQ(panel_->GetRememberedHeight(), 1000u);
}

// A project opened with its stitched panorama shows that panorama's output size as a stitch
// here would; without a panorama the fields stay empty and closed.
TEST_F(TypePanel, AnOpenedProjectsPanoramaHasItsSizeAndNoPanoramaNone) {
  Open(false);
  EXPECT_EQ(Field(Ids::kWidth)->GetValue(), "3000");
  EXPECT_EQ(Field(Ids::kHeight)->GetValue(), "1500");
  EXPECT_FALSE(Field(Ids::kWidth)->IsEnabled());
  EXPECT_TRUE(Field(Ids::kHeight)->IsEnabled());
  EXPECT_TRUE(Find<wxButton>(panel_, Ids::kRecommended)->IsEnabled());

  doc().pano.ready = false;
  // Writing to the document directly sends no change, so the hook doesn't run and the refresh is
  // called here.
  panel_->RefreshFromDocument();
  EXPECT_EQ(Field(Ids::kWidth)->GetValue(), "");
  EXPECT_EQ(Field(Ids::kHeight)->GetValue(), "");
  EXPECT_FALSE(Field(Ids::kWidth)->IsEnabled());
  EXPECT_FALSE(Field(Ids::kHeight)->IsEnabled());
  EXPECT_FALSE(Find<wxButton>(panel_, Ids::kRecommended)->IsEnabled());
}

TEST_F(TypePanel, ThePreviewLineShowsTheDefaultSizeOfTheType) {
  Open();
  // The size depends on the type and not on the custom height of 1500: 2048 high for the sphere,
  // 1024 high for the next type.
  EXPECT_EQ(PreviewLine()->GetLabel().utf8_string(), "Preview Size: 4096 \xc3\x97 2048");
  VQ::Test::SelectRadio(Radio(Ids::kFirstType + 1));
  EXPECT_EQ(PreviewLine()->GetLabel().utf8_string(), "Preview Size: 6144 \xc3\x97 1024");
}

TEST_F(TypePanel, APresetFromThePopupReachesTheDocumentAndLeavesTheLanguageAlone) {
  Open();
  bool open = false;
  // Skipped so that other handlers of the menu's opening still run; the flag only tells the key
  // sender when to begin.
  panel_->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    open = true;
    e.Skip();
  });
  // "High Quality", the third entry, by the keyboard once the menu is up.
  VQ::Test::DoWhen choose([&] { return open; }, [] {
    wxUIActionSimulator keys;
    // The first Down selects the first entry, so three of them reach index 2, the kind expected
    // below.
    for (int i = 0; i < 3; ++i) keys.Char(WXK_DOWN);
    keys.Char(WXK_RETURN);
  });
  VQ::Test::Click(Find<wxButton>(panel_, Ids::kRecommended));
  EXPECT_TRUE(choose.done());
  EXPECT_EQ(HeightsSent(), (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(doc().pano.custom_height, 4096);
  EXPECT_EQ(Field(Ids::kHeight)->GetValue(), "4096");
  EXPECT_TRUE(language_commands().empty());
}

TEST_F(TypePanel, EveryPresetIsHandledByThePanel) {
  Open();
  for (int id = Ids::kFirstPreset; id <= Ids::kLastPreset; ++id) {
    wxCommandEvent chosen(wxEVT_MENU, id);
    chosen.SetEventObject(panel_);
    panel_->GetEventHandler()->ProcessEvent(chosen);
  }
  // Each preset sends its offset from kFirstPreset as the kind; the height stays 0 because the
  // document looks it up, the last one taking best_height.
  EXPECT_EQ(HeightsSent(),
            (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(doc().pano.custom_height, 3000) << "the best size";
  EXPECT_TRUE(language_commands().empty());
}

// The panel's ids are also the main frame's import (6000 to 6002) and language (6006 on)
// commands; the frame's state for them never reaches the panel's controls.
TEST_F(TypePanel, TheFramesCommandsOfTheSameIdsLeaveTheControlsAlone) {
  Open();
  int frame_updates = 0;
  frame()->Bind(
      wxEVT_UPDATE_UI,
      [&](wxUpdateUIEvent& e) {
        ++frame_updates;
        // The opposite of what the panel wants: it would enable the width and disable the rest, so
        // one leaked update shows in the checks below.
        e.Enable(e.GetId() == Ids::kWidth);
      },
      Ids::kFirstType, Ids::kHeight);
  for (int i = 0; i < 3; ++i) {
    frame()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    VQ::Test::PumpPending();
  }
  // Update events climb from a control to its parents unless handled; a count of 0 means none got
  // past the panel.
  EXPECT_EQ(frame_updates, 0);
  EXPECT_FALSE(Field(Ids::kWidth)->IsEnabled());
  EXPECT_TRUE(Field(Ids::kHeight)->IsEnabled());
  EXPECT_TRUE(Radio(Ids::kFirstType + 1)->IsEnabled());
}

TEST_F(TypePanel, ALanguageSwitchRelabelsThePanel) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  Open();
  // Counted after Open, so that only the queries caused by the switch are compared.
  const std::size_t queries = doc().QueryCount(vqEVT_GET_PANO_INFO);
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE));
  // The panel relabels on this notice; the single extra query below shows that it reacts just
  // once.
  LanguageSubject::Instance()->Notify();
  EXPECT_EQ(Radio(Ids::kFirstType)->GetLabel(), wxString::FromUTF8("Panorama sphérique"));
  // 1500 high: the user's own size.
  EXPECT_EQ(Find<wxButton>(panel_, Ids::kRecommended)->GetLabel(),
            wxString::FromUTF8("Personnalisé \xe2\x96\xbc"));
  EXPECT_TRUE(PreviewLine()->GetLabel().StartsWith(wxString::FromUTF8("Taille de l'aperçu: ")));
  EXPECT_EQ(doc().QueryCount(vqEVT_GET_PANO_INFO), queries + 1) << "the preview line is asked anew";
  VelquinApp::ReleaseLanguage();
}

}  // namespace
