#include "publishdialogs/propertypanels/toolbar_property_panel.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>

#include "publishdatamodel/control_buttons.h"
#include "publishdialogs/controlbuttons/anchor_selector.h"
#include "publishdialogs/controlbuttons/control_button_events.h"
#include "publishdialogs/model/toolbar_styles.h"
#include "velquin/app/paths.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = CtrlBtnIds;
namespace PD = VQ::PublishDialogs;

wxBEGIN_EVENT_TABLE(ToolBarPropertyPanel, CtrlBtnPropertyPanelBase)
  EVT_BUTTON(ToolBarPropertyPanel::kBrowseId, ToolBarPropertyPanel::OnBrowseToolbar)
wxEND_EVENT_TABLE()

ToolBarPropertyPanel::ToolBarPropertyPanel(wxWindow* parent)
    : CtrlBtnPropertyPanelBase(Ids::kToolbarComponent),
      defaultOpenDir(wxStandardPaths::Get().GetDocumentsDir()) {
  Create(parent);
  CreateControls();
}

ToolBarPropertyPanel::~ToolBarPropertyPanel() = default;

wxString ToolBarPropertyPanel::GetUserToolbarDir() {
  return velquin::JoinPath(VelquinApp::GetUserDataDir(), "toolbar");
}

void ToolBarPropertyPanel::LoadToolbarFileNames() {
  const std::vector<wxString> names = PD::MergeStyleNames(
      PD::ListToolbarFiles(GetToolbarResourceDir()), PD::ListToolbarFiles(GetUserToolbarDir()));
  styleNames.insert(styleNames.end(), names.begin(), names.end());
}

void ToolBarPropertyPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* heading = new wxBoxSizer(wxHORIZONTAL);
  top->Add(heading, wxSizerFlags(0).Border(wxALL, 5));
  heading->Add(new wxStaticBitmap(this, kPictureId,
                                  VQ::Widgets::NamedBitmap(VQ::Widgets::kImageHeadingToolbar)),
               wxSizerFlags(0).Centre().Border(wxALL, 10));
  auto* names = new wxBoxSizer(wxVERTICAL);
  heading->Add(names, wxSizerFlags(0).CentreVertical());
  names->Add(new wxStaticText(this, Ids::kStatic, _("Component:")));
  names->Add(new wxStaticText(this, Ids::kStatic, _("Toolbar")),
             wxSizerFlags(0).CentreHorizontal());

  top->Add(new wxStaticLine(this, Ids::kStatic),
           wxSizerFlags(0).Expand().Border(wxLEFT | wxRIGHT, 5));

  auto* grid = new wxFlexGridSizer(2, 3, 0, 0);
  top->Add(grid, wxSizerFlags(0).CentreHorizontal().Border(wxALL, 5));
  const wxSizerFlags cell = wxSizerFlags(0).CentreVertical().Border(wxALL, 5);
  grid->Add(new wxStaticText(this, Ids::kStatic, _("Style:")), cell);
  LoadToolbarFileNames();
  wxArrayString items;
  for (const wxString& name : styleNames) items.Add(name);
  styleCombo = new wxComboBox(this, kStyleId, wxEmptyString, wxDefaultPosition, wxSize(180, -1),
                              items, wxCB_DROPDOWN | wxCB_READONLY);
  grid->Add(styleCombo, cell);
  browseButton = new wxBitmapButton(this, kBrowseId,
                                    VQ::Widgets::NamedBitmap(VQ::Widgets::kImageToolbarAdd));
  browseButton->SetToolTip(_("Add a tool bar file"));
  grid->Add(browseButton, cell);
  grid->Add(new wxStaticText(this, Ids::kStatic, _("Location:")), cell);
  anchorSelector = new wxTicTacToeMIDletCtrl(this, Ids::kAnchor);
  grid->Add(anchorSelector, cell);
  grid->Add(5, 5);

  // Only the bottom row: the tool bar runs along the viewer's lower edge.
  for (int cell_index = 0; cell_index < 6; ++cell_index) {
    anchorSelector->DisableCell(cell_index);
    anchorSelector->Refresh();
  }

  top->Fit(this);
  top->SetSizeHints(this);
}

bool ToolBarPropertyPanel::TransferDataToWindow() {
  if (!toolbarSettings) {
    wxLogMessage("Init toolbar property error : #0001");
    return true;
  }
  anchorSelector->SetSelection(toolbarSettings->ButtonTicIndex);
  anchorSelector->Refresh();
  styleCombo->SetSelection(PD::FindStyle(styleNames, toolbarSettings->ToolbarFile));
  defaultOpenDir = toolbarSettings->DefaultOpenDir;
  return true;
}

bool ToolBarPropertyPanel::TransferDataFromWindow() {
  if (!toolbarSettings) {
    wxLogMessage("Get toolbar property error : #0001");
    return true;
  }
  toolbarSettings->ButtonTicIndex = anchorSelector->GetSelection();
  const int style = styleCombo->GetSelection();
  if (style >= 0 && style < static_cast<int>(styleNames.size())) {
    toolbarSettings->ToolbarFile =
        PD::StyleFile(styleNames[style], GetToolbarResourceDir(), GetUserToolbarDir());
  } else if (toolbarSettings->ToolbarFile.empty()) {
    // No style and no file yet: the default bar rather than a bare folder.
    toolbarSettings->ToolbarFile = ToolbarSettings().ToolbarFile;
  }
  toolbarSettings->DefaultOpenDir = defaultOpenDir;
  return true;
}

void ToolBarPropertyPanel::OnAnchorSelected(wxCommandEvent&) {
  const int cell = anchorSelector->GetSelection();
  if (cell == 4) return;
  vqControlButtonPosEvent event(vqEVT_CONTROLBUTTON_ANCHOR, GetId(), Ids::kToolbarComponent);
  event.SetEventObject(this);
  event.Allow();
  event.SetOffset(wxPoint(0, 0));
  event.SetAnchorIndex(cell);
  wxPostEvent(GetEventHandler(), event);
}

void ToolBarPropertyPanel::OnBrowseToolbar(wxCommandEvent&) {
  VQ::Widgets::Guarded("ToolBarPropertyPanel::OnBrowseToolbar", [&] {
    int filter = 0;
    const wxString chosen = velquin::UiPrompts::Get().SelectFile(
        this, _("Open"), defaultOpenDir, _("swf Files ( *.swf)") + "|*.swf", filter);
    if (chosen.empty()) return;
    if (PD::CopyIntoFolder(chosen, GetUserToolbarDir())) {
      const wxString name = wxFileName(chosen).GetFullName();
      if (PD::FindStyle(styleNames, name) < 0) {
        styleNames.push_back(name);
        styleCombo->Append(name);
      }
    } else {
      wxLogMessage("The tool bar file %s could not be copied to %s", chosen, GetUserToolbarDir());
      velquin::UiPrompts::Get().ShowMessage(
          this, wxString::Format(_("The tool bar file could not be copied to %s."),
                                 GetUserToolbarDir()),
          VelquinApp::GetAppTitle(), wxOK | wxICON_ERROR);
    }
    defaultOpenDir = wxFileName(chosen).GetPath();
  });
}
