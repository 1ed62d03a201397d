// Writing and reading the stitch project file and its data folder.
#include "velquin/stitchproject/project_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "platform/files.h"
#include "platform/owned_temp.h"
#include "util/computeexpressions.h"
#include "util/imagescramble.h"

namespace velquin {
namespace {

using VQ::Xml::XmlNodePtr;

// Takes UTF-8 bytes; others give an empty string.
wxString Wide(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// lstat looks at the entry itself, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}
// A link to a folder is not a folder here, so data is not looked for through links.
bool IsDir(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The process's umask, read without changing it (umask(2) would, for every thread).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value is octal: "Umask:", a tab and "0022" give 022. strtoul skips the tab.
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  // Used when the status file cannot be read or has no such line.
  return 022;
}

}  // namespace

// An entry that exists already counts as success, and its mode is left as it is.
bool MakeProjectDir(const std::string& path) {
  return mkdir(path.c_str(), 0755 & ~CurrentUmask()) == 0 || errno == EEXIST;
}

namespace {

// Takes the umask bits from the caller, so one save need not read the status file again for each
// sub-folder.
bool MakeDir(const std::string& path, mode_t umask_bits) {
  return mkdir(path.c_str(), 0755 & ~umask_bits) == 0 || errno == EEXIST;
}

// Flushing a folder puts its entries on the disk, which flushing the files inside does not ensure.
// O_NOFOLLOW makes a link fail instead of flushing its target.
bool SyncPath(const std::string& path, bool directory) {
  const int fd = open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Every file and folder of the tree on the disk, the folder last.
bool SyncTree(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      // The call stands before `&& ok`, so the remaining entries are still flushed after an
      // earlier failure.
      ok = SyncTree(path) && ok;
    } else if (S_ISREG(st.st_mode)) {
      ok = SyncPath(path, false) && ok;
    }
  }
  closedir(dir);
  return SyncPath(folder, true) && ok;
}

// An existing "<name>_vq" written by this program holds at least one of its sub-folders.
bool LooksLikeDataFolder(const std::string& folder) {
  // One sub-folder is enough. WriteDataFolder creates all four even when they stay empty, so a
  // folder it completed is recognised.
  for (const char* sub : {"mask", "pano", "bmask", "c&f"}) {
    if (IsDir(folder + "/" + sub)) return true;
  }
  return false;
}

// ReadStitchProject looks these values up by the same element and attribute names; a change to one
// must be made in both.
void AddPanoInfo(const StitchProjectData& d, const XmlNodePtr& root) {
  XmlNodePtr info = VQ::Xml::AddElement("PanoInfo", "", root);
  VQ::Xml::AddAttribute("HFov", d.HFov, info);
  VQ::Xml::AddAttribute("Type", static_cast<int>(d.Type), info);
  VQ::Xml::AddAttribute("CustomHeight", static_cast<int>(d.CustomHeight), info);
  XmlNodePtr clip = VQ::Xml::AddElement("ClipRect", "", info);
  VQ::Xml::AddAttribute("X", static_cast<int>(d.ClipX), clip);
  VQ::Xml::AddAttribute("Y", static_cast<int>(d.ClipY), clip);
  VQ::Xml::AddAttribute("Width", static_cast<int>(d.ClipWidth), clip);
  VQ::Xml::AddAttribute("Height", static_cast<int>(d.ClipHeight), clip);
}

// The lists carry no index: photo, parameter and shift belong together by position, so the order
// of writing must be kept. ReadXml of an image is later given the same project folder that
// WriteXml gets here.
void AddCurrent(const StitchProjectData& d, const std::string& folder, const XmlNodePtr& root) {
  XmlNodePtr current = VQ::Xml::AddElement("CurrentStitchParam", "", root);
  XmlNodePtr images = VQ::Xml::AddElement("ImageList", "", current);
  for (const SourceImage& image : d.CurrentImages) {
    image.WriteXml(VQ::Xml::AddElement("Image", "", images), folder);
  }
  XmlNodePtr params = VQ::Xml::AddElement("ParamList", "", current);
  for (const ImageParam& p : d.CurrentParams) p.WriteXml(VQ::Xml::AddElement("Param", "", params));
  XmlNodePtr shifts = VQ::Xml::AddElement("ShiftParamList", "", current);
  for (const ShiftParam& s : d.CurrentShifts) {
    s.WriteXml(VQ::Xml::AddElement("ShiftParam", "", shifts));
  }
  d.CurrentComm.WriteXml(VQ::Xml::AddElement("CommParam", "", current));
}

}  // namespace

// Adds the system's reason when errno is set, as in "... cannot be written (No space left on
// device)". Callers clear errno before an image library call that may fail without setting it; an
// old value would otherwise be shown as the reason. `format` must hold one %s for the path.
void ThrowNotWritten(const wxString& format, const std::string& path) {
  wxString text = wxString::Format(format, Wide(path));
  if (errno != 0) text += " (" + wxString::FromUTF8(std::strerror(errno)) + ")";
  throw std::runtime_error(text.utf8_string());
}

// An absent patch writes no file, and on reading a missing file gives an invalid image again, so
// absence needs no mark in the project file.
void WritePatches(const wxImage& ceiling, const wxImage& floor, const std::string& folder) {
  errno = 0;
  if (ceiling.IsOk() && !ceiling.SaveFile(Wide(folder + "/ceil.png"), wxBITMAP_TYPE_PNG)) {
    ThrowNotWritten(_("the ceiling patch \"%s\" cannot be written"), folder + "/ceil.png");
  }
  if (floor.IsOk() && !floor.SaveFile(Wide(folder + "/floor.png"), wxBITMAP_TYPE_PNG)) {
    ThrowNotWritten(_("the floor patch \"%s\" cannot be written"), folder + "/floor.png");
  }
}

namespace {

// The data folder's content, written into the new (empty) folder `folder`.
void WriteDataFolder(const StitchProjectData& d, const std::string& folder, mode_t umask_bits) {
  const std::string mask = folder + "/mask", pano = folder + "/pano", bmask = folder + "/bmask",
                    patches = folder + "/c&f";
  for (const std::string& sub : {mask, pano, bmask, patches}) {
    if (!MakeDir(sub, umask_bits)) ThrowNotWritten(_("the folder \"%s\" cannot be created"), sub);
  }
  d.Model.SaveMasks(mask);
  if (d.Preview.IsOk()) {
    wxImage scrambled = d.Preview.Copy();  // pixels are shared with the view otherwise
    errno = 0;
    // `true` scrambles the rows; LoadScrambledImage passes false to restore them.
    if (!VQ::Util::ScrambleImageRows(scrambled, true) ||
        !scrambled.SaveFile(Wide(pano + "/pano.tif"), wxBITMAP_TYPE_TIFF)) {
      ThrowNotWritten(_("the panorama preview \"%s\" cannot be written"), pano + "/pano.tif");
    }
  }
  d.CurrentComm.SaveBlendMasks(bmask);
  WritePatches(d.Ceiling, d.Floor, patches);
}

// The same id stands in the project file under this attribute and in the data folder in the file
// below. Comparing the two tells whether a folder belongs to the project file beside it.
constexpr char kSaveIdAttribute[] = "DataFolderId";
constexpr char kSaveIdFile[] = ".save_id";
constexpr std::size_t kSaveIdLength = 12;  // the letters MakeOwnedDir adds

// The temporary folder of one save, removed unless handed over.
struct SaveTemporaries {
  std::string folder;
  // Runs on each early return of SaveProjectFiles. After the commit the name is cleared, because
  // the folder then holds the data of the project on disk and must stay.
  ~SaveTemporaries() {
    if (!folder.empty()) VQ::Platform::RemoveTree(folder);
  }
};

// Returns false in every case, so a caller can set the message and leave in one statement.
bool Fail(std::string& error, const wxString& why) {
  error = why.utf8_string();
  return false;
}

wxString SystemReason(int error) { return wxString::FromUTF8(std::strerror(error)); }

// Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole text is returned.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The first bytes of a small file that is no link; "" when there is none.
std::string ReadSmallFile(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging when a named pipe stands under this name.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::string();
  char buffer[64];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// A new file of the new data folder holding `text`; flushed with the folder. False (errno set)
// when it could not be written whole.
bool WriteNewFile(const std::string& path, const std::string& text) {
  // O_EXCL makes the call fail if the name exists, so no earlier content can be mixed in.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // Kept before close, which may change errno. A short write need not set errno, so EIO stands in
  // when it is 0.
  const int why = whole ? 0 : (errno ? errno : EIO);
  const bool closed = close(fd) == 0;
  if (!whole) errno = why;
  return whole && closed;
}

// An id as saves make them; anything else in a file (a path, "..") names no folder of ours.
bool IsSaveId(const std::string& id) {
  // The id becomes part of a folder name in SettleDataFolder. Demanding exactly 12 letters or
  // digits keeps slashes and dots out, so the name cannot lead to another folder.
  if (id.size() != kSaveIdLength) return false;
  for (const char c : id) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// "<folder>/.<data folder name>.tmp": the start of every temporary folder of a save.
std::string TemporaryFolderStem(const std::string& data_folder) {
  // "/p/trip_vq" gives "/p/.trip_vq.tmp"; with a save's id appended this is the full path of that
  // save's folder.
  return ProjectFolder(data_folder) + "/." + BaseName(data_folder) + ".tmp";
}

// The names temporaries of saves begin with beside the project file `path`, those of earlier
// versions of the program (a temporary project file, the cipher's copy of it, the old folder
// moved aside) included.
std::vector<std::string> TemporaryPrefixes(const std::string& path, const std::string& data_folder) {
  // For "/p/trip.abc" the prefixes are ".trip_vq.tmp", ".trip_vq.old", ".trip.abc.tmp" and
  // "..trip.abc.tmp".
  const std::string file = BaseName(path), folder = BaseName(data_folder);
  return {"." + folder + ".tmp", "." + folder + ".old", "." + file + ".tmp", ".." + file + ".tmp"};
}

bool HasEntryBeginningWith(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    // rfind with position 0 tries the start of the name alone, which makes it a prefix test.
    if (std::string(entry->d_name).rfind(prefix, 0) == 0) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Puts the complete folder `fresh` in the place of `data_folder` and removes the folder it
// replaces. False (errno set) when `fresh` could not be moved; everything is then as before.
bool PutDataFolderInPlace(const std::string& fresh, const std::string& data_folder,
                          const std::function<void(SaveStep)>& reached) {
  std::string old;
  if (Exists(data_folder)) {
    // The exchange swaps both names in one step, so data_folder exists at every moment. Afterwards
    // the old content stands under the name `fresh`, which is why `old` is set to it.
    if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, data_folder.c_str(), RENAME_EXCHANGE) == 0) {
      old = fresh;
    } else {
      // File systems without the exchange: the old folder is moved aside first, under a name
      // the next open or save clears when this one is stopped in between.
      std::string aside = TemporaryFolderStem(data_folder) + "XXXXXX";
      if (!mkdtemp(aside.data())) return false;
      // mkdtemp has made an empty folder to reserve the name, and rename may replace an empty
      // folder with another one. If it fails, the reserved folder is removed again.
      if (rename(data_folder.c_str(), aside.c_str()) != 0) {
        const int why = errno;
        rmdir(aside.c_str());
        errno = why;
        return false;
      }
      if (rename(fresh.c_str(), data_folder.c_str()) != 0) {
        const int why = errno;
        // Puts the old folder back under its name. errno is saved around this so that the caller
        // sees why the first rename failed.
        rename(aside.c_str(), data_folder.c_str());
        errno = why;
        return false;
      }
      old = aside;
    }
  } else if (rename(fresh.c_str(), data_folder.c_str()) != 0) {
    return false;
  }
  // No flush of the renames: lost in a crash, they are made again by the next open, which
  // finds the project file's folder under its temporary name.
  if (reached) reached(SaveStep::kSwapped);
  if (!old.empty()) VQ::Platform::RemoveTree(old);
  return true;
}

wxImage LoadPlainImage(const std::string& path) {
  wxImage image;
  if (!Exists(path)) return image;
  wxLogNull quiet;  // an unreadable image is simply absent
  image.LoadFile(Wide(path), wxBITMAP_TYPE_ANY);
  return image;
}

// An image that is missing or unreadable is returned invalid, without unscrambling.
wxImage LoadScrambledImage(const std::string& path) {
  wxImage image = LoadPlainImage(path);
  if (image.IsOk()) VQ::Util::ScrambleImageRows(image, false);
  return image;
}

}  // namespace

// "trip.abc" gives ".", "/trip.abc" gives "/" and "/p/trip.abc" gives "/p".
std::string ProjectFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ProjectBaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // Just the last extension goes: "a.b.abc" becomes "a.b". A name whose single dot comes first,
  // like ".trip", is kept whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string ProjectDataFolder(const std::string& path) {
  std::string folder = ProjectFolder(path);
  // ProjectFolder ends in a slash for the root alone. "/p/trip.abc" gives "/p/trip_vq", "trip.abc"
  // gives "./trip_vq".
  if (folder.back() != '/') folder += '/';
  return folder + ProjectBaseName(path) + "_vq";
}

// Reads the leading digits on both sides of the first dot: "6.2.1" gives 6 and 2, "7" gives 7 and
// 0. A part without digits, as in "6." or ".5", clears ok.
ProjectVersion SplitVersion(const wxString& text) {
  const std::string t = text.utf8_string();
  const auto dot = t.find('.');
  const bool split = dot != std::string::npos && dot > 0;
  auto number = [](const std::string& part, bool& ok) -> std::uint32_t {
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t')) ++i;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i, ++digits) {
      value = value * 10 + static_cast<std::uint64_t>(part[i] - '0');
      // A number beyond 32 bits clears ok, and later digits cannot set it again, so the value
      // returned for it does not matter.
      if (value > 0xFFFFFFFFull) ok = false;
    }
    if (digits == 0) ok = false;
    return static_cast<std::uint32_t>(value);
  };
  ProjectVersion v;
  v.major = number(split ? t.substr(0, dot) : t, v.ok);
  v.minor = split ? number(t.substr(dot + 1), v.ok) : 0;
  return v;
}

// Returns "" when the file may be opened, otherwise an English message, which ReadStitchProject
// translates.
const char* CheckProjectVersion(const wxString& name, const wxString& version,
                                const wxString& product, const wxString& app_version) {
  if (name.length() != product.length() || name.CmpNoCase(product) != 0) {
    return "This file is possiblely not Velquin project file.";
  }
  const ProjectVersion file = SplitVersion(version), app = SplitVersion(app_version);
  if (!file.ok || file.major < 6) return "This project file version is outdated.";
  // A newer minor version is refused as well: a program at 6.3 opens files of 6.3 and 6.0, but not
  // of 6.4 or 7.0.
  if (file.major > app.major || (file.major == app.major && file.minor > app.minor)) {
    return "Your Velquin version is outdated.";
  }
  return "";
}

XmlNodePtr BuildProjectTree(const StitchProjectData& d, const std::string& path,
                            const wxString& product, const wxString& version,
                            const wxString& build) {
  const std::string folder = ProjectFolder(path);
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName("Project");
  root->SetFilePath(Wide(path));
  // The save id is not among these attributes, because it comes from the name of the temporary
  // folder; SaveProjectFiles adds it once that folder exists.
  VQ::Xml::AddAttribute("Name", product, root);
  VQ::Xml::AddAttribute("Version", version, root);
  VQ::Xml::AddAttribute("BuildNum", build, root);
  d.Model.WriteXml(VQ::Xml::AddElement("DataModel", "", root), folder);
  AddPanoInfo(d, root);
  AddCurrent(d, folder, root);
  // Holds the angles alone; the patch images go into the data folder through WritePatches.
  XmlNodePtr patches = VQ::Xml::AddElement("CeilFloorInfo", "", root);
  VQ::Xml::AddAttribute("CeilDegree", static_cast<int>(d.CeilDegree), patches);
  VQ::Xml::AddAttribute("FloorDegree", static_cast<int>(d.FloorDegree), patches);
  XmlNodePtr gps = VQ::Xml::AddElement("GPSInfo", "", root);
  VQ::Xml::AddAttribute("Longitude", d.Longitude, gps);
  VQ::Xml::AddAttribute("Latitude", d.Latitude, gps);
  VQ::Xml::AddAttribute("NorthPan", d.NorthPan, gps);
  VQ::Xml::AddAttribute("Skew", d.Skew, gps);
  return root;
}

bool SaveStitchProject(const StitchProjectData& data, const std::string& path,
                       const wxString& product, const wxString& version, const wxString& build,
                       const SaveHooks& hooks, std::string& error) {
  const mode_t umask_bits = CurrentUmask();
  ProjectSaveParts parts;
  parts.data_folder = ProjectDataFolder(path);
  // Called inside SaveProjectFiles with the temporary folder, not with data_folder. It captures by
  // reference, which holds because that call ends before this function does.
  parts.write_folder = [&](const std::string& folder) { WriteDataFolder(data, folder, umask_bits); };
  parts.tree = BuildProjectTree(data, path, product, version, build);
  return SaveProjectFiles(path, parts, hooks, error);
}

// Builds the complete new project in a temporary folder beside the old one, flushes it, renames
// the project file into place and then swaps the data folders. A failure before that rename
// returns false and leaves the old project file as it was; after it the save counts as done.
bool SaveProjectFiles(const std::string& path, const ProjectSaveParts& parts,
                      const SaveHooks& hooks, std::string& error) {
  const std::string folder = ProjectFolder(path), name = ProjectBaseName(path);
  const std::string& data_folder = parts.data_folder;
  const mode_t umask_bits = CurrentUmask();
  // The project file is decrypted for its id just when an entry with this stem exists. Otherwise
  // the empty id makes SettleDataFolder go straight to clearing up.
  const std::string stem = "." + BaseName(data_folder) + ".tmp";
  // What a stopped save left: finished when its project file was in place, cleared otherwise.
  SettleDataFolder(path, data_folder,
                   HasEntryBeginningWith(folder, stem) ? ReadProjectSaveId(path) : std::string());
  // A folder of that name with none of the known sub-folders may hold someone else's files, so it
  // is replaced only after confirm_replace agrees. Without that hook the save is refused.
  if (Exists(data_folder) && !LooksLikeDataFolder(data_folder) &&
      !(hooks.confirm_replace && hooks.confirm_replace(data_folder))) {
    return Fail(error, wxString::Format(_("the folder \"%s\" is in the way of its data folder"),
                                        Wide(data_folder)));
  }

  // Declared before `temp` and therefore destroyed after it: on failure the folder is removed
  // while its ownership is still held.
  VQ::Platform::TempOwnership owner;
  SaveTemporaries temp;
  // Created beside the project because rename cannot move anything between file systems.
  temp.folder = VQ::Platform::MakeOwnedDir(folder, stem, 0755, owner);
  if (temp.folder.empty()) {
    return Fail(error, wxString::Format(_("no folder can be created there (%s)"),
                                        SystemReason(errno)));
  }
  // chmod does not apply the umask as mkdir does, so the bits are taken off by hand.
  chmod(temp.folder.c_str(), 0755 & ~umask_bits);
  // The id is the end of the folder's own name, so the id in a project file is enough to find its
  // folder again.
  const std::string id = temp.folder.substr(temp.folder.size() - kSaveIdLength);
  // The project file waits inside the new folder for its rename: one temporary for the whole
  // save, and the cipher's own copy of the file lands there too.
  const std::string staged = temp.folder + "/.project";

  try {
    parts.write_folder(temp.folder);
  } catch (const std::exception& e) {
    return Fail(error, wxString::Format(_("its data folder could not be written: %s"),
                                        wxString::FromUTF8(e.what())));
  }
  if (!WriteNewFile(temp.folder + "/" + kSaveIdFile, id)) {
    return Fail(error, wxString::Format(_("its data folder could not be written: %s"),
                                        SystemReason(errno)));
  }
  // Must come before SaveToFile, or the project file could not be matched with its folder. The
  // attribute is added to the caller's tree.
  VQ::Xml::AddAttribute(kSaveIdAttribute, Wide(id), parts.tree);
  if (!VQ::Xml::SaveToFile(parts.tree, Wide(staged))) return Fail(error, _("Save project error!"));
  if (!VQ::Util::Encrypt(Wide(staged))) return Fail(error, _("Encrypt project error!"));
  chmod(staged.c_str(), 0666 & ~umask_bits);
  // The edit file is written inside the temporary folder, so it is flushed with the rest and moves
  // into place with the data folder.
  if (hooks.write_edit_file &&
      !hooks.write_edit_file(Wide(temp.folder + "/" + name + ".pe"))) {
    return Fail(error, _("save verodedi param error!"));
  }
  // The flush has to come before the rename below. Otherwise a crash could leave the new project
  // file on the disk with a data folder whose content never got there.
  if (!SyncTree(temp.folder)) {
    return Fail(error, wxString::Format(_("the project could not be written to the disk (%s)"),
                                        SystemReason(errno)));
  }
  if (hooks.reached) hooks.reached(SaveStep::kWritten);

  // The commit: from this rename on, the project on disk is the new one.
  if (rename(staged.c_str(), path.c_str()) != 0) {
    return Fail(error, wxString::Format(_("the project file could not be replaced (%s)"),
                                        SystemReason(errno)));
  }
  // The result is ignored because the new file is already in place and the save can no longer be
  // undone.
  SyncPath(folder, true);
  const std::string fresh = temp.folder;
  temp.folder.clear();  // the project file's folder now, wherever it stands
  if (hooks.reached) hooks.reached(SaveStep::kCommitted);
  if (!PutDataFolderInPlace(fresh, data_folder, hooks.reached)) {
    // The project is whole all the same: its file finds the folder, and the next open or save
    // moves it into place.
    wxLogMessage("the data folder %s stays at %s: %s", Wide(data_folder), Wide(fresh),
                 SystemReason(errno));
  }
  return true;
}

// A file that is missing, unreadable or without an id gives "", which IsSaveId rejects.
std::string ReadProjectSaveId(const std::string& path) {
  wxString text;
  if (!VQ::Util::DecryptFileToString(Wide(path), &text)) return std::string();
  XmlNodePtr root = VQ::Xml::NewElement();
  if (!VQ::Xml::ParseString(root, text)) return std::string();
  return SaveIdOf(root);
}

std::string SaveIdOf(const XmlNodePtr& root) {
  return VQ::Xml::GetString(kSaveIdAttribute, root).utf8_string();
}

// Returns the folder that holds the data of the project file with this id. When data_folder
// carries another id, or none, the folder of the interrupted save is looked for and moved into
// place. If there is no such folder, data_folder is used as it stands.
std::string SettleDataFolder(const std::string& path, const std::string& data_folder,
                             const std::string& save_id) {
  // A project file without an id fails the first test, so nothing is moved for it.
  if (IsSaveId(save_id) && ReadSmallFile(data_folder + "/" + kSaveIdFile) != save_id) {
    const std::string fresh = TemporaryFolderStem(data_folder) + save_id;
    // The name alone is not enough: the id file inside must agree before this folder replaces the
    // present one.
    if (IsDir(fresh) && ReadSmallFile(fresh + "/" + kSaveIdFile) == save_id) {
      VQ::Platform::TempOwnership held;
      // Nothing beside the project is cleared while its folder is not where it belongs.
      if (!VQ::Platform::TempOwnerIsGone(fresh, held) ||
          !PutDataFolderInPlace(fresh, data_folder, {})) {
        // The folder is still owned by a running save or could not be moved, so the caller works
        // with it under its temporary name.
        return fresh;
      }
    }
  }
  VQ::Platform::RemoveAbandonedTemps(ProjectFolder(path), TemporaryPrefixes(path, data_folder));
  return data_folder;
}

// `d` should come in empty, since the lists are appended to. On an exception it is left partly
// filled.
void ReadStitchProject(const std::string& path, const wxString& product,
                       const wxString& app_version, StitchProjectData& d,
                       const std::function<void(int)>& progress) {
  auto report = [&progress](int percent) {
    if (progress) progress(percent);
  };
  wxString text;
  if (!VQ::Util::DecryptFileToString(Wide(path), &text)) {
    throw OpenDocException(_("Failed to load document file!"));
  }
  XmlNodePtr root = VQ::Xml::NewElement();
  if (!VQ::Xml::ParseString(root, text)) throw OpenDocException(_("Failed to parse document file!"));
  const char* refusal =
      CheckProjectVersion(VQ::Xml::GetString("Name", root), VQ::Xml::GetString("Version", root),
                          product, app_version);
  if (*refusal) throw OpenDocException(wxGetTranslation(refusal));

  const std::string folder = ProjectFolder(path);
  // Later reads must use this returned path, which may be the temporary folder, and not derive it
  // from the project path again.
  const std::string data_folder = SettleDataFolder(path, ProjectDataFolder(path), SaveIdOf(root));
  d.Model.ReadXml(VQ::Xml::ChildElement(root, "DataModel"), folder);
  report(10);
  LoadImageMasks([&] {
    std::vector<SourceImage> images;
    for (std::size_t i = 0; i < d.Model.GetImageCount(); ++i) images.push_back(d.Model.GetImageAt(i));
    return images;
  }(), data_folder + "/mask");
  report(20);

  XmlNodePtr info = VQ::Xml::ChildElement(root, "PanoInfo");
  d.HFov = VQ::Xml::GetDouble("HFov", info);
  d.Type = VQ::Xml::GetInt("Type", info);
  d.CustomHeight = VQ::Xml::GetInt("CustomHeight", info);
  XmlNodePtr clip = VQ::Xml::ChildElement(info, "ClipRect");
  d.ClipX = VQ::Xml::GetInt("X", clip);
  d.ClipY = VQ::Xml::GetInt("Y", clip);
  d.ClipWidth = VQ::Xml::GetInt("Width", clip);
  d.ClipHeight = VQ::Xml::GetInt("Height", clip);
  report(30);

  XmlNodePtr current = VQ::Xml::ChildElement(root, "CurrentStitchParam");
  for (const XmlNodePtr& item : VQ::Xml::ChildElements(VQ::Xml::ChildElement(current, "ImageList"))) {
    SourceImage image;
    // One photo that cannot be read ends the whole open.
    if (!image.ReadXml(item, folder)) throw std::runtime_error("Can't find source image!");
    d.CurrentImages.push_back(image);
  }
  report(40);
  const std::vector<XmlNodePtr> param_items = VQ::Xml::ChildElements(VQ::Xml::ChildElement(current, "ParamList"));
  bool discarded = false;
  for (const XmlNodePtr& item : param_items) {
    ImageParam param;
    ReadCurrentImageParam(item, param);
    // A single entry of 0 x 0 discards all of them: with four photos and one such entry
    // CurrentParams ends up empty and no preview is loaded. The loop still reads the remaining
    // entries.
    discarded = discarded || (param.Width == 0 && param.Height == 0);
    d.CurrentParams.push_back(param);
  }
  if (discarded) d.CurrentParams.clear();
  report(50);
  if (!discarded) {
    const wxImage orig = LoadScrambledImage(data_folder + "/pano/orig.tif");
    // orig.tif is preferred by its presence, not its content: if it exists but cannot be read, the
    // preview stays invalid and pano.tif is not tried.
    d.Preview = Exists(data_folder + "/pano/orig.tif")
                    ? orig
                    : LoadScrambledImage(data_folder + "/pano/pano.tif");
  }
  if (XmlNodePtr shifts = VQ::Xml::ChildElement(current, "ShiftParamList")) {
    for (const XmlNodePtr& item : VQ::Xml::ChildElements(shifts)) {
      ShiftParam shift;
      shift.ReadXml(item);
      d.CurrentShifts.push_back(shift);
    }
  } else {
    // Without a shift list each photo gets a default shift. The count comes from param_items
    // because CurrentParams may have been cleared above.
    d.CurrentShifts.assign(param_items.size(), ShiftParam());
  }
  report(60);
  if (XmlNodePtr comm = VQ::Xml::ChildElement(current, "CommParam")) d.CurrentComm.ReadXml(comm);
  if (IsDir(data_folder + "/bmask")) d.CurrentComm.LoadBlendMasks(data_folder + "/bmask");

  XmlNodePtr patches = VQ::Xml::ChildElement(root, "CeilFloorInfo");
  d.CeilDegree = VQ::Xml::GetInt("CeilDegree", patches);
  d.FloorDegree = VQ::Xml::GetInt("FloorDegree", patches);
  // The patches are stored as plain images by WritePatches, so they are loaded without
  // unscrambling.
  d.Ceiling = LoadPlainImage(data_folder + "/c&f/ceil.png");
  d.Floor = LoadPlainImage(data_folder + "/c&f/floor.png");
  report(80);
  XmlNodePtr gps = VQ::Xml::ChildElement(root, "GPSInfo");
  d.Longitude = VQ::Xml::GetDouble("Longitude", gps);
  d.Latitude = VQ::Xml::GetDouble("Latitude", gps);
  d.NorthPan = VQ::Xml::GetDouble("NorthPan", gps);
  d.Skew = VQ::Xml::GetBool("Skew", gps);
  report(99);
}

}  // namespace velquin
