// The publish dialog's sub-dialogs: the loading-window and control-button settings (the
// General page's two links) and the initial-view preview window.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "publishdialogs/controlbuttondlg/flash_control_button_settings_dlg.h"
#include "publishdialogs/initialview/initial_parameters_dlg.h"
#include "publishdialogs/loading/loading_wnd_setting_dlg.h"
#include "publishdialogs/model/publishdlg/publish_dialog_rules.h"
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "vqwidgets/controls/hyperlink_ctrl.h"

namespace PD = VQ::PublishDialogs;
using namespace PublishDlgIds;

wxSize PublishPanoramaDlg::SubDialogViewerSize() const {
  // Uses what the General page shows now, including edits not yet stored in the settings copy.
  const PD::IntSize size = PD::SubDialogViewerSize(specifiedRadio->GetValue(),
                                                   widthText->GetValue(), heightText->GetValue());
  return {size.width, size.height};
}

void PublishPanoramaDlg::OnSettingsLink(VQ::Widgets::vqHyperlinkEvent& event) {
  if (event.GetId() == kLoadingWindowLink) {
    OpenLoadingWindowDialog();
  } else if (event.GetId() == kControlButtonLink) {
    OpenControlButtonDialog();
  }
}

// Both dialogs edit a copy; only OK brings it back into the settings copy.
void PublishPanoramaDlg::OpenLoadingWindowDialog() {
  LoadingWndSettingDlg dialog;
  // On failure the method returns before anything is handed over, so the settings stay unchanged.
  if (!dialog.Create(this, wxID_ANY, _("Set Loading Window"), wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE)) {
    return;
  }
  dialog.SetLoadingWndSettings(settings.General.LoadingWndSettings);
  if (dialog.ShowModal() == wxID_OK) {
    settings.General.LoadingWndSettings = dialog.GetLoadingWndSettings();
  }
}

void PublishPanoramaDlg::OpenControlButtonDialog() {
  const wxSize viewer = SubDialogViewerSize();
  FlashControlButtonSettingsDlg dialog;
  if (!dialog.Create(this, _("Control Button Settings"), wxSize(770, 550))) return;
  // The dialog places the created components on its canvas and its size panel from this.
  dialog.SetViewerSize(viewer);
  dialog.SetControlButtons(settings.General.ControlButtons);
  if (dialog.ShowModal() == wxID_OK) {
    settings.General.ControlButtons = dialog.GetControlButtons();
  }
}

// Serves both a click on the Preview button and the preview's closed notice, told apart by the
// event's integer. Closing by the button takes two passes: the click asks the window to close,
// then its notice comes back here and ClosePreview removes it. The label is compared with the
// translated "Close", so it must be the same text that OpenPreview sets.
void PublishPanoramaDlg::OnPreview(wxCommandEvent& event) {
  if (!previewImage) return;
  if (event.GetInt() == kPreviewClosed) {
    ClosePreview();
  } else if (previewWindow && previewButton->GetLabel() == _("Close")) {
    // The window answers with the closed notice above.
    previewWindow->Close(false);
  } else if (!previewWindow) {
    OpenPreview();
  }
}

void PublishPanoramaDlg::OpenPreview() {
  const PD::IntSize size = PD::PreviewWindowSize(widthText->GetValue(), heightText->GetValue());
  previewWindow = new InitialParametersDlg();
  previewWindow->SetViewerSize(wxSize(size.width, size.height));
  if (!previewWindow->Create(this, _("Set Viewer Parameters"))) {
    // Plain delete will do, as no window was created. The null pointer tells OnPreview and the
    // destructor that no preview is open.
    delete previewWindow;
    previewWindow = nullptr;
    return;
  }
  // Beside the dialog, on the side of the screen with more room.
  const wxRect own = GetRect();
  // Compares the dialog's centre with the middle of the screen. On a screen 1920 wide, a dialog at
  // x 100 and 600 wide has its centre at 400, left of 960, so the preview goes to x 700. At x 1200
  // the centre is 1500, and a preview 500 wide goes to 1200 - 500 = 700. The y position is kept.
  const int screen_width = wxSystemSettings::GetMetric(wxSYS_SCREEN_X, this);
  wxPoint place = previewWindow->GetPosition();
  if (own.x + own.width / 2 < screen_width / 2) {
    place.x = own.x + own.width;
  } else {
    place.x = own.x - previewWindow->GetSize().x;
  }
  previewWindow->Move(place);
  previewWindow->Show();

  std::array<double, 9> values{};
  for (int i = 0; i < 9; ++i) {
    // A field with no leading number, such as an empty one, counts as 0.
    values[i] = PD::LeadingNumber(limitTexts[i]->GetValue()).value_or(0.0);
  }
  previewWindow->SetPanorama(*previewImage, settings.ProjectionKind,
                             wxRect(panoramaX, panoramaY, panoramaWidth, panoramaHeight),
                             settings.CroppedHfov, values);
  // From here on, typing in a limit field reaches the preview. Bound handlers run before the event
  // table, so OnLimitText gets the event only if OnViewValueText skips it.
  Bind(wxEVT_TEXT, &InitialParametersDlg::OnViewValueText, previewWindow, kFirstLimitField,
       kLastLimitField);
  previewWindow->Show();
  previewButton->SetLabel(_("Close"));
}

void PublishPanoramaDlg::ClosePreview() {
  if (!previewWindow) return;
  // Done before the window goes, so that no later text event is sent to a deleted object.
  Unbind(wxEVT_TEXT, &InitialParametersDlg::OnViewValueText, previewWindow, kFirstLimitField,
         kLastLimitField);
  previewWindow->Hide();
  // Destroy is used instead of delete because this runs in answer to the preview's own notice,
  // when its code may still be on the call stack; wxWidgets puts off deleting a top-level window.
  previewWindow->Destroy();
  previewWindow = nullptr;
  previewButton->SetLabel(_("Preview"));
}
