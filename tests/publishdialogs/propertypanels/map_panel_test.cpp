// The map button panel's own part: the stored map type inverted both ways, the window size
// fields, the key, and the map settings dialog it opens on its working copy (OK, Cancel, a
// link server that cannot be opened).
#include "publishdialogs/propertypanels/map_property_panel.h"

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <string>

#include "panel_host.h"
#include "publishdatamodel/control_buttons.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/controlbuttons/control_button_ids.h"
#include "publishdialogs/maplink/page_messages.h"
#include "publishdialogs/mapsettings/google_map_param_set_dlg.h"
#include "support/panel_fixture.h"
#include "velquin/app/velquin_app.h"

namespace {

namespace Ids = CtrlBtnIds;
using VQ::Test::Find;
using VQ::Test::WhenModal;

// What the link server posts when the page reports a move.
void PageReports(wxGoogleMapParamSetDlg& dialog, double longitude, double latitude, int zoom) {
  // The event carries all three values at once, so a reported move replaces the centre and the
  // zoom together.
  vqMapPageEvent moved(vqEVT_MAP_STATE_CHANGED, 0);
  moved.longitude = longitude;
  moved.latitude = latitude;
  moved.zoomLevel = zoom;
  // Handled before the call returns, unlike a posted event, so a click on OK right after it
  // already sees the new centre.
  dialog.GetEventHandler()->ProcessEvent(moved);
}

// Looks through the application's list of top-level windows, which also holds hidden ones, so a
// dialog that was closed but not destroyed is still found.
bool AnyMapDialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    if (dynamic_cast<wxGoogleMapParamSetDlg*>(window)) return true;
  }
  return false;
}

// Binds a map panel to a record of its own instead of a whole set. The record is a member of the
// fixture and outlives the panel, which goes with the host in TearDown.
class MapPanel : public VQ::Test::PanelHostTest {
 protected:
  void SetUp() override {
    PanelHostTest::SetUp();
    // No page file: only the panel and the dialog are under test here.
    previous_folder_ = wxGoogleMapParamSetDlg::PageFolder;
    // A static member shared by all dialogs, so TearDown has to put the old folder back for later
    // tests.
    wxGoogleMapParamSetDlg::PageFolder = wxString::FromUTF8(images().path());
    record_.Reset();
    panel_ = Host<GoogleMapPropertyPanel>();
    // Binding loads nothing by itself here; each test calls the host's transfer when it wants the
    // fields filled.
    panel_->SetControlButton(&record_);
  }
  void TearDown() override {
    wxGoogleMapParamSetDlg::PageFolder = previous_folder_;
    PanelHostTest::TearDown();
  }
  wxTextCtrl* Field(int id) { return Find<wxTextCtrl>(panel_, id); }
  // Does not return while the settings dialog is open, so the steps for the dialog must be set up
  // before this is called.
  void ClickMapSettings() { VQ::Test::Click(Find<wxBitmapButton>(panel_, Ids::kMapSettings)); }

  ControlBtnMap record_;
  GoogleMapPropertyPanel* panel_ = nullptr;
  wxString previous_folder_;
};

TEST_F(MapPanel, BuildsItsControls) {
  EXPECT_EQ(panel_->GetComponentIndex(), Ids::kMapComponent);
  EXPECT_EQ(panel_->GetName(), "panel");
  auto* key = Field(Ids::kMapApiKey);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->IsMultiLine());
  // No transfer has run yet: the panel itself puts in the key prompt, while the size fields stay
  // empty until a record is loaded.
  EXPECT_EQ(key->GetValue(), "Enter your maps API key");
  ASSERT_NE(Field(Ids::kMapWindowWidth), nullptr);
  EXPECT_EQ(Field(Ids::kMapWindowWidth)->GetValue(), "");
  ASSERT_NE(Field(Ids::kMapWindowHeight), nullptr);
  auto* location = Find<wxTicTacToeMIDletCtrl>(panel_, Ids::kMapWindowLocation);
  ASSERT_NE(location, nullptr);
  EXPECT_EQ(location->GetName(), "TicTacToeMIDletCtrl");
  auto* settings = Find<wxBitmapButton>(panel_, Ids::kMapSettings);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetToolTipText(), "");
  VQ::Test::SaveWindowPng(host(), "map-button-panel");
}

TEST_F(MapPanel, TheStoredMapTypeIsInvertedBothWays) {
  struct Case {
    // The type in the record, the one the panel works with, and the one written back. 5 becomes 0
    // and returns as 1, so values other than 0 and 1 are not preserved.
    int stored, working, stored_back;
  };
  // 1 in the record is the road map (the dialog's 0); any value but 0 counts as 1.
  for (const Case c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{5, 0, 1}}) {
    record_.MapSettings.MapType = c.stored;
    ASSERT_TRUE(host()->TransferDataToWindow());
    EXPECT_EQ(panel_->mapType, c.working) << c.stored;
    ASSERT_TRUE(host()->TransferDataFromWindow());
    EXPECT_EQ(record_.MapSettings.MapType, c.stored_back) << c.stored;
  }
}

TEST_F(MapPanel, DefaultsGoBackUnderTheBaiduName) {
  ASSERT_TRUE(host()->TransferDataToWindow());
  EXPECT_EQ(Field(Ids::kMapApiKey)->GetValue(), "Enter your maps API key");
  EXPECT_EQ(Field(Ids::kMapWindowWidth)->GetValue(), "400");
  EXPECT_EQ(Field(Ids::kMapWindowHeight)->GetValue(), "300");
  EXPECT_EQ(panel_->mapType, 1) << "a default record opens in satellite mode";
  // Loading leaves the name alone; only the write-back below changes it to "baidu".
  EXPECT_EQ(record_.MapSettings.MapName, "google");
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record_.MapSettings.APIKey, "Enter your maps API key");
  EXPECT_EQ(record_.MapSettings.MapName, "baidu");
  EXPECT_EQ(record_.MapSettings.MapType, 0);
  EXPECT_DOUBLE_EQ(record_.MapSettings.Longitude, 116.397);
  EXPECT_DOUBLE_EQ(record_.MapSettings.Latitude, 39.917);
}

TEST_F(MapPanel, WindowSizeFieldsReadFromTheirStart) {
  ASSERT_TRUE(host()->TransferDataToWindow());
  struct Case {
    const char* width;
    const char* height;
    int stored_width, stored_height;
  };
  // Reading stops at the first character that is no digit and skips leading blanks, so "640abc"
  // gives 640 and " 480" gives 480. Empty text, plain letters and a number too large for the type
  // give 0. A negative width is stored as it stands.
  for (const Case c : {Case{"640abc", " 480", 640, 480}, Case{"", "abc", 0, 0},
                       Case{"-5", "99999999999", -5, 0}}) {
    Field(Ids::kMapWindowWidth)->ChangeValue(c.width);
    Field(Ids::kMapWindowHeight)->ChangeValue(c.height);
    ASSERT_TRUE(host()->TransferDataFromWindow());
    EXPECT_EQ(record_.ShowWindow.Width, c.stored_width) << '"' << c.width << '"';
    EXPECT_EQ(record_.ShowWindow.Height, c.stored_height) << '"' << c.height << '"';
  }
}

TEST_F(MapPanel, AKeyIsStoredAsTypedWithItsLineBreaks) {
  ASSERT_TRUE(host()->TransferDataToWindow());
  // The field has several lines, so a break is part of the key and must be neither dropped nor
  // turned into a blank.
  Field(Ids::kMapApiKey)->SetValue("first line\nsecond line");
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record_.MapSettings.APIKey, "first line\nsecond line");
}

TEST_F(MapPanel, TheDialogOpensOnTheWorkingCopyAndOkTakesItsResults) {
  record_.MapSettings.Longitude = 8.5;
  record_.MapSettings.Latitude = 47.25;
  record_.MapSettings.ZoomLevel = 11;
  record_.MapSettings.MapType = 0;  // satellite
  record_.MapSettings.IsShowToolbar = false;
  ASSERT_TRUE(host()->TransferDataToWindow());
  bool checked = false;
  // Set up before the click, because the click blocks in the modal loop. These steps run inside
  // that loop and must end by closing the dialog.
  WhenModal<wxGoogleMapParamSetDlg> steps([&](wxGoogleMapParamSetDlg& d) {
    checked = true;
    EXPECT_EQ(d.GetTitle(), "Map Settings");
    EXPECT_EQ(d.mapProvider, 1);
    EXPECT_NE(d.GetPageAddress().Find("/BaiduMap.htm?serverport="), wxNOT_FOUND);
    EXPECT_FALSE(d.skewFlag) << "handed over as GPS coordinates, to be converted";
    EXPECT_DOUBLE_EQ(d.longitude, 8.5);
    EXPECT_DOUBLE_EQ(d.latitude, 47.25);
    EXPECT_EQ(d.zoomLevel, 11);
    // The stored 0 reaches the dialog already inverted, and 1 is the dialog's satellite mode.
    EXPECT_EQ(d.mapType, 1);
    auto* mode = Find<wxComboBox>(&d, MapSettingsIds::kMapMode);
    EXPECT_EQ(mode->GetValue(), "Satellite");
    // The user picks the road map and moves the map.
    VQ::Test::SelectItem(mode, 0);
    PageReports(d, 9.75, 46.5, 12);
    VQ::Test::Click(d.FindWindow(wxID_OK));
  });
  ClickMapSettings();
  // Guards against a dialog that never opened, in which case the checks inside the steps would
  // have been skipped silently.
  EXPECT_TRUE(checked);
  // OK changes the panel's working values only; the record follows with the transfer below.
  EXPECT_DOUBLE_EQ(panel_->longitude, 9.75);
  EXPECT_DOUBLE_EQ(panel_->latitude, 46.5);
  EXPECT_EQ(panel_->zoomLevel, 12);
  EXPECT_EQ(panel_->mapType, 0);
  EXPECT_FALSE(panel_->showToolbar);
  EXPECT_FALSE(AnyMapDialog()) << "the dialog went before the handler returned";
  ASSERT_TRUE(host()->TransferDataFromWindow());
  // The last link of the chain: stored 0, working 1, 0 picked in the dialog, stored 1.
  EXPECT_EQ(record_.MapSettings.MapType, 1) << "the road map is stored as 1";
  EXPECT_DOUBLE_EQ(record_.MapSettings.Longitude, 9.75);
  EXPECT_EQ(record_.MapSettings.ZoomLevel, 12);
  EXPECT_FALSE(record_.MapSettings.IsShowToolbar) << "the show-tool-bar flag comes back as it was";
}

TEST_F(MapPanel, CancelKeepsTheCentreZoomAndType) {
  ASSERT_TRUE(host()->TransferDataToWindow());
  WhenModal<wxGoogleMapParamSetDlg> steps([&](wxGoogleMapParamSetDlg& d) {
    VQ::Test::SelectItem(Find<wxComboBox>(&d, MapSettingsIds::kMapMode), 0);
    // Real changes made before cancelling, so the untouched values below show that they were
    // thrown away and not merely never made.
    PageReports(d, 1, 2, 3);
    VQ::Test::Click(d.FindWindow(wxID_CANCEL));
  });
  ClickMapSettings();
  EXPECT_TRUE(steps.done());
  EXPECT_DOUBLE_EQ(panel_->longitude, 116.397);
  EXPECT_DOUBLE_EQ(panel_->latitude, 39.917);
  // The zoom level of a default record, not the 3 reported in the dialog.
  EXPECT_EQ(panel_->zoomLevel, 14);
  EXPECT_EQ(panel_->mapType, 1);
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_EQ(record_.MapSettings.MapType, 0);
  EXPECT_TRUE(record_.MapSettings.IsShowToolbar);
}

TEST_F(MapPanel, ACentreBelowTheThresholdComesBackAsTheDialogsDefault) {
  // Neither value is accepted as a centre by the dialog, so OK without any change still alters the
  // record. The result is the dialog's own default, 116.39126 and 39.90713, which differs slightly
  // from the 116.397 and 39.917 of a default record.
  record_.MapSettings.Longitude = -3;
  record_.MapSettings.Latitude = -4;
  ASSERT_TRUE(host()->TransferDataToWindow());
  WhenModal<wxGoogleMapParamSetDlg> steps(
      [](wxGoogleMapParamSetDlg& d) { VQ::Test::Click(d.FindWindow(wxID_OK)); });
  ClickMapSettings();
  ASSERT_TRUE(steps.done());
  ASSERT_TRUE(host()->TransferDataFromWindow());
  EXPECT_DOUBLE_EQ(record_.MapSettings.Longitude, 116.39126);
  EXPECT_DOUBLE_EQ(record_.MapSettings.Latitude, 39.90713);
}

// Every new file descriptor fails while it lives: no socket can be made.
class NoNewFiles {
 public:
  // Reads the current limit first, so that the destructor has something to restore even when
  // lowering it fails.
  NoNewFiles() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // The lowest free descriptor: every one below it is in use.
    const int lowest = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    ::close(lowest);
    rlimit now = saved_;
    // The limit is one more than the highest descriptor allowed. If 0 to 11 are in use, lowest is
    // 12, and a limit of 12 refuses the next one. Only the soft limit is lowered, so it can be
    // raised again without privileges.
    now.rlim_cur = static_cast<rlim_t>(lowest);
    // A negative lowest means that the probe itself failed; the limit is then left alone and ok()
    // tells the test.
    ok_ = lowest > 0 && ::setrlimit(RLIMIT_NOFILE, &now) == 0;
  }
  // Descriptors that were open before stay usable throughout; only the making of new ones was
  // stopped.
  ~NoNewFiles() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

TEST_F(MapPanel, ALinkServerThatCannotOpenIsShownAndChangesNothing) {
  ASSERT_TRUE(host()->TransferDataToWindow());
  const wxString title = VelquinApp::GetAppTitle();
  {
    // Kept to the click alone: the block ends before the checks, which may need files themselves,
    // and before the second try.
    NoNewFiles limit;
    ASSERT_TRUE(limit.ok());
    ClickMapSettings();
  }
  // The message goes through the scripted prompts, so it is recorded here instead of blocking the
  // test.
  const auto messages = prompts().Of("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "set host address failed!");
  EXPECT_EQ(messages[0].caption, title);
  EXPECT_EQ(messages[0].parent, panel_);
  EXPECT_EQ(VQ::Test::FindModalDialog<wxGoogleMapParamSetDlg>(), nullptr);
  // The working values are still those loaded from the default record.
  EXPECT_DOUBLE_EQ(panel_->longitude, 116.397);
  EXPECT_EQ(panel_->mapType, 1);
  // The next try, with sockets to be had, opens the dialog.
  WhenModal<wxGoogleMapParamSetDlg> steps(
      [](wxGoogleMapParamSetDlg& d) { VQ::Test::Click(d.FindWindow(wxID_CANCEL)); });
  // Shows that the failed attempt left nothing behind that would stop the dialog from opening
  // later.
  ClickMapSettings();
  EXPECT_TRUE(steps.done());
}

}  // namespace
