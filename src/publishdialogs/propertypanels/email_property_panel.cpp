/*
 * Extends the standard button panel with an address field, which it moves to and from the bound
 * record together with the common fields. The constructor builds the window and then the controls;
 * both transfers let the base handle the common part first and then add the address.
 */
#include "publishdialogs/propertypanels/email_property_panel.h"

#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "publishdatamodel/control_buttons.h"
#include "vqwidgets/images/named_images.h"

wxIMPLEMENT_DYNAMIC_CLASS(EmailToPropertyPanel, CtrlBtnPropertyPanelBase);

wxBEGIN_EVENT_TABLE(EmailToPropertyPanel, CtrlBtnPropertyPanelBase)
wxEND_EVENT_TABLE()

EmailToPropertyPanel::EmailToPropertyPanel(wxWindow* parent)
    : CtrlBtnPropertyPanelBase(CtrlBtnIds::kEmailComponent) {
  // Without a parent no window is made; the owner then has to call Create and CreateControls, in
  // that order.
  if (!parent) return;
  Create(parent);
  CreateControls();
}

EmailToPropertyPanel::~EmailToPropertyPanel() = default;

void EmailToPropertyPanel::CreateControls() {
  auto* label = new wxStaticText(this, CtrlBtnIds::kStatic, _("Address:"));
  addressText = new wxTextCtrl(this, CtrlBtnIds::kEmailAddress, wxEmptyString, wxDefaultPosition,
                               wxDefaultSize, wxTE_NOHIDESEL);
  ExtraCells extra;
  // Label and field take columns 5 and 6 of row 2; the third slot stays null and becomes a spacer.
  extra.row2[0] = label;
  extra.row2[1] = addressText;
  LayOutStandardPanel(VQ::Widgets::kImageHeadingEmail, _("Email To"), extra);
}

bool EmailToPropertyPanel::TransferDataToWindow() {
  // The order of the test matters: the base call runs the common transfer even without an address
  // field, and its false result keeps a null record from being used.
  if (StartTransferToWindow(controlButton, "email") && addressText) {
    addressText->SetValue(controlButton->EmailAddress);
  }
  return true;
}

bool EmailToPropertyPanel::TransferDataFromWindow() {
  if (StartTransferFromWindow(controlButton, "email") && addressText) {
    controlButton->EmailAddress = addressText->GetValue();
  }
  // True even without a record: the base has logged that case, and it does not count as a failed
  // transfer.
  return true;
}
