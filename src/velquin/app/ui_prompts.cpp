#include "velquin/app/ui_prompts.h"

#include <atomic>

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "velquin/app/image_type_dlg.h"

namespace velquin {
namespace {

DialogPrompts g_dialogs;
std::atomic<UiPrompts*> g_installed{nullptr};

}  // namespace

UiPrompts& UiPrompts::Get() {
  UiPrompts* p = g_installed.load();
  return p ? *p : g_dialogs;
}

UiPrompts* UiPrompts::Install(UiPrompts* prompts) { return g_installed.exchange(prompts); }

bool DialogPrompts::ChooseImageType(wxWindow* parent, int& type) {
  ImageTypeDlg dlg(parent, _("Image Type"), wxSize(300, -1));
  dlg.SetSize(wxSize(400, -1));
  dlg.SetMinSize(wxSize(400, -1));
  dlg.CentreOnParent();
  if (dlg.ShowModal() != wxID_OK) return false;
  type = dlg.GetLensType();
  return true;
}

int DialogPrompts::ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                               long style) {
  return wxMessageBox(text, caption, style, parent);
}

}  // namespace velquin
