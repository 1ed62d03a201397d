/*
 * Runs the batch conversion dialog: the user picks a conversion, source files, a destination and a
 * format, and a job on the thread pool does the work. OnConvert checks the input, makes the output
 * folder, raises the begin event that opens the progress window, and queues the job. Events then
 * bring progress, finished tasks and the end of the run back to the dialog. run_token_ ties this
 * together: it is set while a run is active, marks which progress events belong to it and carries
 * the user's cancel. source_files_ holds the real list of sources, and the list box only mirrors
 * it.
 */
#include "velquin/standardization/standardization_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>

#include "threadpool/threadpool.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/event_base.h"
#include "velquin/events/panel_events.h"
#include "velquin/events/shared_constants.h"
#include "velquin/standardization/conversion_checks.h"
#include "velquin/standardization/standardization_job.h"
#include "velquin/standardization/transaction_log.h"
#include "vqwidgets/controls/spin_ctrl.h"
#include "vqwidgets/progress/progress_dialog.h"

namespace velquin {

namespace {

// The order matters: 0 to 2 are the pictures of types 0 to 2, 3 to 5 the options of type 3, and 6
// to 8 the options of type 4. UpdatePictures computes its indexes from this layout. The paths are
// appended to the resource folder, hence the leading slash.
const char* const kPictureFiles[9] = {
    "/standardization/61211.png",   "/standardization/11261.png",
    "/standardization/16261.png",   "/standardization/11221-1.png",
    "/standardization/11221-2.png", "/standardization/11221-3.png",
    "/standardization/21211-1.png", "/standardization/21211-2.png",
    "/standardization/21211-3.png"};

// Empty unless SetClockForTesting has filled it. As a local static it is built on first use, so it
// does not depend on the order in which globals are initialised.
std::function<wxDateTime()>& Clock() {
  static std::function<wxDateTime()> clock;
  return clock;
}

// The time handed to MakeOutputFolder; a test can fix it through Clock.
wxDateTime Now() { return Clock() ? Clock()() : wxDateTime::Now(); }

// "*.jpg" as "*.[jJ][pP][gG]": the desktop's file chooser compares patterns by case.
wxString EitherCase(const wxString& patterns) {
  wxString out;
  for (wxUniChar c : patterns) {
    // Characters without case, such as "*", "." and ";", are equal in both forms and pass
    // unchanged.
    const wxUniChar lower = wxTolower(c);
    const wxUniChar upper = wxToupper(c);
    if (lower != upper)
      out << '[' << lower << upper << ']';
    else
      out << c;
  }
  return out;
}

}  // namespace

// Builds the "label|pattern|label|pattern" form that wxWidgets file dialogs expect. The entry for
// all formats has to stay at index 5, because OnAddImages preselects it by that number.
wxString StandardizationWildcard() {
  using namespace ImageFileFilters;
  const char* const labels[6] = {FilterLabelJpeg, FilterLabelPng, FilterLabelTga,
                                 FilterLabelTiff, FilterLabelBmp, FilterLabelAll};
  const char* const patterns[6] = {FilterPatternJpeg, FilterPatternPng, FilterPatternTga,
                                   FilterPatternTiff, FilterPatternBmp, FilterPatternAll};
  wxString wildcard;
  for (int i = 0; i < 6; ++i) {
    if (i) wildcard << '|';
    // The labels are constants, so they are translated here, when the list is built, in the
    // language then active.
    wildcard << wxGetTranslation(labels[i]) << '|' << EitherCase(patterns[i]);
  }
  return wildcard;
}

wxIMPLEMENT_DYNAMIC_CLASS(CStandardizationDlg, wxDialog);

// The three option buttons share one handler, which reads the state from the buttons and not from
// the event. The last four entries follow a run from its begin to its end.
wxBEGIN_EVENT_TABLE(CStandardizationDlg, wxDialog)
  EVT_CHOICE(CStandardizationDlg::ID_TYPE, CStandardizationDlg::OnConversionTypeChanged)
  EVT_BUTTON(CStandardizationDlg::ID_ADD, CStandardizationDlg::OnAddImages)
  EVT_BUTTON(CStandardizationDlg::ID_DEL, CStandardizationDlg::OnDeleteImages)
  EVT_BUTTON(CStandardizationDlg::ID_CONVERT, CStandardizationDlg::OnConvert)
  EVT_BUTTON(CStandardizationDlg::ID_BROWSE, CStandardizationDlg::OnBrowseDestination)
  EVT_RADIOBUTTON(CStandardizationDlg::ID_OPTION_1, CStandardizationDlg::OnOptionSelected)
  EVT_RADIOBUTTON(CStandardizationDlg::ID_OPTION_2, CStandardizationDlg::OnOptionSelected)
  EVT_RADIOBUTTON(CStandardizationDlg::ID_OPTION_3, CStandardizationDlg::OnOptionSelected)
  EVT_LISTBOX(CStandardizationDlg::ID_SOURCES, CStandardizationDlg::OnSourceSelected)
  EVT_VQ_EVENT(vqEVT_TRANSACTION_BEGIN, vqTransactionBeginEvent,
               CStandardizationDlg::OnTransactionBegin)
  EVT_VQ_EVENT(vqEVT_TRANSACTION_OVER, vqTransactionOverEvent,
               CStandardizationDlg::OnTransactionOver)
  EVT_VQ_EVENT(vqEVT_TASK_PROGRESS, vqTaskProgressEvent, CStandardizationDlg::OnTaskProgress)
  EVT_VQ_EVENT(vqEVT_TASK_OVER, vqTaskOverEvent, CStandardizationDlg::OnTaskOver)
wxEND_EVENT_TABLE()

void CStandardizationDlg::SetClockForTesting(std::function<wxDateTime()> clock) {
  // An empty function brings the real time back.
  Clock() = std::move(clock);
}

// Creates no window and no controls; wxWidgets' dynamic class support needs a constructor without
// arguments.
CStandardizationDlg::CStandardizationDlg() = default;

CStandardizationDlg::CStandardizationDlg(wxWindow* parent, const wxString& title,
                                         const wxString& dest_folder)
    : dest_folder_(dest_folder) {
  // Has to come before Create, because CreateControls hands these bitmaps to its controls.
  // InitConversionType comes last, since it works on the finished controls.
  LoadPictures();
  Create(parent, title);
  InitConversionType();
}

CStandardizationDlg::~CStandardizationDlg() {
  // wxWidgets windows are ended with Destroy, not delete. The pointer is set only while a progress
  // window is up.
  if (progress_) progress_->Destroy();
}

// A picture that is missing or unreadable leaves an empty bitmap in its place, so the other
// indexes keep their meaning and the dialog still opens.
void CStandardizationDlg::LoadPictures() {
  for (int i = 0; i < 9; ++i) {
    const wxString path = VelquinApp::GetResourceDir() + kPictureFiles[i];
    wxImage image;
    if (wxFileName::FileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_PNG))
      pictures_[i] = wxBitmap(image);
    else
      wxLogWarning("The picture %s cannot be loaded.", path);
  }
}

bool CStandardizationDlg::Create(wxWindow* parent, const wxString& title) {
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)) {
    return false;
  }
  CreateControls();
  // The option column is hidden before the size is computed, as hidden items do not count. The
  // dialog is thus sized for the picture row, and a later change of type calls only Layout.
  GetSizer()->Show(option_column_, false, true);
  GetSizer()->SetSizeHints(this);
  Centre();
  return true;
}

// Builds the sizers and controls once. It reads pictures_ and dest_folder_, so both must be set
// before. Controls inside a group have its static box as parent, while the sizers decide where
// they stand.
void CStandardizationDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  top->Add(columns, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
  auto* left = new wxBoxSizer(wxVERTICAL);
  columns->Add(left, 0, wxALL, 2);

  // Operation: the type, its picture or its three options.
  auto* operation = new wxStaticBoxSizer(wxVERTICAL, this, _("Operation"));
  left->Add(operation, 0, wxEXPAND | wxALL, 2);
  auto* type_row = new wxBoxSizer(wxHORIZONTAL);
  operation->Add(type_row, 0, wxALL, 2);
  type_row->Add(new wxStaticText(operation->GetStaticBox(), wxID_ANY, _("Convert: ")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 2);
  wxArrayString labels;
  // The position in this list is the conversion type number used throughout the dialog, from 0 to
  // 4.
  for (const char* label : kConversionTypeLabels) labels.Add(wxGetTranslation(label));
  type_choice_ = new wxChoice(operation->GetStaticBox(), ID_TYPE, wxDefaultPosition,
                              wxDefaultSize, labels);
  type_row->Add(type_choice_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  type_row->Add(200, 5);
  // This row and option_column_ share the same place; OnConversionTypeChanged shows one and hides
  // the other.
  picture_row_ = new wxBoxSizer(wxHORIZONTAL);
  operation->Add(picture_row_, 0, wxALL, 2);
  cube_picture_ = new wxStaticBitmap(operation->GetStaticBox(), wxID_ANY, pictures_[0],
                                     wxDefaultPosition, wxSize(483, 100));
  picture_row_->Add(cube_picture_, 0, wxALL, 1);
  option_column_ = new wxBoxSizer(wxVERTICAL);
  operation->Add(option_column_, 0, wxALL, 2);
  option_column_->Add(50, 1);
  auto* cells = new wxBoxSizer(wxHORIZONTAL);
  option_column_->Add(cells, 0, wxALL, 2);
  for (int i = 0; i < 3; ++i) {
    auto* cell = new wxBoxSizer(wxHORIZONTAL);
    cells->Add(cell, 0, wxALL, 2);
    // Needs the three option ids to be consecutive, as the event table names each of them. Only
    // the first button carries wxRB_GROUP; the other two join its group, so one choice clears the
    // rest.
    option_radios_[i] = new wxRadioButton(operation->GetStaticBox(), ID_OPTION_1 + i, "",
                                          wxDefaultPosition, wxDefaultSize,
                                          i == 0 ? wxRB_GROUP : 0);
    cell->Add(option_radios_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // Starts with the pictures of type 3; UpdatePictures replaces them when type 4 is chosen.
    option_pictures_[i] = new wxStaticBitmap(operation->GetStaticBox(), wxID_ANY,
                                             pictures_[3 + i], wxDefaultPosition,
                                             wxSize(130, 90));
    cell->Add(option_pictures_[i], 0, wxALL, 1);
    cell->Add(5, 5);
  }
  option_radios_[0]->SetValue(true);
  option_column_->Add(50, 1);

  // Source: Add, Del and the list.
  auto* source = new wxStaticBoxSizer(wxVERTICAL, this, _("Source"));
  left->Add(source, 0, wxEXPAND | wxALL, 2);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  source->Add(buttons, 0, wxALL, 2);
  buttons->Add(new wxButton(source->GetStaticBox(), ID_ADD, _("Add")), 0, wxALL, 2);
  del_button_ = new wxButton(source->GetStaticBox(), ID_DEL, _("Del"));
  buttons->Add(del_button_, 0, wxALL, 2);
  // wxLB_EXTENDED lets several entries be selected, and OnDeleteImages removes them together. The
  // list is not sorted, so a row number is also an index into source_files_.
  source_list_ = new wxListBox(source->GetStaticBox(), ID_SOURCES, wxDefaultPosition,
                               wxSize(400, 150), 0, nullptr, wxLB_EXTENDED);
  source->Add(source_list_, 1, wxEXPAND | wxALL, 2);

  // Options: destination, format and quality.
  auto* options = new wxStaticBoxSizer(wxVERTICAL, this, _("Options"));
  left->Add(options, 0, wxEXPAND | wxALL, 2);
  wxWindow* box = options->GetStaticBox();
  auto* dest_row = new wxBoxSizer(wxHORIZONTAL);
  options->Add(dest_row, 0, wxEXPAND | wxALL, 2);
  dest_row->Add(new wxStaticText(box, wxID_ANY, _("Saved at: ")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 2);
  // Read-only, so the user can change the folder only through Browse, which tests it first.
  // OnConvert reads this field and not dest_folder_, which gives just the first value.
  dest_field_ = new wxTextCtrl(box, wxID_ANY, dest_folder_, wxDefaultPosition, wxDefaultSize,
                               wxTE_READONLY);
  dest_field_->SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                              false, "Calibri"));
  dest_row->Add(dest_field_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  dest_row->Add(new wxButton(box, ID_BROWSE, _("Browse")), 0, wxALL, 2);
  options->Add(new wxBoxSizer(wxHORIZONTAL), 0, wxALL, 2);
  options->Add(new wxBoxSizer(wxHORIZONTAL), 0, wxALL, 2);
  auto* format_row = new wxBoxSizer(wxHORIZONTAL);
  options->Add(format_row, 0, wxALL, 2);
  format_row->Add(new wxStaticText(box, wxID_ANY, _("Format: ")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
  // The index is what counts: OnConvert passes it on as the format number, with 0 for "Auto".
  // Changing the order here changes the meaning of those numbers.
  const wxString formats[5] = {_("Auto"), "JPG", "BMP", "PNG", "TIF"};
  format_box_ = new wxComboBox(box, wxID_ANY, formats[0], wxDefaultPosition, wxDefaultSize, 5,
                               formats, wxCB_READONLY);
  format_box_->SetSelection(0);
  format_row->Add(format_box_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  format_row->Add(10, 5);
  format_row->Add(new wxStaticText(box, wxID_ANY, _("JPEG Quality: ")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 2);
  quality_spin_ = new VQ::Widgets::vqSpinCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                              wxSize(75, -1), wxSP_ARROW_KEYS, 1, 100, 95, 1,
                                              -3);
  quality_spin_->SetLimits(true, 95);
  quality_spin_->SetToolTip(_("The available range is 1~100"));
  format_row->Add(quality_spin_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  format_row->Add(new wxStaticText(box, wxID_ANY, "%"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);

  auto* right = new wxBoxSizer(wxVERTICAL);
  columns->Add(right, 0, wxALL, 2);
  right->Add(5, 20);
  right->Add(new wxButton(this, ID_CONVERT, _("Convert")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL,
             3);
  // wxID_CANCEL is handled by wxDialog itself, which is why the event table has no entry for this
  // button.
  right->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL,
             3);
  // From here on the dialog owns the whole sizer tree, and Create can reach it through GetSizer.
  SetSizer(top);
}

// SetSelection sends no event, so one is made by hand to take the same path as a choice by the
// user. ProcessEvent runs the handler before it returns.
void CStandardizationDlg::InitConversionType() {
  type_choice_->SetSelection(0);
  RefillSourceList();
  wxCommandEvent select(wxEVT_CHOICE, ID_TYPE);
  select.SetEventObject(type_choice_);
  select.SetInt(0);
  GetEventHandler()->ProcessEvent(select);
  UpdateDeleteButton();
}

// The first option picture stands for the whole column, as its items are shown and hidden
// together. The null test covers a dialog whose controls have not been created.
bool CStandardizationDlg::IsOptionColumnShown() const {
  return option_pictures_[0] && option_pictures_[0]->IsShown();
}

void CStandardizationDlg::UpdatePictures(int type) {
  if (type == 3 || type == 4) {
    for (int i = 0; i < 3; ++i) {
      // Type 3 gives pictures 3, 4 and 5; type 4 gives 6, 7 and 8.
      option_picture_indexes_[i] = 3 * type - 6 + i;
      option_pictures_[i]->SetBitmap(pictures_[option_picture_indexes_[i]]);
    }
  } else {
    // For the cube types the type number is itself the picture index.
    cube_picture_index_ = type;
    cube_picture_->SetBitmap(pictures_[type]);
  }
}

void CStandardizationDlg::OnConversionTypeChanged(wxCommandEvent& event) {
  const int s = event.GetInt();
  // Choosing the same type again changes nothing, and a selection of -1 (none) or an unknown type
  // must not reach the picture indexes.
  if (s == current_type_ || s < 0 || s > 4) return;
  current_type_ = s;
  UpdatePictures(s);
  picture_row_->ShowItems(s < 3);
  option_column_->ShowItems(s > 2);
  // Types 3 and 4 share the same three buttons, so the option last chosen for the new type is put
  // back here. SetValue sends no event, so the stored options are not touched.
  if (s == 3) option_radios_[option_of_type3_]->SetValue(true);
  if (s == 4) option_radios_[option_of_type4_]->SetValue(true);
  Layout();
}

// Falls back to 0 when no button is set, so the result can be used as an index without a test.
int CStandardizationDlg::CheckedOption() const {
  for (int i = 0; i < 3; ++i)
    if (option_radios_[i]->GetValue()) return i;
  return 0;
}

// Remembers the choice separately for each of the two types, so that switching between them does
// not lose it.
void CStandardizationDlg::OnOptionSelected(wxCommandEvent&) {
  const int option = CheckedOption();
  if (current_type_ == 3) option_of_type3_ = option;
  if (current_type_ == 4) option_of_type4_ = option;
}

// Has to be called after each change of the list or its selection, since refilling the list clears
// the selection without an event.
void CStandardizationDlg::UpdateDeleteButton() {
  wxArrayInt selected;
  del_button_->Enable(!source_list_->IsEmpty() && source_list_->GetSelections(selected) > 0);
}

void CStandardizationDlg::OnSourceSelected(wxCommandEvent&) { UpdateDeleteButton(); }

// Rebuilds the list from source_files_ in the same order. Changes are made to the vector first and
// shown through this method, which keeps the row numbers valid as indexes.
void CStandardizationDlg::RefillSourceList() {
  source_list_->Clear();
  for (const wxString& path : source_files_) source_list_->Append(path);
}

void CStandardizationDlg::OnAddImages(wxCommandEvent&) {
  int filter = 5;  // "All Image Format"
  const wxArrayString chosen = UiPrompts::Get().SelectFiles(this, _("Select Images"), "",
                                                            StandardizationWildcard(), filter);
  if (!chosen.empty()) {
    // New files go after the existing ones in the order the prompt returns them, and a path that
    // is already listed is added again.
    for (const wxString& path : chosen) source_files_.push_back(path);
    RefillSourceList();
  }
  UpdateDeleteButton();
}

void CStandardizationDlg::OnDeleteImages(wxCommandEvent&) {
  wxArrayInt selected;
  if (source_list_->GetSelections(selected) > 0 && !source_list_->IsEmpty()) {
    std::vector<int> order(selected.begin(), selected.end());
    // Erases from the highest index down, so the remaining indexes stay right. With rows 1 and 3
    // selected out of five, removing 1 first would shift the old row 4 into place 3, and the wrong
    // file would go.
    std::sort(order.rbegin(), order.rend());
    for (int index : order) {
      if (index >= 0 && index < static_cast<int>(source_files_.size()))
        source_files_.erase(source_files_.begin() + index);
    }
    RefillSourceList();
  }
  UpdateDeleteButton();
}

void CStandardizationDlg::OnBrowseDestination(wxCommandEvent&) {
  // Asks again until the folder can be written to or the prompt returns nothing; in the latter
  // case the field keeps its old value.
  for (;;) {
    const wxString folder =
        UiPrompts::Get().SelectFolder(nullptr, _("Select Destination Folder"),
                                      dest_field_->GetValue());
    if (folder.empty()) return;
    try {
      if (!wxFileName::DirExists(folder) || !wxFileName::IsDirWritable(folder))
        throw DirIsNotWritableExcep();
    } catch (const DirIsNotWritableExcep&) {
      ShowMessage(_("The path selected is not writable!"));
      continue;
    }
    // Stored with a trailing slash, which gives the field one form however the prompt returned the
    // folder.
    dest_field_->SetValue(WithTrailingSlash(folder));
    return;
  }
}

void CStandardizationDlg::ShowMessage(const wxString& text) {
  UiPrompts::Get().ShowMessage(nullptr, text, VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
}

void CStandardizationDlg::OnConvert(wxCommandEvent&) {
  // The token is set from the start of a run until OnTransactionOver resets it.
  if (run_token_) return;  // one run at a time
  wxString folder_name;
  // A combo box without a selection returns -1, which is taken as "Auto".
  const int format = std::max(0, format_box_->GetSelection());
  try {
    // The checks come before MakeOutputFolder, so input that they refuse leaves no new folder
    // behind. A constraint thrown by any of the three calls ends here with its message, before the
    // run has changed any state.
    CheckInputs(current_type_, source_files_, dest_field_->GetValue());
    CheckOutputFormat(format, source_files_);
    folder_name = MakeOutputFolder(dest_field_->GetValue(), Now());
  } catch (const StConv_Constraints& failure) {
    ShowMessage(failure.GetMessage());
    return;
  }
  StandardizationSettings settings;
  settings.conversion_type = type_choice_->GetSelection();
  // Passed for every type, though only the two sphere conversions use it.
  settings.option_index = CheckedOption();
  settings.jpeg_quality = static_cast<int>(quality_spin_->GetValue());
  settings.gpu_dir = VelquinApp::GetGpuDir();
  settings.program_dir = VelquinApp::GetLaunchDir();
  // Cuts the last character, the separator at the end of the folder name: "run/" becomes "run".
  // BuildConversionGroups below still gets the uncut name.
  settings.transaction_name = folder_name.Left(folder_name.length() - 1);

  // Processed at once, not queued, so the progress window exists before the job can report
  // anything.
  vqTransactionBeginEvent begin;
  GetEventHandler()->ProcessEvent(begin);

  std::vector<ConversionGroup> groups =
      BuildConversionGroups(settings.conversion_type, source_files_, format,
                            dest_field_->GetValue(), folder_name, VelquinApp::GetTempDir());
  auto* job = new StandardizationJob(this, std::move(groups), settings);
  // Taken before AddJob: once the pool has the job, another thread may run it, and the pointer
  // should no longer be used here.
  run_token_ = job->CancelToken();
  VQ::ThreadPool::ThreadPool::Instance()->AddJob(job);
  // Paired with the Thaw in OnTransactionOver; the dialog is not redrawn while the run lasts.
  Freeze();
}

void CStandardizationDlg::OnTransactionBegin(vqTransactionBeginEvent&) {
  // Closes a window that is still up, so there is at most one progress window at a time.
  if (progress_) {
    progress_->Show(false);  // gives the other windows back at once
    progress_->Destroy();
    progress_ = nullptr;
  }
  using namespace VQ::Widgets;
  // The range of 100 fits the overall percentage that OnTaskProgress passes to Update.
  progress_ = new vqProgressDialog(
      _("Tavelle Velquin"), _("Please wait a moment..."), 100, this,
      kProgressCanAbort | kProgressAppModal | kProgressSmooth | kProgressPercentage);
}

void CStandardizationDlg::OnTaskProgress(vqTaskProgressEvent& event) {
  // Progress of an ended run, or of another run, is ignored.
  if (!progress_ || !run_token_ || event.GetCancelToken() != run_token_) return;
  // Combines the percentage of one task with its place among all tasks, so the bar covers the
  // whole run and does not start again with each task.
  const int value = OverallPercent(event.GetPercent(), event.GetTaskIndex(), event.GetTaskCount());
  // Update returns false once the user has pressed Cancel. Setting the token only asks for the
  // stop: the conversions notice it at their next CheckCancel, and the progress window stays until
  // the end event arrives.
  if (!progress_->Update(value, event.GetMessage())) run_token_->store(true);
}

void CStandardizationDlg::OnTaskOver(vqTaskOverEvent& event) {
  AppendTransactionLogRecord(event, wxDateTime::Now());
}

void CStandardizationDlg::OnTransactionOver(vqTransactionOverEvent& event) {
  if (progress_) {
    progress_->Show(false);  // gives the other windows back at once
    progress_->Destroy();
    progress_ = nullptr;
  }
  // Allows the next run and makes OnTaskProgress ignore any progress of this run that arrives
  // late.
  run_token_.reset();
  // Comes before the message, so the dialog is drawn again when the user reads it. The test is
  // needed because Thaw without a matching Freeze is an error in wxWidgets.
  if (IsFrozen()) Thaw();
  // A failed run says so too; only success opens the folder without a word.
  if (event.Result != 0) ShowMessage(event.Message);
  // Depends on the folder alone and not on Result, so a failed run that names a folder has it
  // opened as well.
  if (!event.OutputFolder.empty()) VelquinApp::OpenFolder(event.OutputFolder);
}

}  // namespace velquin
