#pragma once
// The 16 x 16 folder button beside a path field of the publishing dialogs: a push-type
// wxCustomButton (vqEVT_CUSTOMBUTTON_CLICKED) with its grey disabled face.
// GUI thread only.
#include <wx/window.h>

namespace VQ::Widgets {
class wxCustomButton;
}

namespace VQ::PublishDialogs {

Widgets::wxCustomButton* FolderButton(wxWindow* parent, int id);

}  // namespace VQ::PublishDialogs
