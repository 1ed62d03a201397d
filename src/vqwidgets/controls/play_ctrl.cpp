/*
 * Builds a strip of picture buttons from the kPlayButtons table and passes their presses and
 * releases on in two hops. A button packs its id and the action into a report and sends it through
 * its own handler; the event climbs to the strip, where OnButton sends a new event under the
 * strip's id. Both hops are synchronous, so the owner's handler has finished before the button's
 * mouse handler goes on. The window id ties a button to its table entry, both for its pictures and
 * for GetButton.
 */
#include "vqwidgets/controls/play_ctrl.h"

#include <wx/dcclient.h>
#include <wx/intl.h>

#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

wxDEFINE_EVENT(vqEVT_CUSTOM_BITMAP_BUTTON, VQ::Widgets::vqCustomBitmapButtonEvent);
wxDEFINE_EVENT(vqEVT_PLAYCTRL_BUTTON, VQ::Widgets::vqPlayCtrlCustomButtonEvent);

namespace VQ::Widgets {

wxBEGIN_EVENT_TABLE(vqCustomBitmapButton, wxBitmapButton)
  EVT_SIZE(vqCustomBitmapButton::OnSize)
  EVT_LEFT_DOWN(vqCustomBitmapButton::OnLeftDown)
  EVT_LEFT_UP(vqCustomBitmapButton::OnLeftUp)
  EVT_LEFT_DCLICK(vqCustomBitmapButton::OnLeftDoubleClick)
  EVT_ENTER_WINDOW(vqCustomBitmapButton::OnEnter)
  EVT_LEAVE_WINDOW(vqCustomBitmapButton::OnLeave)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(PlayCtrl, wxWindow)
  EVT_ERASE_BACKGROUND(PlayCtrl::OnEraseBackground)
  wx__DECLARE_EVT2(vqEVT_CUSTOM_BITMAP_BUTTON, kPlayLeftId, kPlayResetId,
                   vqCustomBitmapButtonEventHandler(PlayCtrl::OnButton))
wxEND_EVENT_TABLE()

vqCustomBitmapButton::vqCustomBitmapButton(wxWindow* parent, wxWindowID id,
                                           const wxBitmap& bitmap, const wxPoint& position,
                                           const wxSize& size) {
  // Created hidden and shown once styled, so the theme's padding never lays it out.
  Hide();
  Create(parent, id, bitmap, position, size, wxBU_AUTODRAW, wxDefaultValidator, "button");
#ifdef __WXGTK3__
  // The theme's button padding would leave no room for an 18-pixel picture in an 18-pixel
  // button; only the raised border stays.
  GTKApplyCssStyle("* { padding: 0; min-width: 0; min-height: 0; }");
#endif
  Show();
}

void vqCustomBitmapButton::ShowFace(Face face) {
  const PlayButtonEntry* entry = FindPlayButton(GetId());
  // An id outside the table keeps its picture and face_ as they are; Report still works for such a
  // button.
  if (!entry) return;
  face_ = face;
  const char* name = face == Face::kPressed ? entry->pressed
                     : face == Face::kHover ? entry->hover
                                            : entry->normal;
  SetBitmapLabel(NamedBitmap(name));
}

void vqCustomBitmapButton::Report(int action) {
  // Stored before sending, so a handler that calls GetLastReport sees this report. Pressing button
  // 6019 puts 1001 in the high half and 6019 in the low half.
  last_report_ = MakePlayReport(GetId(), action);
  vqCustomBitmapButtonEvent event(vqEVT_CUSTOM_BITMAP_BUTTON, GetId(), last_report_);
  event.SetEventObject(this);
  GetEventHandler()->ProcessEvent(event);
}

void vqCustomBitmapButton::OnLeftDown(wxMouseEvent& event) {
  Guarded("vqCustomBitmapButton::OnLeftDown", [&] {
    ShowFace(Face::kPressed);
    Report(kPlayButtonDown);
  });
  // Skipping lets the native button do its own press handling as well.
  event.Skip();
}

void vqCustomBitmapButton::OnLeftUp(wxMouseEvent& event) {
  Guarded("vqCustomBitmapButton::OnLeftUp", [&] {
    ShowFace(Face::kHover);
    Report(kPlayButtonUp);
  });
  event.Skip();
}

// The second press of a double click comes here instead of OnLeftDown; it moves the focus to the
// strip and sends no report itself.
void vqCustomBitmapButton::OnLeftDoubleClick(wxMouseEvent& event) {
  if (wxWindow* parent = GetParent()) parent->SetFocus();
  event.Skip();
}

void vqCustomBitmapButton::OnEnter(wxMouseEvent& event) {
  Guarded("vqCustomBitmapButton::OnEnter", [&] { ShowFace(Face::kHover); });
  event.Skip();
}

void vqCustomBitmapButton::OnLeave(wxMouseEvent& event) {
  Guarded("vqCustomBitmapButton::OnLeave", [&] { ShowFace(Face::kNormal); });
  event.Skip();
}

PlayCtrl::PlayCtrl(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel") {
  background_ = NamedBitmap(kImagePlayBackground);
  for (std::size_t i = 0; i < kPlayButtonCount; ++i) {
    const PlayButtonEntry& entry = kPlayButtons[i];
    auto* button = new vqCustomBitmapButton(this, entry.id, NamedBitmap(entry.normal),
                                            wxPoint(entry.x, 0),
                                            wxSize(kPlayButtonSide, kPlayButtonSide));
    button->SetToolTip(wxGetTranslation(entry.tooltip_key));
    // buttons_ keeps the order of kPlayButtons; GetButton relies on equal indexes.
    buttons_[i] = button;
  }
}

// Deleting a child window also takes it off the parent's list of children, so the base destructor
// does not delete it again.
PlayCtrl::~PlayCtrl() {
  for (vqCustomBitmapButton*& button : buttons_) {
    delete button;
    button = nullptr;
  }
}

vqCustomBitmapButton* PlayCtrl::GetButton(int id) const {
  for (std::size_t i = 0; i < kPlayButtonCount; ++i) {
    if (kPlayButtons[i].id == id) return buttons_[i];
  }
  return nullptr;
}

void PlayCtrl::PaintBackground(wxDC& dc, const wxSize& size) const {
  // Besides having nothing to draw, a bitmap that is not valid gives no usable step for the loops
  // below. With a valid one 50 pixels wide and a strip of 144, tiles start at 0, 50 and 100, and
  // the last is clipped at the edge.
  if (!background_.IsOk()) return;
  const int bw = background_.GetWidth(), bh = background_.GetHeight();
  for (int y = 0; y < size.y; y += bh) {
    for (int x = 0; x < size.x; x += bw) dc.DrawBitmap(background_, x, y, false);
  }
}

// The event is not skipped, so the default erase does not paint over the tiles. It may come
// without a DC, in which case a client DC is used.
void PlayCtrl::OnEraseBackground(wxEraseEvent& event) {
  Guarded("PlayCtrl::OnEraseBackground", [&] {
    if (wxDC* dc = event.GetDC()) {
      PaintBackground(*dc, GetClientSize());
    } else {
      wxClientDC client(this);
      PaintBackground(client, GetClientSize());
    }
  });
}

// The button's event ends here because it is not skipped; the owner gets only the relay, which it
// can bind by the strip's id.
void PlayCtrl::OnButton(vqCustomBitmapButtonEvent& event) {
  Guarded("PlayCtrl::OnButton", [&] {
    last_report_ = event.GetReport();
    vqPlayCtrlCustomButtonEvent relay(vqEVT_PLAYCTRL_BUTTON, GetId(), last_report_);
    relay.SetEventObject(this);
    GetEventHandler()->ProcessEvent(relay);
  });
}

}  // namespace VQ::Widgets
