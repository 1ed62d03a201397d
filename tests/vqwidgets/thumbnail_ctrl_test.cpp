/*
 * Drives a scrolling thumbnail grid through its public calls, synthetic mouse and key events and,
 * in a few tests, the real pointer. The control reports to its parent by events, which the fixture
 * records in order as notices and a sort counter, so a test can compare both the final state and
 * the exact sequence sent. Items stand over small real files in a temporary directory, and their
 * names tell where each one went after deleting, sorting or dropping. Pixel and position checks
 * rest on cells 122 wide with 10 pixels between them, a step of 132.
 */
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

#include <gtest/gtest.h>
#include <utime.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <stdexcept>
#include <list>
#include <string>
#include <vector>

#include "support/gui.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "vqwidgets/thumbnails/thumbnail_dnd.h"

namespace {

namespace W = VQ::Widgets;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
using Ints = std::vector<int>;

// One recorded event. Whole vectors of these are compared, so a missing, extra or misplaced
// notification fails a test just as a wrong index does.
struct Notice {
  wxEventType type;
  int index;
  int flags;
  bool operator==(const Notice& o) const {
    return type == o.type && index == o.index && flags == o.flags;
  }
};

std::string TypeName(wxEventType type) {
  if (type == vqEVT_THUMBNAIL_SEL_CHANGED) return "SEL_CHANGED";
  if (type == vqEVT_THUMBNAIL_DESELECTED) return "DESELECTED";
  if (type == vqEVT_THUMBNAIL_LEFT_CLICK) return "LEFT_CLICK";
  if (type == vqEVT_THUMBNAIL_RIGHT_CLICK) return "RIGHT_CLICK";
  if (type == vqEVT_THUMBNAIL_MIDDLE_CLICK) return "MIDDLE_CLICK";
  if (type == vqEVT_THUMBNAIL_LEFT_DCLICK) return "LEFT_DCLICK";
  if (type == vqEVT_THUMBNAIL_RETURN_KEY) return "RETURN_KEY";
  return "other";
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Notice; otherwise the failure shows raw bytes.
void PrintTo(const Notice& n, std::ostream* os) {
  *os << TypeName(n.type) << "(" << n.index << ", " << n.flags << ")";
}

// Selection notices are expected with flags 0 even when a modifier key is down; the click notice
// is the one that carries the keys.
Notice Selected(int i) { return {vqEVT_THUMBNAIL_SEL_CHANGED, i, 0}; }
Notice Deselected(int i) { return {vqEVT_THUMBNAIL_DESELECTED, i, 0}; }
Notice LeftClick(int i, int flags = 0) { return {vqEVT_THUMBNAIL_LEFT_CLICK, i, flags}; }

// A source-images panel: the grid fills a 700 x 500 frame; the notifications are recorded where
// the panel binds them, on the parent, by the control's id.
class ThumbnailCtrlTest : public VQ::Test::FrameTest {
 protected:
  ThumbnailCtrlTest() : FrameTest(wxSize(700, 500), "Source images") {}

  void SetUp() override {
    FrameTest::SetUp();
    ctrl_ = new W::vqThumbnailCtrl(frame());
    frame()->SendSizeEvent();
    PumpPending();
    // The handlers sit on the frame, so a notice is recorded only if the event climbs from the
    // control to its parent. Each one also checks the id and the sender.
    for (const wxEventTypeTag<W::vqThumbnailEvent>* type :
         {&vqEVT_THUMBNAIL_SEL_CHANGED, &vqEVT_THUMBNAIL_DESELECTED, &vqEVT_THUMBNAIL_LEFT_CLICK,
          &vqEVT_THUMBNAIL_RIGHT_CLICK, &vqEVT_THUMBNAIL_MIDDLE_CLICK,
          &vqEVT_THUMBNAIL_LEFT_DCLICK, &vqEVT_THUMBNAIL_RETURN_KEY}) {
      frame()->Bind(*type, [this](W::vqThumbnailEvent& e) {
        EXPECT_EQ(e.GetId(), 12);
        EXPECT_EQ(e.GetEventObject(), ctrl_);
        notices_.push_back({e.GetEventType(), e.GetIndex(), e.GetFlags()});
      }, W::vqThumbnailCtrl::kWindowId);
    }
    frame()->Bind(vqEVT_THUMBNAIL_SORTED, [this](wxNotifyEvent& e) {
      EXPECT_EQ(e.GetEventObject(), ctrl_);
      ++sorted_;
    }, W::vqThumbnailCtrl::kWindowId);
  }

  // An image item over a real file named `name` with a small grey picture.
  W::vqImageThumbnailItem* NewItem(const std::string& name) {
    // The file must exist on disk because sorting by modification time needs it; its text is no
    // picture, and the pixels come from the wxImage instead.
    const std::string path = dir_.file(name);
    if (!VQ::Test::WriteFileText(path, "photo")) ADD_FAILURE() << path;
    images_.emplace_back(150, 100);
    images_.back().SetRGB(wxRect(0, 0, 150, 100), 90, 90, 90);
    // The item receives a pointer into images_. The caller hands the item to the control and does
    // not delete it.
    return new W::vqImageThumbnailItem(wxString::FromUTF8(path), &images_.back());
  }
  // Names the items p0, p1 and so on, so a name gives the item's first position; the drop tests
  // read it back from there. The batch saves a layout for each item.
  void AddItems(int n) {
    ctrl_->BeginBatch();
    for (int i = 0; i < n; ++i) ctrl_->Append(NewItem("p" + std::to_string(i) + ".jpg"));
    ctrl_->EndBatch();
  }
  // The file names of the items in order.
  std::vector<std::string> Names() const {
    // The extension is cut off, so p3.jpg is listed as p3.
    std::vector<std::string> names;
    for (int i = 0; i < ctrl_->GetCount(); ++i) {
      names.push_back(wxFileName(ctrl_->GetItem(i)->GetPath()).GetName().utf8_string());
    }
    return names;
  }
  // Asks the control about each position in turn, so the result is ascending whatever the order of
  // selecting was.
  Ints SelectedPositions() const {
    Ints out;
    for (int i = 0; i < ctrl_->GetCount(); ++i) {
      if (ctrl_->IsSelected(i)) out.push_back(i);
    }
    return out;
  }
  // The last argument asks for the rectangle as scrolled, in client coordinates, which is what a
  // mouse event carries. Without it, clicks would miss once the grid has moved.
  wxPoint Centre(int index) const {
    wxRect rect;
    EXPECT_TRUE(ctrl_->GetItemRect(index, rect, true));
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
  }
  // Sends the event straight to the control's handler, with no real pointer involved. The event
  // type says what happened, while left_down says whether the button is held; a motion event needs
  // the latter to count as dragging.
  void Mouse(wxEventType type, const wxPoint& at, int flags = 0, bool left_down = false) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(ctrl_);
    event.SetId(ctrl_->GetId());
    event.m_leftDown = left_down;
    event.m_shiftDown = (flags & W::vqTHUMB_KEY_SHIFT) != 0;
    event.m_controlDown = (flags & W::vqTHUMB_KEY_CTRL) != 0;
    event.m_altDown = (flags & W::vqTHUMB_KEY_ALT) != 0;
    ctrl_->GetEventHandler()->ProcessEvent(event);
  }
  // Press and release come as a pair: a press can start a rubber band that captures the mouse, and
  // the release ends it.
  void Click(const wxPoint& at, int flags = 0) {
    Mouse(wxEVT_LEFT_DOWN, at, flags, true);
    Mouse(wxEVT_LEFT_UP, at, flags);
  }
  // Sends a character event, not a key-down event, so the code must be the translated one: Ctrl+A
  // is WXK_CONTROL_A, not the letter.
  void Key(int code, int flags = 0) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = code;
    event.m_shiftDown = (flags & W::vqTHUMB_KEY_SHIFT) != 0;
    event.m_controlDown = (flags & W::vqTHUMB_KEY_CTRL) != 0;
    event.SetEventObject(ctrl_);
    ctrl_->GetEventHandler()->ProcessEvent(event);
  }

  VQ::Test::TempDir dir_;
  // A list rather than a vector, because adding an image must not move the earlier ones whose
  // addresses the items were given.
  std::list<wxImage> images_;
  W::vqThumbnailCtrl* ctrl_ = nullptr;
  // Grows over the whole test; tests clear it after their preparation to see just the notices of
  // the next step.
  std::vector<Notice> notices_;
  // Counts sort events. A drop is expected to cause two, so this also tells whether a drop
  // re-ordered anything.
  int sorted_ = 0;
};

TEST_F(ThumbnailCtrlTest, CreatesItselfWithItsIdStyleAndDefaults) {
  // Written as a plain number so that a change of kWindowId shows up here; the owners bind by this
  // id.
  EXPECT_EQ(ctrl_->GetId(), 12);
  EXPECT_EQ(ctrl_->GetName(), "panel");
  EXPECT_TRUE(ctrl_->HasFlag(W::vqTHUMB_MULTI_SELECT));
  EXPECT_TRUE(ctrl_->HasFlag(W::vqTHUMB_SHOW_CAPTION));
  EXPECT_TRUE(ctrl_->HasFlag(W::vqTHUMB_CENTRE_IMAGE));
  EXPECT_TRUE(ctrl_->HasFlag(wxVSCROLL));
  EXPECT_EQ(ctrl_->GetThumbnailImageSize(), wxSize(120, 120));
  EXPECT_EQ(ctrl_->GetThumbnailMargin(), 0);
  EXPECT_EQ(ctrl_->GetSortOrder(), 1);
  EXPECT_EQ(ctrl_->GetFocusedSelectionColour(), wxColour(140, 140, 140));
  EXPECT_EQ(ctrl_->GetUnfocusedSelectionColour(), wxColour(175, 175, 175));
  EXPECT_EQ(ctrl_->GetTagColour(), wxColour(0, 0, 255));
  ASSERT_TRUE(ctrl_->GetCheckMark().IsOk());
  EXPECT_EQ(ctrl_->GetCheckMark().GetSize(), wxSize(10, 10));
  EXPECT_TRUE(dynamic_cast<W::vqThumbnailDropTarget<W::vqThumbnailCtrl>*>(
                  ctrl_->GetDropTarget()) != nullptr);
}

// Files dropped on the strip (its one drop target takes file lists besides its own drags) climb
// to the window that imports them.
TEST_F(ThumbnailCtrlTest, DroppedFilesClimbToTheParent) {
  wxDataObject* data = ctrl_->GetDropTarget()->GetDataObject();
  ASSERT_NE(data, nullptr);
  // The Set direction asks what the target can receive, not what it could offer.
  EXPECT_TRUE(data->IsSupported(wxDataFormat(wxDF_FILENAME), wxDataObject::Set));
  EXPECT_TRUE(data->IsSupported(wxDataFormat(W::kThumbnailDragFormat), wxDataObject::Set));
  std::vector<wxString> received;
  frame()->Bind(wxEVT_DROP_FILES, [&](wxDropFilesEvent& e) {
    // The array belongs to the event and goes away with it, so the names are copied out during the
    // call.
    for (int i = 0; i < e.GetNumberOfFiles(); ++i) received.push_back(e.GetFiles()[i]);
  });
  wxArrayString files;
  files.Add("/p/a.jpg");
  files.Add("/p/b.jpg");
  ctrl_->OnDropFileList(files);
  EXPECT_EQ(received, (std::vector<wxString>{"/p/a.jpg", "/p/b.jpg"}));
}

TEST_F(ThumbnailCtrlTest, CellsOfTheDefaultsAndGaps) {
  AddItems(12);
  const int text = ctrl_->GetTextHeight();
  ASSERT_GT(text, 0);
  // The image of 120 has one pixel on the left and right and a text line above and below. Cell 0
  // starts at 10, so its image starts at x 11 and y 10 + text.
  EXPECT_EQ(ctrl_->GetItemSize(), wxSize(122, 120 + 2 * text));
  wxRect rect;
  ASSERT_TRUE(ctrl_->GetItemRect(0, rect));
  EXPECT_EQ(rect, wxRect(10, 10, 122, 120 + 2 * text));
  ASSERT_TRUE(ctrl_->GetItemImageRect(0, rect));
  EXPECT_EQ(rect, wxRect(11, 10 + text, 120, 120));
  EXPECT_FALSE(ctrl_->GetItemRect(12, rect));

  int index = -1;
  EXPECT_TRUE(ctrl_->HitTest(wxPoint(10, 10), index));
  EXPECT_EQ(index, 0);
  // Cell 0 covers x 10 to 131 and cell 1 starts at 142, so x 137 lies between them.
  EXPECT_FALSE(ctrl_->HitTest(wxPoint(137, 50), index)) << "the gap between two cells";
  // A click in the gap starts a rubber band and sends nothing.
  Click(wxPoint(137, 50));
  EXPECT_TRUE(notices_.empty());
  EXPECT_FALSE(ctrl_->HasCapture());
  int row = 0, col = 0;
  // A width of 400 holds 400 / 132 = 3 columns, so item 6 is the first of the third row. The size
  // is passed in and need not be that of the window.
  ASSERT_TRUE(ctrl_->GetRowCol(6, wxSize(400, 300), row, col));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 0);
}

TEST_F(ThumbnailCtrlTest, PlainClickDeselectsTheOthersThenSelects) {
  AddItems(10);
  ctrl_->SelectItem(2);
  ctrl_->SelectItem(7);
  Click(Centre(5));
  // The order matters to an owner that tracks the selection: the old items are let go first, in
  // ascending order, then the new one is selected, and the click comes last.
  EXPECT_EQ(notices_, (std::vector<Notice>{Deselected(2), Deselected(7), Selected(5),
                                           LeftClick(5)}));
  EXPECT_EQ(SelectedPositions(), (Ints{5}));
  EXPECT_EQ(ctrl_->GetSelection(), 5);
}

TEST_F(ThumbnailCtrlTest, ShiftClicksSelectRangesFromTheAnchor) {
  AddItems(10);
  Click(Centre(2));
  notices_.clear();
  Click(Centre(5), W::vqTHUMB_KEY_SHIFT);
  // Item 2 was selected already and is still announced again: a range reports each of its items,
  // from the anchor towards the clicked one.
  EXPECT_EQ(notices_, (std::vector<Notice>{Selected(2), Selected(3), Selected(4), Selected(5),
                                           LeftClick(5, W::vqTHUMB_KEY_SHIFT)}));
  EXPECT_EQ(SelectedPositions(), (Ints{2, 3, 4, 5}));
  EXPECT_EQ(ctrl_->GetAnchor(), 2);
  notices_.clear();
  Click(Centre(0), W::vqTHUMB_KEY_SHIFT);
  // The anchor stayed at 2, so the new range runs backwards from there and its notices come as 2,
  // 1, 0.
  EXPECT_EQ(notices_, (std::vector<Notice>{Selected(2), Selected(1), Selected(0),
                                           LeftClick(0, W::vqTHUMB_KEY_SHIFT)}))
      << "3 to 5 drop out without deselection notices";
  EXPECT_EQ(SelectedPositions(), (Ints{0, 1, 2}));
}

TEST_F(ThumbnailCtrlTest, ControlClickOnASelectedItemDeselectsIt) {
  AddItems(6);
  Click(Centre(1));
  Click(Centre(3), W::vqTHUMB_KEY_CTRL);
  EXPECT_EQ(SelectedPositions(), (Ints{1, 3}));
  notices_.clear();
  // Control toggles: the same click that added item 3 now removes it and leaves item 1 alone. The
  // click itself is still reported.
  Click(Centre(3), W::vqTHUMB_KEY_CTRL);
  EXPECT_EQ(notices_, (std::vector<Notice>{Deselected(3), LeftClick(3, W::vqTHUMB_KEY_CTRL)}));
  EXPECT_EQ(SelectedPositions(), (Ints{1}));
}

// A failing handler of the owner is logged; it does not leave through the event loop.
TEST_F(ThumbnailCtrlTest, AnOwnersFailingHandlerIsLogged) {
  AddItems(3);
  // wx tries the handler bound last first, so this one throws before the recorder of SetUp is
  // reached.
  frame()->Bind(vqEVT_THUMBNAIL_SEL_CHANGED, [](W::vqThumbnailEvent&) -> void {
    throw std::runtime_error("the panel failed");
  });
  VQ::Test::LogCapture log;
  EXPECT_NO_THROW(Click(Centre(1)));
  EXPECT_TRUE(log.Contains("the panel failed", wxLOG_Error));
  // The selection was made before the owner was told, so the failure does not undo it.
  EXPECT_TRUE(ctrl_->IsSelected(1));
}

TEST_F(ThumbnailCtrlTest, OtherButtonsNotifyWithoutChangingTheSelection) {
  AddItems(4);
  ctrl_->SelectItem(0);
  Mouse(wxEVT_RIGHT_DOWN, Centre(2), W::vqTHUMB_KEY_ALT);
  Mouse(wxEVT_MIDDLE_DOWN, Centre(3));
  Mouse(wxEVT_LEFT_DCLICK, Centre(1), W::vqTHUMB_KEY_SHIFT);
  // This point lies in the 10 pixel margin before the first cell. It hits no item, so no fourth
  // notice is expected.
  Mouse(wxEVT_RIGHT_DOWN, wxPoint(3, 3));
  EXPECT_EQ(notices_, (std::vector<Notice>{{vqEVT_THUMBNAIL_RIGHT_CLICK, 2, W::vqTHUMB_KEY_ALT},
                                           {vqEVT_THUMBNAIL_MIDDLE_CLICK, 3, 0},
                                           {vqEVT_THUMBNAIL_LEFT_DCLICK, 1,
                                            W::vqTHUMB_KEY_SHIFT}}));
  EXPECT_EQ(SelectedPositions(), (Ints{0}));
}

TEST_F(ThumbnailCtrlTest, RubberBandSelectsExactlyTheCellsItTouches) {
  AddItems(12);
  ctrl_->SelectItem(4);
  wxRect sixth;
  ctrl_->GetItemRect(6, sixth);
  // From the spacing above the first cell to one pixel inside cell 6 (row 1, column 1).
  const wxPoint start(5, 5), end(sixth.x, sixth.y);
  Mouse(wxEVT_LEFT_DOWN, start, 0, true);
  EXPECT_TRUE(ctrl_->HasCapture());
  Mouse(wxEVT_MOTION, end, 0, true);
  // The expected positions below hold for five columns only: item 5 starts the second row and item
  // 6 sits under item 1.
  ASSERT_EQ(ctrl_->GetClientSize().x / 132, 5) << "the frame gives five columns";
  EXPECT_EQ(SelectedPositions(), (Ints{0, 1, 5, 6})) << "item 4 is dropped";
  // The band's corners are both included: one pixel left of cell 6 leaves column 1 out.
  Mouse(wxEVT_MOTION, wxPoint(sixth.x - 1, sixth.y), 0, true);
  // The selection follows the band as it is now, not the largest it has been: pulling it back by
  // one pixel releases items 1 and 6.
  EXPECT_EQ(SelectedPositions(), (Ints{0, 5}));
  Mouse(wxEVT_LEFT_UP, wxPoint(sixth.x - 1, sixth.y));
  EXPECT_FALSE(ctrl_->HasCapture());
  EXPECT_TRUE(notices_.empty()) << "a band sends no notification";
}

TEST_F(ThumbnailCtrlTest, KeysMoveTheSelection) {
  AddItems(12);  // five per row
  // With nothing current, the first arrow key lands on item 0 instead of moving on from it.
  Key(WXK_RIGHT);
  EXPECT_EQ(notices_, (std::vector<Notice>{Selected(0)})) << "no current item: item 0";
  // One row down adds the five columns: 0 becomes 5.
  Key(WXK_DOWN);
  EXPECT_EQ(SelectedPositions(), (Ints{5}));
  Key(WXK_END);
  EXPECT_EQ(SelectedPositions(), (Ints{11}));
  notices_.clear();
  Key(WXK_RIGHT);
  Key(WXK_DOWN);
  Key(WXK_PAGEDOWN);
  // Right and Down have nowhere to go from item 11 and stay silent. Page Down is held at the last
  // item and selects it again, with no deselection before it.
  EXPECT_EQ(notices_, (std::vector<Notice>{Selected(11)})) << "only Page Down, onto the last";
  // Shift extends from the anchor at 11, so both items are selected; the Home key after it,
  // without Shift, drops them for item 0.
  Key(WXK_LEFT, W::vqTHUMB_KEY_SHIFT);
  EXPECT_EQ(SelectedPositions(), (Ints{10, 11}));
  Key(WXK_HOME);
  EXPECT_EQ(SelectedPositions(), (Ints{0}));
  notices_.clear();
  Key(WXK_RETURN, W::vqTHUMB_KEY_SHIFT);
  // Return is reported with index -1 although item 0 is selected, so an owner has to ask the
  // control for the selection.
  EXPECT_EQ(notices_,
            (std::vector<Notice>{{vqEVT_THUMBNAIL_RETURN_KEY, -1, W::vqTHUMB_KEY_SHIFT}}));
  Key(WXK_CONTROL_A, W::vqTHUMB_KEY_CTRL);
  EXPECT_EQ(SelectedPositions().size(), 12u);
}

TEST_F(ThumbnailCtrlTest, WithoutItemsKeysAndClicksDoNothing) {
  Key(WXK_RIGHT);
  // This point would be inside cell 0 if there were one.
  Click(wxPoint(20, 20));
  EXPECT_TRUE(notices_.empty());
  int ppu_x = -1, ppu_y = -1;
  ctrl_->GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
  EXPECT_EQ(ppu_y, 0) << "no scroll bar";
  const wxImage picture = VQ::Test::PaintToImage(ctrl_->GetClientSize(), [&](wxDC& dc) {
    ctrl_->RenderView(dc, {wxRect(ctrl_->GetClientSize())});
  });
  EXPECT_EQ(ctrl_->GetLastPaintedCellCount(), 0);
  EXPECT_EQ(VQ::Test::PixelAt(picture, 20, 20), ctrl_->GetBackgroundColour());
}

TEST_F(ThumbnailCtrlTest, DeletingAndInsertingKeepTheSetsOnTheirItems) {
  AddItems(5);
  ctrl_->EnableItem(2, false);
  ctrl_->EnableItem(3, false);
  // The disabled state is held by position and must move with the items: p2 and p3 go from
  // positions 2 and 3 to 1 and 2.
  ctrl_->Delete(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"p0", "p2", "p3", "p4"}));
  EXPECT_FALSE(ctrl_->IsItemEnabled(1));
  EXPECT_FALSE(ctrl_->IsItemEnabled(2));
  EXPECT_TRUE(ctrl_->IsItemEnabled(3));

  W::vqThumbnailItem* inserted = NewItem("new.jpg");
  inserted->SetPositionKey(77);
  // Inserting at 1 pushes the two disabled items back to 2 and 3, while the new item starts out
  // enabled.
  EXPECT_EQ(ctrl_->Insert(inserted, 1), 1);
  EXPECT_EQ(inserted->GetPositionKey(), 77) << "the caller's keys stay";
  EXPECT_TRUE(ctrl_->IsItemEnabled(1));
  EXPECT_FALSE(ctrl_->IsItemEnabled(2));
  EXPECT_FALSE(ctrl_->IsItemEnabled(3));
  // Five items are present, so 99 is cut to 5, the end, and the position really used is returned.
  EXPECT_EQ(ctrl_->Insert(NewItem("end.jpg"), 99), 5) << "kept within the list";
  // An index past the end is ignored, so the count stays at 6.
  ctrl_->Delete(42);
  EXPECT_EQ(ctrl_->GetCount(), 6);
}

// The same photo added twice: deleting the selected copy leaves the other in its place.
TEST_F(ThumbnailCtrlTest, DeleteSelectionDeletesTheSelectedPositions) {
  W::vqThumbnailItem* first = NewItem("same.jpg");
  ctrl_->Append(first);
  ctrl_->Append(NewItem("other.jpg"));
  ctrl_->Append(NewItem("same.jpg"));
  ctrl_->Append(NewItem("last.jpg"));
  ctrl_->TagItem(3);
  ctrl_->MarkItem(0);
  // The selection is made in descending order on purpose of coverage: after one position is
  // deleted the others shift, and positions 1 and 2 must both still go.
  ctrl_->SelectItem(2);
  ctrl_->SelectItem(1);
  ctrl_->DeleteSelection();
  ASSERT_EQ(ctrl_->GetCount(), 2);
  EXPECT_EQ(ctrl_->GetItem(0), first);
  EXPECT_EQ(Names(), (std::vector<std::string>{"same", "last"}));
  EXPECT_TRUE(ctrl_->IsMarked(0));
  // The tag was set on position 3; two items before it are gone, so it is now at 1.
  EXPECT_TRUE(ctrl_->IsTagged(1));
  // Both the current selection and the anchor pointed at deleted items, so they fall back to -1
  // rather than to a neighbour.
  EXPECT_EQ(ctrl_->GetSelection(), -1);
  EXPECT_EQ(ctrl_->GetAnchor(), -1);
}

TEST_F(ThumbnailCtrlTest, EnableActsOnTheSelectedItemsNotTheWindow) {
  AddItems(4);
  ctrl_->SelectItem(1);
  ctrl_->SelectItem(2);
  EXPECT_TRUE(ctrl_->IsSelectionEnabled());
  // This takes the place of the usual wxWindow call: true is returned, yet the window itself stays
  // enabled, as the next line checks.
  EXPECT_TRUE(ctrl_->Enable(false));
  EXPECT_TRUE(ctrl_->IsEnabled());
  EXPECT_FALSE(ctrl_->IsItemEnabled(1));
  EXPECT_FALSE(ctrl_->IsItemEnabled(2));
  EXPECT_TRUE(ctrl_->IsItemEnabled(0));
  EXPECT_FALSE(ctrl_->IsSelectionEnabled());
  EXPECT_FALSE(ctrl_->IsSelectionMarked());
  EXPECT_TRUE(ctrl_->MarkSelection(true));
  EXPECT_TRUE(ctrl_->IsSelectionMarked());
  EXPECT_TRUE(ctrl_->IsMarked(2));
  ctrl_->Enable(true);
  EXPECT_TRUE(ctrl_->IsItemEnabled(1));
}

TEST_F(ThumbnailCtrlTest, BatchesLayOutOnceAtTheEnd) {
  ctrl_->BeginBatch();
  // Batches nest, and the layout waits until each BeginBatch has had its EndBatch.
  ctrl_->BeginBatch();
  for (int i = 0; i < 40; ++i) ctrl_->Append(NewItem("b" + std::to_string(i) + ".jpg"));
  int ppu_x = 0, ppu_y = 0;
  ctrl_->GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
  EXPECT_EQ(ppu_y, 0) << "nothing laid out while batched";
  ctrl_->EndBatch();
  ctrl_->GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
  EXPECT_EQ(ppu_y, 0) << "still inside the outer batch";
  ctrl_->EndBatch();
  ctrl_->GetScrollPixelsPerUnit(&ppu_x, &ppu_y);
  EXPECT_EQ(ppu_x, 0);
  EXPECT_EQ(ppu_y, 10);
  const int per_row = ctrl_->GetClientSize().x / 132;
  // Rounds up without floating point: with five per row, 39 / 5 + 1 gives 8 rows.
  const int rows = (40 - 1) / per_row + 1;
  const int total = (ctrl_->GetItemSize().y + 10) * rows + 10;
  // Scrolling works in units of 10 pixels, so the virtual height loses the remainder: 1234 would
  // become 1230.
  EXPECT_EQ(ctrl_->GetVirtualSize().y, total / 10 * 10);
}

TEST_F(ThumbnailCtrlTest, EnsureVisibleScrollsTheCellIn) {
  AddItems(40);
  PumpPending();
  ctrl_->EnsureVisible(39);
  wxRect rect;
  ctrl_->GetItemRect(39, rect, true);
  EXPECT_GT(ctrl_->GetViewStart().y, 0);
  // The rectangle is in client coordinates, so this says that the whole last cell is inside the
  // window, not just its top.
  EXPECT_LE(rect.GetBottom(), ctrl_->GetClientSize().y);
  // The grid is scrolled: a hit test and the cells agree.
  int index = -1;
  ASSERT_TRUE(ctrl_->HitTest(Centre(39), index));
  EXPECT_EQ(index, 39);
  ctrl_->EnsureVisible(0);
  EXPECT_EQ(ctrl_->GetViewStart().y, 1) << "the cell's top at 10 pixels: unit 1";
}

TEST_F(ThumbnailCtrlTest, ASelectionChangeRepaintsOneCell) {
  AddItems(20);
  VQ::Test::SnapshotOnFailure snapshot(ctrl_, "thumbnail-one-cell");
  // A full repaint first brings the count above 1. Without it, the wait for 1 further down could
  // be met by an older paint.
  ctrl_->Refresh();
  ASSERT_TRUE(PumpUntil([&] { return ctrl_->GetLastPaintedCellCount() > 1; }, 3000));
  PumpPending();
  ctrl_->SelectItem(7);
  EXPECT_TRUE(PumpUntil([&] { return ctrl_->GetLastPaintedCellCount() == 1; }, 3000))
      << "cells painted: " << ctrl_->GetLastPaintedCellCount();
}

TEST_F(ThumbnailCtrlTest, ThePaintBufferOnlyGrows) {
  const wxSize first = ctrl_->GetBufferSize();
  EXPECT_EQ(first, ctrl_->GetClientSize());
  // The window grows and then shrinks. The buffer must cover the larger size and keep it
  // afterwards, so shrinking costs no new bitmap.
  frame()->SetClientSize(900, 600);
  PumpUntil([&] { return ctrl_->GetClientSize().x >= 880; }, 2000);
  const wxSize grown = ctrl_->GetBufferSize();
  EXPECT_GE(grown.x, ctrl_->GetClientSize().x);
  EXPECT_GE(grown.y, ctrl_->GetClientSize().y);
  frame()->SetClientSize(400, 300);
  PumpUntil([&] { return ctrl_->GetClientSize().x <= 400; }, 2000);
  EXPECT_EQ(ctrl_->GetBufferSize(), grown);
}

TEST_F(ThumbnailCtrlTest, SortingKeepsEveryStateOnItsItem) {
  for (const char* name : {"IMG_0010.jpg", "b.jpg", "IMG_0009.jpg", "A.jpg"}) {
    ctrl_->Append(NewItem(name));
  }
  // Each item gets a different state, so after sorting a state on the wrong item cannot go
  // unnoticed.
  ctrl_->SelectItem(0);  // IMG_0010
  ctrl_->TagItem(1);     // b
  ctrl_->EnableItem(2, false);  // IMG_0009
  ctrl_->MarkItem(3);    // A
  ctrl_->SortItems(1);
  EXPECT_EQ(sorted_, 1);
  EXPECT_EQ(ctrl_->GetSortOrder(), 1);
  // Letter case is ignored here: A comes before b, and b before IMG.
  ASSERT_EQ(Names(), (std::vector<std::string>{"A", "b", "IMG_0009", "IMG_0010"}));
  EXPECT_TRUE(ctrl_->IsMarked(0));
  EXPECT_TRUE(ctrl_->IsTagged(1));
  EXPECT_FALSE(ctrl_->IsItemEnabled(2));
  EXPECT_TRUE(ctrl_->IsSelected(3));
  EXPECT_EQ(SelectedPositions(), (Ints{3}));
  EXPECT_EQ(ctrl_->GetAnchor(), 3);
  EXPECT_EQ(ctrl_->GetCurrent(), 3);
  // A sort renumbers the keys to the new positions, 0 to 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ctrl_->GetItem(i)->GetPositionKey(), i);
  EXPECT_TRUE(notices_.empty()) << "restoring the selection sends no notification";

  ctrl_->SortItems(5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"IMG_0009", "IMG_0010", "A", "b"}));
  EXPECT_TRUE(ctrl_->IsSelected(1));
  EXPECT_FALSE(ctrl_->IsItemEnabled(0));

  // Order 13 keeps the keys as they are.
  ctrl_->GetItem(0)->SetPositionKey(30);
  ctrl_->GetItem(1)->SetPositionKey(10);
  ctrl_->GetItem(2)->SetPositionKey(40);
  ctrl_->GetItem(3)->SetPositionKey(20);
  ctrl_->SortItems(13);
  EXPECT_EQ(Names(), (std::vector<std::string>{"IMG_0010", "b", "IMG_0009", "A"}));
  EXPECT_EQ(ctrl_->GetItem(0)->GetPositionKey(), 10);
  EXPECT_EQ(ctrl_->GetItem(3)->GetPositionKey(), 40);
  EXPECT_EQ(sorted_, 3);
}

TEST_F(ThumbnailCtrlTest, SortingByDateAndModificationTime) {
  const char* names[] = {"c.jpg", "a.jpg", "b.jpg"};
  const char* dates[] = {"2014:05:03 10:00:00", "2014:05:03 09:00:00", "2012:01:01 00:00:00"};
  const time_t times[] = {1600000300, 1600000200, 1600000100};
  for (int i = 0; i < 3; ++i) {
    W::vqThumbnailItem* item = NewItem(names[i]);
    // The text has fixed-width fields from year to second, so its alphabetical order is also its
    // order in time.
    item->SetDateText(dates[i]);
    utimbuf t{times[i], times[i]};
    // The files are written within moments of each other, so distinct times are set by hand; c is
    // the newest and b the oldest.
    ASSERT_EQ(utime(item->GetPath().utf8_string().c_str(), &t), 0);
    ctrl_->Append(item);
  }
  ctrl_->SortItems(11);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c"}));
  // Orders 11 and 12 are the two directions of the date: b from 2012 comes first in one and last
  // in the other.
  ctrl_->SortItems(12);
  EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "b"}));
  ctrl_->SortItems(3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c"}));
  ctrl_->SortItems(9);
  // The list stands at b, a, c before this call, so c, a, b can't be a leftover of the sort
  // before.
  EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "b"})) << "the order of appending";
}

// One drop: the positions selected, the position dropped on, and the names expected afterwards.
struct DropCase {
  const char* name;
  Ints selection;
  int target;
  std::vector<std::string> order;
};
// With p1 and p2 dropped on p4 the pair lands behind the target; with p3 and p4 dropped on p1 it
// lands in front. In the last row p0 and p1 move behind p2, while p4 keeps position 4.
const DropCase kDrops[] = {
    {"PairOntoALaterItem", {1, 2}, 4, {"p0", "p3", "p4", "p1", "p2", "p5"}},
    {"PairOntoAnEarlierItem", {3, 4}, 1, {"p0", "p3", "p4", "p1", "p2", "p5"}},
    {"BothEnds", {0, 5}, 3, {"p1", "p2", "p3", "p0", "p5", "p4"}},
    {"MixedSides", {0, 1, 4}, 2, {"p2", "p0", "p1", "p3", "p4", "p5"}},
};
class ThumbnailDropTest : public ThumbnailCtrlTest,
                          public ::testing::WithParamInterface<DropCase> {};
TEST_P(ThumbnailDropTest, ReordersByPositionKeys) {
  const DropCase& c = GetParam();
  AddItems(6);
  ctrl_->SortItems(5);  // a sort order to come back to
  // The sort just made was counted too, so the counter starts again for the drop.
  sorted_ = 0;
  for (int i : c.selection) ctrl_->SelectItem(i);
  ctrl_->SetDropTargetItem(c.target);
  // The result is wxDragNone even though the items move: the re-ordering is complete by then, and
  // nothing is left for the source of the drag to do.
  EXPECT_EQ(ctrl_->OnDropItems(Centre(c.target).x, Centre(c.target).y), wxDragNone);
  EXPECT_EQ(Names(), c.order);
  EXPECT_EQ(sorted_, 2) << "two sorts by position key";
  // The earlier sort order is reported again, though the items now stand as dropped; the
  // renumbered keys checked below hold that arrangement.
  EXPECT_EQ(ctrl_->GetSortOrder(), 5);
  EXPECT_EQ(ctrl_->GetDropTargetItem(), -1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ctrl_->GetItem(i)->GetPositionKey(), i);
  // The moved items stay selected.
  for (int i = 0; i < 6; ++i) {
    const std::string name = Names()[i];
    // The number in the name is the item's position before the drop, so p3 is looked up as 3 in
    // the selection.
    const bool was_selected = std::find(c.selection.begin(), c.selection.end(),
                                        std::stoi(name.substr(1))) != c.selection.end();
    EXPECT_EQ(ctrl_->IsSelected(i), was_selected) << name;
  }
}
// GoogleTest accepts just letters, digits and underscores in these names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(All, ThumbnailDropTest, ::testing::ValuesIn(kDrops),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ThumbnailCtrlTest, TheFeedbackStepMovesTheDropMarker) {
  AddItems(6);
  ctrl_->SelectItem(1);
  wxUIActionSimulator sim;
  // The simulated move reaches the window system with a delay, and the feedback step looks at the
  // real pointer, so this waits until wx reports the new place.
  auto pointer_at = [&](const wxPoint& client) {
    sim.MouseMove(ctrl_->ClientToScreen(client));
    PumpUntil([&] { return ctrl_->ScreenToClient(wxGetMousePosition()) == client; }, 2000);
  };
  pointer_at(Centre(3));
  EXPECT_FALSE(ctrl_->DragFeedback()) << "the default cursors";
  EXPECT_EQ(ctrl_->GetDropTargetItem(), 3);
  pointer_at(wxPoint(137, 50));
  ctrl_->DragFeedback();
  EXPECT_EQ(ctrl_->GetDropTargetItem(), 3) << "a gap keeps the marker";
  pointer_at(Centre(1));
  ctrl_->DragFeedback();
  EXPECT_EQ(ctrl_->GetDropTargetItem(), -1) << "a selected item clears it";
}

TEST_F(ThumbnailCtrlTest, ADropOnASelectedItemOrAGapChangesNothing) {
  AddItems(6);
  ctrl_->SelectItem(1);
  ctrl_->SelectItem(2);
  const auto before = Names();
  EXPECT_EQ(ctrl_->OnDropItems(Centre(2).x, Centre(2).y), wxDragNone);
  // The gap is not an item, so it gives no place to insert at; the unchanged sort counter shows
  // that no sort ran, not even one with the same result.
  EXPECT_EQ(ctrl_->OnDropItems(137, 50), wxDragNone);
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(sorted_, 0);
}

// The drop target hands on only the control's own drag data; without a drag there is no data
// to fetch, so nothing is re-ordered and the suggested result comes back.
TEST_F(ThumbnailCtrlTest, TheDropTargetIgnoresOtherData) {
  AddItems(6);
  ctrl_->SelectItem(1);
  wxDropTarget* target = ctrl_->GetDropTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->OnData(Centre(4).x, Centre(4).y, wxDragCopy), wxDragCopy);
  EXPECT_EQ(sorted_, 0);
  EXPECT_EQ(Names()[1], "p1");
}

TEST(ThumbnailDropData, CarriesItsTextInTheOneCustomFormat) {
  W::vqThumbnailDropDataObject source(W::kThumbnailDragFormat);
  EXPECT_EQ(source.GetFormatCount(), 1u);
  const wxDataFormat format = source.GetPreferredFormat();
  EXPECT_EQ(format.GetId(), "vqThumbnailCtrl");
  EXPECT_FALSE(source.IsSupported(wxDataFormat(wxDF_UNICODETEXT)));
  const size_t size = source.GetDataSize(format);
  // The data is the 15 characters alone, with no terminating zero, so the receiver has to go by
  // the size it is given.
  ASSERT_EQ(size, std::string("vqThumbnailCtrl").size());
  std::string bytes(size, '\0');
  ASSERT_TRUE(source.GetDataHere(format, bytes.data()));
  W::vqThumbnailDropDataObject received;
  EXPECT_TRUE(received.GetText().empty());
  ASSERT_TRUE(received.SetData(format, bytes.size(), bytes.data()));
  EXPECT_EQ(received.GetText(), "vqThumbnailCtrl");
}

TEST_F(ThumbnailCtrlTest, ARealDragReordersTheSelection) {
  AddItems(6);
  VQ::Test::SnapshotOnFailure snapshot(ctrl_, "thumbnail-drag");
  ctrl_->SelectItem(1);
  PumpPending();
  const wxPoint from = ctrl_->ClientToScreen(Centre(1));
  const wxPoint to = ctrl_->ClientToScreen(Centre(4));
  // Taken before the drag starts, so the end of the test can tell the drag icon from popups that
  // were there anyway.
  const std::vector<unsigned long> popups = VQ::Test::PopupWindows();
  wxUIActionSimulator sim;
  // A wx drag keeps control in its own loop until the button is released, so the moves can't be
  // written as plain statements: they are lined up first and run while events are being handled.
  std::vector<std::function<void()>> steps;
  steps.push_back([&] { sim.MouseMove(from); });
  steps.push_back([&] { sim.MouseDown(); });
  // Items 1 and 4 are 3 x 132 = 396 pixels apart, so the pointer moves in 12 steps of 33. The
  // counter is captured by value because the step runs after the loop has ended.
  for (int k = 1; k <= 12; ++k) {
    steps.push_back([&, k] { sim.MouseMove(from + (to - from) * k / 12); });
  }
  steps.push_back([&] { sim.MouseMove(to); });
  // Starts at -2 because -1 already means no target; a step that never ran would show.
  int marker = -2;
  steps.push_back([&] { marker = ctrl_->GetDropTargetItem(); });
  steps.push_back([&] { sim.MouseUp(); });
  VQ::Test::PointerSteps run(std::move(steps), 40);
  EXPECT_TRUE(PumpUntil([&] { return sorted_ == 2; }, 8000)) << "sorted: " << sorted_;
  // The steps hold references to the locals of this test, so it waits for the last one before
  // going on.
  PumpUntil([&] { return run.done(); }, 2000);
  EXPECT_EQ(Names(), (std::vector<std::string>{"p0", "p2", "p3", "p4", "p1", "p5"}));
  EXPECT_TRUE(ctrl_->IsSelected(4));
  EXPECT_EQ(marker, 4) << "the item under the pointer was the drop target during the drag";
  EXPECT_EQ(ctrl_->GetDropTargetItem(), -1);
  // The drop is refused by design, so the drag icon slides back; the next test must not find it.
  EXPECT_TRUE(PumpUntil([&] { return VQ::Test::PopupWindows() == popups; }, 10000))
      << "the drag icon stayed";
}

// Every look of a cell on screen, for the eye (test-output/thumbnail-looks.png).
TEST_F(ThumbnailCtrlTest, ShowsEveryLookOnScreen) {
  AddItems(10);
  ctrl_->SelectItem(1);
  ctrl_->TagItem(2);
  ctrl_->EnableItem(3, false);
  ctrl_->MarkItem(4);
  ctrl_->EnableItem(5, false);
  ctrl_->MarkItem(5);
  // The centre of the 150 x 100 picture that NewItem makes.
  ctrl_->GetItem(6)->SetCircle(75, 50, 40);
  ctrl_->TagItem(7);
  // Items 5 and 7 carry two states at once, to show how the looks combine.
  ctrl_->SelectItem(7);
  const wxImage shown = VQ::Test::SnapshotWindow(ctrl_);
  ASSERT_TRUE(shown.IsOk());
  VQ::Test::SavePng(shown, "thumbnail-looks");
  wxRect tagged;
  ctrl_->GetItemRect(2, tagged);
  // Looks at the leftmost pixel column of the cell, halfway down, where the tag colour must show.
  EXPECT_EQ(VQ::Test::ColourText(VQ::Test::PixelAt(shown, tagged.x, tagged.y + tagged.height / 2)),
            VQ::Test::ColourText(ctrl_->GetTagColour()));
  wxRect plain;
  ctrl_->GetItemRect(0, plain);
  // Three pixels below the top is still in the strip above the image, so a plain cell shows its
  // background there.
  EXPECT_EQ(VQ::Test::ColourText(VQ::Test::PixelAt(shown, plain.x + 100, plain.y + 3)),
            VQ::Test::ColourText(ctrl_->GetItemBackgroundColour()));
}

}  // namespace
