/*
 * Builds the list of tool-bar styles from two folders and turns a listed name back into a file.
 * The names from ListToolbarFiles are joined by MergeStyleNames, looked up by FindStyle and
 * resolved by StyleFile; these comparisons ignore letter case, so an entry found in the list also
 * resolves to its file. CopyIntoFolder adds a file to a folder; a list read earlier does not
 * change with it.
 */
#include "publishdialogs/model/toolbar_styles.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <sys/stat.h>

namespace VQ::PublishDialogs {

namespace {

// Compares device and inode, so two spellings of a path, or a link and its target, count as one
// file. A failed stat gives false.
bool SameFile(const wxString& a, const wxString& b) {
  struct stat sa {}, sb {};
  if (stat(a.utf8_str(), &sa) != 0 || stat(b.utf8_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::vector<wxString> ListToolbarFiles(const wxString& folder) {
  std::vector<wxString> names;
  if (folder.empty() || !wxDir::Exists(folder)) return names;
  wxLogNull quiet;
  wxDir dir(folder);
  if (!dir.IsOpened()) return names;
  wxString name;
  for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
       more = dir.GetNext(&name)) {
    if (wxFileName(name).GetExt().Lower() == "swf") names.push_back(name);
  }
  return names;
}

std::vector<wxString> MergeStyleNames(const std::vector<wxString>& installed,
                                      const std::vector<wxString>& user) {
  // The installed names are taken as they are, while user names are checked against the growing
  // result: {A.swf} with {a.swf, B.swf, b.swf} gives {A.swf, B.swf}.
  std::vector<wxString> out = installed;
  for (const wxString& name : user) {
    bool listed = false;
    for (const wxString& have : out) listed = listed || have.IsSameAs(name, false);
    if (!listed) out.push_back(name);
  }
  return out;
}

int FindStyle(const std::vector<wxString>& names, const wxString& toolbar_file) {
  if (toolbar_file.empty()) return -1;
  const wxString name = wxFileName(toolbar_file).GetFullName();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].IsSameAs(name, false)) return static_cast<int>(i);
  }
  return -1;
}

wxString StyleFile(const wxString& name, const wxString& installed_dir, const wxString& user_dir) {
  if (!user_dir.empty()) {
    // The user's file may differ in letter case from the listed name.
    for (const wxString& have : ListToolbarFiles(user_dir)) {
      if (have.IsSameAs(name, false)) return wxFileName(user_dir, have).GetFullPath();
    }
  }
  // This path is composed without looking at the disk, so the file may be absent.
  return wxFileName(installed_dir, name).GetFullPath();
}

bool CopyIntoFolder(const wxString& source, const wxString& folder) {
  if (source.empty() || folder.empty() || !wxFileName::FileExists(source)) return false;
  if (!wxFileName::DirExists(folder) &&
      !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
    return false;
  }
  const wxString target = wxFileName(folder, wxFileName(source).GetFullName()).GetFullPath();
  // Must come before the overwriting copy, which would otherwise have one file as both source and
  // target.
  if (wxFileName::FileExists(target) && SameFile(source, target)) return true;
  wxLogNull quiet;
  return wxCopyFile(source, target, true);
}

}  // namespace VQ::PublishDialogs
