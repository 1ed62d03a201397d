/*
 * Shows a panorama in an OpenGL canvas and turns it to the value just entered in a field of
 * another window. The owner sets the viewer size, calls Create, which builds the canvas at that
 * size, and then SetPanorama, which prepares the picture and stores the kind and horizontal field
 * that OnViewValueText needs to work out a view. Without a canvas, SetPanorama and OnViewValueText
 * leave the view alone and GetView gives zeros.
 */
#include "publishdialogs/initialview/initial_parameters_dlg.h"

#include <wx/sizer.h>

#include "panoglview/minipanointeractivecanvas.h"
#include "publishdialogs/model/initial_view_rules.h"
#include "vqwidgets/guard.h"

namespace PD = VQ::PublishDialogs;
using VQ::MiniPanoGLView::panoInteractiveCanvas;
using VQ::PanoGLView::PanoGLType;

wxIMPLEMENT_DYNAMIC_CLASS(InitialParametersDlg, wxDialog);

wxBEGIN_EVENT_TABLE(InitialParametersDlg, wxDialog)
  EVT_CLOSE(InitialParametersDlg::OnClose)
wxEND_EVENT_TABLE()

InitialParametersDlg::~InitialParametersDlg() {
  // Deleting a child window takes it off its parent's list, so the base destructor does not delete
  // it a second time.
  delete canvas;
  canvas = nullptr;
}

bool InitialParametersDlg::Create(wxWindow* parent, const wxString& caption) {
  // The window's own command events stay here rather than reaching the publish dialog.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  if (!wxDialog::Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP | wxTAB_TRAVERSAL,
                        "dialog")) {
    return false;
  }
  CreateControls();
  GetSizer()->SetSizeHints(this);
  Centre();
  return true;
}

void InitialParametersDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* column = new wxBoxSizer(wxVERTICAL);
  top->Add(column, wxSizerFlags(0).Centre());
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  column->Add(row);
  // The size is read here once. OnViewValueText passes viewerSize to the view rules later, so a
  // change after Create would have them reckon with a size the canvas does not have.
  canvas = new panoInteractiveCanvas(this, wxID_ANY, viewerSize);
  canvas->SetMinSize(viewerSize);
  row->Add(canvas);
}

wxImage InitialParametersDlg::PreparePreviewImage(const wxImage& image, int kind,
                                                  const wxRect& content) {
  if (!image.IsOk()) return wxImage();
  const PD::PreviewImagePlan plan = PD::PlanPreviewImage(
      kind, {image.GetWidth(), image.GetHeight()},
      {content.x, content.y, content.width, content.height});
  if (!plan.valid) return wxImage();
  wxImage picture = plan.crop ? image.GetSubImage(wxRect(plan.crop_rect.x, plan.crop_rect.y,
                                                         plan.crop_rect.width,
                                                         plan.crop_rect.height))
                              : image;
  // The crop comes first, because its rectangle is in the source image's pixels.
  if (plan.scale) picture = picture.Scale(plan.size.width, plan.size.height, wxIMAGE_QUALITY_NORMAL);
  return picture;
}

void InitialParametersDlg::SetPanorama(const wxImage& image, int kind, const wxRect& content,
                                       double pano_hfov, const std::array<double, 9>& values) {
  if (!canvas) return;
  const wxImage picture = PreparePreviewImage(image, kind, content);
  // Returning before any member is set keeps the canvas, hfov and panoType in agreement.
  if (!picture.IsOk()) return;
  const auto type = static_cast<PanoGLType>(kind);
  canvas->SetPanorama(picture, type, pano_hfov);
  canvas->ResetView();
  hfov = pano_hfov;
  panoType = kind;
  // Pan, tilt and field of view initial; the preview turns the pan for its kind and takes
  // the tilt as minus its pitch, then announces its view.
  canvas->SetViewFromPanorama(type, values[1], values[4], values[7]);
  canvas->Refresh();
}

void InitialParametersDlg::GetView(double& yaw, double& pitch, double& fov) const {
  yaw = canvas ? canvas->GetPan() : 0.0;
  pitch = canvas ? canvas->GetTilt() : 0.0;
  fov = canvas ? canvas->GetFov() : 0.0;
}

void InitialParametersDlg::OnViewValueText(wxCommandEvent& event) {
  // The returns inside leave only the lambda, so the Skip after it still runs and the event goes
  // on even when the view stays.
  VQ::Widgets::Guarded("InitialParametersDlg::OnViewValueText", [&] {
    if (!canvas) return;
    const std::optional<double> value = PD::ReadViewValue(event.GetString());
    if (!value) return;  // being retyped: the view stays
    const PD::PreviewView current{canvas->GetPan(), canvas->GetTilt(), canvas->GetFov()};
    const std::optional<PD::PreviewView> view = PD::ViewForField(
        event.GetId(), *value, current, {viewerSize.x, viewerSize.y}, panoType, hfov);
    if (!view) return;
    // For the other kinds a view that is not allowed is dropped whole rather than limited.
    if (panoType == 1 || panoType == 4) {
      // Kept within the preview's limits.
      canvas->MoveView(view->yaw, view->pitch, view->fov);
    } else if (canvas->IsViewAllowed(view->yaw, view->pitch, view->fov)) {
      canvas->SetView(view->yaw, view->pitch, view->fov);
    }
    Refresh();
  });
  event.Skip();
}

void InitialParametersDlg::OnClose(wxCloseEvent& event) {
  // The publish dialog tears the window down; the window does not close itself. Without an
  // owner it closes as any window would.
  wxWindow* parent = GetParent();
  if (!parent) {
    event.Skip();
    return;
  }
  // Posted rather than sent: the parent handles it after this handler has returned, and can then
  // delete the window. The -1 lets it tell closing from an ordinary click.
  wxCommandEvent closed(wxEVT_BUTTON, kPreviewToggleId);
  closed.SetInt(-1);
  closed.SetEventObject(this);
  wxPostEvent(parent->GetEventHandler(), closed);
}
