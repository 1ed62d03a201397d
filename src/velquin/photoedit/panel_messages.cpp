/*
 * Shows the panels' messages through one shared call, so a read failure gets the same title and
 * button as other messages.
 */
#include "velquin/photoedit/panel_messages.h"

#include <wx/intl.h>

#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"

namespace velquin {

// `icon` is combined into the style bits, so it must be a wxICON flag.
void ShowPanelMessage(const wxString& text, long icon) {
  UiPrompts::Get().ShowMessage(nullptr, text, VelquinApp::GetAppTitle(), wxOK | wxCENTRE | icon);
}

void ShowPhotoReadFailure(const std::exception& error) {
  ShowPanelMessage(_("The photo cannot be read:") + "\n" +
                       wxString::FromUTF8(error.what()),
                   wxICON_ERROR);
}

}  // namespace velquin
