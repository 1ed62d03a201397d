#pragma once
// wxCustomButton: the small flat tool button: a bitmap, a label or both in one of four
// arrangements, a hover frame, a sunken face while pressed or selected, and a checkerboard-grey
// copy of its bitmap while disabled. The style bits (vqCB_*) make it a push button that
// notifies on release (repeating every 20 ms while held with vqCB_AUTO_REPEAT), a toggle
// button, or a selection button that clears its neighbours like a radio button.
// Notifications are plain command events processed at once by the button's handler:
// vqEVT_CUSTOMBUTTON_CLICKED (integer: a toggle's new value; extra long: 1 for a repeat, 0
// otherwise) and vqEVT_CUSTOMBUTTON_PRESSED (a selection button went down). GUI thread only.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>

#include <memory>

#include "vqwidgets/model/controls/custom_button_model.h"

wxDECLARE_EVENT(vqEVT_CUSTOMBUTTON_CLICKED, wxCommandEvent);
wxDECLARE_EVENT(vqEVT_CUSTOMBUTTON_PRESSED, wxCommandEvent);

#define EVT_VQ_CUSTOMBUTTON_CLICKED(id, func) \
  wx__DECLARE_EVT1(vqEVT_CUSTOMBUTTON_CLICKED, id, wxCommandEventHandler(func))
#define EVT_VQ_CUSTOMBUTTON_PRESSED(id, func) \
  wx__DECLARE_EVT1(vqEVT_CUSTOMBUTTON_PRESSED, id, wxCommandEventHandler(func))

namespace VQ::Widgets {

inline constexpr const char kCustomButtonName[] = "wxCustomButton";

class wxCustomButton : public wxControl, private CustomButtonView {
 public:
  wxCustomButton() : behaviour_(*this) {}
  // The position and the validator are not used: owners place the button with sizers.
  wxCustomButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                 const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = 0, const wxString& tooltip = wxEmptyString,
                 const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = kCustomButtonName);
  // The same without a tooltip.
  wxCustomButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& position,
                 const wxSize& size, long style, const wxValidator& validator,
                 const wxString& name = kCustomButtonName);
  ~wxCustomButton() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap& bitmap,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0, const wxString& tooltip = wxEmptyString,
              const wxValidator& validator = wxDefaultValidator,
              const wxString& name = kCustomButtonName);

  void SetLabel(const wxString& label) override;
  wxString GetLabel() const override { return label_; }
  void SetBitmapLabel(const wxBitmap& bitmap);
  void SetBitmapDisabled(const wxBitmap& bitmap);
  const wxBitmap& GetBitmapLabel() const { return bitmap_label_; }
  const wxBitmap& GetBitmapDisabled() const { return bitmap_disabled_; }

  // Pressed (push button), on (toggle) or selected (selection button). Selecting clears the
  // neighbouring selection buttons among the parent's children.
  virtual void SetValue(bool value) override;
  virtual bool GetValue() const override { return value_; }

  bool Enable(bool enable = true) override;

  // Places bitmap and label for the current size and repaints.
  void LayoutContents();
  wxPoint GetBitmapPosition() const { return bitmap_position_; }
  wxPoint GetLabelPosition() const { return label_position_; }
  bool IsHovered() const { return behaviour_.hovered(); }
  bool IsRepeating() const override { return repeat_timer_ != nullptr; }

  // Paints the whole button as the paint handler does (also into a memory DC for tests).
  void Render(wxDC& dc);
  // The bitmap Render draws now; makes the disabled copy when it is needed the first time.
  const wxBitmap& ChooseBitmap();

 protected:
  wxSize DoGetBestSize() const override;
  // An update-UI event enables or disables the button; one that checks it selects it.
  void DoUpdateWindowUI(wxUpdateUIEvent& event) override;

 private:
  ButtonContent Content() const;
  wxBitmap MakeDisabledBitmap() const;

  // CustomButtonView.
  bool HasMouseCapture() const override { return HasCapture(); }
  void GrabMouse() override { CaptureMouse(); }
  void ReleaseGrab() override { ReleaseMouse(); }
  void StartRepeat(int milliseconds) override;
  void StopRepeat() override;
  void TakeFocus() override { SetFocus(); }
  void SendClicked(int value, long extra) override;
  void SendPressed() override;
  void Repaint(bool erase) override { Refresh(erase); }

  void OnMouse(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnSize(wxSizeEvent& event);
  void OnRepeatTimer(wxTimerEvent& event);

  wxString label_;
  // Nothing sets the selected and hover bitmaps yet; painting prefers them when valid.
  wxBitmap bitmap_label_, bitmap_selected_, bitmap_hover_, bitmap_disabled_;
  int label_margin_x_ = 4, label_margin_y_ = 4;
  int bitmap_margin_x_ = 2, bitmap_margin_y_ = 2;
  wxPoint bitmap_position_, label_position_;
  bool value_ = false;
  std::unique_ptr<wxTimer> repeat_timer_;
  CustomButtonBehaviour behaviour_;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxCustomButton);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
