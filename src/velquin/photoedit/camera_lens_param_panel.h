#pragma once
// CameraLensParamPanel: the stitch view's side panel for the lens description that all photos
// share, shown and edited through the first enabled photo: the lens type (choosing one sets
// its default fields of view and, for circular and drum fisheyes, finds the image circle in
// the photo), the horizontal field of view (sent with its vertical one on every keystroke) and
// "Recalculate". It holds no document: it reads with the enabled-photo queries and sends
// vqSetImageInfoEvent, vqSetImageHFovEvent, vqSetImageVFovEvent and vqCalImageInfoEvent
// synchronously to itself; the stitch view calls RefreshFromDocument after changes.
// GUI thread only.
#include <wx/panel.h>

#include "velquin/app/language_subject.h"

class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;
struct SourceImage;

class CameraLensParamPanel : public wxPanel, public Observer {
 public:
  CameraLensParamPanel();
  explicit CameraLensParamPanel(wxWindow* parent);
  ~CameraLensParamPanel() override;

  bool Create(wxWindow* parent);

  // Enabled while a photo is enabled; then the first enabled photo's lens type and HFov.
  void RefreshFromDocument();
  // Only the lens type, from the first enabled photo.
  void RefreshLensType();
  // Only the HFov box, without a text event.
  void UpdateFovText();
  void DynamicLang() override;

 private:
  void Init();
  void CreateControls();
  void SetChoiceItems();
  void SendToSelf(wxEvent& event);
  SourceImage FirstEnabledImage();

  void OnLensType(wxCommandEvent& event);
  void OnFovText(wxCommandEvent& event);
  void OnRecalculate(wxCommandEvent& event);

  wxChoice* lens_type_;
  wxTextCtrl* fov_;
  wxButton* recalculate_;
  wxStaticText* type_label_;
  wxStaticText* fov_label_;
  wxStaticText* degree_label_;

  wxDECLARE_DYNAMIC_CLASS(CameraLensParamPanel);
  wxDECLARE_EVENT_TABLE();
};
