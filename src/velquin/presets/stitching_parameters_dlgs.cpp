/*
 * Lists the presets of one folder, changes them directly on disk, and asks for the name a new
 * preset is to be saved under. The manager fills its rows from the preset headers when it is
 * shown; after that, column 0 of a row is the only link to its file, since the handlers rebuild
 * the path from that name. Import, delete and rename touch the file first and the row only on
 * success, so the list follows the folder without being read again. The save dialog writes no
 * file: filling, checking and taking the name run in that order, and only an accepted name changes
 * its path.
 */
#include "velquin/presets/stitching_parameters_dlgs.h"

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

#include "platform/files.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/presets/model/preset_rules.h"
#include "vqwidgets/guard.h"

namespace W = VQ::Widgets;

namespace {

// Only the part before the bar goes through translation; the pattern after it is what the file
// picker matches, so no translation can change it.
wxString PresetFilter() { return _("Stitching Parameters File(*.spf)") + "|*.spf"; }

// Keeps the refused characters of a preset name out of a text field as they are typed.
class PresetNameFilter : public wxValidator {
 public:
  PresetNameFilter() { Bind(wxEVT_CHAR, &PresetNameFilter::OnChar, this); }
  // A handler bound with Bind belongs to one object and is not copied with the base, so the copy
  // has to bind its own. Without this line a cloned filter would let every character through.
  PresetNameFilter(const PresetNameFilter& other) : wxValidator(other) {
    Bind(wxEVT_CHAR, &PresetNameFilter::OnChar, this);
  }
  // wx keeps a clone of the validator it is given, which is why callers can pass a temporary.
  wxObject* Clone() const override { return new PresetNameFilter(*this); }
  // The filter works on keystrokes only. Checking the whole name and moving the text are left to
  // the dialogs, so these three just report success; false would tell wx that a check or transfer
  // had failed.
  bool Validate(wxWindow*) override { return true; }
  bool TransferToWindow() override { return true; }
  bool TransferFromWindow() override { return true; }

 private:
  void OnChar(wxKeyEvent& event) {
    // Keys without a character, such as the arrows, give WXK_NONE, and control characters lie
    // below 0x20: Backspace is 8. Both must reach Skip, or the field could not be edited.
    // Returning without Skip is what swallows a character.
    const wxChar c = event.GetUnicodeKey();
    if (c != WXK_NONE && c >= 0x20 && velquin::IsRefusedPresetChar(c)) return;  // dropped
    event.Skip();
  }
};

// Callers change a row or the remembered export folder only when this returns true.
bool CopyPreset(const wxString& from, const wxString& to) {
  return VQ::Platform::CopyRegularFile(from.utf8_string(), to.utf8_string(), true);
}

constexpr long kDialogStyle =
    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

}  // namespace

// ---- The preset manager ----

wxBEGIN_EVENT_TABLE(StitchingParametersManageDlg, wxDialog)
  EVT_BUTTON(StitchingParametersManageDlg::kImportId, StitchingParametersManageDlg::OnImport)
  EVT_MENU(StitchingParametersManageDlg::kImportId, StitchingParametersManageDlg::OnImport)
  EVT_BUTTON(StitchingParametersManageDlg::kExportId, StitchingParametersManageDlg::OnExport)
  EVT_MENU(StitchingParametersManageDlg::kExportId, StitchingParametersManageDlg::OnExport)
  EVT_BUTTON(StitchingParametersManageDlg::kDeleteId, StitchingParametersManageDlg::OnDelete)
  EVT_MENU(StitchingParametersManageDlg::kDeleteId, StitchingParametersManageDlg::OnDelete)
  EVT_BUTTON(StitchingParametersManageDlg::kRenameId, StitchingParametersManageDlg::OnRename)
  EVT_MENU(StitchingParametersManageDlg::kRenameId, StitchingParametersManageDlg::OnRename)
  EVT_UPDATE_UI_RANGE(StitchingParametersManageDlg::kExportId,
                      StitchingParametersManageDlg::kRenameId,
                      StitchingParametersManageDlg::OnUpdateNeedsSelection)
  EVT_LIST_BEGIN_LABEL_EDIT(StitchingParametersManageDlg::kListId,
                            StitchingParametersManageDlg::OnBeginLabelEdit)
  EVT_LIST_END_LABEL_EDIT(StitchingParametersManageDlg::kListId,
                          StitchingParametersManageDlg::OnEndLabelEdit)
  EVT_CONTEXT_MENU(StitchingParametersManageDlg::OnContextMenu)
  EVT_CHAR_HOOK(StitchingParametersManageDlg::OnCharHook)
wxEND_EVENT_TABLE()

StitchingParametersManageDlg::StitchingParametersManageDlg(wxWindow* parent,
                                                           const wxString& caption) {
  // Set before Create, as two-step construction allows. The flag keeps command events from
  // travelling on to the parent window, whose own handlers might use the same small ids.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, kDialogStyle);
  CreateControls();
  GetSizer()->Fit(this);
  // Makes the fitted size the minimum too, so the resizable dialog cannot be shrunk until controls
  // are cut off. Centring comes last because it needs the final size.
  GetSizer()->SetSizeHints(this);
  CentreOnParent();
}

// The dialog owns the controls and its top sizer, which owns the nested one, so nothing here is
// deleted by hand. The ids given here must match the event table.
void StitchingParametersManageDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(top);
  // Single selection lets SelectedRow stand for the whole selection, and wxLC_EDIT_LABELS is what
  // makes the in-place rename possible. Only column 0 can be edited that way, so the name has to
  // stay there.
  list_ = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(400, 300),
                         wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_SINGLE_SEL | wxLC_HRULES |
                             wxLC_VRULES);
  const wxString columns[] = {_("Parameter Name"), _("Parameter Type"), _("Date Created"),
                              _("Author")};
  // The 4 must match the number of entries in columns, whose order also fixes the column numbers
  // used in SetRow.
  for (int i = 0; i < 4; ++i) list_->InsertColumn(i, columns[i], wxLIST_FORMAT_LEFT, 80);
  top->Add(list_, 1, wxGROW | wxALL, 5);

  auto* column = new wxBoxSizer(wxVERTICAL);
  top->Add(column, 0, wxALL, 5);
  // Each button shares its id with a context menu entry, so one handler serves both.
  const std::pair<int, wxString> buttons[] = {{kImportId, _("&Import...")},
                                              {kExportId, _("&Export...")},
                                              {kDeleteId, _("&Delete")},
                                              {kRenameId, _("&Rename")}};
  for (const auto& [id, label] : buttons) {
    column->Add(new wxButton(this, id, label), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  }
}

std::string StitchingParametersManageDlg::CipherKey() const {
  return Configuration::Instance()->BuiltIn.ProjectCipherKey.utf8_string();
}

// Returns the wx code of the answer, such as wxYES or wxOK, which callers compare with the one
// that lets them go on.
int StitchingParametersManageDlg::Ask(const wxString& text, long style) {
  return velquin::UiPrompts::Get().ShowMessage(this, text, VelquinApp::GetAppTitle(), style);
}

// Starting from -1 searches from the first row; the result is -1 when nothing is selected, so
// callers test for a negative row.
long StitchingParametersManageDlg::SelectedRow() const {
  return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

wxString StitchingParametersManageDlg::RowText(long row, int column) const {
  return list_->GetItemText(row, column);
}

// Leaves column 0 alone: a replaced preset keeps its name, and only the details beside it change.
void StitchingParametersManageDlg::SetRow(long row, const wxString& type, const wxString& date,
                                          const wxString& author) {
  list_->SetItem(row, 1, type);
  list_->SetItem(row, 2, date);
  list_->SetItem(row, 3, author);
}

long StitchingParametersManageDlg::AppendRow(const wxString& name, const wxString& type,
                                             const wxString& date, const wxString& author) {
  // Inserting at the current count puts the row at the end, so the indices of existing rows stay
  // valid.
  const long row = list_->InsertItem(list_->GetItemCount(), name);
  SetRow(row, type, date, author);
  return row;
}

// wx calls this as the dialog is shown, so the preset folder must be set by then. Clearing first
// keeps a second call from doubling the rows. A missing or unreadable folder gives an empty list
// and still counts as success.
bool StitchingParametersManageDlg::TransferDataToWindow() {
  list_->DeleteAllItems();
  if (preset_folder_.empty() || !wxDir::Exists(preset_folder_)) return true;
  wxDir dir(preset_folder_);
  if (!dir.IsOpened()) return true;
  const std::string key = CipherKey();
  wxString file;
  for (bool more = dir.GetFirst(&file, "*.spf", wxDIR_FILES); more; more = dir.GetNext(&file)) {
    wxString name, type, author, date;
    const wxString path = wxFileName(preset_folder_, file).GetFullPath();
    // A file whose header cannot be read gets no row and does not stop the listing.
    if (!velquin::ReadStitchingParameterHeader(path, name, type, author, date, key)) continue;
    AppendRow(name, type, date, author);
  }
  return true;
}

void StitchingParametersManageDlg::OnImport(wxCommandEvent&) {
  W::Guarded("StitchingParametersManageDlg::OnImport", [&] {
    int filter_index = 0;
    const wxArrayString files = velquin::UiPrompts::Get().SelectFiles(
        this, _("Import Parameters"), import_folder_, PresetFilter(), filter_index);
    if (files.empty()) return;
    // The folder compared as the file system sees it, so no spelling of the preset folder
    // can lead to a preset copied onto itself.
    if (velquin::SamePlace(velquin::PresetFolderOf(files[0]), preset_folder_)) {
      Ask(_("#0201013 No need to import."), wxOK | wxICON_WARNING);
      return;
    }
    // Remembered before any copying, so the next import starts here even if every file is skipped
    // or declined.
    import_folder_ = velquin::PresetFolderOf(files[0]);
    const std::string key = CipherKey();
    for (const wxString& file : files) {
      wxString name, type, author, date;
      if (!velquin::ReadStitchingParameterHeader(file, name, type, author, date, key)) continue;
      // The target is built from the name in the header, not from the picked file's own name, so
      // the two may differ.
      const wxString target = velquin::PresetFilePath(preset_folder_, name);
      if (target.empty() || velquin::SamePlace(file, target)) continue;
      // Collected afresh for each file so that rows added earlier in this loop count too: if two
      // picked files carry the same new name, the first is appended and the second leads to the
      // replace question.
      std::vector<wxString> names;
      for (long i = 0; i < list_->GetItemCount(); ++i) names.push_back(RowText(i, 0));
      const int row = velquin::FindPresetRow(names, name);
      if (row >= 0) {
        // Declining skips this file only; the rest of the selection is still imported.
        if (Ask(_("#0202001 The parameter already exists, would you like to replace it?"),
                wxYES_NO | wxICON_QUESTION) != wxYES) {
          continue;
        }
        if (CopyPreset(file, target)) SetRow(row, type, date, author);
      } else if (CopyPreset(file, target)) {
        AppendRow(name, type, date, author);
      }
    }
  });
}

void StitchingParametersManageDlg::OnExport(wxCommandEvent&) {
  W::Guarded("StitchingParametersManageDlg::OnExport", [&] {
    const long row = SelectedRow();
    if (row < 0) return;
    const wxString name = RowText(row, 0);
    const wxString proposed = wxFileName(export_folder_, name, velquin::kPresetExtension).GetFullPath();
    wxString chosen = velquin::UiPrompts::Get().SelectSaveFile(nullptr, _("Export Parameters"),
                                                               proposed, PresetFilter());
    if (chosen.empty()) return;
    // Done before the existence check, so that the question concerns the file really written. An
    // extension the user typed is kept.
    if (!wxFileName(chosen).HasExt()) chosen += wxString(".") + velquin::kPresetExtension;
    if (wxFileName::Exists(chosen) &&
        Ask(_("#0002002 File already exists, would you like to replace it?"),
            wxYES_NO | wxICON_QUESTION) != wxYES) {
      return;
    }
    const wxString folder = velquin::PresetFolderOf(chosen);
    if (velquin::SamePlace(folder, preset_folder_)) return;  // it is there already
    const wxString source = velquin::PresetFilePath(preset_folder_, name);
    if (source.empty() || velquin::SamePlace(source, chosen)) return;
    // A cancelled, declined or failed export leaves the remembered folder as it was.
    if (CopyPreset(source, chosen)) export_folder_ = folder;
  });
}

void StitchingParametersManageDlg::OnDelete(wxCommandEvent&) {
  W::Guarded("StitchingParametersManageDlg::OnDelete", [&] {
    const long row = SelectedRow();
    if (row < 0) return;
    if (Ask(_("#0203005 Are you sure to delete this parameter? "),
            wxOK | wxCANCEL | wxICON_ERROR) != wxOK) {
      return;
    }
    const wxString path = velquin::PresetFilePath(preset_folder_, RowText(row, 0));
    // If the file cannot be removed, its row stays, because the preset is still there.
    if (path.empty() || !wxRemoveFile(path)) return;
    list_->DeleteItem(row);
  });
}

// Only opens the editor in the row; the rename itself happens in OnEndLabelEdit when the edit
// ends.
void StitchingParametersManageDlg::OnRename(wxCommandEvent&) {
  const long row = SelectedRow();
  if (row >= 0) list_->EditLabel(row);
}

// Reached for ids 2 to 4 through the range entry in the event table, so Import stays available
// with nothing selected.
void StitchingParametersManageDlg::OnUpdateNeedsSelection(wxUpdateUIEvent& event) {
  event.Enable(SelectedRow() >= 0);
}

void StitchingParametersManageDlg::OnBeginLabelEdit(wxListEvent& event) {
  // Set at the start of each edit because the list's editor exists only while a label is being
  // edited.
  if (wxTextCtrl* editor = list_->GetEditControl()) editor->SetValidator(PresetNameFilter());
  event.Skip();
}

// Works in three stages: check the trimmed name, build both paths, then rename the file. For
// example, " Lens A " is checked and stored as "Lens A".
bool StitchingParametersManageDlg::RenameRow(long row, const wxString& text) {
  const wxString name = wxString(text).Strip(wxString::both);
  switch (velquin::CheckPresetName(name)) {
    case velquin::PresetNameCheck::kEmpty:
      Ask(_("#0203004 Please input parameter name. "), wxOK | wxICON_ERROR);
      return false;
    case velquin::PresetNameCheck::kInvalid:
      Ask(_("#0002001 Invalid file name or path."), wxOK | wxICON_ERROR);
      return false;
    case velquin::PresetNameCheck::kOk: break;
  }
  const wxString to = velquin::PresetFilePath(preset_folder_, name);
  const wxString from = velquin::PresetFilePath(preset_folder_, RowText(row, 0));
  if (to.empty() || from.empty()) {
    Ask(_("#0002001 Invalid file name or path."), wxOK | wxICON_ERROR);
    return false;
  }
  // The final false forbids overwriting, so a file that appears after the Exists test is not
  // replaced either. A rename that fails for another reason ends in the same message.
  if (wxFileName::Exists(to) || !wxRenameFile(from, to, false)) {
    Ask(_("#0203003 The parameter name already exists, please specify another one."),
        wxOK | wxICON_ERROR);
    return false;
  }
  // Comes last, since the old text of the row was needed to find the file.
  list_->SetItemText(row, name);
  return true;
}

void StitchingParametersManageDlg::OnEndLabelEdit(wxListEvent& event) {
  W::Guarded("StitchingParametersManageDlg::OnEndLabelEdit", [&] {
    // A cancelled edit carries no new name, so it must not reach the checks in RenameRow.
    if (event.IsEditCancelled()) return;
    RenameRow(event.GetIndex(), event.GetLabel());
    // The row shows the trimmed name the file got (or keeps its old one); the list does not
    // put the typed text in.
    event.Veto();
  });
}

// No button takes Escape here: it ends the dialog as the close box does, unless it ends a rename.
void StitchingParametersManageDlg::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && !list_->GetEditControl()) {
    Close();
    return;
  }
  event.Skip();
}

void StitchingParametersManageDlg::OnContextMenu(wxContextMenuEvent& event) {
  W::Guarded("StitchingParametersManageDlg::OnContextMenu", [&] {
    wxMenu menu;
    menu.Append(kImportId, _("&Import..."));
    menu.Append(kExportId, _("&Export..."));
    menu.Append(kDeleteId, _("&Delete"));
    menu.Append(kRenameId, _("&Rename"));
    const bool selected = SelectedRow() >= 0;
    // Relies on the export, delete and rename ids being consecutive; an id placed between them
    // would be switched too.
    for (int id = kExportId; id <= kRenameId; ++id) menu.Enable(id, selected);
    // A menu opened from the keyboard has no position and goes to the middle: a client area of 600
    // by 340 gives (300, 170). A mouse position is in screen coordinates, while PopupMenu expects
    // client ones.
    wxPoint at = event.GetPosition();
    if (at == wxDefaultPosition) {
      const wxSize client = GetClientSize();
      at = wxPoint(client.x / 2, client.y / 2);
    } else {
      at = ScreenToClient(at);
    }
    PopupMenu(&menu, at);
  });
}

// ---- Saving under a name ----

SaveStitchingParametersDlg::SaveStitchingParametersDlg(wxWindow* parent, const wxString& path,
                                                       const wxString& caption)
    : path_(path) {
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, kDialogStyle);
  CreateControls();
  GetSizer()->Fit(this);
  GetSizer()->SetSizeHints(this);
  CentreOnParent();
}

void SaveStitchingParametersDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 0, wxGROW | wxALL, 5);
  row->Add(new wxStaticText(this, wxID_STATIC, _("Parameter Name:")), 0,
           wxALIGN_CENTER_VERTICAL | wxALL, 5);
  name_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0,
                         PresetNameFilter());
  row->Add(name_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  // With the standard ids wxDialog does the closing itself: wxID_OK runs Validate and then
  // TransferDataFromWindow, and closes only if both return true. wxID_CANCEL skips both.
  auto* save = new wxButton(this, wxID_OK, _("&Save"));
  save->SetDefault();
  buttons->Add(save, 0, wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
}

bool SaveStitchingParametersDlg::TransferDataToWindow() {
  // Shows the name without folder and extension: "presets/Lens A.spf" gives "Lens A". ChangeValue,
  // unlike SetValue, sends no text event.
  name_->ChangeValue(wxFileName(path_).GetName());
  return true;
}

// Refuses silently, which keeps the dialog open. A name of blanks passes here and is caught in
// TransferDataFromWindow.
bool SaveStitchingParametersDlg::Validate() { return !name_->GetValue().empty(); }

bool SaveStitchingParametersDlg::TransferDataFromWindow() {
  const wxString name = name_->GetValue();
  // Folder and extension come from the proposed path; the user's text supplies the name alone.
  const wxFileName given(path_);
  wxString target;
  switch (velquin::CheckPresetName(name)) {
    case velquin::PresetNameCheck::kEmpty: return false;  // blanks only: stays open, as empty
    // Leaves target empty, so an invalid name and a path that could not be built share the message
    // below.
    case velquin::PresetNameCheck::kInvalid: break;
    case velquin::PresetNameCheck::kOk:
      target = velquin::PresetFilePath(given.GetPath(), name, given.GetExt());
      break;
  }
  if (target.empty()) {
    velquin::UiPrompts::Get().ShowMessage(this, _("#0002001 Invalid file name or path."),
                                          VelquinApp::GetAppTitle(), wxOK | wxICON_ERROR);
    return false;
  }
  if (wxFileName::Exists(target) &&
      velquin::UiPrompts::Get().ShowMessage(
          this, _("#0202001 The parameter already exists, would you like to replace it?"),
          VelquinApp::GetAppTitle(), wxYES_NO | wxICON_QUESTION) != wxYES) {
    return false;
  }
  // Assigned only after every check, so a refused attempt keeps the proposed folder and extension
  // for the next one.
  path_ = target;
  return true;
}
