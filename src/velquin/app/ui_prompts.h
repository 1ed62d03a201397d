#pragma once
// Every modal question the program asks the user goes through the prompts in force: the real
// dialogs and message boxes, or a scripted stand-in that tests and tools install. So nothing
// that asks can block a run without a user.
// Threads: GUI thread (the stand-ins may be called from wherever their user calls them).
#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

namespace velquin {

class UiPrompts {
 public:
  virtual ~UiPrompts() = default;

  // The lens-type dialog (ImageTypeDlg with the caption "Image Type"): true when it ended
  // with OK, and then `type` is the choice (0 circular fisheye, 1 drum fisheye, 2 full-frame
  // fisheye, 3 wide-angle or normal).
  virtual bool ChooseImageType(wxWindow* parent, int& type) = 0;
  // The same dialog with `note` in place of its first note, which says that the Exif data was
  // not found (an empty note keeps that one). The stand-ins answer it as ChooseImageType.
  virtual bool ChooseImageTypeFor(wxWindow* parent, const wxString& note, int& type);

  // A message box with the given wx style bits (wxOK, wxYES_NO, wxICON_...); the answer as
  // wxOK, wxYES, wxNO or wxCANCEL.
  virtual int ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                          long style) = 0;

  // The file selector for opening a file: the chosen path ("" when cancelled) and, in
  // `filter_index`, the index of the filter it was chosen under. Stand-ins that do not script
  // it cancel.
  virtual wxString SelectFile(wxWindow* parent, const wxString& title, const wxString& folder,
                              const wxString& filter, int& filter_index);

  // The file selector for opening several files: the chosen paths in the dialog's order
  // (empty when cancelled); it opens on the filter `filter_index`, which then tells the filter
  // the paths were chosen under. Stand-ins that do not script it
  // cancel.
  virtual wxArrayString SelectFiles(wxWindow* parent, const wxString& title,
                                    const wxString& folder, const wxString& filter,
                                    int& filter_index);

  // The folder chooser with a message, starting at `folder`: the chosen folder ("" when
  // cancelled). Stand-ins that do not script it cancel.
  virtual wxString SelectFolder(wxWindow* parent, const wxString& message,
                                const wxString& folder);

  // The writable folder for the decoded files of RAW photos, starting at `folder`: the chosen
  // folder ("" when cancelled). The stand-ins answer it as SelectFolder with the title
  // "Raw Intermediate Directory".
  virtual wxString ChooseRawFolder(const wxString& folder);

  // The file selector for saving a file, which asks before it replaces one: the chosen path
  // ("" when cancelled). `default_name` is the proposed file name, or a path whose folder the
  // selector starts in. Stand-ins that do not script it cancel.
  virtual wxString SelectSaveFile(wxWindow* parent, const wxString& title,
                                  const wxString& default_name, const wxString& filter);

  // The prompts in force.
  static UiPrompts& Get();
  // Makes `prompts` (not owned; null: the real dialogs) the prompts in force and returns the
  // previous ones.
  static UiPrompts* Install(UiPrompts* prompts);
};

// The real dialogs. Their file choosers match every filter in any letter case (AnyCaseWildcard).
class DialogPrompts : public UiPrompts {
 public:
  bool ChooseImageType(wxWindow* parent, int& type) override;
  bool ChooseImageTypeFor(wxWindow* parent, const wxString& note, int& type) override;
  int ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                  long style) override;
  wxString SelectFile(wxWindow* parent, const wxString& title, const wxString& folder,
                      const wxString& filter, int& filter_index) override;
  wxArrayString SelectFiles(wxWindow* parent, const wxString& title, const wxString& folder,
                            const wxString& filter, int& filter_index) override;
  wxString SelectFolder(wxWindow* parent, const wxString& message,
                        const wxString& folder) override;
  wxString SelectSaveFile(wxWindow* parent, const wxString& title, const wxString& default_name,
                          const wxString& filter) override;
  // The RawDirectory dialog: shown only for a writable folder's OK.
  wxString ChooseRawFolder(const wxString& folder) override;
};

// A file-dialog wildcard ("label|*.jpg;*.jpeg|label|*.png", or one bare pattern list) whose
// patterns match their names in any letter case, as the toolkit's own matching does not: each
// pattern is followed by its any-case form ("*.jpg;*.[jJ][pP][gG]"). The labels stay as they
// are, and each filter's first pattern stays first, since the save dialog takes the extension
// it proposes from it.
wxString AnyCaseWildcard(const wxString& wildcard);

// For runs without a user (the program started by tests and tools with VELQUIN_PROMPTS=stderr):
// every question is written to standard error as "[prompt] CAPTION: TEXT" and answered with
// the cautious choice (OK for a plain message, otherwise No or Cancel; choices cancelled).
class StderrPrompts : public UiPrompts {
 public:
  bool ChooseImageType(wxWindow* parent, int& type) override;
  bool ChooseImageTypeFor(wxWindow* parent, const wxString& note, int& type) override;
  int ShowMessage(wxWindow* parent, const wxString& text, const wxString& caption,
                  long style) override;
  wxString SelectFile(wxWindow* parent, const wxString& title, const wxString& folder,
                      const wxString& filter, int& filter_index) override;
  wxArrayString SelectFiles(wxWindow* parent, const wxString& title, const wxString& folder,
                            const wxString& filter, int& filter_index) override;
  wxString SelectFolder(wxWindow* parent, const wxString& message,
                        const wxString& folder) override;
  wxString SelectSaveFile(wxWindow* parent, const wxString& title, const wxString& default_name,
                          const wxString& filter) override;
};

}  // namespace velquin
