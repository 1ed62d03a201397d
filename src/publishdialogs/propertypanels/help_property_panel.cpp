#include "publishdialogs/propertypanels/help_property_panel.h"

#include <wx/bmpbuttn.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "publishdatamodel/control_buttons.h"
#include "publishdialogs/model/anchor_grid.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

wxIMPLEMENT_DYNAMIC_CLASS(ShowHelpPropertyPanel, CtrlBtnPropertyPanelBase);

wxBEGIN_EVENT_TABLE(ShowHelpPropertyPanel, CtrlBtnPropertyPanelBase)
  EVT_BUTTON(CtrlBtnIds::kBrowseSource, ShowHelpPropertyPanel::OnBrowseSourceFile)
wxEND_EVENT_TABLE()

ShowHelpPropertyPanel::ShowHelpPropertyPanel(wxWindow* parent)
    : CtrlBtnPropertyPanelBase(CtrlBtnIds::kHelpComponent) {
  if (!parent) return;
  Create(parent);
  CreateControls();
}

ShowHelpPropertyPanel::~ShowHelpPropertyPanel() = default;

void ShowHelpPropertyPanel::CreateControls() {
  auto* label = new wxStaticText(this, CtrlBtnIds::kStatic, _("Source File:"));
  sourceFileText = new wxTextCtrl(this, CtrlBtnIds::kSourceFile, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_NOHIDESEL);
  browseSourceButton = new wxBitmapButton(
      this, CtrlBtnIds::kBrowseSource, VQ::Widgets::NamedBitmap(VQ::Widgets::kImageBrowseFolder));
  ExtraCells extra;
  extra.row2[0] = label;
  extra.row3[1] = sourceFileText;
  extra.row3[2] = browseSourceButton;
  LayOutStandardPanel(VQ::Widgets::kImageHeadingHelp, _("Show help"), extra);
}

bool ShowHelpPropertyPanel::TransferDataToWindow() {
  // "SourceAnchor" is not shown.
  if (StartTransferToWindow(controlButton, "showhelp") && sourceFileText) {
    sourceFileText->SetValue(controlButton->SourceFile);
  }
  return true;
}

bool ShowHelpPropertyPanel::TransferDataFromWindow() {
  if (!StartTransferFromWindow(controlButton, "showhelp")) return true;
  if (sourceFileText) controlButton->SourceFile = sourceFileText->GetValue();
  controlButton->SourceAnchor = VQ::PublishDialogs::AnchorGrid::kCentreCell;
  return true;
}

void ShowHelpPropertyPanel::OnBrowseSourceFile(wxCommandEvent&) {
  // Unlike the state images, the caret stays where it was.
  VQ::Widgets::Guarded("ShowHelpPropertyPanel::OnBrowseSourceFile",
                       [&] { BrowseImageInto(sourceFileText, false); });
}
