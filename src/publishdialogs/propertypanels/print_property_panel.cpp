#include "publishdialogs/propertypanels/print_property_panel.h"

#include <wx/intl.h>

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
  StartTransferToWindow(printButton, "print");
  return true;
}

bool PrintPropertyPanel::TransferDataFromWindow() {
  StartTransferFromWindow(printButton, "print");
  return true;
}
