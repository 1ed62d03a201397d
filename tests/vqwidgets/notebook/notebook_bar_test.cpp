/*
 * Drives notebook bars and their tab rows with synthetic mouse events, menu commands, drag
 * payloads and one simulated pointer drag, then checks the selection, page counts and
 * notifications that follow. MakeBar supplies bars whose pages are labelled from "1" while indices
 * start at 0, so page 2 reads "3". BarEvents logs notifications as text, and Take empties the log,
 * so an expectation covers what happened since the previous Take. Tab positions come from records
 * that painting fills in, so a row is painted before a test aims at a tab. The drop tests add a
 * fixture with a source and a target bar.
 */
#include "vqwidgets/notebook/notebook_bar.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <memory>
#include <functional>
#include <vector>

#include "notebook_fixture.h"
#include "support/gui.h"
#include "vqwidgets/notebook/nb_renderer_styles.h"
#include "vqwidgets/notebook/tab_container.h"
#include "vqwidgets/notebook/tab_drag.h"

namespace {

using namespace VQ::Widgets;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
using VQ::Test::SendMouse;
using VQ::Widgets::Testing::BarEvents;

class NotebookBarTest : public VQ::Widgets::Testing::NotebookTest {
 protected:
  // Centre of a drawn tab, in row coordinates.
  static wxPoint TabCentre(vqTabContainer* row, int tab) {
    // The record holds the layout of the last paint, so call Painted first, and again after a
    // change that moves tabs.
    const vqTabRecord& r = row->GetRecord(tab);
    return {r.position.x + r.size.x / 2, r.position.y + r.size.y / 2};
  }
  static void Click(vqTabContainer* row, const wxPoint& at) {
    SendMouse(row, wxEVT_LEFT_DOWN, at, true);
    SendMouse(row, wxEVT_LEFT_UP, at);
  }
  // Lets the row paint, so that the records hold what is on screen.
  static void Painted(vqTabContainer* row) {
    // The count is read before Refresh, which only queues a paint. The wait ends once the counter
    // passes that value, or after 2000 ms.
    const int before = row->FullPaintCount();
    row->Refresh();
    PumpUntil([&] { return row->FullPaintCount() > before; }, 2000);
  }
};

TEST_F(NotebookBarTest, CreatedBarIsAFirefox2RowWithoutCloseButtonOrDrag) {
  // The position and the vqNB_VC8 style passed here are expected to have no effect: the bar sits
  // at (0, 0) and draws with the Firefox 2 renderer.
  auto* bar = new vqNotebookBar(frame(), 4321, wxPoint(50, 60), wxSize(300, 80), vqNB_VC8);
  EXPECT_EQ(bar->GetWindowStyleFlag(), 0x90088);
  EXPECT_EQ(bar->GetId(), 4321);
  EXPECT_EQ(bar->GetPosition(), wxPoint(0, 0));
  EXPECT_STREQ(bar->GetClassInfo()->GetClassName(), L"vqNotebookBar");
  EXPECT_STREQ(bar->GetClassInfo()->GetBaseClassName1(), L"wxPanel");
  vqTabContainer* row = bar->GetTabContainer();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetParent(), bar);
  EXPECT_EQ(row->GetName(), "panel");
  // The mask is the bar's own 0x90088 plus 0x200000, so the row must carry the bar's bits and one
  // more. Other bits are ignored.
  EXPECT_EQ(row->GetWindowStyleFlag() & 0x290088, 0x290088);
  EXPECT_EQ(row->GetBestSize().y, TabHeight(row));
  EXPECT_EQ(row->Colours().border, Shadow());
  EXPECT_NE(dynamic_cast<vqNBRendererFirefox2*>(row->Renderer().get()), nullptr);
  EXPECT_EQ(bar->GetTabMargin(), 6);
}

TEST_F(NotebookBarTest, NotificationsComeThroughTheBarAtOnce) {
  vqNotebookBar* bar = MakeBar(0, 400, 3, 777);
  BarEvents events(bar);
  // -2 is neither a page index nor the -1 used for no page, so it would show that the handler
  // never ran.
  int seen_selection = -2;
  // Reading the selection inside the handler proves that the bar has already switched when the
  // changed event goes out.
  bar->Bind(vqEVT_NOTEBOOKBAR_PAGE_CHANGED, [&](vqNotebookBarEvent& e) {
    seen_selection = bar->GetSelection();
    // Without Skip, event processing would stop here and handlers bound earlier would not see the
    // event.
    e.Skip();
  });
  bar->SetSelection(2);
  // An entry reads name(selection, old selection). Only the changing event carries the page being
  // left; the changed event has -1 there.
  EXPECT_EQ(events.Take(), "changing(2,0) changed(2,-1)");
  EXPECT_EQ(seen_selection, 2);
  EXPECT_EQ(events.last_id, 777);
  EXPECT_EQ(events.last_object, bar);
  // ChangeSelection moves the selection silently. The old index 1 in the next changing entry
  // confirms that it did move.
  bar->ChangeSelection(1);
  EXPECT_EQ(events.Take(), "");
  // A vetoed changing event ends the switch: no changed event follows and page 1 stays selected.
  events.veto = {vqEVT_NOTEBOOKBAR_PAGE_CHANGING};
  bar->SetSelection(0);
  EXPECT_EQ(events.Take(), "changing(0,1)");
  EXPECT_EQ(bar->GetSelection(), 1);
}

TEST_F(NotebookBarTest, EventCopiesItsPayload) {
  vqNotebookBarEvent event(vqEVT_NOTEBOOKBAR_CONTEXT_MENU, 5);
  EXPECT_EQ(event.GetSelection(), -1);
  EXPECT_EQ(event.GetOldSelection(), -1);
  EXPECT_TRUE(event.IsAllowed());
  // -3 and 7 both differ from the default -1, so a field that Clone dropped would be noticed.
  // wxWidgets clones an event to queue it, so the copy has to be complete.
  event.SetSelection(-3);
  event.SetOldSelection(7);
  std::unique_ptr<wxEvent> copy(event.Clone());
  auto* typed = dynamic_cast<vqNotebookBarEvent*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->GetSelection(), -3);
  EXPECT_EQ(typed->GetOldSelection(), 7);
  EXPECT_EQ(typed->GetId(), 5);
  EXPECT_STREQ(event.GetClassInfo()->GetClassName(), L"vqNotebookBarEvent");
  EXPECT_STREQ(event.GetClassInfo()->GetBaseClassName1(), L"wxNotifyEvent");
}

TEST_F(NotebookBarTest, ClicksSelectCloseAndAskForTheMenu) {
  vqNotebookBar* bar = MakeBar(0, 400, 3);
  vqTabContainer* row = bar->GetTabContainer();
  BarEvents events(bar);
  Painted(row);
  Click(row, TabCentre(row, 1));
  EXPECT_EQ(bar->GetSelection(), 1);
  EXPECT_EQ(events.Take(), "changing(1,0) changed(1,-1)");
  SendMouse(row, wxEVT_RIGHT_DOWN, TabCentre(row, 2));
  // A right click on an unselected tab selects it first, with the usual pair of events, and then
  // asks for the menu. By then the old selection is 2 as well.
  EXPECT_EQ(events.Take(), "changing(2,1) changed(2,-1) menu(2,2)");
  // The created bar has no close button; with it a click closes the selected tab.
  bar->SetWindowStyleFlag(vqNB_FIREFOX2);
  Painted(row);
  // The point is (386, 16): 22 in from the right edge of the 400 wide row, then 8 further into the
  // button.
  Click(row, wxPoint(400 - 22 + 8, 8 + 8));
  EXPECT_EQ(events.Take(), "closing(2,-1) closed(2,-1)");
  EXPECT_EQ(bar->GetPageCount(), 2);
  // Page 2 was the last one, so the selection falls back to page 1. The log above holds no
  // changing or changed entry for that step.
  EXPECT_EQ(bar->GetSelection(), 1);
}

TEST_F(NotebookBarTest, LastTabGoneHidesTheRowUntilTheNextInsert) {
  vqNotebookBar* bar = MakeBar(0, 400, 1);
  vqTabContainer* row = bar->GetTabContainer();
  Painted(row);
  bar->DeletePage(0);
  EXPECT_TRUE(PumpUntil([&] { return !row->IsShown(); }, 2000));
  // With no pages left there is nothing to delete, which is reported as false.
  EXPECT_FALSE(bar->DeleteAllPages());
  // Index 5 lies beyond the end of the empty bar. The page is still taken, and becomes the
  // selected page 0.
  bar->InsertPage(5, "1");
  EXPECT_TRUE(row->IsShown());
  EXPECT_EQ(bar->GetSelection(), 0);
}

TEST_F(NotebookBarTest, FontGoesToTheRowOnly) {
  vqNotebookBar* bar = MakeBar(0, 400, 1);
  // SetFont returns true although the bar's own font stays the same, so the old font is kept for
  // comparison.
  const wxFont before = bar->GetFont();
  wxFont big(wxFontInfo(16).Family(wxFONTFAMILY_SWISS));
  EXPECT_TRUE(bar->SetFont(big));
  EXPECT_EQ(bar->GetTabContainer()->GetTabFont(), big);
  EXPECT_EQ(bar->GetFont(), before);
}

TEST_F(NotebookBarTest, StyleChangeSwitchesTheRendererAndScrollsTheSelectionIn) {
  // Twenty tabs do not fit in a width of 400, so selecting page 15 has to scroll the row.
  vqNotebookBar* bar = MakeBar(0, 400, 20);
  vqTabContainer* row = bar->GetTabContainer();
  Painted(row);
  bar->ChangeSelection(15);
  Painted(row);
  const int first = row->GetFirstVisible();
  EXPECT_GT(first, 0);
  EXPECT_TRUE(row->IsPageOnScreen(15));
  // The overlapping style needs more room per tab: the row scrolls further.
  bar->SetWindowStyleFlag(vqNB_VC8 | vqNB_HIDE_CLOSE_BUTTON);
  EXPECT_NE(dynamic_cast<vqNBRendererVC8*>(row->Renderer().get()), nullptr);
  // Nothing is pumped between the style change and this check, so the scrolling must happen within
  // the call itself.
  EXPECT_GT(row->GetFirstVisible(), first);
  Painted(row);
  EXPECT_TRUE(row->IsPageOnScreen(15));
  // Growing the bar scrolls back as far as the selection still fits.
  bar->SetSize(0, 0, 1500, bar->GetSize().y);
  EXPECT_TRUE(PumpUntil([&] { return row->GetFirstVisible() == 0; }, 2000));
}

TEST_F(NotebookBarTest, TabListMenuListsEveryTab) {
  vqNotebookBar* bar = MakeBar(0, 400, 3);
  vqTabContainer* row = bar->GetTabContainer();
  vqNBImageList images{Solid(255, 0, 0)};
  row->SetImageList(&images);
  row->SetPageImageIndex(2, 0);
  // The caller owns the returned menu.
  std::unique_ptr<wxMenu> menu(row->CreateTabListMenu());
  ASSERT_EQ(menu->GetMenuItemCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    const wxMenuItem* item = menu->FindItemByPosition(i);
    // Item ids equal page indices, which is what lets the command with id 2 below select page 2.
    EXPECT_EQ(item->GetId(), i);
    EXPECT_EQ(item->GetItemLabelText(), wxString::Format("%d", i + 1));
    EXPECT_EQ(item->GetHelp(), wxString::Format("%d", i + 1));
  }
  EXPECT_TRUE(menu->FindItemByPosition(2)->GetBitmap().IsOk());
  EXPECT_FALSE(menu->FindItemByPosition(0)->GetBitmap().IsOk());
  // Choosing an item selects its tab, with notifications.
  BarEvents events(bar);
  wxCommandEvent choose(wxEVT_MENU, 2);
  // ProcessEvent runs the handlers before it returns, so the result can be checked without
  // pumping.
  row->GetEventHandler()->ProcessEvent(choose);
  EXPECT_EQ(bar->GetSelection(), 2);
  EXPECT_EQ(events.Take(), "changing(2,0) changed(2,-1)");
  // The image list is a local that dies before the row does, so the row must let go of its pointer
  // here.
  row->SetImageList(nullptr);
}

// Motion repaints the whole row only when the hovered tab changes; a button that changes its
// look is copied to the screen from the off-screen picture.
TEST_F(NotebookBarTest, HoverRepaintsTheRowOnlyWhenTheHoveredTabChanges) {
  vqNotebookBar* bar = MakeBar(0, 400, 4);
  bar->SetWindowStyleFlag(vqNB_FIREFOX2 | vqNB_HOVER_HIGHLIGHT);
  vqTabContainer* row = bar->GetTabContainer();
  Painted(row);
  const wxPoint a = TabCentre(row, 1), b = TabCentre(row, 2);
  int paints = row->FullPaintCount();
  SendMouse(row, wxEVT_MOTION, a);
  EXPECT_TRUE(PumpUntil([&] { return row->FullPaintCount() == paints + 1; }, 2000));
  SendMouse(row, wxEVT_MOTION, a + wxPoint(2, 1));
  SendMouse(row, wxEVT_MOTION, a + wxPoint(3, 2));
  // Pumping gives a wrongly queued repaint the chance to run and be counted.
  PumpPending();
  EXPECT_EQ(row->FullPaintCount(), paints + 1);
  SendMouse(row, wxEVT_MOTION, b);
  EXPECT_TRUE(PumpUntil([&] { return row->FullPaintCount() == paints + 2; }, 2000));
  // Off the tabs: one more, then onto the close button and along it: none.
  SendMouse(row, wxEVT_MOTION, wxPoint(330, 3));
  EXPECT_TRUE(PumpUntil([&] { return row->FullPaintCount() == paints + 3; }, 2000));
  // Leaving the tabs changed the hovered tab to none and cost one paint. Counting starts afresh
  // for the button moves.
  paints = row->FullPaintCount();
  SendMouse(row, wxEVT_MOTION, wxPoint(400 - 22 + 4, 12));
  EXPECT_EQ(row->Model().ButtonState(vqNBHit::kCloseButton), vqNBButtonState::kHover);
  SendMouse(row, wxEVT_MOTION, wxPoint(400 - 22 + 6, 14));
  SendMouse(row, wxEVT_MOTION, wxPoint(330, 3));
  // The condition is never true, so this pumps for the full 100 ms and a late paint would still be
  // counted.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(row->FullPaintCount(), paints);
}

// Destroying one bar deletes the renderer registry; the other bar keeps painting.
TEST_F(NotebookBarTest, OtherBarKeepsPaintingAfterOneIsDestroyed) {
  vqNotebookBar* first = MakeBar(0, 300, 3);
  vqNotebookBar* second = MakeBar(40, 300, 3);
  vqTabContainer* row = second->GetTabContainer();
  Painted(row);
  ASSERT_TRUE(vqNBRendererMgr::Exists());
  first->Destroy();  // a child window goes at once, and its registry with it
  // Checked before pumping: a paint of the other bar that is still queued would make a new one.
  EXPECT_FALSE(vqNBRendererMgr::Exists());
  PumpPending();
  // This forced paint is what needs a renderer again, and so brings the registry back.
  Painted(row);
  EXPECT_TRUE(vqNBRendererMgr::Exists());
  EXPECT_TRUE(row->GetRecord(2).IsDrawn());
  second->SetSelection(2);
  EXPECT_EQ(second->GetSelection(), 2);
}

// --- Drops ------------------------------------------------------------------------------------

class NotebookDropTest : public NotebookBarTest {
 protected:
  void SetUp() override {
    NotebookBarTest::SetUp();
    source_ = MakeBar(0, 400, 4);
    target_ = MakeBar(60, 400, 2);
    // Only the target accepts tabs from other bars; the source keeps the style it was created
    // with.
    target_->SetWindowStyleFlag(vqNB_CREATE_STYLE | vqNB_ACCEPT_FOREIGN_TABS);
    Painted(source_->GetTabContainer());
    Painted(target_->GetTabContainer());
  }
  // Drag data as it arrives from the display.
  static std::unique_ptr<vqDragInfoDataObject> Payload(const TabDragInfo& info) {
    auto data = std::make_unique<vqDragInfoDataObject>();
    const TabDragBytes bytes = EncodeTabDragInfo(info);
    // EXPECT is used because an ASSERT needs a function that returns void.
    EXPECT_TRUE(data->SetData(bytes.size(), bytes.data()));
    return data;
  }
  // Tests may destroy a bar themselves, and must not use its pointer after that.
  vqNotebookBar* source_ = nullptr;
  vqNotebookBar* target_ = nullptr;
};

TEST_F(NotebookDropTest, ForgedPayloadsAreRefused) {
  vqTabContainer* into = target_->GetTabContainer();
  const std::uint64_t real = source_->GetTabContainer()->Token();
  // Each entry spoils one field of an otherwise valid payload, so a refusal can be traced to that
  // field.
  const TabDragInfo forged[] = {
      {NewTabRowToken(), 1, TabDragProcessId()},   // no live row has this token
      {real, 1, TabDragProcessId() + 1},           // another process
      {real, 99, TabDragProcessId()},              // no such tab
      {real, -1, TabDragProcessId()},
  };
  for (const TabDragInfo& info : forged) {
    EXPECT_EQ(into->OnDropData(10, 10, *Payload(info)), wxDragNone) << info.tab;
  }
  vqDragInfoDataObject short_data;
  // Fifteen bytes are one short of the 16 byte payload. SetData refuses them, and the object then
  // has nothing to drop.
  EXPECT_FALSE(short_data.SetData(15, "123456789012345"));
  EXPECT_EQ(into->OnDropData(10, 10, short_data), wxDragNone);
  EXPECT_EQ(source_->GetPageCount(), 4);
  EXPECT_EQ(target_->GetPageCount(), 2);
}

TEST_F(NotebookDropTest, PayloadOfALiveRowMovesTheTab) {
  vqTabContainer* from = source_->GetTabContainer();
  vqTabContainer* into = target_->GetTabContainer();
  vqDragInfoDataObject data(TabDragInfo{from->Token(), 2, TabDragProcessId()});
  EXPECT_EQ(data.GetDataSize(), 16u);
  TabDragBytes bytes{};
  ASSERT_TRUE(data.GetDataHere(bytes.data()));
  BarEvents source_events(source_);
  // The payload goes to bytes, back to a struct and to bytes again before the drop. At x = 300 the
  // tab lands behind the two existing ones, at index 2.
  EXPECT_EQ(into->OnDropData(300, 10, *Payload(*DecodeTabDragInfo(bytes.data(), 16))), wxDragMove);
  // To the source bar, a tab that moves away looks like a page being closed.
  EXPECT_EQ(source_events.Take(), "closing(2,-1) closed(2,-1)");
  ASSERT_EQ(target_->GetPageCount(), 3);
  EXPECT_EQ(into->GetPageText(2), "3");
  EXPECT_EQ(target_->GetSelection(), 2);
  // Without the accept style the target takes nothing, and says so as a move.
  target_->SetWindowStyleFlag(vqNB_CREATE_STYLE);
  // This call hands over the row directly, without a payload. The result is still wxDragMove, so
  // the page count is what tells that nothing moved.
  EXPECT_EQ(into->OnTabDropped(300, 10, 0, from), wxDragMove);
  EXPECT_EQ(source_->GetPageCount(), 3);
  // A destroyed row's token is dead.
  const std::uint64_t token = from->Token();
  // The token was copied out beforehand because the row goes away with its bar.
  source_->Destroy();
  PumpPending();
  EXPECT_EQ(FindTabRow(token), nullptr);
}

// A real drag with the pointer, under the display: press on a tab of the source bar, move
// into the target bar, release over its first tab.
TEST_F(NotebookDropTest, DragWithThePointerMovesATabToTheOtherBar) {
  source_->SetWindowStyleFlag(vqNB_FIREFOX2 | vqNB_HIDE_CLOSE_BUTTON);
  Painted(source_->GetTabContainer());
  vqTabContainer* from = source_->GetTabContainer();
  vqTabContainer* into = target_->GetTabContainer();
  VQ::Test::SnapshotOnFailure snapshot(frame(), "notebook-drag");
  // The simulator works in screen coordinates, so both ends are converted from row coordinates.
  const wxPoint start = from->ClientToScreen(TabCentre(from, 1));
  const wxPoint end = into->ClientToScreen(TabCentre(into, 0));
  const std::vector<unsigned long> popups = VQ::Test::PopupWindows();
  wxUIActionSimulator sim;
  // The steps are played while the event loop is pumped, so the widgets can react between one step
  // and the next.
  std::vector<std::function<void()>> steps;
  steps.push_back([&] { sim.MouseMove(start); });
  steps.push_back([&] { sim.MouseDown(); });
  steps.push_back([&] { sim.MouseMove(start + wxPoint(3, 0)); });
  for (int k = 1; k <= 10; ++k) {
    // k is captured by value because the loop variable is gone when the step runs. Multiplying
    // before dividing keeps integer rounding small: a distance of 25 gives 2, 5, 7 and so on, and
    // exactly 25 at k = 10.
    steps.push_back([&, k] { sim.MouseMove(start + (end - start) * k / 10); });
  }
  steps.push_back([&] { sim.MouseUp(); });
  VQ::Test::PointerSteps run(std::move(steps), 30);
  EXPECT_TRUE(PumpUntil([&] { return target_->GetPageCount() == 3; }, 5000));
  // The remaining steps refer to locals of this test, so they are given time to finish first.
  PumpUntil([&] { return run.done(); }, 2000);
  PumpPending();
  EXPECT_EQ(source_->GetPageCount(), 3);
  ASSERT_EQ(target_->GetPageCount(), 3);
  // Released over the first tab, the page is inserted before it. Its label "2" shows that it was
  // page 1 of the source.
  EXPECT_EQ(into->GetPageText(0), "2");
  // The drag icon must be gone before the next test's window takes the screen.
  EXPECT_TRUE(PumpUntil([&] { return VQ::Test::PopupWindows() == popups; }, 10000))
      << "the drag icon stayed";
}

}  // namespace
