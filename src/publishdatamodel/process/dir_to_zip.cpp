// The zip of a tour folder: stored entries, breadth first, names starting with the folder's
// own name and carried as UTF-8. The zip replaces the folder only when every entry is in it.
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <deque>
#include <utility>

#include "publishdatamodel/process/folder_listing.h"
#include "publishdatamodel/process/publish_failure.h"
#include "publishdatamodel/process/publish_process.h"
#include "util/wxfileutils.h"

using VQ::Publish::FolderEntry;
using VQ::Publish::ListFolder;
using VQ::Util::FileUtilities::JoinPath;

namespace {

bool AddFile(wxZipOutputStream& zip, const wxString& path, const wxString& name,
             const wxDateTime& now) {
  wxLogNull quiet;  // logged below with the path
  wxFFileInputStream in(path, "rb");
  if (!in.IsOk()) {
    wxLogMessage("Create Zip, open file failed : %s", path);
    return false;
  }
  auto* entry = new wxZipEntry(name, now, in.GetLength());
  entry->SetMethod(wxZIP_METHOD_STORE);
  if (!zip.PutNextEntry(entry)) return false;
  zip.Write(in);
  return zip.IsOk() && (in.Eof() || in.GetLastError() == wxSTREAM_NO_ERROR) &&
         zip.CloseEntry();
}

// Writes the tree; false at the first folder, file or entry that fails.
bool WriteTree(wxZipOutputStream& zip, const wxString& folder) {
  const wxDateTime now = wxDateTime::Now();
  wxString top = folder;
  while (top.length() > 1 && top.EndsWith("/")) top.RemoveLast();
  std::deque<std::pair<wxString, wxString>> queue{{top, top.AfterLast('/')}};
  while (!queue.empty()) {
    const auto [path, prefix] = queue.front();
    queue.pop_front();
    std::vector<FolderEntry> entries;
    if (!ListFolder(path, entries)) {
      wxLogMessage("Create Zip, open dir failed : %s", folder);
      return false;
    }
    for (const FolderEntry& e : entries) {
      const wxString name = prefix + "/" + e.name;
      if (e.folder) {
        queue.emplace_back(JoinPath(path, e.name), name);
        auto* entry = new wxZipEntry(name + "/", now);
        entry->SetIsDir(true);
              if (!zip.PutNextEntry(entry)) return false;
      } else if (!AddFile(zip, JoinPath(path, e.name), name, now)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void PublishProcess::DirToZip(const wxString& folder, const wxString& zip) {
  if (!wxDirExists(folder)) {
    wxLogMessage("Create Zip, dir is not exist!");
    return;
  }
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, entries)) {
    wxLogMessage("Create Zip, open dir failed : %s", folder);
    VQ::Publish::ThrowTranslated("create zip %s failed", zip);
  }
  if (entries.empty()) {
    VQ::Util::FileUtilities::RemoveDirectory(folder);
    return;
  }
  bool ok = false;
  {
    wxLogNull quiet;  // thrown below
    wxFFileOutputStream out(zip, "wb");
    if (out.IsOk()) {
      wxZipOutputStream writer(out, 0, wxConvUTF8);
      ok = WriteTree(writer, folder);
      ok = writer.Close() && ok;
      ok = out.Close() && ok;
    }
  }
  if (!ok) {
    // A zip without every entry is no copy of the folder: the folder stays.
    if (wxFileExists(zip)) wxRemoveFile(zip);
    VQ::Publish::ThrowTranslated("create zip %s failed", zip);
  }
  // The zip holds hidden entries too, so they go with the folder.
  if (!VQ::Util::FileUtilities::RemoveDirectory(folder)) {
    wxLogError("Create Zip, cannot remove %s", folder);
  }
}
