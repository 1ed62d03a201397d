/*
 * Creates the button as a child of the given window, which owns and deletes it, then adds the
 * disabled face and lays out the contents before returning it for placing.
 */
#include "publishdialogs/publishdlg/folder_button.h"

#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/images/named_images.h"

namespace VQ::PublishDialogs {

Widgets::wxCustomButton* FolderButton(wxWindow* parent, int id) {
  namespace W = Widgets;
  auto* button = new W::wxCustomButton(parent, id, W::NamedBitmap(W::kImageBrowseFolder),
                                       wxDefaultPosition, wxDefaultSize, W::vqCB_PUSH);
  button->SetBitmapDisabled(W::NamedBitmap(W::kImageBrowseFolderDisabled));
  button->LayoutContents();
  return button;
}

}  // namespace VQ::PublishDialogs
