#pragma once
// The little planet's two small modal dialogs.
//
// LittlePlanetSetDlg asks before a little-planet conversion whether the nadir or the zenith
// goes to the planet's centre: two picture buttons of one radio group and OK; Esc and the close
// box give Cancel. The owner reads IsNadir after OK.
//
// LittlePlanetCFSetDlg, "Create from Little Planet": shows one of two square renderings of the
// panorama by its visual effect ("Elevation Angle": the first, looking up; "Depression Angle":
// the second) with an editable circle; OK cuts the centred disc out of the shown rendering as
// an image with alpha, which the owner reads after ShowModal returned OK.
//
// Threads: GUI thread only.
#include <wx/dialog.h>
#include <wx/image.h>

class wxButton;
class wxComboBox;
namespace VQ::Widgets {
class vqImageCtrl;
class wxCustomButton;
}  // namespace VQ::Widgets

class LittlePlanetSetDlg : public wxDialog {
 public:
  LittlePlanetSetDlg();
  // Creates the dialog without a parent, the nadir button pressed when `nadir`, centred on
  // the screen.
  LittlePlanetSetDlg(bool nadir, const wxString& title);

  bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
  void CreateControls();
  // Repaints at once; whether the nadir button is pressed.
  bool IsNadir();

  VQ::Widgets::wxCustomButton* GetNadirButton() const { return nadir_button_; }
  VQ::Widgets::wxCustomButton* GetZenithButton() const { return zenith_button_; }

 private:
  void OnOK(wxCommandEvent& event);
  // Esc ends the dialog with its escape id although it has no Cancel button.
  void OnCharHook(wxKeyEvent& event);

  VQ::Widgets::wxCustomButton* nadir_button_ = nullptr;
  VQ::Widgets::wxCustomButton* zenith_button_ = nullptr;
  wxButton* ok_button_ = nullptr;
  bool nadir_ = true;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(LittlePlanetSetDlg);
  wxDECLARE_EVENT_TABLE();
};

class LittlePlanetCFSetDlg : public wxDialog {
 public:
  // The effect box's id.
  static constexpr int kEffectId = 1;

  LittlePlanetCFSetDlg();
  // `first` is shown for "Elevation Angle", `second` for "Depression Angle"; both valid.
  LittlePlanetCFSetDlg(wxWindow* parent, const wxImage& first, const wxImage& second,
                       const wxString& title);
  ~LittlePlanetCFSetDlg() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
  void CreateControls();
  // The image in the view, fitted, with the circle of its inscribed disc to edit.
  void ShowPreview(const wxImage& image);

  // Empty until OK; then the disc with alpha.
  const wxImage& GetResultImage() const { return result_; }
  VQ::Widgets::vqImageCtrl* GetImageCtrl() const { return image_ctrl_; }
  wxComboBox* GetEffectBox() const { return effect_box_; }

 private:
  void OnEffectChanged(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);

  VQ::Widgets::vqImageCtrl* image_ctrl_ = nullptr;
  wxComboBox* effect_box_ = nullptr;
  wxButton* ok_button_ = nullptr;
  wxButton* cancel_button_ = nullptr;
  wxImage first_, second_, result_;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(LittlePlanetCFSetDlg);
  wxDECLARE_EVENT_TABLE();
};
