/*
 * Answers the program's modal questions through one replaceable object. A caller gets it from
 * UiPrompts::Get, which returns the installed prompts or, with none installed, the shared
 * DialogPrompts. The base class supplies cancelling defaults for the file and folder choosers,
 * DialogPrompts builds a fresh wx dialog per question, and StderrPrompts prints a line and
 * declines. Filters for the real file choosers pass through AnyCaseWildcard first. The image-type
 * and RAW-folder questions are forwarded between virtual methods, so an override can change the
 * answer of its sibling too.
 */
#include "velquin/app/ui_prompts.h"

#include <atomic>
#include <cstdio>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/tokenzr.h>

#include "velquin/app/image_type_dlg.h"
#include "vqwidgets/dialogs/raw_directory.h"

namespace velquin {
namespace {

DialogPrompts g_dialogs;
// Not owned: whoever installs an object keeps it alive until another replaces it. The atomic
// protects the pointer swap only, not a call already running on the old object.
std::atomic<UiPrompts*> g_installed{nullptr};

// Turns a character whose two cases differ into a bracket pair; digits, dots and "*" are copied.
// So "*.jp2" becomes "*.[jJ][pP]2".
wxString AnyCasePattern(const wxString& pattern) {
  wxString out;
  for (const wxUniChar c : pattern) {
    const wxUniChar lower = wxTolower(c), upper = wxToupper(c);
    if (lower == upper) {
      out += c;
    } else {
      out << '[' << lower << upper << ']';
    }
  }
  return out;
}

// Expands one filter's list: "*.jpg;*.png" becomes "*.jpg;*.[jJ][pP][gG];*.png;*.[pP][nN][gG]".
// The tokenizer's strtok mode drops empty tokens, so a doubled or trailing ";" adds no empty
// pattern.
wxString AnyCasePatterns(const wxString& patterns) {
  wxString out;
  for (wxStringTokenizer t(patterns, ";", wxTOKEN_STRTOK); t.HasMoreTokens();) {
    const wxString pattern = t.GetNextToken();
    // A pattern with a bracket expression says its letter case itself.
    const wxString any = pattern.Contains("[") ? pattern : AnyCasePattern(pattern);
    if (!out.empty()) out += ';';
    out += pattern;
    // A pattern without letters, such as "*.*", equals its expansion and is not listed twice.
    if (any != pattern) out << ';' << any;
  }
  return out;
}

}  // namespace

wxString AnyCaseWildcard(const wxString& wildcard) {
  if (wildcard.empty()) return wildcard;
  // The NUL escape character turns off wxSplit's backslash escaping, so a backslash in a label or
  // pattern stays as it is and every "|" separates.
  const wxArrayString parts = wxSplit(wildcard, '|', '\0');
  // A bare pattern list is its own label: keep that label as it was.
  if (parts.size() == 1) return wildcard + "|" + AnyCasePatterns(wildcard);
  wxString out;
  // Labels sit at even positions and patterns at odd ones: in "Images|*.png" part 0 is copied and
  // part 1 is expanded.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '|';
    out += i % 2 ? AnyCasePatterns(parts[i]) : parts[i];
  }
  return out;
}

UiPrompts& UiPrompts::Get() {
  UiPrompts* p = g_installed.load();
  return p ? *p : g_dialogs;
}

// Swaps in one atomic step. The result is null when the real dialogs were in force, and passing it
// back to Install restores the earlier state either way.
UiPrompts* UiPrompts::Install(UiPrompts* prompts) { return g_installed.exchange(prompts); }

// Drops the note and goes to the derived class's ChooseImageType. DialogPrompts forwards the other
// way round, so a class must implement at least one of the two itself, or they would call each
// other without end.
bool UiPrompts::ChooseImageTypeFor(wxWindow* parent, const wxString&, int& type) {
  return ChooseImageType(parent, type);
}

// The index is set even though nothing is chosen, so the caller never reads an unset value.
wxString UiPrompts::SelectFile(wxWindow*, const wxString&, const wxString&, const wxString&,
                               int& filter_index) {
  filter_index = 0;
  return wxString();
}

wxArrayString UiPrompts::SelectFiles(wxWindow*, const wxString&, const wxString&,
                                     const wxString&, int& filter_index) {
  filter_index = 0;
  return wxArrayString();
}

wxString UiPrompts::SelectFolder(wxWindow*, const wxString&, const wxString&) { return wxString(); }

wxString UiPrompts::ChooseRawFolder(const wxString& folder) {
  return SelectFolder(nullptr, _("Raw Intermediate Directory"), folder);
}

wxString UiPrompts::SelectSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&) {
  return wxString();
}

bool DialogPrompts::ChooseImageType(wxWindow* parent, int& type) {
  return ChooseImageTypeFor(parent, wxString(), type);
}

// Writes `type` only after OK; on cancel the caller's value is left as it was.
bool DialogPrompts::ChooseImageTypeFor(wxWindow* parent, const wxString& note, int& type) {
  ImageTypeDlg dlg(parent, _("Image Type"), wxSize(300, -1), note);
  dlg.SetSize(wxSize(400, -1));
  dlg.SetMinSize(wxSize(400, -1));
  // Centring comes after the resizing, because the position depends on the final width.
  dlg.CentreOnParent();
  if (dlg.ShowModal() != wxID_OK) return false;
  type = dlg.GetLensType();
  return true;
}

int DialogPrompts::ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                               long style) {
  return wxMessageBox(text, caption, style | wxCENTRE, parent);
}

wxString DialogPrompts::SelectFile(wxWindow* parent, const wxString& title,
                                   const wxString& folder, const wxString& filter,
                                   int& filter_index) {
  // The incoming index is discarded, so this selector opens on the first filter, unlike
  // SelectFiles. wxFileSelectorEx then writes the chosen one back through the pointer.
  filter_index = 0;
  return wxFileSelectorEx(title, folder, wxEmptyString, &filter_index, AnyCaseWildcard(filter),
                          wxFD_OPEN, parent);
}

wxArrayString DialogPrompts::SelectFiles(wxWindow* parent, const wxString& title,
                                         const wxString& folder, const wxString& filter,
                                         int& filter_index) {
  wxFileDialog dialog(parent, title, folder, wxEmptyString, AnyCaseWildcard(filter),
                      wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST | wxFD_PREVIEW,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  // The incoming index has to be used before it is cleared below. Zero is the dialog's default and
  // needs no call; a negative value is ignored.
  if (filter_index > 0) dialog.SetFilterIndex(filter_index);
  dialog.CentreOnParent(wxBOTH);
  // Cleared before the dialog is shown, so a cancelled choice returns 0 with an empty list.
  filter_index = 0;
  wxArrayString paths;
  if (dialog.ShowModal() != wxID_OK) return paths;
  dialog.GetPaths(paths);
  filter_index = dialog.GetFilterIndex();
  return paths;
}

wxString DialogPrompts::SelectFolder(wxWindow* parent, const wxString& message,
                                     const wxString& folder) {
  wxDirDialog dialog(parent, message, folder, wxDD_DEFAULT_STYLE);
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString DialogPrompts::SelectSaveFile(wxWindow* parent, const wxString& title,
                                       const wxString& default_name, const wxString& filter) {
  // Splits a proposed path into start folder and name: "/out/pano.tif" gives "/out" and
  // "pano.tif", while a bare "pano.tif" gives an empty folder.
  const wxFileName proposed(default_name);
  wxFileDialog dialog(parent, title, proposed.GetPath(), proposed.GetFullName(),
                      AnyCaseWildcard(filter), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

// Uses its own dialog instead of SelectFolder, so overriding SelectFolder in a class derived from
// this one does not change the RAW folder question.
wxString DialogPrompts::ChooseRawFolder(const wxString& folder) {
  VQ::Widgets::RawDirectory dialog(folder, _("Raw Intermediate Directory"), wxSize(400, 300));
  return dialog.ShowModal() == wxID_OK ? dialog.GetFolder() : wxString();
}

bool StderrPrompts::ChooseImageType(wxWindow*, int&) {
  std::fprintf(stderr, "[prompt] Image Type: cancelled\n");
  return false;
}

bool StderrPrompts::ChooseImageTypeFor(wxWindow*, const wxString& note, int&) {
  if (note.empty()) {
    std::fprintf(stderr, "[prompt] Image Type: cancelled\n");
  } else {
    std::fprintf(stderr, "[prompt] Image Type: %s cancelled\n", note.utf8_string().c_str());
  }
  return false;
}

// The parent is ignored and the text goes out as UTF-8, whatever the locale.
int StderrPrompts::ShowMessage(wxWindow*, const wxString& text, const wxString& caption,
                               long style) {
  std::fprintf(stderr, "[prompt] %s: %s\n", caption.utf8_string().c_str(),
               text.utf8_string().c_str());
  std::fflush(stderr);
  // Cancel is tested first: a box with wxYES_NO | wxCANCEL answers wxCANCEL, one with wxYES_NO
  // alone wxNO, and a style with neither wxOK.
  if (style & wxCANCEL) return wxCANCEL;
  if (style & wxYES_NO) return wxNO;
  return wxOK;
}

// The title serves as the caption of the printed line; the start folder and the filter are not
// printed.
wxString StderrPrompts::SelectFile(wxWindow*, const wxString& title, const wxString&,
                                   const wxString&, int& filter_index) {
  std::fprintf(stderr, "[prompt] %s: cancelled\n", title.utf8_string().c_str());
  filter_index = 0;
  return wxString();
}

wxArrayString StderrPrompts::SelectFiles(wxWindow*, const wxString& title, const wxString&,
                                         const wxString&, int& filter_index) {
  std::fprintf(stderr, "[prompt] %s: cancelled\n", title.utf8_string().c_str());
  filter_index = 0;
  return wxArrayString();
}

wxString StderrPrompts::SelectFolder(wxWindow*, const wxString& message, const wxString&) {
  std::fprintf(stderr, "[prompt] %s: cancelled\n", message.utf8_string().c_str());
  return wxString();
}

wxString StderrPrompts::SelectSaveFile(wxWindow*, const wxString& title, const wxString&,
                                       const wxString&) {
  std::fprintf(stderr, "[prompt] %s: cancelled\n", title.utf8_string().c_str());
  return wxString();
}

}  // namespace velquin
