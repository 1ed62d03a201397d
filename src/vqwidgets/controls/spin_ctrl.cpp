/*
 * Joins a text field and a narrow spin button into one numeric control. Keys, arrow clicks, edits
 * and focus losses are passed to presenter_, which is constructed on the control; the field
 * methods below give access to the text, and SendChange notifies the owner. DoSetSize and OnIdle
 * share the width between the two children through LayoutChildren. Both child pointers are null
 * until Create has made the children, and wxWidgets can call the overrides before that, hence the
 * null tests.
 */
#include "vqwidgets/controls/spin_ctrl.h"

#include <wx/spinctrl.h>
#include <wx/tooltip.h>
#include <wx/valtext.h>

#include <algorithm>

#include "vqwidgets/guard.h"

namespace VQ::Widgets {

namespace {

// The theme draws the spin button's arrows as two wide buttons side by side, which would take
// nearly all of a 75-pixel control; here they lose their padding and minimum width. The theme
// applies that to a shown button only after it has been drawn once at its old size, so the
// button starts hidden and the control shows it at its narrow width when first idle.
class NarrowSpinButton : public wxSpinButton {
 public:
  NarrowSpinButton(wxWindow* parent, wxWindowID id, int height) {
    Hide();
    // wxSP_WRAP keeps both arrows working at the ends of the button's own range. That position is
    // not read: the handlers use only the direction.
    Create(parent, id, wxPoint(0, 0), wxSize(-1, height),
           wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP, "wxSpinButton");
#ifdef __WXGTK3__
    GTKApplyCssStyle("button { min-width: 0; min-height: 0; padding: 0; }");
#endif
  }
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(vqSpinCtrl, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(vqSpinCtrlTextCtrl, wxTextCtrl);

wxBEGIN_EVENT_TABLE(vqSpinCtrl, wxControl)
  EVT_SPIN_UP(wxID_ANY, vqSpinCtrl::OnSpinUp)
  EVT_SPIN_DOWN(wxID_ANY, vqSpinCtrl::OnSpinDown)
  EVT_TEXT_ENTER(wxID_ANY, vqSpinCtrl::OnTextEnter)
  EVT_KILL_FOCUS(vqSpinCtrl::OnKillFocus)
  EVT_SET_FOCUS(vqSpinCtrl::OnSetFocus)
  EVT_TEXT(wxID_ANY, vqSpinCtrl::OnTextEdited)
  EVT_IDLE(vqSpinCtrl::OnIdle)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(vqSpinCtrlTextCtrl, wxTextCtrl)
  EVT_CHAR(vqSpinCtrlTextCtrl::OnChar)
  EVT_KILL_FOCUS(vqSpinCtrlTextCtrl::OnKillFocus)
wxEND_EVENT_TABLE()

vqSpinCtrl::vqSpinCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                       const wxPoint& position, const wxSize& size, long style, double minimum,
                       double maximum, double initial, double increment, int digits,
                       const wxString& name)
    : presenter_(*this) {
  Create(parent, id, value, position, size, style, minimum, maximum, initial, increment, digits,
         name);
}

vqSpinCtrl::~vqSpinCtrl() {
  if (text_) {
    // Detaching first keeps the field's destructor from calling back into this control while it is
    // being destroyed. Deleting the children here also removes them from the window's child list,
    // so the base class does not delete them a second time.
    text_->DetachOwner();
    delete text_;
    text_ = nullptr;
  }
  delete spin_;
  spin_ = nullptr;
}

// The position and style arguments are ignored. A size of -1 in either direction takes the best
// size there, so (75, -1) gives a width of 75 and the measured height.
bool vqSpinCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint&,
                        const wxSize& size, long, double minimum, double maximum, double initial,
                        double increment, int digits, const wxString& name) {
  if (!wxControl::Create(parent, id, wxDefaultPosition, size, wxNO_BORDER | wxSP_ARROW_KEYS,
                         wxDefaultValidator, name)) {
    return false;
  }
  SetLabel(name);
  // The field does not exist yet, so these two calls colour the control itself; after Create the
  // same setters colour the field instead.
  SetBackgroundColour(parent->GetBackgroundColour());
  SetForegroundColour(parent->GetForegroundColour());

  const wxSize best = DoGetBestSize();
  const int width = size.x == -1 ? best.x : size.x;
  const int height = size.y == -1 ? best.y : size.y;

  // Characters outside the mode's list never reach the field; control keys pass.
  wxTextValidator filter(wxFILTER_INCLUDE_CHAR_LIST);
  filter.SetCharIncludes(wxString::FromUTF8(SpinPresenter::CharacterFilter(digits)));

  // The button comes first because the field's initial width is what the button leaves over.
  spin_ = new NarrowSpinButton(this, id, height);
  text_ = new vqSpinCtrlTextCtrl(this, id, value, wxPoint(0, 0),
                                 wxSize(width - spin_->GetSize().x, height),
                                 wxTE_PROCESS_ENTER | wxTE_NOHIDESEL, filter, "text");
  SetInitialSize(wxSize(width, height));

  // Setup must precede Format, which needs the number of digits, and SetValue, whose text event
  // reaches the presenter through OnTextEdited. A given value wins over the initial number: with
  // "7" and 3 the field shows 7.
  presenter_.Setup(minimum, maximum, initial, increment, digits);
  const wxString shown =
      value.empty() ? wxString::FromUTF8(presenter_.Format(initial)) : value;
  text_->SetValue(shown);
  return true;
}

void vqSpinCtrl::SetValueText(const wxString& text, bool force) {
  presenter_.SetValueText(text.utf8_string(), force);
}

bool vqSpinCtrl::Enable(bool enable) {
  const bool changed = wxControl::Enable(enable);
  if (text_) text_->Enable(enable);
  if (spin_) spin_->Enable(enable);
  return changed;
}

bool vqSpinCtrl::SetBackgroundColour(const wxColour& colour) {
  if (!text_) return wxControl::SetBackgroundColour(colour);
  const bool done = text_->SetBackgroundColour(colour);
  text_->Refresh();
  return done;
}

bool vqSpinCtrl::SetForegroundColour(const wxColour& colour) {
  if (!text_) return wxControl::SetForegroundColour(colour);
  const bool done = text_->SetForegroundColour(colour);
  text_->Refresh();
  return done;
}

// Only the field takes the font; before it exists the call does nothing and returns false.
bool vqSpinCtrl::SetFont(const wxFont& font) { return text_ ? text_->SetFont(font) : false; }

// Measures a temporary native wxSpinCtrl once and keeps the result for all instances. The probe
// needs a real parent, so this control's window must already exist, and it is deleted at once so
// that it does not remain as a child. Implausibly small measurements are replaced separately: 12
// by 30 becomes 95 by 30.
wxSize vqSpinCtrl::DoGetBestSize() const {
  static wxSize kept;
  if (kept == wxSize()) {
    auto* probe = new wxSpinCtrl(const_cast<vqSpinCtrl*>(this), wxID_ANY, wxEmptyString,
                                 wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS | wxALIGN_RIGHT,
                                 0, 100, 0, "wxSpinCtrl");
    wxSize measured = probe->GetBestSize();
    delete probe;
    if (measured.x < 20) measured.x = 95;
    if (measured.y < 10) measured.y = 22;
    kept = measured;
  }
  return kept;
}

void vqSpinCtrl::DoSetSize(int x, int y, int width, int height, int flags) {
  // Negative sizes are resolved before the base call, so the children are laid out from real pixel
  // counts.
  if (width < 0 || height < 0) {
    const wxSize best = DoGetBestSize();
    if (width < 0) width = best.x;
    if (height < 0) height = best.y;
  }
  wxControl::DoSetSize(x, y, width, height, flags);
  LayoutChildren(width, height, spin_ ? spin_->GetSize().x : 15);
}

// The button sits at the right edge and the field gets the rest. In a control 75 wide, a 20-pixel
// button leaves 55 for the field, while one asking for 90 is cut to 37 and leaves 38.
void vqSpinCtrl::LayoutChildren(int width, int height, int button) {
  // A button wider than half the control (the theme's size before the arrows are narrowed)
  // would squeeze the field below what it can draw.
  button = std::min(button, width / 2);
  if (text_) text_->SetSize(0, 0, width - button, height);
  if (spin_) spin_->SetSize(width - button, 0, button, height);
}

void vqSpinCtrl::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // The button starts hidden, so the work below runs at the first idle event and later ones return
  // here.
  if (!spin_ || spin_->IsShown()) return;
  // The cached best size may date from before the narrow style took effect, so it is dropped
  // before measuring again.
  spin_->InvalidateBestSize();
  const wxSize size = GetSize();
  LayoutChildren(size.x, size.y, spin_->GetBestSize().x);
  spin_->Show();
}

// The field covers much of the control and receives the pointer there, so it needs the tip too.
void vqSpinCtrl::DoSetToolTipText(const wxString& tip) {
  wxControl::DoSetToolTipText(tip);
  if (text_) text_->SetToolTip(tip);
}

void vqSpinCtrl::DoSetToolTip(wxToolTip* tip) {
  wxControl::DoSetToolTip(tip);
  // A window owns its wxToolTip, so the field gets a tip of its own made from the text, not the
  // same pointer.
  if (text_) text_->SetToolTip(tip ? tip->GetTip() : wxString());
}

std::string vqSpinCtrl::FieldText() const { return text_->GetValue().utf8_string(); }

void vqSpinCtrl::SetFieldText(const std::string& text, bool raise_event) {
  const wxString value = wxString::FromUTF8(text);
  if (raise_event) {
    // SetValue raises a text event, so OnTextEdited runs before this call returns; ChangeValue
    // raises none.
    text_->SetValue(value);
  } else {
    text_->ChangeValue(value);
  }
}

bool vqSpinCtrl::FieldModified() const { return text_->IsModified(); }

void vqSpinCtrl::DiscardFieldEdits() { text_->DiscardEdits(); }

void vqSpinCtrl::MoveCaretToEnd() { text_->SetInsertionPointEnd(); }

// The integer cannot carry decimals, so the text travels in the event's string. The owner's
// handler runs before this returns, and the sender is the whole control, not the inner button.
void vqSpinCtrl::SendChange(int integer, const std::string& text) {
  // A wxSpinEvent, so owners may bind the type with either handler signature.
  wxSpinEvent event(wxEVT_SPINCTRL, GetId());
  event.SetEventObject(this);
  event.SetInt(integer);
  event.SetString(wxString::FromUTF8(text));
  GetEventHandler()->ProcessEvent(event);
}

// Receives the field's characters from vqSpinCtrlTextCtrl::OnChar. Keys handled here are not
// skipped, so the field does not act on them; the default case skips, which lets normal typing and
// the character filter work.
void vqSpinCtrl::OnFieldKey(wxKeyEvent& event) {
  Guarded("vqSpinCtrl::OnFieldKey", [&] {
    switch (event.GetKeyCode()) {
      case WXK_UP:
        presenter_.KeyPressed(SpinPresenter::Key::kUp);
        return;
      case WXK_DOWN:
        presenter_.KeyPressed(SpinPresenter::Key::kDown);
        return;
      case WXK_PAGEUP:
        presenter_.KeyPressed(SpinPresenter::Key::kPageUp);
        return;
      case WXK_PAGEDOWN:
        presenter_.KeyPressed(SpinPresenter::Key::kPageDown);
        return;
      case WXK_ESCAPE:
        presenter_.KeyPressed(SpinPresenter::Key::kEscape);
        return;
      // Tab is consumed here, so the navigation event is built by hand. Naming this control as the
      // current focus makes the parent search on from the whole control, not from the inner field;
      // Shift reverses the direction and Ctrl asks for a window change.
      case WXK_TAB: {
        wxWindow* parent = GetParent();
        if (!parent) return;
        wxNavigationKeyEvent nav;
        nav.SetEventObject(parent);
        nav.SetFromTab(true);
        nav.SetDirection(!event.ShiftDown());
        nav.SetWindowChange(event.ControlDown());
        nav.SetCurrentFocus(this);
        parent->GetEventHandler()->ProcessEvent(nav);
        return;
      }
      default:
        event.Skip();
    }
  });
}

void vqSpinCtrl::OnSpinUp(wxSpinEvent& event) {
  // The table binds any id, so the sender is checked and events from other spin buttons are passed
  // on. The control's own are consumed and do not climb to the owner.
  if (event.GetEventObject() != spin_) return event.Skip();
  Guarded("vqSpinCtrl::OnSpinUp", [&] { presenter_.SpinUp(); });
}

void vqSpinCtrl::OnSpinDown(wxSpinEvent& event) {
  if (event.GetEventObject() != spin_) return event.Skip();
  Guarded("vqSpinCtrl::OnSpinDown", [&] { presenter_.SpinDown(); });
}

void vqSpinCtrl::OnTextEnter(wxCommandEvent& event) {
  Guarded("vqSpinCtrl::OnTextEnter", [&] { presenter_.CommitText(true, true); });
  event.Skip();
}

void vqSpinCtrl::OnKillFocus(wxFocusEvent& event) {
  Guarded("vqSpinCtrl::OnKillFocus", [&] { presenter_.CommitText(true, true); });
  event.Skip();
}

// The control passes the focus to its field, where typing happens.
void vqSpinCtrl::OnSetFocus(wxFocusEvent& event) {
  if (text_) {
    text_->SetFocus();
  } else {
    event.Skip();
  }
}

void vqSpinCtrl::OnTextEdited(wxCommandEvent& event) {
  // text_ is still null while the field is being constructed, so a text event raised then does not
  // reach the presenter.
  if (text_ && event.GetEventObject() == text_) {
    Guarded("vqSpinCtrl::OnTextEdited", [&] { presenter_.TextEdited(); });
  }
  event.Skip();
}

vqSpinCtrlTextCtrl::vqSpinCtrlTextCtrl(vqSpinCtrl* owner, wxWindowID id, const wxString& value,
                                       const wxPoint& position, const wxSize& size, long style,
                                       const wxValidator& validator, const wxString& name)
    : wxTextCtrl(owner, id, value, position, size, style, validator, name), owner_(owner) {
#ifdef __WXGTK3__
  // The theme's wide inner padding would leave a narrow field little room for its digits.
  GTKApplyCssStyle("entry { padding-left: 2px; padding-right: 2px; }");
#endif
}

vqSpinCtrlTextCtrl::~vqSpinCtrlTextCtrl() {
  // If the field is destroyed before its owner, the owner is told so that it does not keep a
  // dangling pointer. In the owner's destructor DetachOwner has already broken the link.
  if (owner_) owner_->DetachTextCtrl();
  owner_ = nullptr;
}

void vqSpinCtrlTextCtrl::OnChar(wxKeyEvent& event) {
  if (owner_) {
    owner_->OnFieldKey(event);
  } else {
    event.Skip();
  }
}

// Focus events do not climb to the parent, so the field commits its text itself when it loses the
// focus; the control's own OnKillFocus would not see this.
void vqSpinCtrlTextCtrl::OnKillFocus(wxFocusEvent& event) {
  if (owner_) Guarded("vqSpinCtrlTextCtrl::OnKillFocus", [&] { owner_->CommitText(true, true); });
  event.Skip();
}

}  // namespace VQ::Widgets
