// The source images panel in the fake document's frame, over photos of which one in the
// middle is disabled: the thumbnails and the enabled list, the three workspaces with their
// tool rows, double clicks, the zoom box, the thumbnail size, the photo the crop view and the
// match-point panel share, the status requests and a language switch.
#include "velquin/sourceimages/source_images_panel.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/slider.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/locales.h"
#include "tests/velquin/sourceimages/source_images_fixtures.h"
#include "velquin/app/language_subject.h"
#include "velquin/app/velquin_app.h"
#include "velquin/photoedit/crop_panel.h"
#include "velquin/sourceimages/match_points_panel.h"
#include "velquin/sourceimages/source_images_ids.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/imageview/image_ctrl.h"
#include "vqwidgets/imageview/scrolled_image_ctrl.h"
#include "vqwidgets/notebook/notebook_bar.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace {

namespace W = VQ::Widgets;
namespace Ids = velquin::SourceImagesIds;
using VQ::Test::Find;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;

// One received vqEVT_WORK_SPACE_CHANGE, copied field by field, because the event object is gone by
// the time a test looks at it.
struct Workspace {
  int workspace, panel;
  bool refresh;
};

// The order in a test is AddPhotos and Link first, then Open, since Open loads the panel from the
// project as it stands. The other helpers go through panel_ and need Open to have run.
class SourcePanel : public SourceImagesTest::ProjectTest {
 protected:
  // The frame is used right after the base set-up, so the base goes first. Workspace changes are
  // recorded at the frame, which is where they arrive from the panel.
  void SetUp() override {
    ProjectTest::SetUp();
    frame()->Bind(vqEVT_WORK_SPACE_CHANGE, &SourcePanel::OnWorkspace, this);
  }
  // Unbind finds its entry by the same event type, method and handler as Bind, and runs while the
  // frame still exists, before the base tears down.
  void TearDown() override {
    frame()->Unbind(vqEVT_WORK_SPACE_CHANGE, &SourcePanel::OnWorkspace, this);
    ProjectTest::TearDown();
  }
  // The status listener is bound before RefreshWorkspace, so the request made by the first load is
  // recorded as well; status_[0] is therefore the opening one. PumpPending then handles what the
  // load queued.
  SourceImagesPanel* Open() {
    panel_ = Host<SourceImagesPanel>();
    ActAsStitchView(panel_);
    panel_->Bind(vqEVT_UPDATE_IMAGE_STATUS_BAR, [this](vqUpdateImageStatusBarEvent& e) {
      EXPECT_EQ(e.Sender, 0);
      status_.push_back(e.Index);
      // Skip lets the request travel on to further handlers after it was recorded here.
      e.Skip();
    });
    panel_->RefreshWorkspace();
    PumpPending();
    return panel_;
  }
  W::vqThumbnailCtrl* Thumbnails() { return panel_->GetThumbnails(); }
  W::wxCustomButton* Button(int id) { return Find<W::wxCustomButton>(panel_, id); }
  wxComboBox* ZoomBox() { return panel_->GetZoomBox(); }
  // The press of a workspace button, as the mouse makes it.
  void Press(int id) {
    VQ::Test::SendMouse(Button(id), wxEVT_LEFT_DOWN, wxPoint(2, 2), true);
    VQ::Test::SendMouse(Button(id), wxEVT_LEFT_UP, wxPoint(2, 2), false);
  }
  // Sends a thumbnail notice straight to the control's handlers without a mouse. ProcessEvent
  // returns after the handlers ran, but what they post themselves still needs the event loop.
  void Notify(wxEventType type, int index) {
    W::vqThumbnailEvent event(type, Thumbnails()->GetId());
    event.SetEventObject(Thumbnails());
    event.SetIndex(index);
    Thumbnails()->GetEventHandler()->ProcessEvent(event);
  }
  // Where the crop view stands: shown in workspace 1 it starts at its current index.
  int CropIndex() {
    // The index is read between the two calls, while the crop view has its list; the second call
    // takes the list back. Used by tests that stay in workspace 0, whereas one that has really
    // entered workspace 1 reads GetCurrentIndex directly.
    panel_->GetCropPanel()->RefreshImageList(true);
    const int index = panel_->GetCropPanel()->GetCurrentIndex();
    panel_->GetCropPanel()->RefreshImageList(false);
    return index;
  }
  void OnWorkspace(vqWorkSpaceChangeEvent& event) {
    EXPECT_EQ(event.GetEventObject(), panel_);
    workspaces_.push_back({event.Workspace, event.Panel, event.Refresh});
  }

  // Null until Open.
  SourceImagesPanel* panel_ = nullptr;
  std::vector<int> status_;
  std::vector<Workspace> workspaces_;
};

TEST_F(SourcePanel, AnEmptyProjectShowsNothingAndOffersOnlyTheThumbnails) {
  Open();
  EXPECT_EQ(Thumbnails()->GetCount(), 0);
  EXPECT_EQ(Thumbnails()->GetSelection(), -1);
  // The request may still be queued when Open returns, hence the wait. Its index is -1, the same
  // value as the empty selection.
  ASSERT_TRUE(PumpUntil([&] { return !status_.empty(); }));
  EXPECT_EQ(status_, std::vector<int>{-1});
  // Button states come from update-UI handlers, which wxWidgets normally runs in idle time; the
  // explicit call makes them current before they are checked.
  panel_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(Button(Ids::kThumbnailView)->IsEnabled());
  EXPECT_FALSE(Button(Ids::kOriginalView)->IsEnabled());
  EXPECT_FALSE(Button(Ids::kMatchView)->IsEnabled());
  EXPECT_EQ(panel_->GetWorkspace(), 0);
}

TEST_F(SourcePanel, ThumbnailsMirrorThePhotosAndTheEnabledListTheirOrdinals) {
  // Project indices and ordinals part ways here: with photo 1 disabled the enabled list is {0, 2,
  // 3}, so project index 2 has ordinal 1 and index 3 has ordinal 2.
  AddPhotos(4, {1});
  // Set on the model before the panel opens, so the mark on thumbnail 3 has to come from the load.
  doc().model.SetShiftImages({3}, true);
  Open();
  ASSERT_EQ(Thumbnails()->GetCount(), 4);
  EXPECT_FALSE(Thumbnails()->IsItemEnabled(1));
  EXPECT_TRUE(Thumbnails()->IsItemEnabled(2));
  EXPECT_TRUE(Thumbnails()->IsMarked(3));
  EXPECT_FALSE(Thumbnails()->IsMarked(2));
  EXPECT_EQ(panel_->GetEnabledIndices(), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(Thumbnails()->GetSelections(), std::vector<int>{0}) << "the current photo";
  EXPECT_EQ(Thumbnails()->GetItem(2)->GetPath(), wxString::FromUTF8(PathOf(2)));
  // The item shows the pool's thumbnail, fitted into its box.
  auto* item = dynamic_cast<W::vqImageThumbnailItem*>(Thumbnails()->GetItem(0));
  ASSERT_NE(item, nullptr);
  // The photos are 160 wide, so a width of 120 shows a bitmap that was scaled down to the box.
  EXPECT_EQ(item->GetBitmap().GetWidth(), 120);
  PumpUntil([&] { return !status_.empty(); });
  EXPECT_EQ(status_, std::vector<int>{0});
}

TEST_F(SourcePanel, SelectingADisabledPhotoMakesTheCurrentPhotoTheFirst) {
  AddPhotos(4, {1});
  Open();
  // DoSelection takes a project index, the match panel an ordinal: photo 2 is the second enabled
  // one, ordinal 1.
  Thumbnails()->DoSelection(2, 0);
  EXPECT_EQ(panel_->GetCurrentImage(), 2);
  EXPECT_EQ(panel_->GetMatchPointsPanel()->GetLeftOrdinal(), 1);
  EXPECT_EQ(Button(Ids::kEnable)->GetToolTipText(), "Disable image");
  // A disabled photo has no ordinal, so the views fall back to project index 0. The thumbnail
  // selection itself stays on photo 1, which is why the button now offers to enable and the status
  // request carries 1.
  Thumbnails()->DoSelection(1, 0);
  EXPECT_EQ(panel_->GetCurrentImage(), 0);
  EXPECT_EQ(panel_->GetMatchPointsPanel()->GetLeftOrdinal(), 0);
  EXPECT_EQ(Button(Ids::kEnable)->GetToolTipText(), "Enable image");
  EXPECT_EQ(CropIndex(), 0);
  // Three requests are due: one from opening and one from each selection.
  PumpUntil([&] { return status_.size() >= 3; });
  EXPECT_EQ(status_.back(), 1) << "the status bar describes the selected photo";
}

TEST_F(SourcePanel, AReloadPutsTheViewsOnTheCurrentPhotosOrdinal) {
  // Only photo 2 is enabled, so its ordinal is 0 although its project index is 2.
  AddPhotos(3, {0, 1});
  Open();
  Thumbnails()->DoSelection(2, 0);
  ASSERT_EQ(panel_->GetCurrentImage(), 2);
  // With one enabled photo, 5 is out of range for both views. It is planted so that the 0 found
  // later can only come from the reload.
  panel_->GetMatchPointsPanel()->SetLeftOrdinal(5);
  panel_->GetCropPanel()->SetCurrentIndex(5);
  panel_->RefreshWorkspace();
  EXPECT_EQ(Thumbnails()->GetSelections(), std::vector<int>{2});
  EXPECT_EQ(panel_->GetMatchPointsPanel()->GetLeftOrdinal(), 0);
  EXPECT_EQ(CropIndex(), 0);
}

TEST_F(SourcePanel, DoubleClicksOpenOnlyEnabledPhotos) {
  AddPhotos(4, {1});
  Open();
  panel_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  // Both views are moved off 0 first; otherwise the return to ordinal 0 after the double click on
  // the disabled photo could not be seen.
  panel_->GetMatchPointsPanel()->SetLeftOrdinal(2);
  panel_->GetCropPanel()->SetCurrentIndex(2);
  Notify(vqEVT_THUMBNAIL_LEFT_DCLICK, 1);
  // The condition is never true, so the event loop runs until its limit and a workspace change
  // that had been queued would have arrived before the checks.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(panel_->GetWorkspace(), 0);
  EXPECT_TRUE(workspaces_.empty());
  EXPECT_EQ(panel_->GetMatchPointsPanel()->GetLeftOrdinal(), 0);
  EXPECT_EQ(CropIndex(), 0);

  // Project index 2 is enabled: it becomes the current photo, and both views get its ordinal 1.
  Notify(vqEVT_THUMBNAIL_LEFT_DCLICK, 2);
  ASSERT_TRUE(PumpUntil([&] { return !workspaces_.empty(); }));
  EXPECT_EQ(panel_->GetWorkspace(), 1);
  ASSERT_EQ(workspaces_.size(), 1u);
  EXPECT_EQ(workspaces_[0].workspace, 1);
  EXPECT_EQ(workspaces_[0].panel, 0);
  EXPECT_TRUE(workspaces_[0].refresh);
  EXPECT_EQ(panel_->GetCurrentImage(), 2);
  EXPECT_EQ(panel_->GetCropPanel()->GetCurrentIndex(), 1) << "photo 3 is the second enabled";
  EXPECT_EQ(panel_->GetMatchPointsPanel()->GetLeftOrdinal(), 1);
}

TEST_F(SourcePanel, EachWorkspaceShowsItsViewAndItsTools) {
  AddPhotos(4, {1});
  Link(0, 2, 4);
  Open();
  // IsShown gives the window's own flag, so each tool is judged by itself, whatever its parents
  // do.
  const auto shown = [&](int id) { return panel_->FindWindow(id)->IsShown(); };
  EXPECT_TRUE(shown(Ids::kSort) && shown(Ids::kShift) && shown(Ids::kSizeSlider));
  EXPECT_FALSE(shown(Ids::kZoomBox) || shown(Ids::kAutoMatch));
  panel_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  // Drops the request from opening, so the later wait and status_.back() concern the press.
  status_.clear();
  Press(Ids::kMatchView);
  EXPECT_EQ(panel_->GetWorkspace(), 2);
  EXPECT_TRUE(panel_->GetMatchPointsPanel()->IsShown());
  EXPECT_FALSE(Thumbnails()->IsShown());
  EXPECT_EQ(Thumbnails()->GetCount(), 0) << "emptied while another workspace shows";
  EXPECT_TRUE(shown(Ids::kZoomBox) && shown(Ids::kAutoMatch));
  EXPECT_FALSE(shown(Ids::kSort) || shown(Ids::kSizeSlider));
  // One page for each enabled photo: four photos less the disabled one.
  EXPECT_EQ(panel_->GetMatchPointsPanel()->GetLeftStrip()->GetPageCount(), 3);
  ASSERT_TRUE(PumpUntil([&] { return !workspaces_.empty() && !status_.empty(); }));
  EXPECT_EQ(workspaces_.back().workspace, 2);
  EXPECT_TRUE(workspaces_.back().refresh);
  EXPECT_EQ(status_.back(), 0) << "the current photo";

  Press(Ids::kOriginalView);
  EXPECT_EQ(panel_->GetWorkspace(), 1);
  EXPECT_TRUE(panel_->GetCropPanel()->IsShown());
  EXPECT_FALSE(panel_->GetMatchPointsPanel()->IsShown());
  EXPECT_FALSE(shown(Ids::kAutoMatch));
  // Leaving the match view empties its strips, just as leaving the thumbnails emptied those.
  EXPECT_EQ(panel_->GetMatchPointsPanel()->GetLeftStrip()->GetPageCount(), 0);

  // Cleared so that the single entry counted next comes from ShowThumbnails alone.
  workspaces_.clear();
  // The false argument comes back as the event's Refresh flag. No event loop runs before the
  // check, so the change has to be sent during the call, and the thumbnails stay empty until
  // RefreshWorkspace.
  panel_->ShowThumbnails(false);
  ASSERT_EQ(workspaces_.size(), 1u) << "sent at once";
  EXPECT_EQ(workspaces_[0].workspace, 0);
  EXPECT_FALSE(workspaces_[0].refresh);
  EXPECT_TRUE(Thumbnails()->IsShown());
  EXPECT_EQ(Thumbnails()->GetCount(), 0) << "filled by the view's RefreshWorkspace";
  panel_->RefreshWorkspace();
  EXPECT_EQ(Thumbnails()->GetCount(), 4);

  // GetWorkspace derives its answer from the pressed button. Releasing the one that is down leaves
  // none, a state reported by an exception and not by a default workspace.
  Button(Ids::kThumbnailView)->SetValue(false);
  try {
    panel_->GetWorkspace();
    ADD_FAILURE() << "no workspace button pressed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "workspace error 1");
  }
}

struct ZoomCase {
  const char* name;
  const char* typed;
  const char* text;  // the box's text afterwards
  int percent;       // the crop view's zoom afterwards, 0 unchanged (fit)
};
// The typed number may carry one percent sign and is clamped to 3..800: "2" gives 3 and "1000%"
// gives 800. Text that is no such number stays in the box as typed, and the view keeps its fit.
const ZoomCase kZooms[] = {
    {"InRange", "37", "37%", 37},
    {"BelowTheLowest", "2", "3%", 3},
    {"Negative", "-10", "3%", 3},
    {"AboveTheHighest", "1000%", "800%", 800},
    {"Letters", "abc", "abc", 0},
    {"TwoPercentSigns", "150%%", "150%%", 0},
};
class ZoomBoxEnter : public SourcePanel, public ::testing::WithParamInterface<ZoomCase> {};
// The crop view starts in fit mode, which is what the cases with percent 0 rely on.
TEST_P(ZoomBoxEnter, ClampsAndApplies) {
  const ZoomCase& c = GetParam();
  AddPhotos(3, {1});
  Open();
  panel_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  Press(Ids::kOriginalView);
  ASSERT_EQ(panel_->GetWorkspace(), 1);
  VQ::Test::EnterText(ZoomBox(), c.typed);
  EXPECT_EQ(ZoomBox()->GetValue(), c.text);
  int percent = 0;
  // A true result means fit; percent is compared only when the result is false.
  const bool fit = panel_->GetCropPanel()->GetZoomPercent(percent);
  if (c.percent == 0) {
    EXPECT_TRUE(fit);
  } else {
    EXPECT_FALSE(fit);
    EXPECT_EQ(percent, c.percent);
  }
}
// GoogleTest allows only letters, digits and underscores in these names, and they must differ
// within the suite.
INSTANTIATE_TEST_SUITE_P(All, ZoomBoxEnter, ::testing::ValuesIn(kZooms),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SourcePanel, TheZoomBoxFollowsTheViewsAndDrivesTheMatchPanel) {
  AddPhotos(3, {1});
  Link(0, 2, 3);
  Open();
  panel_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  Press(Ids::kMatchView);
  // Items are chosen by position: 9 is 200 % and 0 is fit. The right view's zoom is a factor, so
  // 200 % reads 2.0 there.
  VQ::Test::SelectItem(ZoomBox(), 9);  // 200 %
  int percent = 0;
  EXPECT_FALSE(panel_->GetMatchPointsPanel()->GetZoom(percent));
  EXPECT_EQ(percent, 200);
  EXPECT_DOUBLE_EQ(panel_->GetMatchPointsPanel()->GetRightView()->GetZoom(), 2.0);
  VQ::Test::SelectItem(ZoomBox(), 0);
  EXPECT_TRUE(panel_->GetMatchPointsPanel()->GetZoom(percent));

  // Speaks for the crop panel while the match view is the one on show; the box follows all the
  // same, and at once, since the handlers run inside ProcessEvent.
  const auto zoom_notice = [this](int value) {
    vqCropPanelZoomEvent zoom;
    zoom.Zoom = value;
    zoom.SetEventObject(panel_->GetCropPanel());
    panel_->GetCropPanel()->GetEventHandler()->ProcessEvent(zoom);
  };
  zoom_notice(150);
  EXPECT_EQ(ZoomBox()->GetValue(), "150%");
  zoom_notice(37);
  EXPECT_EQ(ZoomBox()->GetValue(), "150%") << "no item of 37 %: the box stays";
  // -1 stands for fit and selects item 0.
  zoom_notice(-1);
  EXPECT_EQ(ZoomBox()->GetSelection(), 0);
  EXPECT_TRUE(view().EventsOf(vqEVT_CROP_PANEL_ZOOM).empty()) << "the panel takes them";

  // The match panel's own notice reaches the box through the panel.
  panel_->GetMatchPointsPanel()->GetLeftView()->SetZoom(4.0, true);
  // The factor 4.0 arrives as 400 %. The notice goes from the view by way of the match panel, so
  // the box is waited for.
  ASSERT_TRUE(PumpUntil([&] { return ZoomBox()->GetValue() == "400%"; }));
  panel_->Zoom(wxID_ZOOM_FIT);
  EXPECT_TRUE(panel_->GetMatchPointsPanel()->GetZoom(percent));
}

TEST_F(SourcePanel, TheSizeSliderRemakesEveryThumbnail) {
  AddPhotos(3, {1});
  Open();
  // The photos are 160 x 120, so the width is the side that meets the box and the bitmap becomes
  // exactly 80 wide.
  VQ::Test::DragSlider(panel_->GetSizeSlider(), 80);
  EXPECT_EQ(Thumbnails()->GetThumbnailImageSize(), wxSize(80, 80));
  for (int i = 0; i < 3; ++i) {
    auto* item = dynamic_cast<W::vqImageThumbnailItem*>(Thumbnails()->GetItem(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetBitmap().GetWidth(), 80) << i;
  }
  // The box grows to 250 while the bitmap stops at the 150 of the pool's thumbnail, so box size
  // and bitmap size differ from here on.
  VQ::Test::DragSlider(panel_->GetSizeSlider(), 250);
  EXPECT_EQ(Thumbnails()->GetThumbnailImageSize(), wxSize(250, 250));
  auto* item = dynamic_cast<W::vqImageThumbnailItem*>(Thumbnails()->GetItem(2));
  EXPECT_EQ(item->GetBitmap().GetWidth(), 150) << "the pool's thumbnail is never enlarged";
}

TEST_F(SourcePanel, BothViewsFollowTheOthersCurrentPhoto) {
  AddPhotos(4, {1});
  Open();
  // Despite its name the lambda handles the event at once. The number it sends is an ordinal in
  // the enabled list, here {0, 2, 3}.
  const auto post = [this](wxWindow* from, wxEventType type, int ordinal) {
    wxCommandEvent event(type, from->GetId());
    event.SetEventObject(from);
    event.SetInt(ordinal);
    from->GetEventHandler()->ProcessEvent(event);
  };
  // Ordinal 2 is project index 3; the crop view follows by the ordinal.
  post(panel_->GetMatchPointsPanel(), vqEVT_MATCH_PANEL_CURRENT_IMAGE, 2);
  EXPECT_EQ(panel_->GetCurrentImage(), 3);
  EXPECT_EQ(CropIndex(), 2);
  post(panel_->GetCropPanel(), vqEVT_CROP_IMAGE_SELECTED, 1);
  EXPECT_EQ(panel_->GetCurrentImage(), 2);
  EXPECT_EQ(panel_->GetMatchPointsPanel()->GetLeftOrdinal(), 1);
  // The ordinals end at 2, so 3 is ignored and the current photo stays.
  post(panel_->GetCropPanel(), vqEVT_CROP_IMAGE_SELECTED, 3);
  EXPECT_EQ(panel_->GetCurrentImage(), 2) << "no such ordinal";
  ASSERT_TRUE(PumpUntil([&] { return status_.size() >= 3; }));
  // status_[0] came from opening. The requests carry project indices, so ordinals 2 and 1 show up
  // as 3 and 2.
  EXPECT_EQ(status_[1], 3);
  EXPECT_EQ(status_[2], 2);
}

TEST_F(SourcePanel, ALanguageSwitchRelabelsThePanelAndItsMatchPanel) {
  const VQ::Test::TestLocales locales = VQ::Test::PrepareLocales({"fr_FR.UTF-8"});
  // A machine without the French locale skips the test, as the switch could not work there.
  if (!locales.ok) GTEST_SKIP() << locales.problem;
  const VQ::Test::UseLocales use(locales);
  VelquinApp::SetAppDir(VQ_APP_DIR);
  AddPhotos(3, {1});
  // Four match points give the match panel a report with enough points, whose French opening is
  // checked at the end.
  Link(0, 2, 4);
  Open();
  panel_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  Press(Ids::kMatchView);
  ASSERT_TRUE(VelquinApp::SelectLanguage(wxLANGUAGE_FRENCH_FRANCE));
  // SelectLanguage alone does not relabel existing windows; the notice makes the panel and its
  // match panel fetch their texts again.
  LanguageSubject::Instance()->Notify();
  const wxString report = panel_->GetMatchPointsPanel()->GetReport()->GetValue();
  // The language is released ahead of the checks, so a failing one cannot leave French behind. The
  // labels stay French, since no second notice is sent.
  VelquinApp::ReleaseLanguage();
  EXPECT_EQ(Button(Ids::kThumbnailView)->GetToolTipText(), "Vue des miniatures");
  EXPECT_EQ(Button(Ids::kAutoMatch)->GetToolTipText(), "Correspondance automatique");
  EXPECT_EQ(ZoomBox()->GetString(0), "Ajuster");
  EXPECT_EQ(ZoomBox()->GetSelection(), 0) << "the selection is restored";
  EXPECT_TRUE(report.StartsWith("Assez de points homologues !")) << report;
}

}  // namespace
