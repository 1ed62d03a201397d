// The match-point panel in the fake document's frame, over four photos of which the second is
// disabled: the tab strips by ordinal with the photos' numbers, picking with the estimate and
// adding a pair, selecting, moving and deleting points in the views and in the table, typed
// coordinates, the zoom coupling and the choice of the right photo.
#include "velquin/sourceimages/match_points_panel.h"

#include <gtest/gtest.h>
#include <wx/grid.h>

#include <vector>

#include "tests/velquin/sourceimages/source_images_fixtures.h"
#include "velquin/sourceimages/source_images_ids.h"
#include "vqwidgets/imageview/scrolled_image_ctrl.h"
#include "vqwidgets/notebook/notebook_bar.h"
#include "vqwidgets/notebook/tab_container.h"

namespace {

namespace W = VQ::Widgets;
namespace Ids = velquin::MatchPointsIds;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;

// Drives the panel through its strips, views and table, then checks what it sent to the document
// and what it shows afterwards. Notices about the current image are caught at the frame and
// collected in current_.
class MatchPanel : public SourceImagesTest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    frame()->Bind(vqEVT_MATCH_PANEL_CURRENT_IMAGE, &MatchPanel::OnCurrent, this);
  }
  void TearDown() override {
    // Unbind needs the same event, method and object as Bind, and runs before the base class tears
    // down its part, so the frame keeps no pointer to this fixture.
    frame()->Unbind(vqEVT_MATCH_PANEL_CURRENT_IMAGE, &MatchPanel::OnCurrent, this);
    ProjectTest::TearDown();
  }
  // Photos numbered 1 to 4, the second disabled; 1 and 3 share five points, 3 and 4 four.
  void AddFour() {
    // Three numberings meet in these tests. AddPhotos and Link take zero-based photo indices, tabs
    // count enabled photos only, and captions are index + 1. With index 1 disabled, ordinals 0, 1,
    // 2 stand for indices 0, 2, 3 and captions 1, 3, 4.
    AddPhotos(4, {1});
    Link(0, 2, 5);
    Link(2, 3, 4);
  }
  // Call it after the photos and links are in the document. The pump comes before the clearing so
  // that events posted while loading are not counted as results of the test's own actions.
  MatchPointsPanel* Open() {
    panel_ = Host<MatchPointsPanel>();
    panel_->RefreshImageList(true);
    PumpPending();
    doc().ClearRecords();
    view().events.clear();
    current_.clear();
    return panel_;
  }
  W::ScrolledImageCtrl* Left() { return panel_->GetLeftView(); }
  W::ScrolledImageCtrl* Right() { return panel_->GetRightView(); }
  wxGrid* Table() { return panel_->GetPointTable(); }
  static wxString Caption(vqNotebookBar* strip, int tab) {
    return strip->GetTabContainer()->GetPageText(tab);
  }
  // A click on free image area at image pixel (x, y), as the mouse makes it.
  static void ClickAt(W::ScrolledImageCtrl* view, double x, double y) {
    const W::ViewPoint c = view->model().Geometry().ImageToClient(x, y);
    // Cut to whole client pixels, so the picked image point can differ slightly from x, y. Tests
    // read the point back from the view or allow a tolerance.
    const wxPoint at(static_cast<int>(c.x), static_cast<int>(c.y));
    // Press and release at the same place, so the view sees a click and not a drag.
    SendMouse(view, wxEVT_LEFT_DOWN, at, true);
    SendMouse(view, wxEVT_LEFT_UP, at, false);
  }
  // Delivers a view's point event without mouse work. It is taken by value because ProcessEvent
  // needs an object it may modify.
  static void Send(W::ScrolledImageCtrl* view, W::vqPointEvent event) {
    view->GetEventHandler()->ProcessEvent(event);
  }
  void TypeCell(int row, int col, const wxString& text) {
    // SetCellValue raises no event by itself, so the change that a user's edit would report is
    // sent by hand afterwards.
    Table()->SetCellValue(row, col, text);
    wxGridEvent changed(Table()->GetId(), wxEVT_GRID_CELL_CHANGED, Table(), row, col);
    Table()->GetEventHandler()->ProcessEvent(changed);
  }
  void OnCurrent(wxCommandEvent& event) {
    EXPECT_EQ(event.GetEventObject(), panel_);
    current_.push_back(event.GetInt());
  }

  MatchPointsPanel* panel_ = nullptr;
  std::vector<int> current_;
};

// Checks the step from tab ordinals to photo indices: the document must receive indices, while the
// current-image notice carries the ordinal.
TEST_F(MatchPanel, TabsAreOrdinalsCaptionedWithThePhotosNumbersAndEventsCarryIndices) {
  AddFour();
  Open();
  for (vqNotebookBar* strip : {panel_->GetLeftStrip(), panel_->GetRightStrip()}) {
    ASSERT_EQ(strip->GetPageCount(), 3);
    EXPECT_EQ(Caption(strip, 0), "1");
    EXPECT_EQ(Caption(strip, 1), "3");
    EXPECT_EQ(Caption(strip, 2), "4");
  }
  EXPECT_EQ(panel_->GetLeftStrip()->GetSelection(), 0);
  EXPECT_EQ(panel_->GetRightStrip()->GetSelection(), 1) << "the first photo linked to 1 is 3";
  EXPECT_EQ(Table()->GetNumberRows(), 5);

  // The tabs captioned 3 and 4.
  panel_->GetLeftStrip()->SetSelection(1);
  // Set after the left tab, because a new left photo makes the panel choose the right one again:
  // for photo 3 that is photo 1, the first linked. In the other order this choice would be lost.
  panel_->GetRightStrip()->SetSelection(2);
  ASSERT_EQ(Table()->GetNumberRows(), 4) << "the pair of 3 and 4";
  EXPECT_EQ(Table()->GetRowLabelValue(3), "P4");
  EXPECT_EQ(Table()->GetCellValue(0, 0), "20, 30");
  EXPECT_EQ(Table()->GetCellValue(0, 1), "5, 30");
  EXPECT_EQ(Left()->GetPoints().size(), 4u);
  Send(Left(), W::vqPointEvent::Delete(Left(), 1));
  const auto deleted = doc().ChangesOf(vqEVT_DEL_MATCH_POINT);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].sender, panel_);
  // Index 2 for the tab at ordinal 1, and below it index 3 for ordinal 2; sending ordinals would
  // delete from the wrong pair.
  EXPECT_EQ(deleted[0].As<vqDelMatchPointEvent>()->Left, 2);
  EXPECT_EQ(deleted[0].As<vqDelMatchPointEvent>()->Right, 3);
  EXPECT_EQ(deleted[0].As<vqDelMatchPointEvent>()->Points, std::vector<int32_t>{1});
  EXPECT_EQ(Table()->GetNumberRows(), 3) << "refreshed from the document";
  // The notice is posted, so current_ stays empty until the event loop has run.
  PumpUntil([&] { return !current_.empty(); });
  EXPECT_EQ(current_, std::vector<int>{1}) << "the new left photo's ordinal, posted";
  EXPECT_EQ(panel_->GetLeftOrdinal(), 1);
}

// The first click picks one side and has the other estimated; the estimate is only a proposal. A
// pair reaches the document with the click on the second view.
TEST_F(MatchPanel, APickWithAutoMatchIsEstimatedAndTheSecondClickAddsOnePair) {
  AddFour();
  Open();
  ASSERT_TRUE(panel_->GetAutoMatch()) << "on at start";
  ClickAt(Left(), 100, 60);
  ASSERT_EQ(doc().QueryCount(vqEVT_ESTIMATE_POINT), 1u);
  // Read back instead of using 100 and 60, since ClickAt rounds to client pixels.
  const wxRealPoint picked = Left()->GetCurrentPoint();
  // The pair's points lie 15 pixels further left on the right photo.
  EXPECT_NEAR(Right()->GetCurrentPoint().x, picked.x - 15, 1e-9);
  EXPECT_NEAR(Right()->GetCurrentPoint().y, picked.y, 1e-9);
  EXPECT_TRUE(doc().ChangesOf(vqEVT_ADD_MATCH_POINT).empty());

  // Deliberately off the estimate, which lies near 85, 60. The clicked point must win: the
  // tolerance of 1.5 around 90 rules out 85.
  ClickAt(Right(), 90, 62);
  EXPECT_EQ(doc().QueryCount(vqEVT_ESTIMATE_POINT), 1u) << "the left side was picked already";
  const auto added = doc().ChangesOf(vqEVT_ADD_MATCH_POINT);
  ASSERT_EQ(added.size(), 1u);
  const auto* add = added[0].As<vqAddMatchPointEvent>();
  EXPECT_EQ(add->Left, 0);
  EXPECT_EQ(add->Right, 2);
  EXPECT_DOUBLE_EQ(add->Left_X, picked.x);
  EXPECT_DOUBLE_EQ(add->Right_X, Right()->GetCurrentPoint().x);
  EXPECT_NEAR(add->Right_X, 90, 1.5);
  ASSERT_EQ(Table()->GetNumberRows(), 6);
  EXPECT_EQ(Table()->GetRowLabelValue(5), "P6");
  EXPECT_EQ(Table()->GetCellValue(5, 2), "0.00");
  EXPECT_TRUE(Table()->IsReadOnly(5, 2));
  // One entry of value 5, not the rows 1 and 5: the constructor takes a count and a value.
  EXPECT_EQ(Table()->GetSelectedRows(), wxArrayInt(1, 5)) << "the new row alone";
  EXPECT_EQ(Left()->GetPoints().size(), 6u);
  EXPECT_EQ(Right()->GetPoints().size(), 6u);
  EXPECT_EQ(Left()->GetPoints().back().set, 1);

  // Rebuilds the table from the document. The distance turns from 0.00 into 0.00000, which shows
  // that the handler had appended its row itself.
  panel_->RefreshPointTable();
  ASSERT_EQ(Table()->GetNumberRows(), 6);
  EXPECT_EQ(Table()->GetCellValue(5, 2), "0.00000");
}

// Starts on the right, so either side may be picked first; the second click still completes
// exactly one pair.
TEST_F(MatchPanel, WithoutAutoMatchNothingIsEstimated) {
  AddFour();
  Open();
  panel_->SetAutoMatch(false);
  ClickAt(Right(), 50, 50);
  ClickAt(Left(), 70, 40);
  EXPECT_EQ(doc().QueryCount(vqEVT_ESTIMATE_POINT), 0u);
  EXPECT_EQ(doc().ChangesOf(vqEVT_ADD_MATCH_POINT).size(), 1u);
}

TEST_F(MatchPanel, RowsAboveTenAreRed) {
  AddPhotos(2);
  MatchPoint ten, above;
  ten.Left_X = ten.Left_Y = ten.Right_X = ten.Right_Y = 10;
  ten.Dist = 10.0f;
  above = ten;
  // Just over the limit, yet still a different float from 10, where neighbouring values are about
  // 0.000001 apart. It shows that exactly 10 stays black.
  above.Dist = 10.00001f;
  // Stored before Open so that the panel's first load already reads these two points.
  ASSERT_TRUE(doc().model.SetMatchPoints(PathOf(0), PathOf(1), {ten, above}));
  Open();
  ASSERT_EQ(Table()->GetNumberRows(), 2);
  EXPECT_EQ(Table()->GetCellValue(0, 2), "10.00000");
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(Table()->GetCellTextColour(0, col), *wxBLACK) << col;
    EXPECT_EQ(Table()->GetCellTextColour(1, col), wxColour(255, 0, 0)) << col;
  }
}

TEST_F(MatchPanel, TheDeleteButtonSendsEverySelectedRowInOneEvent) {
  AddFour();
  // Replaces the five points from AddFour instead of adding to them, hence 7 rows and not 12.
  Link(0, 2, 7);
  Open();
  ASSERT_EQ(Table()->GetNumberRows(), 7);
  // False drops the earlier selection, such as the row a refresh selects; true on the next line
  // adds row 5 to row 2.
  Table()->SelectRow(2, false);
  Table()->SelectRow(5, true);
  VQ::Test::ClickWithMouse(VQ::Test::Find<wxWindow>(panel_, Ids::kDeletePoints));
  const auto deleted = doc().ChangesOf(vqEVT_DEL_MATCH_POINT);
  ASSERT_EQ(deleted.size(), 1u);
  // Both indices count from the same state of the list. Sent one by one, removing 2 would turn the
  // old 5 into 4 and the second event would hit the wrong point.
  EXPECT_EQ(deleted[0].As<vqDelMatchPointEvent>()->Points, (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(deleted[0].As<vqDelMatchPointEvent>()->Left, 0);
  EXPECT_EQ(deleted[0].As<vqDelMatchPointEvent>()->Right, 2);
  EXPECT_EQ(Table()->GetNumberRows(), 5);
  // Without a selection nothing is sent.
  Table()->ClearSelection();
  VQ::Test::ClickWithMouse(VQ::Test::Find<wxWindow>(panel_, Ids::kDeletePoints));
  EXPECT_EQ(doc().ChangesOf(vqEVT_DEL_MATCH_POINT).size(), 1u);
}

// An edit of one cell makes the panel read both cells of the row and send both sides in one event,
// so each cell must hold exactly two numbers.
TEST_F(MatchPanel, TypedCellsMoveBothSidesOnlyWithTwoNumbersInEach) {
  AddFour();
  Open();
  ASSERT_EQ(Table()->GetCellValue(1, 1), "15, 35");
  Table()->SelectRow(1, false);
  TypeCell(1, 0, "12, 34");
  const auto moved = doc().ChangesOf(vqEVT_MOD_MATCH_POINT);
  ASSERT_EQ(moved.size(), 1u);
  const auto* mod = moved[0].As<vqModMatchPointEvent>();
  EXPECT_EQ(mod->PointIndex, 1);
  EXPECT_TRUE(mod->SetLeft);
  EXPECT_TRUE(mod->SetRight);
  EXPECT_EQ(mod->Left_X, 12);
  EXPECT_EQ(mod->Left_Y, 34);
  // The right side was not edited; its 15, 35 comes from the neighbouring cell.
  EXPECT_EQ(mod->Right_X, 15);
  EXPECT_EQ(mod->Right_Y, 35);
  EXPECT_EQ(Left()->GetPoints()[1].x, 12) << "the selected point moved";
  EXPECT_EQ(Left()->GetPoints()[1].y, 34);
  // One number here and three in the next call: neither edit sends anything, so the count stays at
  // 1 from the valid edit.
  TypeCell(1, 0, "12");
  TypeCell(1, 1, "7, 8, 9");
  EXPECT_EQ(doc().ChangesOf(vqEVT_MOD_MATCH_POINT).size(), 1u);
  EXPECT_EQ(Table()->GetCellValue(1, 0), "12") << "the text stays until the next refresh";
}

TEST_F(MatchPanel, ViewsAndTableSelectTogetherAndMovesAreSent) {
  AddFour();
  Open();
  EXPECT_EQ(Left()->GetSelectedIndex(), 0) << "row 0 selected by the refresh";
  Table()->SelectRow(3, false);
  EXPECT_EQ(Left()->GetSelectedIndex(), 3);
  EXPECT_EQ(Right()->GetSelectedIndex(), 3);
  // A deselection (also told since 3.2) moves nothing.
  Table()->ClearSelection();
  EXPECT_EQ(Left()->GetSelectedIndex(), 3);

  // An event with an index alone selects; with a point added, as further down, it moves. Selecting
  // in one view has to carry over to the table and the other view.
  Send(Right(), W::vqPointEvent(Right(), 2));
  EXPECT_EQ(Table()->GetSelectedRows(), wxArrayInt(1, 2));
  EXPECT_EQ(Left()->GetSelectedIndex(), 2);

  Send(Left(), W::vqPointEvent(Left(), 2, wxRealPoint(44, 45)));
  Send(Right(), W::vqPointEvent(Right(), 2, wxRealPoint(11, 12)));
  const auto moved = doc().ChangesOf(vqEVT_MOD_MATCH_POINT);
  ASSERT_EQ(moved.size(), 2u);
  const auto* left = moved[0].As<vqModMatchPointEvent>();
  EXPECT_TRUE(left->SetLeft);
  // A move in a view sets only its own side. The other side's coordinates stay 0 and mean nothing,
  // so a receiver has to test SetLeft and SetRight before using them.
  EXPECT_FALSE(left->SetRight);
  EXPECT_EQ(left->PointIndex, 2);
  EXPECT_EQ(left->Left_X, 44);
  EXPECT_EQ(left->Right_X, 0);
  const auto* right = moved[1].As<vqModMatchPointEvent>();
  EXPECT_FALSE(right->SetLeft);
  EXPECT_TRUE(right->SetRight);
  EXPECT_EQ(right->Right_Y, 12);
  EXPECT_EQ(Table()->GetCellValue(2, 0), "44, 45");
  EXPECT_EQ(Table()->GetCellValue(2, 1), "11, 12");
  EXPECT_EQ(Table()->GetCellValue(2, 2), "1.00000") << "the distance stays";
}

// Each view's zoom is passed on to the other. The risk is an echo, where the following view
// reports its change in turn, so the notices are counted after a wait.
TEST_F(MatchPanel, ZoomFollowsTheOtherViewWithoutASecondNotice) {
  AddFour();
  Open();
  // A condition that never holds lets PumpUntil run to its time limit, which delivers whatever is
  // still posted.
  PumpUntil([] { return false; }, 50);  // the loads' own notices
  view().events.clear();
  Left()->SetZoom(2.0, true);
  ASSERT_TRUE(PumpUntil([&] { return Right()->GetZoom() == 2.0; }));
  // The right view has followed by now; the extra wait gives an echo time to arrive, without which
  // a count of 1 would prove little.
  PumpUntil([] { return false; }, 100);
  auto zooms = view().EventsOf(vqEVT_CROP_PANEL_ZOOM);
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_EQ(zooms[0].As<vqCropPanelZoomEvent>()->Zoom, 200);
  EXPECT_EQ(zooms[0].sender, panel_);
  int percent = 0;
  // The return value tells whether the view is in fit mode, and percent is filled in as well:
  // false with 200 here, true after ZoomToFit.
  EXPECT_FALSE(panel_->GetZoom(percent));
  EXPECT_EQ(percent, 200);

  Right()->ZoomToFit(true);
  ASSERT_TRUE(PumpUntil([&] { return Left()->IsFitMode(); }));
  PumpUntil([] { return false; }, 100);
  zooms = view().EventsOf(vqEVT_CROP_PANEL_ZOOM);
  ASSERT_EQ(zooms.size(), 2u);
  // Fit mode is reported as -1 in place of a percentage.
  EXPECT_EQ(zooms[1].As<vqCropPanelZoomEvent>()->Zoom, -1);
  EXPECT_TRUE(panel_->GetZoom(percent));

  // Sets both views directly, 300 percent being a factor of 3.0, so no pumping is needed before
  // the checks.
  panel_->SetZoomPercent(300);
  EXPECT_DOUBLE_EQ(Left()->GetZoom(), 3.0);
  EXPECT_DOUBLE_EQ(Right()->GetZoom(), 3.0);
  EXPECT_TRUE(VQ::Test::Find<wxWindow>(panel_, Ids::kLeftOverview)->IsEnabled())
      << "the overview toggle while the view scrolls";
  panel_->ResetZoom();
  EXPECT_TRUE(Right()->IsFitMode());
  EXPECT_FALSE(VQ::Test::Find<wxWindow>(panel_, Ids::kRightOverview)->IsEnabled());
  // Waits so that a late notice would still be counted; the 2 are those from the user-side zooms
  // above.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(view().EventsOf(vqEVT_CROP_PANEL_ZOOM).size(), 2u) << "set by the panel: no notice";
}

TEST_F(MatchPanel, WithoutALinkTheRightPhotoIsTheNextWrapping) {
  AddFour();
  Open();
  // Photo 4 (ordinal 2) is linked to 3 (ordinal 1) only; photo 1 to 3 only.
  doc().model.ClearMatchPoints();
  // After the clear this is the only link: photos 1 and 3, ordinals 0 and 1, share points, and
  // photo 4 at ordinal 2 has none.
  Link(0, 2, 5);
  panel_->GetLeftStrip()->SetSelection(2);
  // Ordinal 2 + 1 = 3 is past the last tab, so the choice wraps to 0.
  EXPECT_EQ(panel_->GetRightStrip()->GetSelection(), 0) << "past the last ordinal: the first";
  panel_->GetLeftStrip()->SetSelection(1);
  // A link goes before the next tab: without it, ordinal 1 would have led to 2.
  EXPECT_EQ(panel_->GetRightStrip()->GetSelection(), 0) << "the first linked";
  EXPECT_TRUE(panel_->GetRightStrip()->GetTabContainer()->IsPageHighlighted(0));
}

TEST_F(MatchPanel, FewerThanTwoEnabledPhotosDisableThePanel) {
  // Leaves only photo 1 enabled, one short of a pair.
  AddPhotos(3, {1, 2});
  Open();
  EXPECT_FALSE(panel_->IsEnabled());
  EXPECT_EQ(panel_->GetLeftStrip()->GetPageCount(), 0);
  doc().ClearRecords();
  panel_->RefreshImageList(true);
  // The count is asked first and ends the refresh when it is below two, so no photo data is
  // requested.
  EXPECT_EQ(doc().QueryCount(vqEVT_GET_ENABLE_COUNT), 1u);
  EXPECT_EQ(doc().queries.size(), 1u) << "nothing asked beyond the count";

  // Now indices 0 and 2 are enabled and become ordinals 0 and 1, so the right strip selects 1 for
  // the photo with index 2.
  doc().model.EnableImages({2}, true);
  Link(0, 2, 3);
  panel_->RefreshImageList(true);
  EXPECT_TRUE(panel_->IsEnabled());
  EXPECT_EQ(panel_->GetRightStrip()->GetPageCount(), 2);
  EXPECT_EQ(panel_->GetRightStrip()->GetSelection(), 1);
  EXPECT_EQ(Table()->GetNumberRows(), 3);

  // With false the panel is emptied although two photos are still enabled, and tabs, table, images
  // and points all have to go.
  panel_->RefreshImageList(false);
  EXPECT_EQ(panel_->GetLeftStrip()->GetPageCount(), 0);
  EXPECT_EQ(Table()->GetNumberRows(), 0);
  EXPECT_FALSE(Left()->IsImageOk());
  EXPECT_TRUE(Left()->GetPoints().empty()) << "the views drop their points too";
}

}  // namespace
