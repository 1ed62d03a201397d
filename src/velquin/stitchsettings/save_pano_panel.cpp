/*
 * Builds the output settings controls and stands between them and SavePanoPresenter. A control's
 * event goes through the table to a one-line handler and on to the presenter, which reads and sets
 * controls through the view methods in the second half. Those calls can nest: a setter that uses
 * SetValue on a text field raises its event, and the presenter is entered again before the setter
 * returns. The controls have to be complete before the presenter is first asked to fill them,
 * which is why that is left to the end of CreateControls.
 */
#include "velquin/stitchsettings/save_pano_panel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>
#include <wx/valtext.h>

#include <algorithm>

#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/panel_events.h"
#include "velquin/stitchsettings/model/output_rules.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"
#include "velquin/stitchsettings/tiff_options_dlg.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/controls/hyperlink_ctrl.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = velquin::SavePanoIds;

// The controls are children of the static boxes, and their command events climb through the box to
// this table. The cube, DPI and open-folder controls have no entry, because the presenter reads
// them only on "Save".
wxBEGIN_EVENT_TABLE(SavePanoPanel, wxPanel)
  EVT_COMBOBOX(Ids::kFormat, SavePanoPanel::OnFormatChoice)
  EVT_VQ_HYPERLINK(Ids::kBitDepth, SavePanoPanel::OnTiffOptions)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kBrowse, SavePanoPanel::OnBrowseFolder)
  EVT_TEXT(Ids::kFileName, SavePanoPanel::OnFileNameText)
  EVT_CHECKBOX(Ids::kSamePath, SavePanoPanel::OnSamePathCheck)
  EVT_TEXT(Ids::kQuality, SavePanoPanel::OnQualityText)
  EVT_SLIDER(Ids::kQualitySlider, SavePanoPanel::OnQualitySlider)
  EVT_CHOICE(Ids::kQualityPreset, SavePanoPanel::OnQualityPreset)
wxEND_EVENT_TABLE()

SavePanoPanel::SavePanoPanel() : presenter_(*this, SavePanoParams()) {}

// The presenter only keeps the reference to this panel and copies the record here, so it can be
// made before any control exists.
SavePanoPanel::SavePanoPanel(wxWindow* parent, const SavePanoParams& params)
    : presenter_(*this, params) {
  Create(parent);
}

bool SavePanoPanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateControls();
  return true;
}

void SavePanoPanel::CreateControls() {
  auto* outer = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(outer);
  auto* column = new wxBoxSizer(wxVERTICAL);
  outer->Add(column, 1, wxEXPAND);

  // File Format
  format_group_ = new wxStaticBoxSizer(wxVERTICAL, this, _("File Format"));
  // Controls inside a group take its static box as parent, not the panel. The variable is pointed
  // at the second group's box further down, so the order of the blocks matters.
  wxWindow* box = format_group_->GetStaticBox();
  column->Add(format_group_, 0, wxEXPAND | wxALL, 5);
  wxArrayString formats;
  // Entries are added in table order, so the selected position is the format index itself; sorting
  // the box would break FormatSelection and SelectFormat. The table holds untranslated text, so it
  // is translated here.
  for (int i = 0; i < velquin::kOutputFormatCount; ++i) {
    formats.Add(wxGetTranslation(velquin::OutputFormatAt(i).entry));
  }
  format_ = new wxComboBox(box, Ids::kFormat, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           formats, wxCB_READONLY | wxCB_DROPDOWN);
  format_group_->Add(format_, 0, wxEXPAND | wxALL, 5);

  // The quality controls share one sizer of their own so that ShowFormatRows can show or hide them
  // in one step.
  quality_rows_ = new wxBoxSizer(wxVERTICAL);
  auto* quality_row = new wxBoxSizer(wxHORIZONTAL);
  quality_row->Add(new wxStaticText(box, wxID_STATIC, _("Quality:")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
  wxIntegerValidator<int> level_digits;
  // Ties typed numbers to the same limits as the slider below. The text control clones the
  // validator, so the local object may go away.
  level_digits.SetRange(0, velquin::kMaxQualityLevel);
  quality_ = new wxTextCtrl(box, Ids::kQuality, wxEmptyString, wxDefaultPosition, wxSize(25, -1),
                            0, level_digits);
  quality_row->Add(quality_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The position in this list is the preset number that the presenter passes to the quality rules,
  // so the order runs from the lowest band to the highest.
  const wxString presets[velquin::kQualityPresetCount] = {_("Low"), _("Medium"), _("High"),
                                                          _("Maximum")};
  quality_preset_ = new wxChoice(box, Ids::kQualityPreset, wxDefaultPosition, wxDefaultSize,
                                 velquin::kQualityPresetCount, presets);
  quality_row->Add(quality_preset_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  quality_rows_->Add(quality_row, 0, wxEXPAND);
  auto* slider_row = new wxBoxSizer(wxHORIZONTAL);
  slider_row->Add(new wxStaticText(box, wxID_STATIC, _("Small File")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
  quality_slider_ = new wxSlider(box, Ids::kQualitySlider, 0, 0, velquin::kMaxQualityLevel,
                                 wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
  slider_row->Add(quality_slider_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  slider_row->Add(new wxStaticText(box, wxID_STATIC, _("Large File")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
  quality_rows_->Add(slider_row, 0, wxEXPAND);
  format_group_->Add(quality_rows_, 0, wxEXPAND);

  bit_depth_row_ = new wxBoxSizer(wxHORIZONTAL);
  bit_depth_row_->Add(new wxStaticText(box, wxID_STATIC, _("Bit Depth:")), 0,
                      wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The label for 8 bits is only a start; ResetControls replaces it with the record's depth.
  bit_depth_ = new VQ::Widgets::vqHyperlinkCtrl(box, Ids::kBitDepth, velquin::BitDepthLabel(8));
  bit_depth_row_->Add(bit_depth_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  format_group_->Add(bit_depth_row_, 0, wxEXPAND);

  // Output File
  auto* file_group = new wxStaticBoxSizer(wxVERTICAL, this, _("Output File"));
  box = file_group->GetStaticBox();
  column->Add(file_group, 0, wxEXPAND | wxALL, 5);
  cube_ = new wxCheckBox(box, Ids::kCube, _("Convert to Cube Faces"));
  file_group->Add(cube_, 0, wxALL, 5);
  // Cells fill from left to right, so the order of the Add calls is the layout. The rows are DPI,
  // file name with extension, folder with browse button, and a last row whose two spacers hold the
  // check box in the middle column.
  auto* grid = new wxFlexGridSizer(4, 3, 0, 0);
  const wxSize field(230, -1);
  grid->Add(new wxStaticText(box, wxID_STATIC, _("DPI:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  dpi_ = new wxTextCtrl(box, Ids::kDpi, wxEmptyString, wxDefaultPosition, field);
  grid->Add(dpi_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(new wxStaticText(box, wxID_STATIC, _("DPI")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(new wxStaticText(box, wxID_STATIC, _("File Name:")), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, 5);
  wxTextValidator name_chars(wxFILTER_EXCLUDE_CHAR_LIST);
  // The nine characters Windows does not allow in file names, and the round brackets as well. The
  // filter acts on typed keys; a name set through SetFileNameText does not pass it.
  name_chars.SetCharExcludes("*?\\/:\"<>|()");
  file_name_ = new wxTextCtrl(box, Ids::kFileName, wxEmptyString, wxDefaultPosition, field,
                              wxTE_NOHIDESEL, name_chars);
  grid->Add(file_name_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  extension_ = new wxTextCtrl(box, Ids::kExtension, wxEmptyString, wxDefaultPosition,
                              wxSize(40, -1));
  // 40 pixels leave little beside the field's frame and padding: make it wide enough for the
  // widest extension in the font in use. The padding is known only once the field is on
  // screen, so allow two line heights for it.
  int widest = 0;
  for (int i = 0; i < velquin::kOutputFormatCount; ++i) {
    const wxString shown = "." + wxString(velquin::OutputFormatAt(i).extension);
    widest = std::max(widest, extension_->GetTextExtent(shown).x);
  }
  // If the widest extension measures 26 pixels and a line is 15 high, this gives 26 + 30 = 56,
  // which is over 40 and becomes the minimum width. A result of 40 or less leaves the size given
  // above.
  widest += 2 * extension_->GetCharHeight();
  if (widest > 40) extension_->SetMinSize(wxSize(widest, -1));
  // Shown for information only: the text follows the format box through SetExtensionText, which
  // works on a disabled field too.
  extension_->Disable();
  grid->Add(extension_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(new wxStaticText(box, wxID_STATIC, _("File Path:")), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, 5);
  folder_ = new wxTextCtrl(box, Ids::kFolder, wxEmptyString, wxDefaultPosition, field,
                           wxTE_READONLY);
  grid->Add(folder_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  browse_ = new VQ::Widgets::wxCustomButton(box, Ids::kBrowse,
                                            VQ::Widgets::NamedBitmap(VQ::Widgets::kImageBrowseFolder),
                                            wxDefaultPosition, wxDefaultSize, VQ::Widgets::vqCB_PUSH);
  browse_->SetBitmapDisabled(VQ::Widgets::NamedBitmap(VQ::Widgets::kImageBrowseFolderDisabled));
  browse_->LayoutContents();
  grid->Add(browse_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(5, 25);
  same_path_ = new wxCheckBox(box, Ids::kSamePath, _("The same path as the source images."));
  grid->Add(same_path_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(5, 25);
  file_group->Add(grid, 0, wxEXPAND);

  // Options
  auto* options_group = new wxStaticBoxSizer(wxVERTICAL, this, _("Options"));
  column->Add(options_group, 0, wxEXPAND | wxALL, 5);
  open_folder_ = new wxCheckBox(options_group->GetStaticBox(), Ids::kOpenFolder,
                                _("Open output folder after saved."));
  options_group->Add(open_folder_, 0, wxALL, 5);

  // Must stay after the last control is created, because the view setters it calls mostly use
  // their pointers unchecked. It also reaches ShowFormatRows, which needs the panel's sizer in
  // place.
  presenter_.ResetControls();
  // Measured again because ResetControls still sets texts after its format rows were fitted.
  GetSizer()->SetSizeHints(this);
}

void SavePanoPanel::OnFormatChoice(wxCommandEvent&) { presenter_.FormatChanged(); }
void SavePanoPanel::OnTiffOptions(VQ::Widgets::vqHyperlinkEvent&) { presenter_.BitDepthLinkClicked(); }
void SavePanoPanel::OnBrowseFolder(wxCommandEvent&) { presenter_.BrowseClicked(); }
void SavePanoPanel::OnFileNameText(wxCommandEvent&) { presenter_.FileNameChanged(); }
void SavePanoPanel::OnSamePathCheck(wxCommandEvent&) { presenter_.SamePathToggled(); }
void SavePanoPanel::OnQualityText(wxCommandEvent&) { presenter_.QualityTextChanged(); }
void SavePanoPanel::OnQualitySlider(wxCommandEvent&) { presenter_.QualitySliderMoved(); }
// The preset is the only control whose new value travels with the call; the other handlers let the
// presenter read the view.
void SavePanoPanel::OnQualityPreset(wxCommandEvent& event) {
  presenter_.QualityPresetChosen(event.GetSelection());
}

int SavePanoPanel::FormatSelection() const { return format_->GetSelection(); }

// Selecting from code raises no combo box event, so the presenter has to call FormatChanged itself
// afterwards.
void SavePanoPanel::SelectFormat(int format) { format_->SetSelection(format); }

// Sets both rows each time, so no state is left over from the previous format: JPEG shows only the
// quality group, TIFF only the bit depth, and the other formats neither. Hidden rows take no room,
// so the minimum size is worked out again before the layout.
void SavePanoPanel::ShowFormatRows(bool quality, bool bit_depth) {
  format_group_->Show(quality_rows_, quality, true);
  format_group_->Show(bit_depth_row_, bit_depth, true);
  GetSizer()->SetSizeHints(this);
  Layout();
  // The surrounding window must grow or shrink with the panel. While OutputPanoDlg is still
  // building, it has no sizer yet and this step is skipped; its own SetSizerAndFit does the
  // fitting then.
  if (wxWindow* parent = GetParent(); parent && parent->GetSizer()) {
    parent->GetSizer()->SetSizeHints(parent);
    parent->Layout();
  }
}

void SavePanoPanel::SetExtensionText(const wxString& text) {
  if (extension_) extension_->ChangeValue(text);
}

wxString SavePanoPanel::QualityText() const { return quality_->GetValue(); }

// SetValue raises the text event, so QualityTextChanged runs before this returns and brings the
// slider and preset into line. ChangeValue is silent, which keeps a slider move or a preset choice
// from coming back through the text handler.
void SavePanoPanel::SetQualityText(const wxString& text, bool raise_event) {
  if (raise_event) {
    quality_->SetValue(text);
  } else {
    quality_->ChangeValue(text);
  }
}

int SavePanoPanel::QualitySlider() const { return quality_slider_->GetValue(); }

// Moving the slider from code raises no slider event, so text and slider do not answer each other
// in a loop.
void SavePanoPanel::SetQualitySlider(int level) { quality_slider_->SetValue(level); }

void SavePanoPanel::SelectQualityPreset(int preset) { quality_preset_->SetSelection(preset); }

// The link's width changes with its text, so the row is laid out again.
void SavePanoPanel::SetBitDepthLabel(const wxString& label) {
  bit_depth_->SetLabel(label);
  Layout();
}

bool SavePanoPanel::CubeChecked() const { return cube_->GetValue(); }

// The tick and the enabled state are independent: a disabled box may still be ticked, so
// CubeChecked alone does not say that faces can be made.
void SavePanoPanel::SetCube(bool checked, bool enabled) {
  cube_->SetValue(checked);
  cube_->Enable(enabled);
}

wxString SavePanoPanel::DpiText() const { return dpi_->GetValue(); }

void SavePanoPanel::SetDpiText(const wxString& text) { dpi_->ChangeValue(text); }

wxString SavePanoPanel::FileNameText() const { return file_name_->GetValue(); }

// Uses SetValue on purpose of its event: FileNameChanged then reports whether the name is empty,
// so the owner also hears of names the presenter sets, not only of typed ones.
void SavePanoPanel::SetFileNameText(const wxString& text) { file_name_->SetValue(text); }

wxString SavePanoPanel::FolderText() const { return folder_->GetValue(); }

// A long path does not fit the field, so the tooltip carries all of it and the caret at the end
// brings the last folders into view. The text event this raises has no entry in the panel's table.
void SavePanoPanel::SetFolderText(const wxString& text) {
  folder_->SetValue(text);
  folder_->SetToolTip(text);
  folder_->SetInsertionPointEnd();
}

void SavePanoPanel::EnableBrowse(bool enable) { browse_->Enable(enable); }

bool SavePanoPanel::SamePathChecked() const { return same_path_->GetValue(); }

void SavePanoPanel::SetSamePath(bool checked) { same_path_->SetValue(checked); }

bool SavePanoPanel::OpenFolderChecked() const { return open_folder_->GetValue(); }

void SavePanoPanel::SetOpenFolder(bool checked) { open_folder_->SetValue(checked); }

// Queued instead of sent at once, because the first call comes while the owner is still creating
// this panel and its buttons do not exist. AddPendingEvent stores a clone, so the local event may
// go out of scope. News is posted at every change of the text, even if the answer is the same as
// before.
void SavePanoPanel::PostFileNameEmpty(bool empty) {
  wxWindow* owner = GetParent();
  if (!owner) return;
  vqNullFilenameEvent news;
  news.SetEventObject(this);
  news.Empty = empty;
  owner->GetEventHandler()->AddPendingEvent(news);
}

bool SavePanoPanel::AskTiffOptions(int& bit_depth, int& compression) {
  TiffOptionsDlg dialog(this, bit_depth, "Tiff Options");
  wxChoice* compressions = dialog.GetCompressionChoice();
  // An index outside the list is not applied, and the dialog keeps its own initial selection.
  if (compression >= 0 && compression < static_cast<int>(compressions->GetCount())) {
    compressions->SetSelection(compression);
  }
  // Both references are written only after OK, so a cancelled dialog leaves the caller's values
  // alone.
  if (dialog.ShowModal() != wxID_OK) return false;
  bit_depth = dialog.GetBitDepth();
  // The list belongs to the dialog, so it is read here while the dialog object is still alive;
  // ShowModal returning has only hidden the window.
  compression = compressions->GetSelection();
  return true;
}

wxString SavePanoPanel::AskFolder(const wxString& message, const wxString& start) {
  return velquin::UiPrompts::Get().SelectFolder(this, message, start);
}

int SavePanoPanel::Ask(const wxString& text, long style) {
  return velquin::UiPrompts::Get().ShowMessage(this, text, VelquinApp::GetAppTitle(), style);
}
