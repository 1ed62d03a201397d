#pragma once
// The stitch project on disk: the enciphered XML project file "<name>.vq" and its data folder
// "<name>_vq" beside it (photo masks, the scrambled preview, blend masks, ceiling and floor
// patches, the preview's edit file "<name>.pe").
//
// Saving never destroys the previous project before the new one is complete, and one rename
// decides which one is on disk. The new data folder and project file are written into a
// temporary folder ".<name>_vq.tmp<id>" beside the project, which the saving process holds
// while it works (platform/owned_temp.h), and flushed; the rename of the project file out of it
// over "<name>.vq" is the commit. The file names its save by `id` (the root's "DataFolderId"),
// the data folder holds the same id in ".save_id"; the new folder is then swapped in and the
// old one removed. A save stopped after the commit is finished by the next open or save, which
// find the file's folder under its temporary name; files saved without an id read "<name>_vq"
// as always. Temporaries of dead saves beside the project are removed on open and save.
//
// Threads: saving on the GUI thread (the edit-file writer is the view's); reading on any one
// thread.
#include <cstdint>
#include <functional>
#include <string>

#include <wx/image.h>
#include <wx/string.h>

#include "velquin/events/job_events.h"
#include "xml/xmlnode.h"

namespace velquin {

// "<folder>/<name without extension>_vq" for the project file `path`.
std::string ProjectDataFolder(const std::string& path);
// The folder of `path` without a trailing '/'.
std::string ProjectFolder(const std::string& path);
// The file name of `path` without folder and extension.
std::string ProjectBaseName(const std::string& path);

// Major and minor of a version text ("10.03" gives 10 and 3; "6" gives 6 and 0): each the
// leading decimal digits after leading blanks. A part without digits, or too large for 32
// bits, is not a number: ok false.
struct ProjectVersion {
  std::uint32_t major = 0, minor = 0;
  bool ok = true;
};
ProjectVersion SplitVersion(const wxString& text);

// The refusal of a project file by its Name and Version ("" when accepted), untranslated:
// "This file is possiblely not Velquin project file.", "This project file version is
// outdated." or "Your Velquin version is outdated.". A version that is not a number is
// refused as outdated.
const char* CheckProjectVersion(const wxString& name, const wxString& version,
                                const wxString& product, const wxString& app_version);

// The whole XML tree of a project file for `data`; the project folder decides which photo
// references are relative.
VQ::Xml::XmlNodePtr BuildProjectTree(const StitchProjectData& data, const std::string& path,
                                     const wxString& product, const wxString& version,
                                     const wxString& build);

// The points a save passes, in this order: everything written and flushed under temporary
// names; the project file in place (the commit); the new data folder in place, the old one not
// yet removed.
enum class SaveStep { kWritten, kCommitted, kSwapped };

struct SaveHooks {
  // Writes the preview's edit list to the given path; none: no edit file.
  std::function<bool(const wxString&)> write_edit_file;
  // Asked before an existing "<name>_vq" that does not look like a data folder is replaced;
  // none: refused.
  std::function<bool(const std::string&)> confirm_replace;
  // Told each step as the save reaches it (a save stopped at any of them leaves a whole
  // project); none: nothing is told.
  std::function<void(SaveStep)> reached;
};

// Writes project file and data folder for `path`. False, with the reason in `error` (in the
// user's language, naming what failed and why), when anything failed; the previous project is
// then unchanged.
bool SaveStitchProject(const StitchProjectData& data, const std::string& path,
                       const wxString& product, const wxString& version, const wxString& build,
                       const SaveHooks& hooks, std::string& error);

// A project's files for SaveProjectFiles: the data folder's final path, the writer that fills
// the new (empty) data folder (throws on failure) and the project file's XML tree.
struct ProjectSaveParts {
  std::string data_folder;
  std::function<void(const std::string& folder)> write_folder;
  VQ::Xml::XmlNodePtr tree;
};

// The crash-safe save of any project kind, as described above: the tree is written and
// enciphered, the edit file hook writes "<name>.pe" into the new data folder.
bool SaveProjectFiles(const std::string& path, const ProjectSaveParts& parts,
                      const SaveHooks& hooks, std::string& error);

// Throws std::runtime_error with `format` (in the user's language) filled with `path` and, when
// errno is set, the system's reason.
[[noreturn]] void ThrowNotWritten(const wxString& format, const std::string& path);

// Writes the valid ones of the two patches into `folder` as "ceil.png" and "floor.png"; throws
// as ThrowNotWritten.
void WritePatches(const wxImage& ceiling, const wxImage& floor, const std::string& folder);

// Creates a folder of a data folder (0755 less the umask); true when it exists afterwards.
bool MakeProjectDir(const std::string& path);

// The save id a project file's root element carries ("" for none).
std::string SaveIdOf(const VQ::Xml::XmlNodePtr& root);
// The save id of the project file `path` ("" for none, or for a file that cannot be read).
std::string ReadProjectSaveId(const std::string& path);

// The folder to read the data of the project file `path` from, whose root carries `save_id`:
// `data_folder`, unless the save that wrote the file was stopped before its folder was in place;
// then that save is finished when its owner is gone and the folder can be moved, otherwise its
// folder is read where it is. Temporaries of dead saves beside the project are removed.
std::string SettleDataFolder(const std::string& path, const std::string& data_folder,
                             const std::string& save_id);

// Thrown by ReadStitchProject for a refused file; the text is already translated.
class OpenDocException {
 public:
  explicit OpenDocException(const wxString& message) : message_(message) {}
  const wxString& GetMessage() const { return message_; }

 private:
  wxString message_;
};

// Reads the project file `path` and its data folder into `data`, reporting 10 ... 99 per cent
// through `progress` (may be empty). Throws OpenDocException for a file that cannot be read,
// parsed or is refused by its version; std::runtime_error "Can't find source image!" for a
// current photo that is missing; the image library's errors for unreadable blend masks.
void ReadStitchProject(const std::string& path, const wxString& product,
                       const wxString& app_version, StitchProjectData& data,
                       const std::function<void(int)>& progress);

}  // namespace velquin
