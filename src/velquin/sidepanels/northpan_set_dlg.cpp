/*
 * Lets the user choose the north direction by turning a preview of the panorama until north lies
 * in the centre of the view. Create checks its arguments, builds the controls and loads the image;
 * the play buttons then steer the preview through its held-movement flags and its timer, while the
 * preview's drag events refresh the text field. OK converts the shown pan into the angle kept in
 * pan_, and cancelling leaves pan_ as it was given to Create.
 */
#include "velquin/sidepanels/northpan_set_dlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "panoglview/minipanointeractivecanvas.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/sidepanels/model/north_rules.h"
#include "vqwidgets/controls/play_ctrl.h"
#include "vqwidgets/guard.h"

using VQ::MiniPanoGLView::panoInteractiveCanvas;
using VQ::PanoGLView::PanoGLType;

wxBEGIN_EVENT_TABLE(NorthpanSetDlg, wxDialog)
  EVT_VQ_PLAYCTRL_BUTTON(NorthpanSetDlg::kPlayCtrlId, NorthpanSetDlg::OnPlayCtrl)
  EVT_BUTTON(wxID_OK, NorthpanSetDlg::OnOK)
  EVT_VQ_MINIPANOCTRL_DRAG(wxID_ANY, NorthpanSetDlg::OnViewChanged)
wxEND_EVENT_TABLE()

NorthpanSetDlg::~NorthpanSetDlg() {
  // Create can return before CreateControls has made the preview, hence the check. The timer is
  // stopped because OnPlayCtrl may have left it running.
  if (preview_) preview_->MoveTimer().Stop();
}

bool NorthpanSetDlg::Create(wxWindow* parent, const wxImage& image, int type, double hfov,
                            double pan, const wxString& title) {
  const int kind = velquin::NorthPreviewKind(type);
  // These refusals come before a member is set or a window created. With hfov 180, for example, a
  // pan of 95 is refused because the limit is 90.
  if (kind == 0 || !velquin::NorthPanAllowed(pan, hfov) || !image.IsOk()) {
    velquin::UiPrompts::Get().ShowMessage(parent, _("pan value error"),
                                          VelquinApp::GetAppTitle(), wxOK | wxICON_ERROR);
    return false;
  }
  type_ = type;
  hfov_ = hfov;
  pan_ = pan;
  tilt_ = 0;
  // Keeps the controls' command events from climbing past the dialog to its parent.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog")) {
    return false;
  }
  CreateControls();
  CentreOnScreen(wxBOTH);
  // Must be set before ShowStartView, which reads fov_ together with pan_ and tilt_.
  fov_ = velquin::NorthDialogFov(type, image.GetWidth(), image.GetHeight(), hfov);
  preview_->SetPanorama(image, static_cast<PanoGLType>(kind), hfov);
  preview_->ResetView();
  ShowStartView();
  return true;
}

void NorthpanSetDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  preview_ = new panoInteractiveCanvas(this, kPreviewId, wxSize(500, 320));
  preview_->SetMinSize(wxSize(500, 320));
  preview_->EnableInteraction();
  top->Add(preview_, 0, wxALIGN_CENTER_HORIZONTAL);
  play_ = new VQ::Widgets::PlayCtrl(this, kPlayCtrlId);
  // Relies on the button ids being consecutive from left to reset; an id without a button is
  // skipped.
  for (int id = VQ::Widgets::kPlayLeftId; id <= VQ::Widgets::kPlayResetId; ++id) {
    if (wxWindow* button = play_->GetButton(id)) button->UnsetToolTip();
  }
  top->Add(play_, 0, wxEXPAND);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 0);
  view_text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(180, -1),
                              wxTE_READONLY | wxTE_CENTRE);
  row->Add(view_text_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  row->Add(130, 0);
  row->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  row->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Fit(this);
  top->SetSizeHints(this);
}

void NorthpanSetDlg::ShowStartView() {
  // A cylinder's preview opens turned so that it shows the image (the preview knows by how
  // much); spheres and cubes open at the angle itself.
  preview_->SetViewFromPanorama(static_cast<PanoGLType>(velquin::NorthPreviewKind(type_)), pan_,
                                tilt_, fov_);
  Refresh();
}

void NorthpanSetDlg::OnPlayCtrl(VQ::Widgets::vqPlayCtrlCustomButtonEvent& event) {
  VQ::Widgets::Guarded("NorthpanSetDlg::OnPlayCtrl", [&] {
    VQ::PanoGLView::HeldMovements& held = preview_->Held();
    // Cleared before a flag is set, so a new button replaces the previous movement instead of
    // adding to it: down after left leaves just tiltDown.
    held.Clear();
    const bool pressed = event.GetAction() == VQ::Widgets::kPlayButtonDown;
    switch (event.GetButtonId()) {
      case VQ::Widgets::kPlayLeftId: held.panLeft = true; break;
      case VQ::Widgets::kPlayRightId: held.panRight = true; break;
      case VQ::Widgets::kPlayUpId: held.tiltUp = true; break;
      case VQ::Widgets::kPlayDownId: held.tiltDown = true; break;
      case VQ::Widgets::kPlayZoomInId:
      case VQ::Widgets::kPlayZoomOutId:
        if (pressed) {
          (event.GetButtonId() == VQ::Widgets::kPlayZoomInId ? held.zoomIn : held.zoomOut) = true;
        } else {
          preview_->MoveTimer().Stop();
        }
        break;
      case VQ::Widgets::kPlayStopId: preview_->MoveTimer().Stop(); break;
      case VQ::Widgets::kPlayResetId:
        preview_->MoveTimer().Stop();
        // Returns to the angle given to Create, since turning the preview does not change pan_.
        ShowStartView();
        break;
      default: break;
    }
    preview_->SetFocus();
    preview_->MoveTimer().Start(preview_->MoveInterval());
  });
}

void NorthpanSetDlg::OnOK(wxCommandEvent& event) {
  // Read from the preview at this moment and freed of a cylinder's opening turn: with hfov 120 a
  // shown pan of -100 becomes 20.
  pan_ = velquin::NorthFromShownPan(type_, preview_->GetShownPan(), hfov_);
  preview_->MoveTimer().Stop();
  event.Skip();  // the standard OK handling ends the dialog
}

void NorthpanSetDlg::OnViewChanged(vqMiniPanoctrlDragEvent& event) {
  // The preview is created before the text field, hence the check. ChangeValue sets the text
  // without sending a text event.
  if (view_text_) view_text_->ChangeValue(event.GetText());
}
