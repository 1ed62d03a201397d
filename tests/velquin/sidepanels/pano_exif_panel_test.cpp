// The GPS panel in the fake document's frame: the texts it shows, the scripted map dialog's
// results and remembered zoom and type, and the compass button's north dialog (its field for a
// clipped cylinder, a stored angle beyond the clip).
#include "velquin/sidepanels/pano_exif_panel.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "support/panel_fixture.h"
#include "support/panoramas.h"
#include "velquin/app/configuration.h"
#include "velquin/sidepanels/northpan_set_dlg.h"
#include "vqwidgets/controls/custom_button.h"

namespace {

using VQ::Test::Find;

// Replaces the map dialog with a scripted runner that records what the panel passes in and answers
// from map_ok_ and map_answer_. A test sets the document and the answer, clicks a button, then
// reads the texts, the recorded changes and the configuration.
class GpsPanel : public VQ::Test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // The configuration is one shared instance and the panel writes zoom and type into it, so the
    // group is saved here and put back in TearDown; otherwise one test's values would reach the
    // next.
    saved_map_ = Configuration::Instance()->Map;
    // The runner is static and outlasts the fixture while the lambda captures this, so the
    // previous one is kept and must be restored before the fixture goes.
    previous_runner_ = PanoExifPanel::SetMapDialogRunner(
        [this](wxWindow* parent, const wxString& title, PanoExifPanel::MapValues& values) {
          ++map_runs_;
          map_parent_ = parent;
          map_title_ = title;
          // Copied before the answer is written, because values is both input and output.
          map_given_ = values;
          // Zoom and type are written before the cancel check, so a cancelled run hands back these
          // two and leaves the position and the converted flag as given.
          values.zoom_level = map_answer_.zoom_level;
          values.map_type = map_answer_.map_type;
          if (!map_ok_) return false;
          values = map_answer_;
          return true;
        });
    doc().pano.ready = true;
    doc().pano.image = VQ::Test::SpherePanorama(512, 256);
    doc().pano.hfov = 360;
    panel_ = Host<PanoExifPanel>();
    // Refreshes the panel after a change, which also overwrites any text a handler has just
    // written.
    view().after_change = [this](wxEvent&) { panel_->RefreshFromDocument(); };
  }
  void TearDown() override {
    PanoExifPanel::SetMapDialogRunner(previous_runner_);
    Configuration::Instance()->Map = saved_map_;
    PanelTest::TearDown();
  }
  // Sends the click straight to the button's handler, so the panel has finished when this returns.
  // A failed ASSERT_NE leaves only this helper; the calling test goes on.
  void ClickButton(int id) {
    auto* button = Find<VQ::Widgets::wxCustomButton>(panel_, id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(vqEVT_CUSTOMBUTTON_CLICKED, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  // Changes of other types give null and are skipped. The pointers are not owned here, so use them
  // before the records are cleared.
  std::vector<const vqSetGPSInfoEvent*> GpsSent() const {
    std::vector<const vqSetGPSInfoEvent*> out;
    for (const auto& c : doc().changes) {
      if (const auto* e = c.As<vqSetGPSInfoEvent>()) out.push_back(e);
    }
    return out;
  }
  wxString Text(int id) const { return Find<wxTextCtrl>(panel_, id)->GetValue(); }

  PanoExifPanel* panel_ = nullptr;
  Configuration::MapGroup saved_map_;
  PanoExifPanel::MapDialogRunner previous_runner_;
  bool map_ok_ = true;
  PanoExifPanel::MapValues map_answer_;
  PanoExifPanel::MapValues map_given_;
  int map_runs_ = 0;
  wxWindow* map_parent_ = nullptr;
  wxString map_title_;
};

// Two code paths write the same fields: the map handler with five decimals, RefreshFromDocument
// with six. The number of decimals therefore tells which of them wrote last.
TEST_F(GpsPanel, TheMapResultShowsFiveDecimalsAndSixAfterARefresh) {
  doc().pano.longitude = 1.5;
  doc().pano.latitude = 2.5;
  doc().pano.north = 25;
  Configuration::Instance()->Map.ZoomLevel = 12;
  Configuration::Instance()->Map.ShowType = 0;
  panel_->RefreshFromDocument();
  EXPECT_EQ(Text(PanoExifPanel::kLongitudeId), "1.500000");
  EXPECT_EQ(Text(PanoExifPanel::kCompassId), "25");

  // In order: longitude, latitude, zoom, map type, converted. The last one arrives in the event as
  // Skew.
  map_answer_ = {116.4, 39.9, 16, 1, true};
  view().after_change = nullptr;  // the texts as the handler left them
  ClickButton(PanoExifPanel::kMapButtonId);
  ASSERT_EQ(map_runs_, 1);
  EXPECT_EQ(map_parent_, panel_);
  EXPECT_EQ(map_title_, "Longitude and Latitude Settings");
  EXPECT_DOUBLE_EQ(map_given_.longitude, 1.5);
  EXPECT_EQ(map_given_.zoom_level, 12);
  EXPECT_FALSE(map_given_.converted);
  EXPECT_EQ(Text(PanoExifPanel::kLongitudeId), "116.40000");
  EXPECT_EQ(Text(PanoExifPanel::kLatitudeId), "39.90000");
  const auto sent = GpsSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_DOUBLE_EQ(sent[0]->Longitude, 116.4);
  EXPECT_DOUBLE_EQ(sent[0]->Latitude, 39.9);
  EXPECT_TRUE(sent[0]->Skew);
  // The event carries position, flag and angle together, so the map handler has to fill in the
  // stored 25 although the dialog never touches it.
  EXPECT_DOUBLE_EQ(sent[0]->NorthPan, 25) << "the north angle is kept";
  EXPECT_EQ(doc().changes[0].sender, panel_);
  EXPECT_EQ(Configuration::Instance()->Map.ZoomLevel, 16);
  EXPECT_EQ(Configuration::Instance()->Map.ShowType, 1);

  // Called by hand because after_change is off. Finding 116.4 again shows that the event reached
  // the document and not only the text fields.
  panel_->RefreshFromDocument();
  EXPECT_EQ(Text(PanoExifPanel::kLongitudeId), "116.400000");
  EXPECT_EQ(Text(PanoExifPanel::kLatitudeId), "39.900000");
}

// The runner returns false but has already written 9 and 1. The position 50, 60 must be dropped,
// while zoom and type are stored whatever the result.
TEST_F(GpsPanel, CancelChangesNothingButRemembersZoomAndType) {
  doc().pano.longitude = 3;
  map_ok_ = false;
  map_answer_ = {50, 60, 9, 1, true};
  ClickButton(PanoExifPanel::kMapButtonId);
  EXPECT_EQ(map_runs_, 1);
  EXPECT_TRUE(GpsSent().empty());
  EXPECT_DOUBLE_EQ(doc().pano.longitude, 3);
  EXPECT_EQ(Configuration::Instance()->Map.ZoomLevel, 9);
  EXPECT_EQ(Configuration::Instance()->Map.ShowType, 1);
}

TEST_F(GpsPanel, WithoutAPanoramaTheMapAsksToStitchFirst) {
  doc().pano.ready = false;
  ClickButton(PanoExifPanel::kMapButtonId);
  EXPECT_EQ(map_runs_, 0);
  ASSERT_EQ(prompts().Of("message").size(), 1u);
  EXPECT_EQ(prompts().Of("message")[0].text, "Please stitch the panorama firstly");
  // Refreshed only after the click, since this refresh disables the whole panel.
  panel_->RefreshFromDocument();
  EXPECT_FALSE(panel_->IsEnabled()) << "no valid image";
}

TEST_F(GpsPanel, ALittlePlanetDisablesOnlyTheCompass) {
  doc().pano.type = 3;
  panel_->RefreshFromDocument();
  EXPECT_TRUE(panel_->IsEnabled());
  EXPECT_FALSE(Find<wxWindow>(panel_, PanoExifPanel::kCompassButtonId)->IsEnabled());
  EXPECT_TRUE(Find<wxWindow>(panel_, PanoExifPanel::kMapButtonId)->IsEnabled());
  doc().pano.type = 0;
  panel_->RefreshFromDocument();
  EXPECT_TRUE(Find<wxWindow>(panel_, PanoExifPanel::kCompassButtonId)->IsEnabled());
  // An empty image disables the whole panel even though pano.ready is still true; both are needed.
  doc().pano.image = wxImage();
  panel_->RefreshFromDocument();
  EXPECT_FALSE(panel_->IsEnabled());
}

TEST_F(GpsPanel, TheCompassSetsTheNorthAndKeepsThePosition) {
  doc().pano.longitude = 116.4;
  doc().pano.latitude = 39.9;
  doc().pano.skew = true;
  doc().pano.north = 30;
  double opened_at = 0, hfov = 0;
  // Has to be registered before the click: the dialog is modal, so ClickButton returns only once
  // this callback has closed it.
  VQ::Test::WhenModal<NorthpanSetDlg> when([&](NorthpanSetDlg& d) {
    opened_at = d.GetPan();
    hfov = d.GetHFov();
    VQ::Test::Click(d.FindWindow(wxID_OK));
  });
  ClickButton(PanoExifPanel::kCompassButtonId);
  EXPECT_TRUE(when.done());
  EXPECT_DOUBLE_EQ(opened_at, 30);
  EXPECT_DOUBLE_EQ(hfov, 360);
  const auto sent = GpsSent();
  ASSERT_EQ(sent.size(), 1u);
  // Compared with a tolerance because the angle has passed through the dialog's own control,
  // unlike the longitude.
  EXPECT_NEAR(sent[0]->NorthPan, 30, 1e-6);
  EXPECT_DOUBLE_EQ(sent[0]->Longitude, 116.4);
  EXPECT_TRUE(sent[0]->Skew) << "the converted flag stays";
  EXPECT_EQ(Text(PanoExifPanel::kCompassId), "30");
}

// A cylinder clipped to half its width: the dialog gets half the field; a north angle stored
// for the whole width opens at the nearest angle the clip allows, not as an error.
TEST_F(GpsPanel, AClippedCylinderOpensWithHalfTheFieldAndAClampedAngle) {
  doc().pano.type = 2;
  doc().pano.hfov = 240;
  doc().pano.image = VQ::Test::CylinderPanorama(1200, 300, 240);
  // The clip keeps 600 of 1200 columns, so the dialog's field is 240 * 600 / 1200 = 120 degrees.
  doc().pano.clip = wxRect(300, 0, 600, 300);
  // Valid for the whole 240 degrees, which reach 120 to either side, but the clipped field reaches
  // only 60, so the dialog opens at 60.
  doc().pano.north = 100;
  double opened_at = 0, hfov = 0;
  VQ::Test::WhenModal<NorthpanSetDlg> when([&](NorthpanSetDlg& d) {
    opened_at = d.GetPan();
    hfov = d.GetHFov();
    // Cancelled so that the clamped 60 is not sent: merely opening the dialog must leave the
    // stored 100 alone.
    VQ::Test::Click(d.FindWindow(wxID_CANCEL));
  });
  ClickButton(PanoExifPanel::kCompassButtonId);
  EXPECT_TRUE(when.done());
  EXPECT_DOUBLE_EQ(hfov, 120);
  EXPECT_DOUBLE_EQ(opened_at, 60);
  EXPECT_TRUE(GpsSent().empty()) << "cancelled";
  EXPECT_TRUE(prompts().Of("message").empty()) << "no \"pan value error\"";
}

}  // namespace
