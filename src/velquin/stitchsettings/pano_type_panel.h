#pragma once
// PanoTypePanel: the stitch view's side panel for the panorama type (spherical, cubic,
// cylindrical, little planet with its nadir or zenith centre) and the output height, from the
// "Recommended" presets or typed in, with the type's default size as "Preview Size". It holds
// no document: it reads with vqGetPanoInfoEvent and changes with vqSetPanoTypeEvent and
// vqCustomPanoHeightEvent, all sent synchronously to itself; the view calls
// RefreshFromDocument after each change (the panel does not refresh itself).
// GUI thread only.
#include <wx/panel.h>

#include "velquin/app/language_subject.h"
#include "velquin/stitchsettings/model/pano_type_presenter.h"

class wxButton;
class wxFocusEvent;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

class PanoTypePanel : public wxPanel, public Observer, private velquin::PanoTypeView {
 public:
  PanoTypePanel();
  explicit PanoTypePanel(wxWindow* parent);
  ~PanoTypePanel() override;

  bool Create(wxWindow* parent);

  // Shows the document's panorama type, centre, sizes and preview size.
  void RefreshFromDocument();
  void DynamicLang() override;

  // The height the field gets back when it is left empty.
  uint32_t GetRememberedHeight() const { return presenter_.remembered_height(); }

 private:
  void CreateControls();
  // Synchronously, with the panel as sender; the event climbs to the document.
  void SendToSelf(wxEvent& event);

  void OnTypeRadio(wxCommandEvent& event);
  void OnRecommended(wxCommandEvent& event);
  void OnPresetMenu(wxCommandEvent& event);
  void OnHeightText(wxCommandEvent& event);
  void OnHeightKillFocus(wxFocusEvent& event);
  void OnUpdateNadirZenith(wxUpdateUIEvent& event);
  void OnUpdateOwnControl(wxUpdateUIEvent& event);

  // velquin::PanoTypeView
  int SelectedType() const override;
  bool NadirSelected() const override;
  void SelectType(int type) override;
  void SelectCentre(bool nadir) override;
  void EnableRecommended(bool enable) override;
  // "Custom" in place of "Recommended" on the menu button while the size is the user's own.
  void ShowCustomSize(bool custom) override;
  wxString HeightText() const override;
  void SetWidthText(const wxString& text) override;
  void SetHeightText(const wxString& text, bool raise_event) override;
  void EnableSizeFields(bool width, bool height) override;
  void SetPreviewText(const wxString& text) override;
  velquin::PanoInfo QueryPanoInfo() override;
  void SendPanoType(int type, int planet_up) override;
  void SendPanoHeight(int kind, int height) override;

  velquin::PanoTypePresenter presenter_{*this};
  wxRadioButton* type_buttons_[4] = {};
  wxRadioButton* nadir_ = nullptr;
  wxRadioButton* zenith_ = nullptr;
  wxStaticText* nadir_label_ = nullptr;
  wxStaticText* zenith_label_ = nullptr;
  wxStaticText* preview_ = nullptr;
  wxStaticText* output_size_label_ = nullptr;
  wxButton* recommended_ = nullptr;
  bool custom_size_ = false;
  wxStaticText* width_label_ = nullptr;
  wxStaticText* height_label_ = nullptr;
  wxTextCtrl* width_ = nullptr;
  wxTextCtrl* height_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
