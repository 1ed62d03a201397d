// The tripod-removal dialog over a preview, in real windows: construction, its 29-entry table
// and what each entry does, the button states, the zoom box, the removal on the preview and
// its failure, and the progress window of a threaded run.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/log_capture.h"
#include "tripod_fixtures.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/panel_events.h"
#include "velquin/tripod/indie_thread.h"
#include "velquin/tripod/photo_oper_ctrl.h"
#include "velquin/tripod/removetripoddlg.h"
#include "velquin/tripod/tripod_ids.h"
#include "vqwidgets/progress/progress_dialog.h"

namespace {

using velquin::RemoveTripodDlg;
using VQ::Test::PumpPending;
using VQ::Test::PumpUntil;
namespace Ids = velquin::TripodIds;

// Opens the dialog's table and its run bookkeeping to the tests.
class Probe : public RemoveTripodDlg {
 public:
  using RemoveTripodDlg::RemoveTripodDlg;
  // The table is a protected static member of the dialog, so a derived class has to hand it out.
  static const wxEventTable& Table() { return sm_eventTable; }
  using RemoveTripodDlg::ActiveRun;
  using RemoveTripodDlg::BeginRun;
};

using DialogPtr = VQ::Test::WindowPtr<Probe>;

class TripodDialog : public VQ::Test::TripodTest {
 protected:
  // The id 4711 is passed on purpose: the dialog is expected to ignore it and use its own, which
  // the construction test checks.
  DialogPtr Make(const wxImage& picture) {
    return DialogPtr(new Probe(frame(), wxBitmap(picture), 4711, "Remove Tripod", wxPoint(3, 3),
                               wxSize(910, 650)));
  }
  DialogPtr Shown(const wxImage& picture) {
    DialogPtr d = Make(picture);
    // EXPECT is used because googletest's ASSERT macros return without a value and cannot stand in
    // a function that returns the dialog. The events are then pumped so that work queued by the
    // showing is done before a test looks at the dialog.
    EXPECT_TRUE(VQ::Test::ShowAndWait(d.get()));
    PumpPending();
    return d;
  }
  static bool SendTo(wxWindow* w, wxEvent& e) {
    // The event goes straight to the window's handler and is processed before the call returns.
    // The result tells whether a handler took it, so a skipped event counts as not handled.
    e.SetEventObject(w);
    return w->GetEventHandler()->ProcessEvent(e);
  }
  static bool Buttons(const RemoveTripodDlg& d, bool remove, bool reset, bool apply) {
    return d.GetRemoveButton()->IsEnabled() == remove && d.GetResetButton()->IsEnabled() == reset &&
           d.GetApplyButton()->IsEnabled() == apply;
  }
};

TEST_F(TripodDialog, APictureAboveAThousandEitherWayIsRefused) {
  // Each size breaks one limit alone, which shows that width and height are both checked; 1000 x
  // 1000 below is the largest size accepted.
  for (wxSize size : {wxSize(1001, 500), wxSize(500, 1001)}) {
    try {
      Make(VQ::Test::SolidImage(size.x, size.y, *wxWHITE));
      ADD_FAILURE() << size.x << "x" << size.y << " accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "width/height error");
    }
  }
  DialogPtr d = Make(VQ::Test::SolidImage(1000, 1000, *wxWHITE));
  EXPECT_EQ(d->GetPreviewSize(), wxSize(1000, 1000));
}

TEST_F(TripodDialog, BuildsItsControlsWithTheirIdsRangesAndStates) {
  DialogPtr d = Make(VQ::Test::SolidImage(640, 480, *wxWHITE));
  EXPECT_EQ(d->GetId(), Ids::kDialog) << "whatever id is passed";
  EXPECT_EQ(d->GetTitle(), "Remove Tripod");
  EXPECT_EQ(d->GetName(), "dialog");
  EXPECT_EQ(d->GetParent(), frame());
  EXPECT_TRUE(d->HasFlag(wxCAPTION) && d->HasFlag(wxSYSTEM_MENU) && d->HasFlag(wxCLOSE_BOX));
  EXPECT_FALSE(d->HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(d->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
  EXPECT_EQ(d->GetMinSize(), wxSize(910, 650));
  EXPECT_EQ(d->GetPreviewSize(), wxSize(640, 480));

  wxComboBox* zoom = d->GetZoomBox();
  ASSERT_EQ(zoom->GetId(), Ids::kZoomBox);
  ASSERT_EQ(zoom->GetCount(), 12u);
  EXPECT_EQ(zoom->GetString(0), "Best Fit");
  EXPECT_EQ(zoom->GetString(8), "200%");
  EXPECT_EQ(zoom->FindString("150%"), wxNOT_FOUND);
  // The dialog has not been shown here, so the box still stands at 100 %. Once shown it switches
  // to the fit, entry 0.
  EXPECT_EQ(zoom->GetSelection(), 7);
  EXPECT_EQ(zoom->GetValue(), "100%");
  EXPECT_EQ(zoom->GetToolTipText(), "The available range is 3%~800%.");

  EXPECT_EQ(d->GetDescriptorSlider()->GetId(), Ids::kDescriptorSlider);
  EXPECT_EQ(d->GetDescriptorSlider()->GetValue(), 9);
  EXPECT_EQ(d->GetDescriptorSlider()->GetMin(), 9);
  EXPECT_EQ(d->GetDescriptorSlider()->GetMax(), 31);
  EXPECT_EQ(d->GetResemblanceSlider()->GetValue(), 35);
  EXPECT_EQ(d->GetResemblanceSlider()->GetMin(), 10);
  EXPECT_EQ(d->GetResemblanceSlider()->GetMax(), 100);
  EXPECT_EQ(d->GetDescriptorSpin()->GetId(), Ids::kDescriptorSpin);
  EXPECT_EQ(d->GetDescriptorSpin()->GetMax(), 31);
  EXPECT_EQ(d->GetResemblanceSpin()->GetId(), Ids::kResemblanceSpin);
  EXPECT_EQ(d->GetPatchSize(), 9);
  EXPECT_EQ(d->GetAreaSize(), 35);

  EXPECT_EQ(d->GetView()->GetId(), Ids::kView);
  EXPECT_EQ(d->GetView()->GetBitmap().GetSize(), wxSize(640, 480));
  EXPECT_EQ(d->GetRemoveButton()->GetLabel(), "Remove");
  EXPECT_EQ(d->GetResetButton()->GetId(), Ids::kReset);
  EXPECT_EQ(d->GetApplyButton()->GetId(), wxID_OK);
  EXPECT_NE(d->FindWindow(wxID_CANCEL), nullptr);
  EXPECT_TRUE(Buttons(*d, false, false, false));
  EXPECT_EQ(d->GetProgressDialog(), nullptr);
}

// A plain TEST without the frame fixture. The wxWidgets class registry creates the object through
// its default constructor, so there is no native window and no child control until a later
// creation step; code that runs on such an object must cope with null controls.
TEST(TripodDialogClass, IsKnownByNameAndBuildsWithoutAWindow) {
  const wxClassInfo* info = wxClassInfo::FindClass("RemoveTripodDlg");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxDialog)));
  std::unique_ptr<wxObject> made(info->CreateObject());
  auto* dialog = dynamic_cast<RemoveTripodDlg*>(made.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetHandle(), nullptr);
  EXPECT_EQ(dialog->GetView(), nullptr);
}

TEST(TripodDialogTable, TwentyNineEntriesInTheirOrder) {
  const std::vector<VQ::Test::TableEntry> entries = VQ::Test::EntriesOf(Probe::Table());
  // Two buttons, nine scroll kinds for each of two sliders, and nine further entries: 2 + 18 + 9 =
  // 29.
  ASSERT_EQ(entries.size(), 29u);
  const wxEventType scrolls[9] = {
      wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,
      wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,     wxEVT_SCROLL_PAGEDOWN,
      wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
  std::vector<VQ::Test::TableEntry> expected = {{wxEVT_BUTTON, Ids::kRemove, -1},
                                                {wxEVT_BUTTON, Ids::kReset, -1}};
  for (int slider : {Ids::kDescriptorSlider, Ids::kResemblanceSlider})
    for (wxEventType t : scrolls) expected.push_back({t, slider, -1});
  // The spin, zoom box and view entries name one id each, while the three run events use wxID_ANY
  // and so accept any sender. A lastId of -1 marks an entry for a single id.
  const std::vector<VQ::Test::TableEntry> rest = {
      {wxEVT_SPINCTRL, Ids::kDescriptorSpin, -1},   {wxEVT_SPINCTRL, Ids::kResemblanceSpin, -1},
      {wxEVT_COMBOBOX, Ids::kZoomBox, -1},          {wxEVT_TEXT_ENTER, Ids::kZoomBox, -1},
      {vqEVT_ZOOM_POLYGON, Ids::kView, -1},         {vqEVT_DIABLE_BUTTON, Ids::kView, -1},
      {vqEVT_SHOW_TRIPOD_PROG, wxID_ANY, wxID_ANY}, {vqEVT_SHOW_TRIPOD_PERC, wxID_ANY, wxID_ANY},
      {vqEVT_SHOW_TRIPOD_END, wxID_ANY, wxID_ANY}};
  expected.insert(expected.end(), rest.begin(), rest.end());
  // Entries are compared by position as well as content, since wxWidgets searches a table from the
  // top and an earlier match can keep a later one from running.
  for (std::size_t i = 0; i < 29; ++i) {
    EXPECT_EQ(entries[i].type, expected[i].type) << i;
    EXPECT_EQ(entries[i].id, expected[i].id) << i;
    EXPECT_EQ(entries[i].lastId, expected[i].lastId) << i;
  }
}

TEST_F(TripodDialog, EveryScrollKindOfBothSlidersReachesItsSpinControl) {
  DialogPtr d = Make(VQ::Test::SolidImage(300, 200, *wxWHITE));
  const wxEventType scrolls[9] = {
      wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,
      wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,     wxEVT_SCROLL_PAGEDOWN,
      wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
  // Each scroll kind gets its own value, 11 to 19 for the descriptor and 51 to 59 for the
  // resemblance, all within the controls' ranges. With one shared value, a kind that has no
  // handler would pass on what the kind before it had set.
  int value = 10;
  for (wxEventType t : scrolls) {
    ++value;
    wxScrollEvent descriptor(t, Ids::kDescriptorSlider, value);
    SendTo(d->GetDescriptorSlider(), descriptor);
    EXPECT_EQ(d->GetDescriptorSpin()->GetValue(), value) << t;
    wxScrollEvent resemblance(t, Ids::kResemblanceSlider, value + 40);
    SendTo(d->GetResemblanceSlider(), resemblance);
    EXPECT_EQ(d->GetResemblanceSpin()->GetValue(), value + 40) << t;
  }
  // And back: a spin control moves its slider.
  d->GetDescriptorSpin()->SetValue(27);
  // Setting a wxSpinCtrl's value in code sends no event, so the event is built by hand.
  wxSpinEvent spin(wxEVT_SPINCTRL, Ids::kDescriptorSpin);
  spin.SetPosition(27);
  SendTo(d->GetDescriptorSpin(), spin);
  EXPECT_EQ(d->GetDescriptorSlider()->GetValue(), 27);
  wxSpinEvent spin2(wxEVT_SPINCTRL, Ids::kResemblanceSpin);
  // The spin control itself is not set to 88 here, so the slider can have the number from the
  // event alone.
  spin2.SetPosition(88);
  SendTo(d->GetResemblanceSpin(), spin2);
  EXPECT_EQ(d->GetResemblanceSlider()->GetValue(), 88);
}

TEST_F(TripodDialog, TheViewsNotificationsCountOnlyFromTheView) {
  DialogPtr d = Make(VQ::Test::SolidImage(300, 200, *wxWHITE));
  // Sends the event to the dialog directly with a chosen id, so the same notification can be tried
  // as coming from the view and from another window.
  auto zoom = [&](int id, double scale, bool fit) {
    vqZoomPolygonEvent e(vqEVT_ZOOM_POLYGON, id);
    if (fit) {
      e.SetBestFit();
    } else {
      e.SetZoom(scale);
    }
    SendTo(d.get(), e);
  };
  // The event carries a scale while the box works with percentages: 2.0 becomes 200 % and so entry
  // 8.
  zoom(Ids::kView, 2.0, false);
  EXPECT_EQ(d->GetZoomBox()->GetSelection(), 8);
  zoom(Ids::kView, 1.5, false);
  EXPECT_EQ(d->GetZoomBox()->GetSelection(), 8) << "no 150 % entry: the box keeps its choice";
  zoom(Ids::kView, 0, true);
  EXPECT_EQ(d->GetZoomBox()->GetSelection(), 0);
  zoom(4, 8.0, false);
  EXPECT_EQ(d->GetZoomBox()->GetSelection(), 0) << "another window's id";
  vqDiableButtonEvent foreign(vqEVT_DIABLE_BUTTON, 4);
  foreign.SetFlag(true);
  SendTo(d.get(), foreign);
  EXPECT_TRUE(Buttons(*d, false, false, false));
  vqDiableButtonEvent marked(vqEVT_DIABLE_BUTTON, Ids::kView);
  marked.SetFlag(true);
  SendTo(d.get(), marked);
  EXPECT_TRUE(Buttons(*d, true, true, true));
  // Nothing has been removed yet, so losing the marking disables Reset and Apply as well as
  // Remove.
  marked.SetFlag(false);
  SendTo(d.get(), marked);
  EXPECT_TRUE(Buttons(*d, false, false, false));
}

TEST_F(TripodDialog, RemoveWithoutAMarkingDoesNothingAndTheStatesFollowTheTable) {
  DialogPtr d = Shown(VQ::Test::DiscPicture(300, 200, 25));
  {
    // The capture lives in its own block, so it holds just the messages of this one click. A "btn
    // begin" without a "btn end" shows that the handler left early.
    VQ::Test::LogCapture log;
    VQ::Test::Click(d->GetRemoveButton());
    EXPECT_TRUE(log.Contains("btn begin"));
    EXPECT_FALSE(log.Contains("btn end"));
    for (const VQ::Test::LogRecord& r : log.records()) {
      EXPECT_EQ(r.func, "velquin::RemoveTripodDlg::OnBtn");
      EXPECT_NE(r.file.find("removetripoddlg"), std::string::npos);
    }
  }
  EXPECT_TRUE(Buttons(*d, false, false, false));
  EXPECT_TRUE(VQ::Test::MessageTexts(prompts()).empty());
  // The first press in the view enables all three.
  const wxPoint centre = VQ::Test::ClientOverImage(d->GetView(), 150, 100);
  VQ::Test::SendMouse(d->GetView(), wxEVT_LEFT_DOWN, centre, true);
  VQ::Test::SendMouse(d->GetView(), wxEVT_LEFT_UP, centre, false);
  // The tests wait for the buttons instead of reading them at once, because the view's
  // notification may still be queued when the mouse call returns.
  ASSERT_TRUE(PumpUntil([&] { return Buttons(*d, true, true, true); }));
  // Delete: marking false without a removal.
  wxKeyEvent del(wxEVT_KEY_DOWN);
  del.m_keyCode = WXK_DELETE;
  SendTo(d->GetView(), del);
  ASSERT_TRUE(PumpUntil([&] { return Buttons(*d, false, false, false); }));
}

TEST_F(TripodDialog, RemovePaintsTheDiscOutOfThePreviewAndResetBringsItBack) {
  const wxImage picture = VQ::Test::DiscPicture(300, 200, 25);
  DialogPtr d = Shown(picture);
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetView()->GetBitmap().ConvertToImage(), picture),
            wxRect()) << "shown when the dialog is shown";
  // The outline reaches 40 units from the centre around a disc drawn with 25, which leaves a ring
  // of known floor inside the marking.
  VQ::Test::TraceOutline(d->GetView(), VQ::Test::Octagon(150, 100, 40));
  PumpPending();
  {
    VQ::Test::LogCapture log;
    VQ::Test::Click(d->GetRemoveButton());
    EXPECT_TRUE(log.Contains("btn end"));
  }
  const wxImage after = d->GetCurrentImage();
  long dark = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) dark += after.GetRed(x, y) < 60;
  EXPECT_EQ(dark, 0);
  const wxRect changed = VQ::Test::DifferenceBox(after, picture);
  // A reach of 40 around (150, 100) covers columns 110 to 190 and rows 60 to 140, 81 each way with
  // both ends included.
  EXPECT_TRUE(wxRect(110, 60, 81, 81).Contains(changed)) << "only inside the outline";
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetView()->GetBitmap().ConvertToImage(), after), wxRect());
  // The unedited picture has to survive the removal, because Reset restores the preview from
  // before the repair.
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetUneditedImage(), picture), wxRect());
  EXPECT_TRUE(Buttons(*d, false, true, true));
  EXPECT_TRUE(d->IsRemoved());
  EXPECT_FALSE(d->GetView()->IsMarked()) << "the marking is cleared without a notification";
  EXPECT_EQ(d->GetProgressDialog(), nullptr);
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
  // Pumping again gives a late notification the chance to arrive; the button states must be the
  // same afterwards.
  PumpPending();
  EXPECT_TRUE(Buttons(*d, false, true, true));

  // Both settings are moved off their defaults first, one through its spin control and one through
  // its slider. Otherwise the checks for 9 and 35 after Reset would prove nothing.
  d->GetDescriptorSpin()->SetValue(20);
  d->GetResemblanceSlider()->SetValue(70);
  VQ::Test::Click(d->GetResetButton());
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetCurrentImage(), picture), wxRect());
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetView()->GetBitmap().ConvertToImage(), picture), wxRect());
  EXPECT_TRUE(Buttons(*d, false, false, false));
  EXPECT_FALSE(d->IsRemoved());
  EXPECT_EQ(d->GetDescriptorSpin()->GetValue(), 9);
  EXPECT_EQ(d->GetDescriptorSlider()->GetValue(), 9);
  EXPECT_EQ(d->GetResemblanceSpin()->GetValue(), 35);
  EXPECT_EQ(d->GetResemblanceSlider()->GetValue(), 35);
}

// A failure changes nothing: the outline stays for another try and there is nothing to apply.
TEST_F(TripodDialog, AFailedRemovalIsShownAndLeavesNothingDisabled) {
  const wxImage picture = VQ::Test::DiscPicture(300, 200, 25);
  DialogPtr d = Shown(picture);
  // A press and a release at one point outline no pixel at all.
  const wxPoint p = VQ::Test::ClientOverImage(d->GetView(), 150, 100);
  VQ::Test::SendMouse(d->GetView(), wxEVT_LEFT_DOWN, p, true);
  VQ::Test::SendMouse(d->GetView(), wxEVT_LEFT_UP, p, false);
  PumpPending();
  VQ::Test::Click(d->GetRemoveButton());
  // The message appears during the click, so the prompts can be read right after it without
  // pumping.
  ASSERT_EQ(VQ::Test::MessageTexts(prompts()),
            std::vector<std::string>{"The size of valid region is less than 0!"});
  const VQ::Test::AskedPrompt asked = prompts().Of("message")[0];
  EXPECT_EQ(asked.caption, VelquinApp::GetAppTitle());
  EXPECT_EQ(asked.style, wxOK | wxCENTRE);
  EXPECT_EQ(asked.parent, nullptr);
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetCurrentImage(), picture), wxRect());
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
  EXPECT_TRUE(d->GetView()->IsMarked()) << "the outline stays";
  // Apply was enabled by the press and goes off again, because the failed run left no repair,
  // while the kept outline leaves Remove available.
  EXPECT_TRUE(Buttons(*d, true, true, false)) << "Remove again, nothing to apply";
}

// The search finds no source patch: the advice names the dialog's own control for the search
// area, and after a wider search the same outline is removed.
TEST_F(TripodDialog, TooNarrowASearchNamesResemblancesAndKeepsTheOutline) {
  const wxImage picture = VQ::Test::DiscPicture(300, 200, 25);
  DialogPtr d = Shown(picture);
  // An outline from near the top to near the bottom: its top and bottom rows have no
  // whole patch of known pixels within a narrow search.
  VQ::Test::TraceOutline(d->GetView(), VQ::Test::Octagon(150, 100, 96));
  PumpPending();
  // 10 is the lower end of the resemblance range and 100, used for the second try, is the upper
  // end.
  d->GetResemblanceSpin()->SetValue(10);
  VQ::Test::Click(d->GetRemoveButton());
  ASSERT_EQ(VQ::Test::MessageTexts(prompts()),
            std::vector<std::string>{"Cannot find source patch in the search range! Please "
                                     "increase \"Resemblances\", and try again."});
  EXPECT_TRUE(d->GetView()->IsMarked());
  EXPECT_TRUE(Buttons(*d, true, true, false));
  EXPECT_FALSE(d->IsRemoved());
  d->GetResemblanceSpin()->SetValue(100);
  VQ::Test::Click(d->GetRemoveButton());
  // The count is still one, so the second click added no message; the outline was not drawn again
  // in between.
  EXPECT_EQ(prompts().Of("message").size(), 1u) << VQ::Test::MessageTexts(prompts()).back();
  EXPECT_FALSE(VQ::Test::DifferenceBox(d->GetCurrentImage(), picture).IsEmpty());
  EXPECT_TRUE(Buttons(*d, false, true, true));
}

// The dialog opens on the whole picture.
TEST_F(TripodDialog, OpensAtBestFit) {
  DialogPtr d = Shown(VQ::Test::SolidImage(1000, 1000, *wxWHITE));
  PhotoOperCtrl* view = d->GetView();
  EXPECT_TRUE(view->IsBestFit());
  const wxSize c = view->GetClientSize();
  // The fit takes the smaller of the two ratios so that the whole picture is visible. The client
  // size is read from the window, since it depends on the layout.
  EXPECT_DOUBLE_EQ(view->GetScale(), std::min(c.x / 1000.0, c.y / 1000.0));
  EXPECT_EQ(d->GetZoomBox()->GetSelection(), 0);
  EXPECT_EQ(d->GetZoomBox()->GetValue(), "Best Fit");
}

// A floor whose middle no photo covers (black), as a handheld panorama's nadir: a removal
// beside that hole copies none of its black; marking the whole hole is answered with why it
// cannot be filled, and the picture stays as it was.
TEST_F(TripodDialog, TheUncoveredHoleIsNeverCopiedAndMarkingItWholeIsExplained) {
  wxImage picture(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const int dx = x - 150, dy = y - 100;
      if (dx * dx + dy * dy <= 40 * 40) {
        picture.SetRGB(x, y, 0, 0, 0);
      } else {
        // The floor's red runs from 120 to 169, green from 100 to 149 and blue from 140 to 189. No
        // covered pixel comes near the limit of 60 used below, so a dark result there must have
        // come from the hole.
        const unsigned char v = static_cast<unsigned char>(120 + (x * 7 + y * 13) % 50);
        picture.SetRGB(x, y, v, static_cast<unsigned char>(v - 20), static_cast<unsigned char>(v + 20));
      }
    }
  DialogPtr d = Shown(picture);
  // The tripod's foot at the hole's rim, half on covered floor, half over the black.
  VQ::Test::TraceOutline(d->GetView(), VQ::Test::Octagon(194, 100, 14));
  PumpPending();
  VQ::Test::Click(d->GetRemoveButton());
  ASSERT_TRUE(VQ::Test::MessageTexts(prompts()).empty());
  ASSERT_TRUE(d->IsRemoved());
  const wxImage after = d->GetCurrentImage();
  // Makes sure that the repair changed something; without it, a removal that did nothing would
  // also pass the count of copied black.
  ASSERT_NE(VQ::Test::DifferenceBox(after, picture), wxRect());
  long copied = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool blackNow = after.GetRed(x, y) < 60 && after.GetGreen(x, y) < 60;
      const bool blackBefore = picture.GetRed(x, y) == 0;
      // Pixels that were black before are left out, since the uncovered part may stay black. The
      // count takes just floor that turned dark.
      copied += blackNow && !blackBefore;
    }
  EXPECT_EQ(copied, 0) << "black copied into the repair";

  // The whole hole marked.
  VQ::Test::Click(d->GetResetButton());
  VQ::Test::TraceOutline(d->GetView(), VQ::Test::Octagon(150, 100, 48));
  PumpPending();
  VQ::Test::Click(d->GetRemoveButton());
  ASSERT_EQ(VQ::Test::MessageTexts(prompts()),
            std::vector<std::string>{
                "The marked region reaches too far into the area no photo covers: the tripod "
                "removal fills only from the photo around it. Mark the tripod alone, or cover the "
                "floor with a patch."});
  EXPECT_EQ(VQ::Test::DifferenceBox(d->GetCurrentImage(), picture), wxRect()) << "no half fill";
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
}

TEST_F(TripodDialog, TheZoomBoxSetsTheViewAndTypedTextIsReadOrPutBack) {
  DialogPtr d = Shown(VQ::Test::SolidImage(1000, 1000, *wxWHITE));
  PhotoOperCtrl* view = d->GetView();
  int zoomEvents = 0;
  auto count = [&](vqZoomPolygonEvent& e) {
    ++zoomEvents;
    // Skipping lets the event go on to the handlers that would have received it without this
    // counter.
    e.Skip();
  };
  view->Bind(vqEVT_ZOOM_POLYGON, count);
  wxComboBox* box = d->GetZoomBox();
  VQ::Test::SelectItem(box, 8);
  EXPECT_DOUBLE_EQ(view->GetScale(), 2.0);
  VQ::Test::SelectItem(box, 11);
  EXPECT_DOUBLE_EQ(view->GetScale(), 8.0);
  VQ::Test::SelectItem(box, 0);
  EXPECT_TRUE(view->IsBestFit());
  const wxSize c = view->GetClientSize();
  EXPECT_DOUBLE_EQ(view->GetScale(), std::min(c.x / 1000.0, c.y / 1000.0));

  // ChangeValue puts the text in without sending a text event, so the hand-made Enter event is the
  // one trigger the dialog sees.
  auto enter = [&](const wxString& text) {
    box->ChangeValue(text);
    wxCommandEvent e(wxEVT_TEXT_ENTER, Ids::kZoomBox);
    e.SetString(text);
    SendTo(box, e);
  };
  // What is put back depends on the view's state: in fit mode it is the fit's name, and after 250
  // % has been applied the same entry brings back "250%".
  enter("2");
  EXPECT_EQ(box->GetValue(), "Best Fit") << "out of range puts the fit back";
  enter("250.7%");
  EXPECT_DOUBLE_EQ(view->GetScale(), 2.5);
  EXPECT_EQ(box->GetValue(), "250%");
  enter("2");
  EXPECT_EQ(box->GetValue(), "250%");
  enter("abc");
  EXPECT_EQ(box->GetValue(), "abc") << "unreadable text stays as typed";
  EXPECT_DOUBLE_EQ(view->GetScale(), 2.5);
  // Leaving the box reads it the same way.
  box->ChangeValue("300");
  // Losing the focus goes through the same reading as Enter, so a number typed without Enter still
  // takes effect and is rewritten with its percent sign.
  wxFocusEvent leave(wxEVT_KILL_FOCUS, Ids::kZoomBox);
  SendTo(box, leave);
  EXPECT_DOUBLE_EQ(view->GetScale(), 3.0);
  EXPECT_EQ(box->GetValue(), "300%");
  // Queued events are delivered before the count is read; a count taken too early would be zero
  // even if a zoom event were on its way.
  PumpPending();
  EXPECT_EQ(zoomEvents, 0) << "zooms through the box send no zoom event";
  // The counter refers to local variables that are destroyed before the dialog, so it has to come
  // off the view first. Unbind needs the same functor object that was bound.
  view->Unbind(vqEVT_ZOOM_POLYGON, count);
}

TEST_F(TripodDialog, TheWheelAndCtrlZeroShowTheirZoomInTheBox) {
  DialogPtr d = Shown(VQ::Test::SolidImage(1000, 1000, *wxWHITE));
  PhotoOperCtrl* view = d->GetView();
  // The dialog opens at the fit, so a fixed start is chosen. From 100 % two wheel steps lead to
  // 150 % and then to 200 %.
  VQ::Test::SelectItem(d->GetZoomBox(), 7);  // from 100 %
  auto wheel = [&] {
    wxMouseEvent e(wxEVT_MOUSEWHEEL);
    // A rotation equal to the delta is one full notch of the wheel.
    e.m_wheelRotation = 120;
    e.m_wheelDelta = 120;
    SendTo(view, e);
  };
  wheel();
  PumpPending();
  EXPECT_DOUBLE_EQ(view->GetScale(), 1.5);
  EXPECT_EQ(d->GetZoomBox()->GetSelection(), 7) << "150 % has no entry";
  wheel();
  ASSERT_TRUE(PumpUntil([&] { return d->GetZoomBox()->GetSelection() == 8; }));
  wxUIActionSimulator sim;
  // The key event below is built by hand without a Ctrl flag, so the key itself is pressed through
  // the simulator. The wait is needed because the press reaches the keyboard state with a delay.
  sim.KeyDown(WXK_CONTROL);
  ASSERT_TRUE(PumpUntil([] { return wxGetKeyState(WXK_CONTROL); }, 3000));
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = '0';
  SendTo(view, key);
  // Ctrl is released before the last assertions, so a failure there does not leave it held down
  // for the tests that follow.
  sim.KeyUp(WXK_CONTROL);
  PumpUntil([] { return !wxGetKeyState(WXK_CONTROL); }, 3000);
  ASSERT_TRUE(PumpUntil([&] { return d->GetZoomBox()->GetSelection() == 0; }));
  EXPECT_TRUE(view->IsBestFit());
}

TEST_F(TripodDialog, RunEventsOfAnyIdOpenMoveAndCloseTheProgressWindow) {
  DialogPtr d = Shown(VQ::Test::SolidImage(300, 200, *wxWHITE));
  auto token = std::make_shared<velquin::IndieCancelToken>();
  // The run is registered before its start event, which lets the dialog tell events of this run
  // from those of another by their token.
  d->BeginRun(token);
  // The ids 77, 3 and 123 are arbitrary and differ on purpose: the run events are matched by type
  // alone.
  vqShowTripodProgEvent start(vqEVT_SHOW_TRIPOD_PROG, 77);
  EXPECT_TRUE(SendTo(d.get(), start));
  VQ::Widgets::vqProgressDialog* progress = d->GetProgressDialog();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->GetParent(), d.get());
  EXPECT_FALSE(frame()->IsEnabled()) << "the progress window keeps the user away";
  EXPECT_NE(progress->FindWindow(wxID_CANCEL), nullptr);
  // A second start replaces the window.
  vqShowTripodProgEvent again;
  SendTo(d.get(), again);
  ASSERT_NE(d->GetProgressDialog(), nullptr);
  // The earlier pointer belongs to the replaced window and must not be used any more, so it is
  // fetched again.
  progress = d->GetProgressDialog();

  vqShowTripodPercEvent perc(vqEVT_SHOW_TRIPOD_PERC, 3);
  perc.SetPercent(40);
  perc.SetCancelToken(token);
  EXPECT_TRUE(SendTo(d.get(), perc));
  // Progress by itself must not cancel: the token changes after the user has pressed Cancel, which
  // has not happened here.
  EXPECT_FALSE(token->IsCancelled());
  EXPECT_EQ(progress->GetState(), 1) << "running";

  vqShowTripodEndEvent end(vqEVT_SHOW_TRIPOD_END, 123);
  // An end with -1 carries a failure text to show, while an end left at its defaults, as below,
  // closes the window silently.
  end.SetInt(-1);
  end.SetString("it went wrong");
  EXPECT_TRUE(SendTo(d.get(), end));
  EXPECT_EQ(d->GetProgressDialog(), nullptr);
  EXPECT_EQ(d->ActiveRun(), nullptr);
  // The frame was disabled while the progress window stood, so the end has to enable it again;
  // otherwise the user could not reach the program any more.
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
  ASSERT_EQ(VQ::Test::MessageTexts(prompts()), std::vector<std::string>{"it went wrong"});
  EXPECT_EQ(prompts().Of("message")[0].caption, VelquinApp::GetAppTitle());
  // A successful end shows nothing.
  SendTo(d.get(), start);
  vqShowTripodEndEvent fine;
  SendTo(d.get(), fine);
  EXPECT_EQ(d->GetProgressDialog(), nullptr);
  // Still the one message of the failed end above, so the successful end added none.
  EXPECT_EQ(prompts().Of("message").size(), 1u);
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
}

TEST_F(TripodDialog, CancelStopsTheCurrentRunOnceAndLateEventsAreIgnored) {
  DialogPtr d = Shown(VQ::Test::SolidImage(300, 200, *wxWHITE));
  auto token = std::make_shared<velquin::IndieCancelToken>();
  auto other = std::make_shared<velquin::IndieCancelToken>();
  d->BeginRun(token);
  vqShowTripodProgEvent start;
  SendTo(d.get(), start);
  VQ::Widgets::vqProgressDialog* progress = d->GetProgressDialog();
  ASSERT_NE(progress, nullptr);
  // The press alone leaves the token untouched. The dialog passes the cancel on when the next
  // progress event of the same run arrives, which the checks below follow step by step.
  VQ::Test::Click(progress->FindWindow(wxID_CANCEL));
  auto percent = [&](const std::shared_ptr<velquin::IndieCancelToken>& t, int p) {
    vqShowTripodPercEvent e;
    e.SetPercent(p);
    e.SetCancelToken(t);
    SendTo(d.get(), e);
  };
  // The event carries a token other than the registered one, so neither token may change, although
  // Cancel is already pressed.
  percent(other, 10);
  EXPECT_FALSE(other->IsCancelled()) << "an event of another run";
  EXPECT_FALSE(token->IsCancelled()) << "nothing has reported since the press";
  percent(token, 10);
  EXPECT_TRUE(token->IsCancelled());
  // The first matching event takes the count to 1, and it must stay there: the later events at 20
  // and 30 find the cancel already passed on.
  EXPECT_EQ(token->LockCount(), 1);
  percent(token, 20);
  percent(token, 30);
  EXPECT_EQ(token->LockCount(), 1) << "set once; later events leave it set";
  vqShowTripodEndEvent end;
  end.SetInt(-1);
  end.SetString("PanoRemoveTripod Cancelled!");
  SendTo(d.get(), end);
  // After the end, its run's events find no window and no run.
  auto late = std::make_shared<velquin::IndieCancelToken>();
  percent(late, 50);
  EXPECT_FALSE(late->IsCancelled());
  EXPECT_TRUE(VQ::Test::NoWindowDisabled());
}

}  // namespace
