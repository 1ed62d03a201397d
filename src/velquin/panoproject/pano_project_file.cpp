// Writing and reading the panorama project file and its data folder.
#include "velquin/panoproject/pano_project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <wx/intl.h>
#include <wx/log.h>

#include "platform/files.h"
#include "platform/swapfile.h"
#include "util/computeexpressions.h"
#include "util/imagescramble.h"
#include "velquin/stitchproject/project_file.h"

namespace velquin {
namespace {

using VQ::Xml::XmlNodePtr;

std::atomic<unsigned long> g_restore_numbers{0};

wxString Wide(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

bool IsRegular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

XmlNodePtr Child(const XmlNodePtr& element, const char* name) {
  XmlNodePtr found;
  if (!element || !VQ::Xml::FindNode(element, name, found) || !found->IsElement()) {
    return XmlNodePtr();
  }
  return found;
}

// The last path component of a stored file path; "" for a name that could climb out.
std::string PlainName(const wxString& stored) {
  const std::string s = stored.utf8_string();
  const std::string name = s.substr(s.rfind('/') == std::string::npos ? 0 : s.rfind('/') + 1);
  if (name.empty() || name == "." || name == "..") return std::string();
  return name;
}

wxImage LoadImageQuietly(const std::string& path) {
  wxImage image;
  if (!IsRegular(path)) return image;
  wxLogNull quiet;  // an unreadable image is simply absent
  image.LoadFile(Wide(path), wxBITMAP_TYPE_ANY);
  return image;
}

// What a file is, as far as telling whether it changed goes.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  timespec mtime{}, ctime{};
};

bool Identify(const std::string& path, FileIdentity& id) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  id.ctime = st.st_ctim;
  return true;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file with the same content: inode, size and modification time; `changes` also the
// inode change time (a copy's change time moves when its old folder's link goes).
bool SameFile(const FileIdentity& a, const FileIdentity& b, bool changes) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && SameTime(a.mtime, b.mtime) &&
         (!changes || SameTime(a.ctime, b.ctime));
}

// The cache copy of the last save of this process, with the cache file as it was then: a save
// of the same, unchanged cache links that copy into its new folder instead of copying and
// flushing the whole file again.
struct SavedCopy {
  std::string cache;
  FileIdentity cache_id;
  std::string copy;  // in the committed data folder
  FileIdentity copy_id;
};
std::mutex g_saved_mutex;
SavedCopy g_saved;

// A write within the file system clock's tick (a few milliseconds) of the last change may leave
// the change time as it was: only a cache whose last change is this much older than the start
// of the copy is taken as unchanged later.
constexpr double kSettledSeconds = 0.05;

bool LongUnchanged(const FileIdentity& id) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const double age = double(now.tv_sec - id.ctime.tv_sec) + 1e-9 * double(now.tv_nsec - id.ctime.tv_nsec);
  return age >= kSettledSeconds;
}

// The committed copy `copy` when it still holds what the cache file `cache` holds now.
bool CommittedCopyHolds(const std::string& cache, const std::string& copy) {
  std::lock_guard<std::mutex> lock(g_saved_mutex);
  FileIdentity cache_id, copy_id;
  return !g_saved.cache.empty() && g_saved.cache == cache && g_saved.copy == copy &&
         Identify(cache, cache_id) && SameFile(cache_id, g_saved.cache_id, true) &&
         Identify(copy, copy_id) && SameFile(copy_id, g_saved.copy_id, false);
}

// Puts the cache file into the new data folder at `target`, on the disk when it returns:
// a link to the committed copy when that is the same, else a copy. errno set on failure.
bool PlaceCacheCopy(const std::string& cache, const std::string& committed,
                    const std::string& target) {
  FileIdentity before, after, placed;
  // Settled before the copy starts: a write during the copy then shows in the times after it.
  const bool known = Identify(cache, before) && LongUnchanged(before);
  bool linked = CommittedCopyHolds(cache, committed) && ::link(committed.c_str(), target.c_str()) == 0;
  if (!linked && !VQ::Platform::CopyRegularFile(cache, target, true)) return false;
  const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  const int why = errno;
  ::close(fd);
  if (!flushed) {
    errno = why;
    return false;
  }
  std::lock_guard<std::mutex> lock(g_saved_mutex);
  if (known && Identify(cache, after) && SameFile(before, after, true) && Identify(target, placed)) {
    // Where the copy lives once the save moved its folder into place.
    g_saved = {cache, after, committed, placed};
  } else {
    g_saved = SavedCopy();
  }
  return true;
}

// Sends a file just written on its way to the disk, so that the flush of the folder that
// follows finds it there or nearly.
void StartWriteback(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
}

// Runs PlaceCacheCopy on a thread of its own while the rest of the folder is written.
class CacheCopyJob {
 public:
  CacheCopyJob(std::string cache, std::string committed, std::string target)
      : thread_([this, cache, committed, target] {
          ok_ = PlaceCacheCopy(cache, committed, target);
          error_ = ok_ ? 0 : errno;
        }) {}
  ~CacheCopyJob() {
    if (thread_.joinable()) thread_.join();
  }
  CacheCopyJob(const CacheCopyJob&) = delete;
  CacheCopyJob& operator=(const CacheCopyJob&) = delete;
  // Waits for the copy; false with errno set when it failed.
  bool Finish() {
    thread_.join();
    errno = error_;
    return ok_;
  }

 private:
  bool ok_ = false;
  int error_ = 0;
  std::thread thread_;
};

void WritePanoDataFolder(const PanoProjectData& d, const std::string& folder,
                         const std::string& committed_folder) {
  const std::string pano = folder + "/pano", patches = folder + "/c&f";
  for (const std::string& sub : {pano, patches}) {
    if (!MakeProjectDir(sub)) ThrowNotWritten(_("the folder \"%s\" cannot be created"), sub);
  }
  std::unique_ptr<CacheCopyJob> copy;
  std::string name;
  if (!d.Temp.empty()) {
    // Without its pixels the saved project could never be used again: a missing cache fails.
    name = PlainName(d.Temp);
    if (name.empty() || !IsRegular(d.Temp.utf8_string())) {
      errno = 0;
      ThrowNotWritten(_("the panorama's raw cache file \"%s\" is missing"), d.Temp.utf8_string());
    }
    // The cache is most of the save: it is copied and flushed beside the rest.
    copy = std::make_unique<CacheCopyJob>(d.Temp.utf8_string(),
                                          committed_folder + "/pano/" + name, pano + "/" + name);
  }
  if (d.Preview.IsOk()) {
    wxImage scrambled = d.Preview.Copy();  // the panel's pixels stay plain
    errno = 0;
    if (!VQ::Util::ScrambleImageRows(scrambled, true) ||
        !scrambled.SaveFile(Wide(pano + "/pano.tif"), wxBITMAP_TYPE_TIFF)) {
      ThrowNotWritten(_("the panorama preview \"%s\" cannot be written"), pano + "/pano.tif");
    }
    StartWriteback(pano + "/pano.tif");
  }
  WritePatches(d.Ceiling, d.Floor, patches);
  if (copy && !copy->Finish())
    ThrowNotWritten(_("the panorama's raw cache file \"%s\" cannot be copied"), d.Temp.utf8_string());
}

// ReadPanoProject without the images.
PanoProjectRead ReadProjectFields(const std::string& path, const wxString& product,
                                  const wxString& app_version, PanoProjectData& d,
                                  std::string& refusal) {
  wxString text;
  if (!VQ::Util::DecryptFileToString(Wide(path), &text)) return PanoProjectRead::kUnreadable;
  XmlNodePtr root = VQ::Xml::NewElement();
  if (!VQ::Xml::ParseString(root, text)) return PanoProjectRead::kUnreadable;
  refusal = CheckPanoProjectVersion(VQ::Xml::GetString("Name", root),
                                    VQ::Xml::GetString("Version", root), product, app_version);
  if (!refusal.empty()) return PanoProjectRead::kRefused;

  XmlNodePtr info = Child(root, "PanoInfo");
  XmlNodePtr paths = Child(info, "Path");
  d.Source = VQ::Xml::GetString("Source", paths);
  d.Temp = VQ::Xml::GetString("Temp", paths);
  XmlNodePtr size = Child(info, "Size");
  d.Width = VQ::Xml::GetInt("Width", size);
  d.Height = VQ::Xml::GetInt("Height", size);
  d.LastWidth = VQ::Xml::GetInt("LastWidth", size);
  d.LastHeight = VQ::Xml::GetInt("LastHeight", size);
  d.HFov = VQ::Xml::GetDouble("HFov", info);
  d.Type = VQ::Xml::GetInt("Type", info);
  d.Bit = VQ::Xml::GetInt("Bit", info);
  XmlNodePtr clip = Child(info, "ClipRect");
  d.ClipX = VQ::Xml::GetInt("X", clip);
  d.ClipY = VQ::Xml::GetInt("Y", clip);
  d.ClipWidth = VQ::Xml::GetInt("Width", clip);
  d.ClipHeight = VQ::Xml::GetInt("Height", clip);
  XmlNodePtr patches = Child(root, "CeilFloorInfo");
  d.CeilDegree = VQ::Xml::GetInt("CeilDegree", patches);
  d.FloorDegree = VQ::Xml::GetInt("FloorDegree", patches);
  XmlNodePtr gps = Child(root, "GPSInfo");
  d.Longitude = VQ::Xml::GetDouble("Longitude", gps);
  d.Latitude = VQ::Xml::GetDouble("Latitude", gps);
  d.NorthPan = VQ::Xml::GetDouble("NorthPan", gps);
  d.Skew = VQ::Xml::GetBool("Skew", gps);

  d.DataFolder = SettleDataFolder(path, PanoProjectDataFolder(path), SaveIdOf(root));
  return PanoProjectRead::kOk;
}

void LoadProjectImages(PanoProjectData& d) {
  d.Preview = LoadImageQuietly(d.DataFolder + "/pano/pano.tif");
  d.Ceiling = LoadImageQuietly(d.DataFolder + "/c&f/ceil.png");
  d.Floor = LoadImageQuietly(d.DataFolder + "/c&f/floor.png");
}

// The restore of a cache copy in three steps, so that the copy, which is nearly all of its
// time, can run on another thread: Begin (checks and the new file) and End (the result, the
// message and the log) on the caller's thread, Copy (system calls only) on any.
class CacheRestore {
 public:
  CacheRestore() = default;
  CacheRestore(const CacheRestore&) = delete;
  CacheRestore& operator=(const CacheRestore&) = delete;
  ~CacheRestore() {
    if (file_.IsOpen()) Discard();
  }

  // False with `problem_` set when there is nothing to copy or no file to copy into.
  bool Begin(const std::string& data_folder, const wxString& stored_temp,
             const wxString& cache_folder) {
    cache_folder_ = cache_folder;
    const std::string name = PlainName(stored_temp);
    if (name.empty()) {
      problem_ = wxString::Format(_("its panorama's raw cache file name \"%s\" is not usable"),
                                  stored_temp);
      return false;
    }
    copy_ = data_folder + "/pano/" + name;
    if (!IsRegular(copy_)) {
      problem_ = wxString::Format(_("the copy of its panorama \"%s\" is missing"), Wide(copy_));
      return false;
    }
    const std::string stem = cache_folder.utf8_string() + "/" + name + "_";
    for (int attempt = 0; attempt < 100; ++attempt) {
      target_ = stem + std::to_string(++g_restore_numbers);
      // Straight into the new file (0600, no link followed): a copy and rename over it would
      // make the file system flush the whole cache at the rename.
      if (file_.CreateNamed(target_)) return true;
      if (errno != EEXIST) break;
    }
    problem_ = wxString::Format(_("no raw cache file can be created in \"%s\" (%s)"),
                                cache_folder, wxString::FromUTF8(std::strerror(errno)));
    return false;
  }

  void Copy() {
    copied_ = VQ::Platform::CopyRegularFileInto(copy_, file_.Descriptor());
    error_ = copied_ ? 0 : errno;
  }

  // The new file's path, or "" with `problem` (may be null) saying why, also logged.
  wxString End(wxString* problem) {
    if (file_.IsOpen()) {
      file_.Close();
      if (copied_) return Wide(target_);
      ::unlink(target_.c_str());
      problem_ = wxString::Format(
          _("the copy of its panorama \"%s\" cannot be copied to \"%s\" (%s)"), Wide(copy_),
          cache_folder_, wxString::FromUTF8(std::strerror(error_)));
    }
    wxLogMessage("%s", problem_);
    if (problem) *problem = problem_;
    return wxString();
  }

 private:
  void Discard() {
    file_.Close();
    ::unlink(target_.c_str());
  }

  wxString cache_folder_, problem_;
  std::string copy_, target_;
  VQ::Platform::SwapFile file_;
  bool copied_ = false;
  int error_ = 0;
};

}  // namespace

std::string PanoProjectDataFolder(const std::string& path) {
  std::string folder = ProjectFolder(path);
  if (folder.back() != '/') folder += '/';
  return folder + ProjectBaseName(path) + "_vqp";
}

double DecimalVersion(const wxString& text, bool& ok) {
  const std::string t = text.utf8_string();
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  double value = 0;
  std::size_t digits = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) value = value * 10 + (t[i] - '0');
  if (i < t.size() && t[i] == '.') {
    double scale = 0.1;
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits, scale /= 10)
      value += (t[i] - '0') * scale;
  }
  ok = digits > 0;
  return value;
}

const char* CheckPanoProjectVersion(const wxString& name, const wxString& version,
                                    const wxString& product, const wxString& app_version) {
  if (name.length() != product.length() || name.CmpNoCase(product) != 0) {
    return "This file is possiblely not Velquin project file.";
  }
  bool file_ok = false, app_ok = false;
  const double file = DecimalVersion(version, file_ok), app = DecimalVersion(app_version, app_ok);
  if (!file_ok || file < 6) return "This project file version is outdated.";
  if (app_ok && file > app) return "Your Velquin version is outdated.";
  return "";
}

XmlNodePtr BuildPanoProjectTree(const PanoProjectData& d, const std::string& path,
                                const wxString& product, const wxString& version,
                                const wxString& build) {
  XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName("Project");
  root->SetFilePath(Wide(path));
  VQ::Xml::AddAttribute("Name", product, root);
  VQ::Xml::AddAttribute("Version", version, root);
  VQ::Xml::AddAttribute("BuildNum", build, root);
  XmlNodePtr info = VQ::Xml::AddElement("PanoInfo", "", root);
  XmlNodePtr paths = VQ::Xml::AddElement("Path", "", info);
  VQ::Xml::AddAttribute("Source", d.Source, paths);
  VQ::Xml::AddAttribute("Temp", d.Temp, paths);
  XmlNodePtr size = VQ::Xml::AddElement("Size", "", info);
  VQ::Xml::AddAttribute("Width", d.Width, size);
  VQ::Xml::AddAttribute("Height", d.Height, size);
  VQ::Xml::AddAttribute("LastWidth", d.LastWidth, size);
  VQ::Xml::AddAttribute("LastHeight", d.LastHeight, size);
  VQ::Xml::AddAttribute("HFov", d.HFov, info);
  VQ::Xml::AddAttribute("Type", d.Type, info);
  VQ::Xml::AddAttribute("Bit", d.Bit, info);
  XmlNodePtr clip = VQ::Xml::AddElement("ClipRect", "", info);
  VQ::Xml::AddAttribute("X", d.ClipX, clip);
  VQ::Xml::AddAttribute("Y", d.ClipY, clip);
  VQ::Xml::AddAttribute("Width", d.ClipWidth, clip);
  VQ::Xml::AddAttribute("Height", d.ClipHeight, clip);
  XmlNodePtr patches = VQ::Xml::AddElement("CeilFloorInfo", "", root);
  VQ::Xml::AddAttribute("CeilDegree", d.CeilDegree, patches);
  VQ::Xml::AddAttribute("FloorDegree", d.FloorDegree, patches);
  XmlNodePtr gps = VQ::Xml::AddElement("GPSInfo", "", root);
  VQ::Xml::AddAttribute("Longitude", d.Longitude, gps);
  VQ::Xml::AddAttribute("Latitude", d.Latitude, gps);
  VQ::Xml::AddAttribute("NorthPan", d.NorthPan, gps);
  VQ::Xml::AddAttribute("Skew", d.Skew, gps);
  return root;
}

bool SavePanoProject(const PanoProjectData& data, const std::string& path,
                     const wxString& product, const wxString& version, const wxString& build,
                     const std::function<bool(const wxString&)>& write_edit_file,
                     std::string& error) {
  SaveHooks hooks;
  hooks.write_edit_file = write_edit_file;
  return SavePanoProject(data, path, product, version, build, hooks, error);
}

bool SavePanoProject(const PanoProjectData& data, const std::string& path,
                     const wxString& product, const wxString& version, const wxString& build,
                     const SaveHooks& hooks, std::string& error) {
  ProjectSaveParts parts;
  parts.data_folder = PanoProjectDataFolder(path);
  parts.write_folder = [&](const std::string& folder) {
    WritePanoDataFolder(data, folder, parts.data_folder);
  };
  parts.tree = BuildPanoProjectTree(data, path, product, version, build);
  return SaveProjectFiles(path, parts, hooks, error);
}

PanoProjectRead ReadPanoProject(const std::string& path, const wxString& product,
                                const wxString& app_version, PanoProjectData& d,
                                std::string& refusal) {
  const PanoProjectRead read = ReadProjectFields(path, product, app_version, d, refusal);
  if (read == PanoProjectRead::kOk) LoadProjectImages(d);
  return read;
}

wxString RestorePanoCache(const std::string& data_folder, const wxString& stored_temp,
                          const wxString& cache_folder, wxString* problem) {
  CacheRestore restore;
  if (restore.Begin(data_folder, stored_temp, cache_folder)) restore.Copy();
  return restore.End(problem);
}

PanoProjectRead OpenPanoProject(const std::string& path, const wxString& product,
                                const wxString& app_version, const wxString& cache_folder,
                                PanoProjectData& d, wxString& restored, wxString& problem,
                                std::string& refusal) {
  restored.clear();
  problem.clear();
  const PanoProjectRead read = ReadProjectFields(path, product, app_version, d, refusal);
  if (read != PanoProjectRead::kOk) return read;
  if (d.Temp.empty()) {
    LoadProjectImages(d);
    return read;
  }
  CacheRestore restore;
  if (restore.Begin(d.DataFolder, d.Temp, cache_folder)) {
    // The copy is most of an open: it runs beside the decoding of the images.
    std::thread copier;
    try {
      copier = std::thread([&restore] { restore.Copy(); });
    } catch (const std::system_error&) {
      restore.Copy();  // no thread to be had: one after the other
    }
    struct Joiner {
      std::thread& thread;
      ~Joiner() {
        if (thread.joinable()) thread.join();
      }
    } joiner{copier};
    LoadProjectImages(d);
  }
  restored = restore.End(&problem);
  return read;
}

}  // namespace velquin
