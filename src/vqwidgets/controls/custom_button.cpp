/*
 * A bitmap and label button that paints itself. Mouse, capture and timer events are passed to
 * behaviour_, which holds the press and hover logic and was given this button to act on. Changes
 * of label, bitmap or size go through LayoutContents, which works out the positions from style,
 * client size and Content, stores them and asks for a repaint; Render then draws at the stored
 * positions. SetValue also clears neighbouring buttons in the same parent, which makes a group
 * exclusive.
 */
#include "vqwidgets/controls/custom_button.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <vector>

#include "vqwidgets/guard.h"

wxDEFINE_EVENT(vqEVT_CUSTOMBUTTON_CLICKED, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_CUSTOMBUTTON_PRESSED, wxCommandEvent);

namespace VQ::Widgets {

wxIMPLEMENT_DYNAMIC_CLASS(wxCustomButton, wxControl);

wxBEGIN_EVENT_TABLE(wxCustomButton, wxControl)
  EVT_MOUSE_EVENTS(wxCustomButton::OnMouse)
  EVT_MOUSE_CAPTURE_LOST(wxCustomButton::OnCaptureLost)
  EVT_PAINT(wxCustomButton::OnPaint)
  EVT_ERASE_BACKGROUND(wxCustomButton::OnEraseBackground)
  EVT_SIZE(wxCustomButton::OnSize)
  EVT_TIMER(wxID_ANY, wxCustomButton::OnRepeatTimer)
wxEND_EVENT_TABLE()

wxCustomButton::wxCustomButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                               const wxPoint& position, const wxSize& size, long style,
                               const wxString& tooltip, const wxValidator& validator,
                               const wxString& name)
    : behaviour_(*this) {
  Create(parent, id, wxEmptyString, bitmap, position, size, style, tooltip, validator, name);
}

wxCustomButton::wxCustomButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                               const wxPoint& position, const wxSize& size, long style,
                               const wxValidator& validator, const wxString& name)
    : behaviour_(*this) {
  Create(parent, id, wxEmptyString, bitmap, position, size, style, wxEmptyString, validator,
         name);
}

wxCustomButton::~wxCustomButton() {
  // wxWidgets does not allow a window to be destroyed while it holds the mouse capture.
  if (HasCapture()) ReleaseMouse();
  repeat_timer_.reset();
}

bool wxCustomButton::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                            const wxBitmap& bitmap, const wxPoint&, const wxSize& size,
                            long style, const wxString& tooltip, const wxValidator&,
                            const wxString& name) {
  // The button paints every pixel itself; nothing is erased first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Label and bitmap are stored before the window exists, because a size event can arrive during
  // creation and lays them out.
  label_ = label;
  if (bitmap.IsOk()) bitmap_label_ = bitmap;
  if (!wxControl::Create(parent, id, wxDefaultPosition, size, wxBORDER_NONE | wxCLIP_CHILDREN,
                         wxDefaultValidator, name)) {
    return false;
  }
  SetDoubleBuffered(true);
  // The style first: the best size depends on the arrangement and the separator.
  SetWindowStyleFlag(style | wxBORDER_NONE);
  behaviour_.SetStyle(GetWindowStyleFlag());
  // The font has to be set before SetInitialSize: the best size includes the label's extent, which
  // Content measures in the current font.
  SetFont(parent->GetFont());
  // A requested width or height replaces the best one.
  SetInitialSize(size);
  SetBackgroundColour(parent->GetBackgroundColour());
  SetForegroundColour(parent->GetForegroundColour());
  SetToolTip(tooltip);
  LayoutContents();
  return true;
}

void wxCustomButton::SetLabel(const wxString& label) {
  label_ = label;
  // The cached best size belongs to the old label. The window is not resized here; the new size
  // counts when a sizer next asks for it.
  InvalidateBestSize();
  LayoutContents();
}

void wxCustomButton::SetBitmapLabel(const wxBitmap& bitmap) {
  bitmap_label_ = bitmap;
  InvalidateBestSize();
  LayoutContents();
}

// The best size stays valid, since Content measures only the label bitmap. A bitmap set here also
// takes the place of the generated disabled one.
void wxCustomButton::SetBitmapDisabled(const wxBitmap& bitmap) {
  bitmap_disabled_ = bitmap;
  LayoutContents();
}

// Sets the state without sending an event. Selecting clears the neighbours through
// SetValue(false), which skips the sibling search, so the recursion ends after one level.
void wxCustomButton::SetValue(bool value) {
  value_ = value;
  if (value) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    std::vector<SiblingButton> siblings;
    std::vector<wxCustomButton*> buttons;
    std::size_t self = 0;
    bool found = false;
    for (wxWindow* child : parent->GetChildren()) {
      auto* button = dynamic_cast<wxCustomButton*>(child);
      if (button == this) {
        self = siblings.size();
        found = true;
      }
      // Children of other kinds get an entry too, with a null button beside it, so index i means
      // the same child in both lists and the order in the parent is kept.
      siblings.push_back({button != nullptr, button ? button->GetWindowStyleFlag() : 0});
      buttons.push_back(button);
    }
    if (!found) return;
    const wxWindow* focus = wxWindow::FindFocus();
    bool had_focus = false;
    for (const std::size_t i : SelectionNeighboursToClear(siblings, self)) {
      // If the focus sat on a neighbour that is being cleared, it moves to the newly selected
      // button; otherwise it stays where it is.
      if (buttons[i] == focus) had_focus = true;
      buttons[i]->SetValue(false);
    }
    if (had_focus) SetFocus();
  }
  Refresh(true);
}

bool wxCustomButton::Enable(bool enable) {
  // A static call: it switches tooltips on for the whole application, not just for this button.
  wxToolTip::Enable(true);
  // Read before the base call, because disabling the window can itself take the capture away.
  const bool holding = !enable && (IsRepeating() || HasCapture());
  // False means the state was already the requested one, so there is nothing to let go or redraw.
  if (!wxControl::Enable(enable)) return false;
  if (holding) {
    // A disabled button ignores the release, so a held one lets go now; it does not notify.
    StopRepeat();
    if (HasCapture()) ReleaseMouse();
    // Only push styles drop their value; a button of another style keeps its value while disabled.
    if (IsPushStyle(GetWindowStyleFlag())) value_ = false;
  }
  // OnMouse ignores the leave event of a disabled button, so a hover left standing would still
  // show after enabling.
  behaviour_.ClearHover();
  Refresh();
  return true;
}

// Applies only what the update handler set in the event. SetValue is skipped when the button is
// already selected, which saves the sibling search and a repaint on each update.
void wxCustomButton::DoUpdateWindowUI(wxUpdateUIEvent& event) {
  if (event.GetSetEnabled()) Enable(event.GetEnabled());
  // Unchecking never clears the value.
  if (event.GetSetChecked() && event.GetChecked() && !value_) SetValue(true);
}

ButtonContent wxCustomButton::Content() const {
  ButtonContent c;
  c.has_label = !label_.empty();
  if (c.has_label) {
    const wxSize text = GetTextExtent(label_);
    c.label = {text.x, text.y};
  }
  // Only the label bitmap is measured, whichever bitmap is shown. The layout therefore does not
  // move on hover or selection, and the other bitmaps are drawn at the label bitmap's position.
  c.has_bitmap = bitmap_label_.IsOk();
  if (c.has_bitmap) c.bitmap = {bitmap_label_.GetWidth(), bitmap_label_.GetHeight()};
  c.label_margin_x = label_margin_x_;
  c.label_margin_y = label_margin_y_;
  c.bitmap_margin_x = bitmap_margin_x_;
  c.bitmap_margin_y = bitmap_margin_y_;
  return c;
}

wxSize wxCustomButton::DoGetBestSize() const {
  const ButtonExtent best = CustomButtonBestSize(GetWindowStyleFlag(), Content());
  return {best.width, best.height};
}

void wxCustomButton::LayoutContents() {
  const wxSize client = GetClientSize();
  const ButtonLayout layout =
      CustomButtonLayout(GetWindowStyleFlag(), client.x, client.y, Content());
  bitmap_position_ = wxPoint(layout.bitmap.x, layout.bitmap.y);
  label_position_ = wxPoint(layout.label.x, layout.label.y);
  Refresh(false);
}

wxBitmap wxCustomButton::MakeDisabledBitmap() const {
  // ConvertToImage yields a separate image, so the checkerboard does not alter the label bitmap.
  wxImage image = bitmap_label_.ConvertToImage();
  const wxColour bg = GetBackgroundColour();
  CheckerboardFill(image.GetData(), image.GetWidth(), image.GetHeight(),
                   {bg.Red(), bg.Green(), bg.Blue()});
  return wxBitmap(image);
}

// For an enabled button the selected bitmap wins over the hover one, and the label bitmap stands
// in when neither is set. The label bitmap may itself be invalid, so Render tests the result
// before drawing.
const wxBitmap& wxCustomButton::ChooseBitmap() {
  if (IsEnabled()) {
    if (value_ && bitmap_selected_.IsOk()) return bitmap_selected_;
    if (behaviour_.hovered() && bitmap_hover_.IsOk()) return bitmap_hover_;
    return bitmap_label_;
  }
  // Made once and kept, also when the label bitmap changes later.
  if (!bitmap_disabled_.IsOk() && bitmap_label_.IsOk()) bitmap_disabled_ = MakeDisabledBitmap();
  return bitmap_disabled_.IsOk() ? bitmap_disabled_ : bitmap_label_;
}

void wxCustomButton::Render(wxDC& dc) {
  const wxSize size = GetClientSize();
  const int W = size.x, H = size.y;
  const long style = GetWindowStyleFlag();
  const wxColour grey(128, 128, 128);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (style & vqCB_SEPARATOR) {
    dc.SetPen(wxPen(grey, 1));
    // A grey and a white line side by side give an engraved look: for W = 100 they take columns 98
    // and 99.
    dc.DrawLine(W - 2, bitmap_margin_y_, W - 2, H - bitmap_margin_y_);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(W - 1, bitmap_margin_y_, W - 1, H - bitmap_margin_y_);
  }
  if (behaviour_.hovered() && IsEnabled()) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The white line runs from the bottom left up the left side and along the top; the grey one
    // starts where it ends and returns to its start, closing a frame with cut corners.
    const wxPoint light[] = {{2, H - 1}, {0, H - 3}, {0, 2}, {2, 0}, {W - 3, 0}};
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLines(5, light);
    const wxPoint dark[] = {{W - 3, 0}, {W - 1, 3}, {W - 1, H - 3}, {W - 3, H - 1}, {2, H - 1}};
    dc.SetPen(wxPen(grey, 1));
    dc.DrawLines(5, dark);
  }
  const wxBitmap& bitmap = ChooseBitmap();
  // Drawn after the separator and the hover frame, so the white fill covers both on a selected
  // button; bitmap and label follow and stay visible.
  if (value_ && IsEnabled()) {
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, W, H);
    dc.SetPen(wxPen(grey, 1));
    dc.DrawLine(0, 0, W - 1, 0);
    dc.DrawLine(0, 0, 0, H);
  }
  if (bitmap.IsOk()) dc.DrawBitmap(bitmap, bitmap_position_, true);
  if (!label_.empty()) {
    dc.SetFont(GetFont());
    dc.SetTextBackground(wxColour(240, 240, 240));
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour()
                                     : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    dc.DrawText(label_, label_position_);
  }
}

void wxCustomButton::StartRepeat(int milliseconds) {
  // Replacing the pointer destroys a timer that is still running, which stops it, so one button
  // never has two. The timer reports to this window, where the event table accepts any timer id.
  repeat_timer_ = std::make_unique<wxTimer>(this);
  repeat_timer_->Start(milliseconds, wxTIMER_CONTINUOUS);
}

void wxCustomButton::StopRepeat() {
  if (repeat_timer_) repeat_timer_->Stop();
  repeat_timer_.reset();
}

void wxCustomButton::SendClicked(int value, long extra) {
  wxCommandEvent event(vqEVT_CUSTOMBUTTON_CLICKED, GetId());
  event.SetEventObject(this);
  event.SetInt(value);
  event.SetExtraLong(extra);
  // ProcessEvent runs the handlers before it returns, so the caller must expect that a handler has
  // changed the button's value or disabled it.
  GetEventHandler()->ProcessEvent(event);
}

void wxCustomButton::SendPressed() {
  wxCommandEvent event(vqEVT_CUSTOMBUTTON_PRESSED, GetId());
  event.SetEventObject(this);
  GetEventHandler()->ProcessEvent(event);
}

void wxCustomButton::OnMouse(wxMouseEvent& event) {
  Guarded("wxCustomButton::OnMouse", [&] {
    // Nothing while disabled, and no mouse event goes on.
    if (!IsEnabled()) return;
    // The style can be changed after Create, so behaviour_ gets the current flags ahead of each
    // event.
    behaviour_.SetStyle(GetWindowStyleFlag());
    if (event.LeftDown()) {
      behaviour_.LeftDown();
    } else if (event.LeftUp()) {
      behaviour_.LeftUp();
    } else if (event.Entering()) {
      behaviour_.Enter();
    } else if (event.Leaving()) {
      behaviour_.Leave();
    }
  });
}

// wxWidgets requires a window that captures the mouse to handle this event. No button release will
// follow, so behaviour_ has to end the press here.
void wxCustomButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  Guarded("wxCustomButton::OnCaptureLost", [&] {
    behaviour_.SetStyle(GetWindowStyleFlag());
    behaviour_.CaptureLost();
  });
}

void wxCustomButton::OnPaint(wxPaintEvent&) {
  // Created before anything else: a paint handler must make a wxPaintDC even if it draws nothing,
  // or on Windows the area stays invalid and paint events keep coming.
  wxPaintDC dc(this);
  Guarded("wxCustomButton::OnPaint", [&] { Render(dc); });
}

void wxCustomButton::OnSize(wxSizeEvent& event) {
  Guarded("wxCustomButton::OnSize", [&] { LayoutContents(); });
  // Skipping lets the default size handling run as well.
  event.Skip();
}

void wxCustomButton::OnRepeatTimer(wxTimerEvent&) {
  Guarded("wxCustomButton::OnRepeatTimer", [&] { behaviour_.RepeatTick(); });
}

}  // namespace VQ::Widgets
