/*
 * Orders photo paths, empties a folder and turns exceptions that leave a document command into
 * message boxes. The functions share no state. A folder is checked first, then listed completely,
 * and only then changed.
 */
#include "velquin/velquindocview/common/doc_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "platform/files.h"
#include "util/wxfileutils.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"

namespace velquin {

int CompareFileNamesNoCase(const wxString& a, const wxString& b) {
  return wxFileName(a).GetFullName().CmpNoCase(wxFileName(b).GetFullName());
}

bool EmptyFolder(const wxString& folder) {
  const std::string path = folder.utf8_string();
  // lstat does not follow links, so a link that points to a folder fails the S_ISDIR test and its
  // target stays untouched.
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (VQ::Platform::IsProtectedDir(path)) {
    wxLogError("refusing to empty %s", folder);
    return false;
  }
  wxDir dir(folder);
  if (!dir.IsOpened()) return false;
  // The names are collected before anything is deleted, so the deletions cannot disturb the
  // running enumeration.
  wxArrayString names;
  wxString name;
  for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
       more; more = dir.GetNext(&name))
    names.Add(name);
  for (const wxString& entry : names) {
    const wxString full = VQ::Util::FileUtilities::JoinPath(folder, entry);
    const std::string f = full.utf8_string();
    struct stat e {};
    // An entry that has vanished since the listing is skipped. A link to a folder is no directory
    // for lstat, so it goes to unlink.
    if (::lstat(f.c_str(), &e) != 0) continue;
    if (S_ISDIR(e.st_mode)) {
      VQ::Util::FileUtilities::RemoveDirectory(full);
    } else if (::unlink(f.c_str()) != 0) {
      wxLogError("cannot delete %s", full);
    }
  }
  return true;
}

void RunDocumentCommand(wxWindow* parent, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    // The exception text serves as the message key and is translated only here, so code that
    // throws can keep it untranslated.
    UiPrompts::Get().ShowMessage(parent, wxGetTranslation(wxString::FromUTF8(e.what())),
                                 VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
  } catch (...) {
    UiPrompts::Get().ShowMessage(
        parent,
        _("Unknown Error! Please report this bug to Tavelle, thank you! (Don't forget the log "
          "file at root folder of application.)"),
        VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
  }
}

}  // namespace velquin
