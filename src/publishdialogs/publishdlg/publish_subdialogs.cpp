// The publish dialog's sub-dialogs: the loading-window and control-button settings (the
// General page's two links) and the initial-view preview window.
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"

#include "vqwidgets/controls/hyperlink_ctrl.h"

// Waiting for the control-button dialogs.
void PublishPanoramaDlg::OnSettingsLink(VQ::Widgets::vqHyperlinkEvent&) {}
void PublishPanoramaDlg::OnPreview(wxCommandEvent&) {}
