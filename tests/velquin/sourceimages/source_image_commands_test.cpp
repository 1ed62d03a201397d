// The photo commands of the thumbnail workspace and the refresh operations the stitch view
// calls after them, over photos of which one in the middle is disabled: enable and disable,
// the quarter turns with the exchange of the fields of view, the Shift button's rules, the
// sort, removal, the add command and the refusal outside the thumbnail workspace.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/velquin/sourceimages/source_images_fixtures.h"
#include "velquin/app/velquin_app.h"
#include "velquin/sourceimages/match_points_panel.h"
#include "velquin/sourceimages/source_images_ids.h"
#include "velquin/sourceimages/source_images_panel.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/model/thumbnail_positions.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace {

namespace W = VQ::Widgets;
namespace Ids = velquin::SourceImagesIds;
using Indices = std::vector<int32_t>;
using VQ::Test::ClickWithMouse;
using VQ::Test::Find;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;

// Photos, marks and fields of view are normally put into the model before Open(), which loads them
// into the thumbnails. The tests then click real buttons and compare three things: the events sent
// to the document, the model, and what the panel shows.
class Commands : public SourceImagesTest::ProjectTest {
 protected:
  SourceImagesPanel* Open() {
    panel_ = Host<SourceImagesPanel>();
    // Without this a click would still send its change, but no refresh call would reach the panel,
    // and the thumbnails would keep their old state.
    ActAsStitchView(panel_);
    panel_->RefreshWorkspace();
    PumpPending();
    // Drops what opening the panel recorded, so the tests count only the changes they cause
    // themselves.
    doc().ClearRecords();
    return panel_;
  }
  W::vqThumbnailCtrl* Thumbnails() { return panel_->GetThumbnails(); }
  W::wxCustomButton* Button(int id) { return Find<W::wxCustomButton>(panel_, id); }
  // The selection made by clicks: the first alone, the others with Control.
  void Select(const std::vector<int>& items) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      Thumbnails()->DoSelection(items[k], k == 0 ? 0 : W::vqTHUMB_KEY_CTRL);
    }
    // Compared in click order, because the first selected photo decides what Enable and Shift do.
    ASSERT_EQ(Thumbnails()->GetSelections(), items);
  }
  void ClearSelection() {
    // Walks its own copy, since each call in the loop changes the selection.
    const std::vector<int> selected = Thumbnails()->GetSelections();
    for (int i : selected) Thumbnails()->SelectItem(i, false);
  }
  // The change events in arrival order, by type.
  std::vector<wxEventType> ChangeTypes() const {
    std::vector<wxEventType> types;
    for (const auto& c : doc().changes) types.push_back(c.event->GetEventType());
    return types;
  }
  void SetFovs(double hfov, double vfov) {
    doc().model.SetImageHFov(hfov);
    doc().model.SetImageVFov(vfov);
  }

  // Null until Open() has run. The helpers use it unchecked.
  SourceImagesPanel* panel_ = nullptr;
};

struct EnableCase {
  const char* name;
  std::vector<int> selection;
  // The flag expected in the event, which goes for the whole selection whatever each photo's own
  // state was.
  bool enable;
};
const EnableCase kEnables[] = {
    {"FirstSelectedDisabledEnablesAll", {1, 0, 3}, true},
    {"FirstSelectedEnabledDisablesAll", {0, 1, 3}, false},
    {"NothingSelectedEnablesNothing", {}, true},
};
// Commands already brings the test base class, so only the parameter interface is added.
// TestWithParam would bring that base in a second time.
class EnableButton : public Commands, public ::testing::WithParamInterface<EnableCase> {};
TEST_P(EnableButton, SendsTheWholeSelectionAndTheMarksFollow) {
  const EnableCase& c = GetParam();
  AddPhotos(4, {1});
  Open();
  // Opening may leave a photo selected, and the row without a selection needs none.
  ClearSelection();
  Select(c.selection);
  ClickWithMouse(Button(Ids::kEnable));
  const auto sent = doc().ChangesOf(vqEVT_ENABLE_IMAGE);
  // Must stop the test on failure, as sent[0] is read next.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].sender, panel_);
  EXPECT_EQ(sent[0].As<vqEnableImageEvent>()->Indices,
            Indices(c.selection.begin(), c.selection.end()));
  EXPECT_EQ(sent[0].As<vqEnableImageEvent>()->Enable, c.enable);
  std::vector<int> enabled;
  // The thumbnail marks, the model and the enabled list have to agree. For {1, 0, 3} all four
  // photos end up enabled, for {0, 1, 3} only photo 2.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Thumbnails()->IsItemEnabled(i), doc().model.GetImageAt(i).Enable) << i;
    if (doc().model.GetImageAt(i).Enable) enabled.push_back(i);
  }
  EXPECT_EQ(panel_->GetEnabledIndices(), enabled);
  // The disable look while the first selected photo is enabled.
  EXPECT_EQ(Button(Ids::kEnable)->GetToolTipText(),
            !c.selection.empty() && c.enable ? "Disable image" : "Enable image");
}
INSTANTIATE_TEST_SUITE_P(All, EnableButton, ::testing::ValuesIn(kEnables),
                         [](const auto& i) { return std::string(i.param.name); });

// Photo 0 is the first enabled one, and it triggers the exchange even though it was selected
// second.
TEST_F(Commands, TurningTheFirstEnabledPhotoExchangesTheFieldsOfView) {
  AddPhotos(4, {1});
  SetFovs(50, 40);
  Open();
  Select({2, 0});
  ClickWithMouse(Button(Ids::kRotateCw));
  ASSERT_EQ(ChangeTypes(), (std::vector<wxEventType>{vqEVT_CW_IMAGE, vqEVT_SET_IMAGE_H_FOV,
                                                     vqEVT_SET_IMAGE_V_FOV}));
  EXPECT_EQ(doc().changes[0].As<vqCWImageEvent>()->Indices, (Indices{2, 0}));
  // Both angles come from the state before the turn. If the second event read the model after the
  // first had been applied, it would send 40 again instead of 50.
  EXPECT_DOUBLE_EQ(doc().changes[1].As<vqSetImageHFovEvent>()->Degrees, 40);
  EXPECT_DOUBLE_EQ(doc().changes[2].As<vqSetImageVFovEvent>()->Degrees, 50);
  // Photo 3 was not turned but gets the new angles too, so the exchange is not limited to the
  // selection.
  EXPECT_DOUBLE_EQ(doc().model.GetImageAt(3).Info.HFov, 40);
  EXPECT_DOUBLE_EQ(doc().model.GetImageAt(3).Info.VFov, 50);
  // The turned photos' thumbnails stand upright now.
  for (int i : {0, 2}) {
    const auto* item = dynamic_cast<W::vqImageThumbnailItem*>(Thumbnails()->GetItem(i));
    ASSERT_NE(item, nullptr);
    EXPECT_LT(item->GetBitmap().GetWidth(), item->GetBitmap().GetHeight()) << i;
  }
  // Control for the loop above: the unselected photo keeps its landscape shape, so the upright
  // ones owe theirs to the turn.
  const auto* still = dynamic_cast<W::vqImageThumbnailItem*>(Thumbnails()->GetItem(3));
  EXPECT_GT(still->GetBitmap().GetWidth(), still->GetBitmap().GetHeight());

  doc().ClearRecords();
  ClearSelection();
  // Photo 3 is enabled but not the first, and photo 1 is disabled, so only the turn itself may be
  // sent.
  Select({3, 1});
  ClickWithMouse(Button(Ids::kRotateCcw));
  EXPECT_EQ(ChangeTypes(), std::vector<wxEventType>{vqEVT_CCW_IMAGE})
      << "without the first enabled photo the fields of view stay";
}

// Runs the button rule through real clicks on thumbnails, with the panel's own list of enabled
// photos behind it.
struct ShiftCase {
  const char* name;
  std::vector<int> selection;
  int shifted;  // the photo carrying the mark, -1 none
  bool enabled;
  const char* tooltip;  // the look, when enabled
};
// Photos 0 to 3, photo 1 disabled: 0 is the first enabled photo.
const ShiftCase kShifts[] = {
    {"TheFirstEnabledPhoto", {0}, -1, false, ""},
    {"TwoPhotos", {2, 3}, -1, false, ""},
    {"ADisabledPhoto", {1}, -1, false, ""},
    {"AnotherPhotoShifted", {3}, 2, false, ""},
    {"TheShiftedPhoto", {2}, 2, true, "UnShift image"},
    {"NoPhotoShifted", {3}, -1, true, "Shift image"},
};
class ShiftButton : public Commands, public ::testing::WithParamInterface<ShiftCase> {};
TEST_P(ShiftButton, FollowsTheSelection) {
  const ShiftCase& c = GetParam();
  AddPhotos(4, {1});
  // Set before Open(), so the panel meets the mark while loading.
  if (c.shifted >= 0) doc().model.SetShiftImages({c.shifted}, true);
  Open();
  ClearSelection();
  Select(c.selection);
  EXPECT_EQ(Button(Ids::kShift)->IsEnabled(), c.enabled);
  // A disabled button keeps the look it had before, so its tooltip says nothing about the rule.
  if (c.enabled) {
    EXPECT_EQ(Button(Ids::kShift)->GetToolTipText(), c.tooltip);
  }
}
INSTANTIATE_TEST_SUITE_P(All, ShiftButton, ::testing::ValuesIn(kShifts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Commands, ShiftingMarksThePhotoAndRefusesDisabledOnes) {
  AddPhotos(4, {1});
  Open();
  // Photo 2 is enabled, not the first enabled one, and no other photo is marked, so the button
  // accepts the click.
  Select({2});
  ClickWithMouse(Button(Ids::kShift));
  const auto sent = doc().ChangesOf(vqEVT_SET_SHIFT_IMAGE);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].As<vqSetShiftImageEvent>()->Indices, Indices{2});
  EXPECT_TRUE(sent[0].As<vqSetShiftImageEvent>()->Shift);
  EXPECT_TRUE(Thumbnails()->IsMarked(2));
  EXPECT_EQ(Button(Ids::kShift)->GetToolTipText(), "UnShift image");
  EXPECT_EQ(Button(Ids::kShift)->GetBitmapLabel().GetWidth(), 16);

  doc().ClearRecords();
  ClearSelection();
  Select({3, 1});
  Button(Ids::kShift)->Enable();  // the rule keeps it off for two photos; the command refuses too
  ClickWithMouse(Button(Ids::kShift));
  // The whole selection is refused: photo 3 is enabled, but it is not sent without photo 1 either.
  EXPECT_TRUE(doc().ChangesOf(vqEVT_SET_SHIFT_IMAGE).empty());
  const auto messages = prompts().Of("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Disabled images existed in selected images");
  EXPECT_EQ(messages[0].caption, VelquinApp::GetAppTitle());
  EXPECT_EQ(messages[0].style, wxOK | wxCENTRE);
}

// The first enabled photo cannot carry the mark. Descending order moves photo 3 to index 0, which
// makes it the first enabled one, so the panel has to take its mark away.
TEST_F(Commands, ASortThatBringsTheShiftedPhotoFirstClearsItsMark) {
  AddPhotos(4, {1});
  doc().model.SetShiftImages({3}, true);
  Open();
  // The test relies on starting from name ascending, so that the descending item really changes
  // the mode.
  ASSERT_EQ(Thumbnails()->GetSortOrder(), 1);
  wxCommandEvent descending(wxEVT_MENU, Ids::kSortDescending);
  // Handled before the call returns, so the results can be read without pumping events.
  panel_->GetEventHandler()->ProcessEvent(descending);
  EXPECT_EQ(Thumbnails()->GetSortOrder(), 2);
  const auto sorted = doc().ChangesOf(vqEVT_SORT_IMAGE);
  ASSERT_EQ(sorted.size(), 1u);
  std::vector<wxString> order;
  for (int i : {3, 2, 1, 0}) order.push_back(wxString::FromUTF8(PathOf(i)));
  EXPECT_EQ(sorted[0].As<vqSortImageEvent>()->FileNames, order);
  EXPECT_EQ(doc().model.GetImageAt(0).FileName, PathOf(3));
  // The disabled photo moved from index 1 to index 2, and the enabled list has to follow the new
  // order.
  EXPECT_EQ(panel_->GetEnabledIndices(), (std::vector<int>{0, 1, 3}));
  // SyncShiftImage after the sort.
  const auto cleared = doc().ChangesOf(vqEVT_SET_SHIFT_IMAGE);
  ASSERT_EQ(cleared.size(), 1u);
  // The index is the one after the sort. The old index 3 would now name another photo.
  EXPECT_EQ(cleared[0].As<vqSetShiftImageEvent>()->Indices, Indices{0});
  EXPECT_FALSE(cleared[0].As<vqSetShiftImageEvent>()->Shift);
  EXPECT_FALSE(doc().model.GetImageAt(0).Shift);
  EXPECT_FALSE(Thumbnails()->IsMarked(0));

  // By Date keeps the direction.
  wxCommandEvent by_date(wxEVT_MENU, Ids::kSortByDate);
  panel_->GetEventHandler()->ProcessEvent(by_date);
  // From mode 2, name descending, to 12, date descending.
  EXPECT_EQ(Thumbnails()->GetSortOrder(), 12);
}

// Photo 3 moves from ordinal 2 to ordinal 3 while its index stays the same. The mark belongs to
// the photo, and photo 0 is still the first enabled one, so nothing has to be cleared.
TEST_F(Commands, EnablingAPhotoBeforeTheShiftedOneKeepsTheMark) {
  AddPhotos(4, {1});
  doc().model.SetShiftImages({3}, true);
  Open();
  Select({1});
  ClickWithMouse(Button(Ids::kEnable));
  EXPECT_TRUE(doc().model.GetImageAt(3).Shift);
  EXPECT_TRUE(doc().ChangesOf(vqEVT_SET_SHIFT_IMAGE).empty());
  EXPECT_EQ(panel_->GetEnabledIndices(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Commands, RemovingADisabledPhotoLowersTheLaterEnabledIndices) {
  AddPhotos(4, {1});
  Open();
  ClearSelection();
  Select({1});
  ClickWithMouse(Button(Ids::kRemove));
  const auto removed = doc().ChangesOf(vqEVT_DEL_IMAGE);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].As<vqDelImageEvent>()->Indices, Indices{1});
  EXPECT_EQ(Thumbnails()->GetCount(), 3);
  // The list was {0, 2, 3}. Index 1 was not in it, but the photos behind it still move down by
  // one.
  EXPECT_EQ(panel_->GetEnabledIndices(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Thumbnails()->GetSelections(), std::vector<int>{0}) << "the first when none is left";
  EXPECT_EQ(Thumbnails()->GetItem(1)->GetPath(), wxString::FromUTF8(PathOf(2)));
  // The selection fell back to photo 0, which is enabled, so the button has to change to the
  // disable look.
  EXPECT_EQ(Button(Ids::kEnable)->GetToolTipText(), "Disable image");
}

TEST_F(Commands, PhotosAddedOneByOneAreListedAndTheFirstIsSelected) {
  // Opened with no photos yet, so the thumbnails come from the AddImage calls below and not from
  // loading the workspace.
  Open();
  std::vector<int> status;
  panel_->Bind(vqEVT_UPDATE_IMAGE_STATUS_BAR, [&](vqUpdateImageStatusBarEvent& e) {
    status.push_back(e.Index);
    // Lets the event go on to other handlers, so watching it does not change what the panel does.
    e.Skip();
  });
  const auto paths = AddPhotos(3, {1});
  panel_->AddImage(wxString::FromUTF8(paths[0]));
  EXPECT_EQ(Thumbnails()->GetSelections(), std::vector<int>{0});
  panel_->AddImage(wxString::FromUTF8(paths[1]));
  panel_->AddImage(wxString::FromUTF8(paths[2]));
  // This path was never added to the project, so the count below stays at 3.
  panel_->AddImage(wxString::FromUTF8(photos.file("unknown.png")));
  EXPECT_EQ(Thumbnails()->GetCount(), 3);
  EXPECT_FALSE(Thumbnails()->IsItemEnabled(1));
  EXPECT_EQ(panel_->GetEnabledIndices(), (std::vector<int>{0, 2}));
  EXPECT_EQ(Thumbnails()->GetSelections(), std::vector<int>{0});
  ASSERT_TRUE(PumpUntil([&] { return !status.empty(); }));
  // One update for photo 0: the later additions neither move the selection nor report again.
  EXPECT_EQ(status, std::vector<int>{0});
}

TEST_F(Commands, AddPostsTheImportCommandToTheMainFrame) {
  Open();
  // The command goes to the application's top window, so the test makes sense only if that is the
  // frame it listens on.
  ASSERT_EQ(wxTheApp->GetTopWindow(), frame());
  int received = 0;
  const auto count = [&](wxCommandEvent&) { ++received; };
  frame()->Bind(wxEVT_MENU, count, velquin::kCmdOpenImages);
  ClickWithMouse(Button(Ids::kAdd));
  EXPECT_EQ(received, 0) << "posted, not sent";
  EXPECT_TRUE(PumpUntil([&] { return received == 1; }));
  // The handler refers to a local variable and must be gone before the test ends. Unbind needs the
  // very same function object, which is why the lambda has a name.
  frame()->Unbind(wxEVT_MENU, count, velquin::kCmdOpenImages);
}

TEST_F(Commands, TheAutoMatchSwitchSetsTheMatchPanel) {
  AddPhotos(2);
  Open();
  EXPECT_FALSE(panel_->GetMatchPointsPanel()->GetAutoMatch()) << "the switch starts off";
  ClickWithMouse(Button(Ids::kAutoMatch));
  EXPECT_TRUE(panel_->GetMatchPointsPanel()->GetAutoMatch());
  // The tooltip names what the next click will do, so it reads "Disable auto match" while the
  // switch is on.
  EXPECT_EQ(Button(Ids::kAutoMatch)->GetToolTipText(), "Disable auto match");
  ClickWithMouse(Button(Ids::kAutoMatch));
  EXPECT_FALSE(panel_->GetMatchPointsPanel()->GetAutoMatch());
  EXPECT_EQ(Button(Ids::kAutoMatch)->GetToolTipText(), "Auto match");
}

struct RefusalCase {
  const char* name;
  // Calls the refresh method directly, as the stitch view would, without a button or an event in
  // between.
  std::function<void(SourceImagesPanel&)> call;
  const char* message;
};
const RefusalCase kRefusals[] = {
    {"Add", [](SourceImagesPanel& p) { p.AddImage("x"); },
     "workspace is not thumbnail, add image error"},
    {"Delete", [](SourceImagesPanel& p) { p.DeleteImages({0}); },
     "workspace is not thumnail, del image error"},
    {"Rotate", [](SourceImagesPanel& p) { p.RotateImages({0}); },
     "workspace is not thumnail, rotate image error"},
    {"Enable", [](SourceImagesPanel& p) { p.EnableImages({0}); },
     "workspace is not thumnail, enable/disable image error"},
    {"Shift", [](SourceImagesPanel& p) { p.SetShiftImages({0}); },
     "workspace is not thumnail, set shifted image error"},
    {"Sort", [](SourceImagesPanel& p) { p.SortImages(); },
     "workspace is not thumnail, sort image error"},
};
class Refusal : public Commands, public ::testing::WithParamInterface<RefusalCase> {};
TEST_P(Refusal, OutsideTheThumbnailsEachRefreshThrowsItsText) {
  AddPhotos(3, {1});
  doc().model.SetShiftImages({2}, true);
  Open();
  // Brings button states that depend on update handlers up to date in the whole window tree before
  // the click.
  panel_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  VQ::Test::SendMouse(Button(Ids::kMatchView), wxEVT_LEFT_DOWN, wxPoint(2, 2), true);
  // The refusals apply only outside the thumbnails, so a view that did not switch would make the
  // rest meaningless.
  ASSERT_EQ(panel_->GetWorkspace(), 2);
  // Switching the view leaves records of its own, which would spoil the check that nothing was
  // touched.
  doc().ClearRecords();
  try {
    GetParam().call(*panel_);
    ADD_FAILURE() << "accepted in workspace 2";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
  EXPECT_EQ(Thumbnails()->GetCount(), 0);
  // The enabled list survives the switch although the thumbnails are gone, and the refused call
  // must not alter it.
  EXPECT_EQ(panel_->GetEnabledIndices(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(doc().changes.empty());
  // Even reading from the document counts, so the workspace check has to come before any query.
  EXPECT_TRUE(doc().queries.empty()) << "nothing touched";
}
INSTANTIATE_TEST_SUITE_P(All, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
