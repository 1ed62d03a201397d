// The ceiling and floor panel in the fake document's frame: when it is enabled, which side it
// shows, removing by button or double click, adding from a file (and a file that does not
// load) or from the little planets.
#include "velquin/sidepanels/ceiling_floor_panel.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>

#include "support/panel_fixture.h"
#include "support/panoramas.h"
#include "support/temp_dir.h"
#include "velquin/app/configuration.h"
#include "velquin/littleplanet/little_planet_dlgs.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/picture/static_picture.h"

namespace {

wxImage Filled(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), r, g, b);
  return image;
}

// Holds a ready sphere document, the hosted panel and a copy of the remembered patch files. The
// events below are handed straight to the handlers with ProcessEvent, which returns only after
// they have run, so a test can check results on the next line.
class CeilFloorPanel : public VQ::Test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // The configuration is one shared instance that outlives each test. The group is copied here
    // and put back in TearDown, so paths written by one test cannot reach the next.
    saved_ = Configuration::Instance()->LastCeilingFloor;
    // The panorama is filled in before the panel is hosted, so the panel finds a ready document
    // from its first moment.
    doc().pano.ready = true;
    doc().pano.image = VQ::Test::SpherePanorama(256, 128);
    panel_ = Host<CeilingFloorPanel>();
  }
  void TearDown() override {
    Configuration::Instance()->LastCeilingFloor = saved_;
    PanelTest::TearDown();
  }
  // Keeps the order of sending and skips other kinds of change, for which As gives null. The
  // pointers are borrowed from the document's records, so read them before those records change.
  std::vector<const vqSetCeilFloorEvent*> PatchesSent() const {
    std::vector<const vqSetCeilFloorEvent*> out;
    for (const auto& c : doc().changes) {
      if (const auto* e = c.As<vqSetCeilFloorEvent>()) out.push_back(e);
    }
    return out;
  }
  // Delivers the menu choice without opening the popup, whose own loop would otherwise block the
  // test.
  void Menu(int id) {
    wxCommandEvent chosen(wxEVT_MENU, id);
    chosen.SetEventObject(panel_);
    panel_->GetEventHandler()->ProcessEvent(chosen);
  }
  void DoubleClickPicture() {
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(panel_->GetPicture());
    panel_->GetPicture()->GetEventHandler()->ProcessEvent(click);
  }
  wxString PictureTip() const { return panel_->GetPicture()->GetToolTipText(); }

  CeilingFloorPanel* panel_ = nullptr;
  Configuration::LastCeilingFloorGroup saved_;
};

TEST_F(CeilFloorPanel, OnlyASphereOrCubeEnablesThePanel) {
  EXPECT_EQ(panel_->GetSideChoice()->GetSelection(), CeilingFloorPanel::kFloor);
  EXPECT_EQ(panel_->GetDegreeSpin()->GetValue(), 30);
  EXPECT_FALSE(panel_->GetRemoveButton()->IsEnabled());
  struct Case {
    bool ready;
    int type;
    bool enabled;
  };
  // The last case has type 0, which is enabled when ready, so it shows that the type alone is not
  // enough.
  for (const Case c : {Case{true, 0, true}, Case{true, 1, true}, Case{true, 2, false},
                       Case{true, 3, false}, Case{false, 0, false}}) {
    doc().pano.ready = c.ready;
    doc().pano.type = c.type;
    // Writing to the fake's fields notifies nobody; the panel has to be told to read them again.
    panel_->RefreshFromDocument();
    EXPECT_EQ(panel_->IsEnabled(), c.enabled) << "type " << c.type << " ready " << c.ready;
    if (c.enabled) {
      EXPECT_TRUE(panel_->GetAddButton()->IsEnabled());
      EXPECT_FALSE(panel_->GetRemoveButton()->IsEnabled());
    }
  }
}

TEST_F(CeilFloorPanel, EachSideShowsItsOwnPatchAndAngle) {
  // Only the floor gets an image, and the angles 20 and 12 differ from each other and from the
  // initial 30, so a value taken from the wrong side would show.
  doc().pano.floor = Filled(64, 32, 200, 0, 0);
  doc().pano.floor_degree = 20;
  doc().pano.ceiling_degree = 12;
  panel_->RefreshFromDocument();
  EXPECT_TRUE(panel_->ShowsPatch());
  EXPECT_EQ(panel_->GetDegreeSpin()->GetValue(), 20);
  EXPECT_TRUE(panel_->GetRemoveButton()->IsEnabled());
  EXPECT_EQ(PictureTip(), "Double click to remove ceiling/ floor");

  VQ::Test::SelectItem(panel_->GetSideChoice(), CeilingFloorPanel::kCeiling);
  EXPECT_FALSE(panel_->ShowsPatch());
  EXPECT_FALSE(panel_->GetPicture()->GetPicture().IsOk());
  EXPECT_EQ(panel_->GetDegreeSpin()->GetValue(), 12);
  EXPECT_FALSE(panel_->GetRemoveButton()->IsEnabled());
  EXPECT_EQ(PictureTip(), "Double click to add ceiling/ floor");

  // Going back to the floor proves that viewing the empty ceiling did not drop the floor's patch.
  VQ::Test::SelectItem(panel_->GetSideChoice(), CeilingFloorPanel::kFloor);
  EXPECT_TRUE(panel_->ShowsPatch());
  EXPECT_TRUE(panel_->GetRemoveButton()->IsEnabled());
  EXPECT_TRUE(doc().changes.empty()) << "looking changes nothing";
}

TEST_F(CeilFloorPanel, ADoubleClickRemovesTheShownPatchAndForgetsItsFile) {
  doc().pano.floor = Filled(64, 32, 200, 0, 0);
  doc().pano.floor_degree = 25;
  // Both paths are filled so that clearing the wrong one, or both, would be noticed.
  Configuration::Instance()->LastCeilingFloor.Floor.Path = "floor.png";
  Configuration::Instance()->LastCeilingFloor.Ceiling.Path = "ceiling.png";
  panel_->RefreshFromDocument();
  DoubleClickPicture();
  const auto sent = PatchesSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0]->IsCeiling);
  // A removal travels as the same event as an addition, but with an invalid image; the side's
  // angle, 25, still goes with it.
  EXPECT_FALSE(sent[0]->Image.IsOk());
  EXPECT_EQ(sent[0]->Degree, 25);
  EXPECT_EQ(doc().changes[0].sender, panel_);
  EXPECT_TRUE(Configuration::Instance()->LastCeilingFloor.Floor.Path.empty());
  EXPECT_EQ(Configuration::Instance()->LastCeilingFloor.Ceiling.Path, "ceiling.png");
  EXPECT_FALSE(panel_->ShowsPatch());
  EXPECT_FALSE(panel_->GetRemoveButton()->IsEnabled());
  EXPECT_FALSE(doc().pano.floor.IsOk());
}

TEST_F(CeilFloorPanel, TheAngleIsSentForTheSelectedSide) {
  panel_->RefreshFromDocument();
  // SetValue on a wxSpinCtrl sends no event, so one is built by hand. Control and event both carry
  // 40, so it does not matter which of them the handler reads.
  panel_->GetDegreeSpin()->SetValue(40);
  wxSpinEvent spin(wxEVT_SPINCTRL, CeilingFloorPanel::kDegreeId);
  spin.SetEventObject(panel_->GetDegreeSpin());
  spin.SetInt(40);
  panel_->GetDegreeSpin()->GetEventHandler()->ProcessEvent(spin);
  const auto sent = doc().ChangesOf(vqEVT_SET_CEIL_FLOOR_DEGREE);
  ASSERT_EQ(sent.size(), 1u);
  const auto* degree = sent[0].As<vqSetCeilFloorDegreeEvent>();
  EXPECT_FALSE(degree->IsCeiling);
  EXPECT_EQ(degree->Degree, 40);
}

TEST_F(CeilFloorPanel, AFileIsAddedAndRememberedAndABadOneChangesNothing) {
  VQ::Test::TempDir dir;
  const wxString bad = wxString::FromUTF8(dir.file("broken.png"));
  // The file exists and has a picture's extension, so what fails is the decoding and not the
  // search for the file.
  ASSERT_TRUE(VQ::Test::WriteFileText(dir.file("broken.png"), "not a picture"));
  const wxString good = wxString::FromUTF8(dir.file("patch.png"));
  ASSERT_TRUE(Filled(40, 40, 0, 0, 220).SaveFile(good, wxBITMAP_TYPE_PNG));
  Configuration::Instance()->LastCeilingFloor.Ceiling = {"old.png", "/old", 30};
  VQ::Test::SelectItem(panel_->GetSideChoice(), CeilingFloorPanel::kCeiling);
  panel_->RefreshFromDocument();
  // This sends no event, so the document is not told of 15; the angle sent later has to come from
  // the control itself.
  panel_->GetDegreeSpin()->SetValue(15);
  // Drops whatever the set-up steps recorded, so the counts below cover the two add attempts
  // alone.
  doc().ClearRecords();

  prompts().file_answers = {bad};
  {
    // Silences wxWidgets' log output for the expected load failure. The scope ends before the good
    // file is added, so an unexpected error there is still logged.
    wxLogNull quiet;
    Menu(CeilingFloorPanel::kFromFileId);
  }
  EXPECT_TRUE(PatchesSent().empty());
  EXPECT_FALSE(panel_->ShowsPatch());
  EXPECT_FALSE(panel_->GetRemoveButton()->IsEnabled());
  EXPECT_EQ(Configuration::Instance()->LastCeilingFloor.Ceiling.Path, "old.png");
  EXPECT_EQ(Configuration::Instance()->LastCeilingFloor.Ceiling.Last, "/old");

  prompts().file_answers = {good};
  Menu(CeilingFloorPanel::kFromFileId);
  const auto asked = prompts().Of("file");
  // Both attempts asked for a file, so the second prompt is at index 1. Its starting folder is
  // still "/old", as the failed attempt did not move it.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text, "Open Images");
  EXPECT_EQ(asked[1].caption, "/old");
  EXPECT_TRUE(asked[1].filter.StartsWith("Gif Image Format (*.gif)|*.gif|")) << asked[1].filter;
  const auto sent = PatchesSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0]->IsCeiling);
  EXPECT_EQ(sent[0]->Degree, 15) << "the angle shown when adding";
  ASSERT_TRUE(sent[0]->Image.IsOk());
  EXPECT_EQ(sent[0]->Image.GetWidth(), 40);
  // The blue value 220 survives because PNG is lossless, which ties the sent image to the file
  // written above.
  EXPECT_EQ(sent[0]->Image.GetBlue(5, 5), 220);
  EXPECT_EQ(Configuration::Instance()->LastCeilingFloor.Ceiling.Path, good);
  EXPECT_EQ(Configuration::Instance()->LastCeilingFloor.Ceiling.Last, wxFileName(good).GetPath());
  EXPECT_TRUE(panel_->ShowsPatch());
  EXPECT_TRUE(panel_->GetRemoveButton()->IsEnabled());
  EXPECT_EQ(PictureTip(), "Double click to remove ceiling/ floor");
}

TEST_F(CeilFloorPanel, ALittlePlanetAsksForBothSidesAtFullSize) {
  doc().pano.north_planet = Filled(1024, 1024, 0, 200, 0);
  doc().pano.south_planet = Filled(1024, 1024, 0, 0, 200);
  Configuration::Instance()->LastCeilingFloor.Floor.Path = "kept.png";
  panel_->RefreshFromDocument();
  // Has to be set up before Menu, which does not return until the dialog closes; the OK click is
  // made from inside that modal loop.
  VQ::Test::WhenModal<LittlePlanetCFSetDlg> when(
      [](LittlePlanetCFSetDlg& d) { VQ::Test::Click(d.FindWindow(wxID_OK)); });
  Menu(CeilingFloorPanel::kFromLittlePlanetId);
  EXPECT_TRUE(when.done());
  ASSERT_EQ(doc().planet_requests.size(), 1u);
  const auto& asked = *doc().planet_requests[0];
  EXPECT_TRUE(asked.WantNorth && asked.WantSouth);
  EXPECT_EQ(asked.NorthSize, 1024);
  EXPECT_EQ(asked.SouthSize, 1024);
  const auto sent = PatchesSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0]->IsCeiling) << "for the selected side";
  ASSERT_TRUE(sent[0]->Image.IsOk());
  // Filled makes images without alpha, so the transparency was added on the way from the planet to
  // the patch.
  EXPECT_TRUE(sent[0]->Image.HasAlpha()) << "the cut disc";
  // Unlike adding from a file or removing, adding a planet leaves the remembered path alone.
  EXPECT_EQ(Configuration::Instance()->LastCeilingFloor.Floor.Path, "kept.png");
  EXPECT_TRUE(panel_->ShowsPatch());
}

TEST_F(CeilFloorPanel, AMissingLittlePlanetIsReportedAndChangesNothing) {
  // The south planet stays invalid. One missing side is enough for a refusal, and no dialog has to
  // be answered.
  doc().pano.north_planet = Filled(1024, 1024, 0, 200, 0);
  panel_->RefreshFromDocument();
  Menu(CeilingFloorPanel::kFromLittlePlanetId);
  ASSERT_EQ(prompts().Of("message").size(), 1u);
  EXPECT_EQ(prompts().Of("message")[0].text, "cannot add little planet");
  EXPECT_TRUE(PatchesSent().empty());
  EXPECT_FALSE(panel_->ShowsPatch());
}

TEST_F(CeilFloorPanel, ADoubleClickOnAnEmptyPictureOffersTheAddMenu) {
  panel_->RefreshFromDocument();
  bool opened = false;
  panel_->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
    opened = true;
    // Skip lets the event go on to other handlers, so watching for the menu does not change how it
    // is handled.
    e.Skip();
  });
  // The popup runs its own loop inside DoubleClickPicture, so the Escape has to be arranged first.
  // It is sent once the open event has set the flag, and closes the menu with nothing chosen.
  VQ::Test::DoWhen close([&] { return opened; }, [] {
    wxUIActionSimulator keys;
    keys.Char(WXK_ESCAPE);
  });
  DoubleClickPicture();
  EXPECT_TRUE(close.done());
  EXPECT_TRUE(doc().changes.empty());
}

}  // namespace
