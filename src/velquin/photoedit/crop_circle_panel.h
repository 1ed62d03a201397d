#pragma once
// CropCirclePanel: the stitch view's side panel that edits the fisheye image circle of the
// photo the crop view shows and picks the crop view's mask brush. A notebook of two pages:
// "Crop" (centre and radius fields, a repeating arrow pad that previews while held and commits
// on release, "Apply Center To All", and "Reset", which finds the circle in the photo) and
// "Mask" (three brushes, the pencil size, and the mask commands the crop view carries out).
// "Crop" is in the notebook only while the crop view's photo is a circular or drum fisheye.
//
// It holds no document and never calls the crop view: it reads with the enabled-photo queries
// and vqGetCropPanelSelectEvent, and sends vqModCenterRadiusEvent (previews and commits),
// vqCropPanelDragModeEvent, vqCropPanelBrushTypeEvent and vqCropPanelMaskEvent, all
// synchronously to itself; the stitch view answers and calls RefreshFromDocument,
// SetCenterRadius and IsApplyToAll. The fields are the only place the panel keeps a circle.
// GUI thread only.
#include <wx/panel.h>

#include "velquin/app/language_subject.h"
#include "velquin/photoedit/model/circle_rules.h"

class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxFocusEvent;
class wxNotebook;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
struct SourceImage;

namespace VQ::Widgets {
class wxCustomButton;
}

class CropCirclePanel : public wxPanel, public Observer {
 public:
  CropCirclePanel();
  explicit CropCirclePanel(wxWindow* parent);
  ~CropCirclePanel() override;

  bool Create(wxWindow* parent);

  // Enabled while a photo is enabled; "Crop" shown for a fisheye crop photo, with its circle.
  void RefreshFromDocument();
  // Writes a circle into the fields without text events (the crop view's drag previews).
  void SetCenterRadius(const wxPoint& centre, int radius);
  bool IsApplyToAll() const;
  void DynamicLang() override;

  // The crop page is in the notebook.
  bool HasCropPage() const;
  wxWindow* GetCropPage() const { return crop_page_; }
  wxWindow* GetMaskPage() const { return mask_page_; }

 private:
  void Init();
  void CreateControls();
  void CreateCropPage();
  void CreateMaskPage();
  // Synchronously, with the panel as sender.
  void SendToSelf(wxEvent& event);

  velquin::CircleFields ReadFields() const;
  void WriteFields(const velquin::CircleFields& fields);
  // The crop view's current photo among the enabled photos, -1 none.
  int SelectedIndex();
  SourceImage EnabledImage(int index);
  wxSize GetSelectedImageSize();
  // vqModCenterRadiusEvent for enabled photo `index`: a preview or a commit.
  void SendCircle(const velquin::CircleFields& fields, int index, bool apply, bool commit);
  void PreviewCenterRadius(const velquin::CircleFields& fields);
  void CommitCenterRadius(const velquin::CircleFields& fields, bool apply);
  void ShowSelectedImageCircle();
  void ResetCircle();

  void OnCenterUp(wxCommandEvent& event);
  void OnCenterLeft(wxCommandEvent& event);
  void OnCenterRight(wxCommandEvent& event);
  void OnCenterDown(wxCommandEvent& event);
  void OnDecreaseRadius(wxCommandEvent& event);
  void OnIncreaseRadius(wxCommandEvent& event);
  // One click of a repeating arrow: a tick (extra value 1) moves and previews, the release
  // (extra value 0) commits.
  void StepArrow(velquin::CircleArrow arrow, const wxCommandEvent& event);
  void OnFieldEnter(wxCommandEvent& event);
  void OnFieldKillFocus(wxFocusEvent& event);
  void OnApplyToAll(wxCommandEvent& event);
  void OnReset(wxCommandEvent& event);
  // A brush button pressed or the pencil size changed.
  void OnBrushChanged(wxCommandEvent& event);
  void SendBrush();
  void OnUnmask(wxCommandEvent& event);
  void OnExportMask(wxCommandEvent& event);
  void OnImportMask(wxCommandEvent& event);
  void SendMaskCommand(int command);
  void OnPageChanged(wxBookCtrlEvent& event);

  VQ::Widgets::wxCustomButton* arrows_[6];
  wxTextCtrl* y_field_;
  wxTextCtrl* x_field_;
  wxTextCtrl* radius_field_;
  wxStaticText* x_label_;
  wxStaticText* y_label_;
  wxStaticText* radius_label_;
  wxCheckBox* apply_;
  wxButton* reset_;
  VQ::Widgets::wxCustomButton* hide_brush_;
  VQ::Widgets::wxCustomButton* show_brush_;
  VQ::Widgets::wxCustomButton* eraser_;
  wxButton* unmask_;
  wxButton* export_;
  wxButton* import_;
  wxStaticText* pencil_label_;
  wxSpinCtrl* pencil_size_;
  wxNotebook* notebook_;
  wxPanel* crop_page_;
  wxPanel* mask_page_;

  wxDECLARE_DYNAMIC_CLASS(CropCirclePanel);
  wxDECLARE_EVENT_TABLE();
};
