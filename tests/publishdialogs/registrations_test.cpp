// What the publishing dialogs register at static initialisation: the classes the GUI library
// creates by name and the event types of their events.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/object.h>

#include <memory>
#include <set>
#include <string>

#include "publishdialogs/controlbuttondlg/flash_control_button_settings_dlg.h"
#include "publishdialogs/controlbuttondlg/set_bitmap_window.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/controlbuttons/control_button_events.h"
#include "publishdialogs/initialview/initial_parameters_dlg.h"
#include "threadpool/progressevent.h"
#include "vqwidgets/controls/toggle_ctrl.h"
#include "vqwidgets/foldbar/old_fold_panel_bar.h"

namespace {

TEST(Registrations, FiveClassesAreCreatedByName) {
  // Referenced, so that their units are linked in, as the program links them.
  const wxClassInfo* linked[] = {wxCLASSINFO(FlashControlButtonSettingsDlg),
                                 wxCLASSINFO(InitialParametersDlg), wxCLASSINFO(wxCustomToggleCtrl),
                                 wxCLASSINFO(wxFoldPanelBar), wxCLASSINFO(wxTicTacToeMIDletCtrl)};
  (void)linked;
  // The base is kept as text because the class table records a parent by name; a class registered
  // with the wrong parent shows up here.
  struct Named {
    const char* name;
    const char* base;
  };
  const Named classes[] = {{"FlashControlButtonSettingsDlg", "wxDialog"},
                           {"InitialParametersDlg", "wxDialog"},
                           {"wxCustomToggleCtrl", "wxControl"},
                           {"wxFoldPanelBar", "wxPanel"},
                           {"wxTicTacToeMIDletCtrl", "wxControl"}};
  for (const Named& c : classes) {
    // The table is filled at static initialisation, so a null result means the class never
    // registered. The assertion ends the test before info is dereferenced.
    const wxClassInfo* info = wxClassInfo::FindClass(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    EXPECT_EQ(wxString(info->GetBaseClassName1()), c.base) << c.name;
    // Only the default constructor runs. No window is created, so the test needs no frame or
    // parent. A class registered as abstract would give null.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject(c.name));
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_TRUE(made->IsKindOf(info)) << c.name;
  }
}

TEST(Registrations, TheEventTypesAreDistinct) {
  const wxEventType types[] = {vqEVT_CONTROLBUTTON_POS,  vqEVT_CONTROLBUTTON_ANCHOR,
                               vqEVT_CONTROLBUTTON_IMAGE, vqEVT_SETBITMAP_ADDED,
                               vqEVT_SETBITMAP_MOVED,    vqEVT_SETBITMAP_SELECTED,
                               vqEVT_SETBITMAP_DELETED,  vqEVT_CUS_TOGGLE,
                               vqEVT_TICTACTOE_SELECTED, vqEVT_PROGRESS};
  // A set drops repeats: two types sharing one value would leave nine entries against the ten in
  // the array.
  std::set<wxEventType> seen;
  for (wxEventType t : types) {
    EXPECT_NE(t, wxEVT_NULL);
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), std::size(types));
}

TEST(Registrations, TheCanvasEventKeepsItsPayloadWhenQueued) {
  const vqSetBitmapWindowEvent event(vqEVT_SETBITMAP_MOVED, 6908, 3, wxPoint(-5, 7), true);
  // A queued event is delivered as a clone, since the original may be gone by then. If the most
  // derived class had no Clone of its own, the copy would be sliced to its base and the cast below
  // would give null.
  std::unique_ptr<wxEvent> copy(event.Clone());
  auto* clone = dynamic_cast<vqSetBitmapWindowEvent*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetEventType(), vqEVT_SETBITMAP_MOVED);
  EXPECT_EQ(clone->GetId(), 6908);
  EXPECT_EQ(clone->GetIndex(), 3);
  EXPECT_EQ(clone->GetPosition(), wxPoint(-5, 7));
  EXPECT_TRUE(clone->GetFlag());
  // A new event starts out allowed, and the clone has to carry that state too.
  EXPECT_TRUE(clone->IsAllowed());
  EXPECT_TRUE(clone->IsCommandEvent()) << "it climbs to the dialog";
}

}  // namespace
