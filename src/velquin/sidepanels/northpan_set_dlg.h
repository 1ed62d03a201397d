#pragma once
// NorthpanSetDlg: the modal "Compass Settings" dialog. It shows the panorama in a small
// interactive OpenGL preview with the navigation strip; the user turns the view until its
// centre looks north, and OK makes the pan of the view centre (degrees from the image centre)
// the panorama's north angle. Cancel or the close box leave the angle it opened with.
//
// The opener builds it on the stack, calls Create, shows it modally when Create succeeded and
// reads GetPan when ShowModal returned wxID_OK. A starting pan outside ± hfov / 2 is refused:
// Create shows "pan value error" and makes no window.
// GUI thread only.
#include <wx/dialog.h>
#include <wx/image.h>

class wxTextCtrl;
class vqMiniPanoctrlDragEvent;
namespace VQ::MiniPanoGLView {
class panoInteractiveCanvas;
}
namespace VQ::Widgets {
class PlayCtrl;
class vqPlayCtrlCustomButtonEvent;
}  // namespace VQ::Widgets

class NorthpanSetDlg : public wxDialog {
 public:
  static constexpr int kPreviewId = 0;
  static constexpr int kPlayCtrlId = 1;

  NorthpanSetDlg() = default;
  ~NorthpanSetDlg() override;

  // `type`: 0 spherical, 1 cubic, 2 cylindrical; `hfov` and `pan` in degrees. False, after
  // the message, when the pan is out of range or the type is not one of those.
  bool Create(wxWindow* parent, const wxImage& image, int type, double hfov, double pan,
              const wxString& title);

  // The angle the dialog opened with; after OK the chosen one.
  double GetPan() const { return pan_; }
  // The field of view the preview opened with (degrees).
  double GetFov() const { return fov_; }
  // The horizontal field the dialog was given (degrees).
  double GetHFov() const { return hfov_; }
  VQ::MiniPanoGLView::panoInteractiveCanvas* GetPreview() const { return preview_; }
  VQ::Widgets::PlayCtrl* GetPlayCtrl() const { return play_; }
  wxTextCtrl* GetViewText() const { return view_text_; }

 private:
  void CreateControls();
  // The preview at the dialog's (pan, tilt, field of view), announced and repainted.
  void ShowStartView();

  void OnPlayCtrl(VQ::Widgets::vqPlayCtrlCustomButtonEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnViewChanged(vqMiniPanoctrlDragEvent& event);

  VQ::MiniPanoGLView::panoInteractiveCanvas* preview_ = nullptr;
  VQ::Widgets::PlayCtrl* play_ = nullptr;
  wxTextCtrl* view_text_ = nullptr;
  int type_ = 0;
  double hfov_ = 360;
  double pan_ = 0;
  double tilt_ = 0;
  double fov_ = 75;

  wxDECLARE_EVENT_TABLE();
};
