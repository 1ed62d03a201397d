#pragma once
// The tripod-removal dialog: the user outlines the tripod at the nadir in the marking view
// (PhotoOperCtrl), sets "Descriptor:" (the patch radius) and "Resemblances:" (the search area)
// and presses "Remove", which paints the outlined region out by exemplar inpainting; repairs
// accumulate until "Reset" brings back the picture as opened; "&Apply" and "&Cancel" end the
// modal loop with their ids. A failed removal keeps the outline, so that the user can widen
// the search and try again.
//
// This class works on its preview bitmap (at most 1000 x 1000) and removes synchronously;
// RemoveTripodExDlg overrides the four virtual operations to work on a full-size cached face
// on a thread of its own, which reports through the three run events handled here: the start
// opens a progress window, each percent moves it (its Cancel cancels the run through the run's
// token), the end closes it and shows a failure.
//
// RemoveTripodParam is the record of one in-memory removal.
//
// Threads: GUI thread only; a run's thread talks to the dialog through queued events.
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include <memory>
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "velquin/tripod/model/tripod_rules.h"

class PhotoOperCtrl;
class vqDiableButtonEvent;
class vqShowTripodEndEvent;
class vqShowTripodPercEvent;
class vqShowTripodProgEvent;
class vqZoomPolygonEvent;
class wxButton;
class wxComboBox;
class wxFocusEvent;
class wxScrollEvent;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
namespace VQ::Widgets {
class vqProgressDialog;
}
namespace zedadudazev::handler {
class IProgressControl;
}

// One removal on in-memory 8-bit RGB images.
struct RemoveTripodParam {
  vigra::BasicImage<vigra::RGBValue<unsigned char>> src;   // repaired in place
  vigra::BasicImage<vigra::RGBValue<unsigned char>> mask;  // hole: all three channels non-zero
  int patchSize = 9;   // patch radius ("Descriptor:")
  int areaSize = 35;   // search area ("Resemblances:")
  float scale = 1.0f;  // never below 1
  zedadudazev::handler::IProgressControl* progress = nullptr;  // borrowed, may be null

  // Inpaints the hole's box grown by areaSize x scale and copies it back; true on success.
  // Throws std::runtime_error with the inpainting's texts ("The size of source image is 0!",
  // "The size of source image and mask image must be same!", "The size of valid region is
  // less than 0!", the driver's, "Unkown error" for a failure of another kind).
  bool Run();
};

namespace velquin {

class IndieCancelToken;

class RemoveTripodDlg : public wxDialog {
 public:
  // For the class-information factory: no window, no control.
  RemoveTripodDlg();
  // Keeps the bitmap as the unedited and the current picture (its size is the preview size)
  // and builds the dialog with id 10000 at the default position, whatever id and position
  // say. Throws std::runtime_error "width/height error" for a bitmap above 1000 either way.
  RemoveTripodDlg(wxWindow* parent, const wxBitmap& bitmap, wxWindowID id, const wxString& title,
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~RemoveTripodDlg() override;

  // The two-step form after the default constructor (no bitmap: the sizes stay).
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  // Called when the dialog is shown: the view shows GetCurrentImage, fitted to the view
  // ("Best Fit"). Sends no init event.
  void InitDialog() override;

  // The picture being edited, and the unedited one, at the preview size.
  virtual wxImage GetCurrentImage();
  virtual wxImage GetUneditedImage();
  // One removal on the outlined region; failures are shown in a message box.
  virtual void RemoveTripod();
  // Back to the picture as opened; the marking is cleared.
  virtual void ResetImage();

  // The outline filled white on black at the preview size (anti-aliased, odd-even rule).
  wxImage CreateMaskImage();
  // Resets the view's marking; reports nothing.
  void ClearMarking();

  int GetPatchSize() const;  // the "Descriptor:" spin control
  int GetAreaSize() const;   // the "Resemblances:" spin control
  wxSize GetPreviewSize() const { return wxSize(width_, height_); }
  bool IsRemoved() const { return buttons_.Removed(); }

  PhotoOperCtrl* GetView() const { return view_; }
  wxComboBox* GetZoomBox() const { return zoomBox_; }
  wxSlider* GetDescriptorSlider() const { return descriptorSlider_; }
  wxSlider* GetResemblanceSlider() const { return resemblanceSlider_; }
  wxSpinCtrl* GetDescriptorSpin() const { return descriptorSpin_; }
  wxSpinCtrl* GetResemblanceSpin() const { return resemblanceSpin_; }
  wxButton* GetRemoveButton() const { return removeButton_; }
  wxButton* GetResetButton() const { return resetButton_; }
  wxButton* GetApplyButton() const { return applyButton_; }
  VQ::Widgets::vqProgressDialog* GetProgressDialog() const { return progress_; }

 protected:
  // The threaded variant's run whose events the dialog follows (null when none).
  void BeginRun(std::shared_ptr<IndieCancelToken> token);
  const std::shared_ptr<IndieCancelToken>& ActiveRun() const { return run_; }
  // Closes the progress window (its windows are enabled again) and forgets the run.
  void EndRun();
  void ShowFailure(const wxString& text);
  // The end of a removal: a success clears the marking; a failure is shown (when it has a
  // text) and keeps the marking for another try, with "&Apply" only for earlier repairs.
  void RemovalEnded(bool succeeded, const wxString& failure);

 private:
  void CreateControls();
  void CloseProgressWindow();
  void ApplyButtons();
  void ApplyZoomText();
  void SetParameters(int patch, int area);

  void OnBtn(wxCommandEvent& event);
  void OnSliderScroll(wxScrollEvent& event);
  void OnSpinChange(wxSpinEvent& event);
  void OnZoomSelect(wxCommandEvent& event);
  void OnZoomTextEnter(wxCommandEvent& event);
  void OnZoomKillFocus(wxFocusEvent& event);
  void OnZoomPolygon(vqZoomPolygonEvent& event);
  void OnDisableButton(vqDiableButtonEvent& event);
  void OnShowTripodProg(vqShowTripodProgEvent& event);
  void OnShowTripodPerc(vqShowTripodPercEvent& event);
  void OnShowTripodEnd(vqShowTripodEndEvent& event);

  wxSlider* descriptorSlider_ = nullptr;
  wxSlider* resemblanceSlider_ = nullptr;
  wxSpinCtrl* descriptorSpin_ = nullptr;
  wxSpinCtrl* resemblanceSpin_ = nullptr;
  wxComboBox* zoomBox_ = nullptr;
  PhotoOperCtrl* view_ = nullptr;
  wxButton* removeButton_ = nullptr;
  wxButton* applyButton_ = nullptr;
  wxButton* resetButton_ = nullptr;
  wxBitmap unedited_;
  wxBitmap current_;
  int width_ = 0;
  int height_ = 0;
  TripodButtonState buttons_;
  VQ::Widgets::vqProgressDialog* progress_ = nullptr;
  std::shared_ptr<IndieCancelToken> run_;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(RemoveTripodDlg);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
