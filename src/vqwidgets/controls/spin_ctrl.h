#pragma once
// vqSpinCtrl: a numeric entry field (vqSpinCtrlTextCtrl) with a spin button beside it. It keeps
// a double between a minimum and a maximum, steps it by an increment, filters what may be
// typed, and in the integer modes cuts typed text back to a number of the mode. Every change
// is sent at once as a wxEVT_SPINCTRL event (a wxSpinEvent: the rounded value as integer, the
// field's text as string) with the control's id, which then climbs to the parents. The
// numeric rules live in SpinPresenter. GUI thread only.
#include <wx/control.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "vqwidgets/model/controls/spin_presenter.h"

namespace VQ::Widgets {

class vqSpinCtrlTextCtrl;

inline constexpr const char kSpinCtrlName[] = "vqSpinCtrl";

class vqSpinCtrl : public wxControl, private SpinFieldView {
 public:
  vqSpinCtrl() : presenter_(*this) {}
  // Digits: -3 positive integers, -2 non-negative integers, -1 signed integers, 0 or more real
  // numbers with that many significant digits. The position and style are not used: the
  // control is placed by its parent's sizer.
  vqSpinCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
             const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxSP_ARROW_KEYS, double minimum = 0, double maximum = 100.0,
             double initial = 0, double increment = 1.0, int digits = -1,
             const wxString& name = kSpinCtrlName);
  ~vqSpinCtrl() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxSP_ARROW_KEYS, double minimum = 0, double maximum = 100.0,
              double initial = 0, double increment = 1.0, int digits = -1,
              const wxString& name = kSpinCtrlName);

  double GetValue() const { return presenter_.value(); }
  double GetMin() const { return presenter_.minimum(); }
  double GetMax() const { return presenter_.maximum(); }
  int GetDigits() const { return presenter_.digits(); }
  // The same as ShowValue: a value outside the range is ignored.
  void SetValue(double value) { ShowValue(value); }
  void SetPrecisionMode(int digits) { presenter_.SetPrecisionMode(digits); }
  // What committing a number outside the range does: clamp it, or take the fallback value.
  void SetLimits(bool clamp, double fallback) { presenter_.SetLimits(clamp, fallback); }

  virtual void SetValueText(const wxString& text, bool force);
  virtual void ShowValue(double value) { presenter_.ShowValue(value); }
  virtual void ResetToDefault() { presenter_.ResetToDefault(); }
  virtual bool RangeValid() const { return presenter_.RangeValid(); }
  virtual bool WithinRange(double value) const { return presenter_.WithinRange(value); }
  virtual void CommitText(bool send_event, bool force) {
    presenter_.CommitText(send_event, force);
  }

  // Enables or disables both the field and the button.
  bool Enable(bool enable = true) override;
  bool SetBackgroundColour(const wxColour& colour) override;
  bool SetForegroundColour(const wxColour& colour) override;
  bool SetFont(const wxFont& font) override;

  vqSpinCtrlTextCtrl* GetTextCtrl() const { return text_; }
  wxSpinButton* GetSpinButton() const { return spin_; }
  const SpinPresenter& GetPresenter() const { return presenter_; }

  // Keys typed into the field (the field's character events come here).
  void OnFieldKey(wxKeyEvent& event);
  // The field is going away.
  void DetachTextCtrl() { text_ = nullptr; }

 protected:
  // Measured once per process from a native spin control (at least 95 x 22 when that
  // measurement is degenerate) and kept.
  wxSize DoGetBestSize() const override;
  void DoSetSize(int x, int y, int width, int height, int flags) override;
  void DoSetToolTipText(const wxString& tip) override;
  void DoSetToolTip(wxToolTip* tip) override;

 private:
  // SpinFieldView.
  bool HasField() const override { return text_ != nullptr; }
  std::string FieldText() const override;
  void SetFieldText(const std::string& text, bool raise_event) override;
  bool FieldModified() const override;
  void DiscardFieldEdits() override;
  void MoveCaretToEnd() override;
  void SendChange(int integer, const std::string& text) override;

  void OnSpinUp(wxSpinEvent& event);
  void OnSpinDown(wxSpinEvent& event);
  void OnTextEnter(wxCommandEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnTextEdited(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);
  void LayoutChildren(int width, int height, int button);

  wxSpinButton* spin_ = nullptr;
  vqSpinCtrlTextCtrl* text_ = nullptr;
  SpinPresenter presenter_;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(vqSpinCtrl);
  wxDECLARE_EVENT_TABLE();
};

// The spin control's text field: its character events and its loss of focus go to the owner.
class vqSpinCtrlTextCtrl : public wxTextCtrl {
 public:
  vqSpinCtrlTextCtrl() = default;
  vqSpinCtrlTextCtrl(vqSpinCtrl* owner, wxWindowID id, const wxString& value,
                     const wxPoint& position, const wxSize& size, long style,
                     const wxValidator& validator, const wxString& name);
  ~vqSpinCtrlTextCtrl() override;

  vqSpinCtrl* GetOwner() const { return owner_; }
  void DetachOwner() { owner_ = nullptr; }

 private:
  void OnChar(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);

  vqSpinCtrl* owner_ = nullptr;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(vqSpinCtrlTextCtrl);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
