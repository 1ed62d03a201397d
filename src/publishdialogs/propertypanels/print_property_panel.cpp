#include "publishdialogs/propertypanels/print_property_panel.h"

#include <wx/intl.h>
#include <wx/log.h>

#include "publishdatamodel/control_buttons.h"
#include "vqwidgets/images/named_images.h"

wxIMPLEMENT_DYNAMIC_CLASS(PrintPropertyPanel, CtrlBtnPropertyPanelBase);

wxBEGIN_EVENT_TABLE(PrintPropertyPanel, CtrlBtnPropertyPanelBase)
wxEND_EVENT_TABLE()

PrintPropertyPanel::PrintPropertyPanel(wxWindow* parent)
    : CtrlBtnPropertyPanelBase(CtrlBtnIds::kPrintComponent) {
  if (!parent) return;
  Create(parent);
  CreateControls();
}

PrintPropertyPanel::~PrintPropertyPanel() = default;

void PrintPropertyPanel::CreateControls() {
  LayOutStandardPanel(VQ::Widgets::kImageHeadingPrint, _("Print"), {});
}

bool PrintPropertyPanel::TransferDataToWindow() {
  if (!printButton) {
    wxLogMessage("Init print property error : #0001");
    return true;
  }
  TransferCommonToWindow(*printButton);
  return true;
}

bool PrintPropertyPanel::TransferDataFromWindow() {
  if (!printButton) {
    wxLogMessage("Get print property error : #0001");
    return true;
  }
  TransferCommonFromWindow(*printButton);
  return true;
}
