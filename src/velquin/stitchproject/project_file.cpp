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

#include <wx/intl.h>
#include <wx/log.h>

#include "platform/files.h"
#include "util/computeexpressions.h"
#include "util/imagescramble.h"

namespace velquin {
namespace {

using VQ::Xml::XmlNodePtr;

wxString Wide(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}
bool IsDir(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The process's umask, read without changing it (umask(2) would, for every thread).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

}  // namespace

bool MakeProjectDir(const std::string& path) {
  return mkdir(path.c_str(), 0755 & ~CurrentUmask()) == 0 || errno == EEXIST;
}

namespace {

bool MakeDir(const std::string& path, mode_t umask_bits) {
  return mkdir(path.c_str(), 0755 & ~umask_bits) == 0 || errno == EEXIST;
}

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
  for (const char* sub : {"mask", "pano", "bmask", "c&f"}) {
    if (IsDir(folder + "/" + sub)) return true;
  }
  return false;
}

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

// The data folder's content, written into the new (empty) folder `folder`.
void WriteDataFolder(const StitchProjectData& d, const std::string& folder, mode_t umask_bits) {
  const std::string mask = folder + "/mask", pano = folder + "/pano", bmask = folder + "/bmask",
                    patches = folder + "/c&f";
  for (const std::string& sub : {mask, pano, bmask, patches}) {
    if (!MakeDir(sub, umask_bits)) throw std::runtime_error("cannot create " + sub);
  }
  d.Model.SaveMasks(mask);
  if (d.Preview.IsOk()) {
    wxImage scrambled = d.Preview.Copy();  // pixels are shared with the view otherwise
    if (!VQ::Util::ScrambleImageRows(scrambled, true) ||
        !scrambled.SaveFile(Wide(pano + "/pano.tif"), wxBITMAP_TYPE_TIFF)) {
      throw std::runtime_error("cannot write the panorama preview");
    }
  }
  d.CurrentComm.SaveBlendMasks(bmask);
  if (d.Ceiling.IsOk() && !d.Ceiling.SaveFile(Wide(patches + "/ceil.png"), wxBITMAP_TYPE_PNG)) {
    throw std::runtime_error("cannot write the ceiling patch");
  }
  if (d.Floor.IsOk() && !d.Floor.SaveFile(Wide(patches + "/floor.png"), wxBITMAP_TYPE_PNG)) {
    throw std::runtime_error("cannot write the floor patch");
  }
}

// The temporaries of one save, removed unless handed over.
struct SaveTemporaries {
  std::string file, folder;
  ~SaveTemporaries() {
    if (!file.empty()) unlink(file.c_str());
    if (!folder.empty()) VQ::Platform::RemoveTree(folder);
  }
};

bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

wxImage LoadPlainImage(const std::string& path) {
  wxImage image;
  if (!Exists(path)) return image;
  wxLogNull quiet;  // an unreadable image is simply absent
  image.LoadFile(Wide(path), wxBITMAP_TYPE_ANY);
  return image;
}

wxImage LoadScrambledImage(const std::string& path) {
  wxImage image = LoadPlainImage(path);
  if (image.IsOk()) VQ::Util::ScrambleImageRows(image, false);
  return image;
}

}  // namespace

std::string ProjectFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ProjectBaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string ProjectDataFolder(const std::string& path) {
  std::string folder = ProjectFolder(path);
  if (folder.back() != '/') folder += '/';
  return folder + ProjectBaseName(path) + "_vq";
}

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

const char* CheckProjectVersion(const wxString& name, const wxString& version,
                                const wxString& product, const wxString& app_version) {
  if (name.length() != product.length() || name.CmpNoCase(product) != 0) {
    return "This file is possiblely not Velquin project file.";
  }
  const ProjectVersion file = SplitVersion(version), app = SplitVersion(app_version);
  if (!file.ok || file.major < 6) return "This project file version is outdated.";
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
  VQ::Xml::AddAttribute("Name", product, root);
  VQ::Xml::AddAttribute("Version", version, root);
  VQ::Xml::AddAttribute("BuildNum", build, root);
  d.Model.WriteXml(VQ::Xml::AddElement("DataModel", "", root), folder);
  AddPanoInfo(d, root);
  AddCurrent(d, folder, root);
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
  parts.write_folder = [&](const std::string& folder) { WriteDataFolder(data, folder, umask_bits); };
  parts.tree = BuildProjectTree(data, path, product, version, build);
  return SaveProjectFiles(path, parts, hooks, error);
}

bool SaveProjectFiles(const std::string& path, const ProjectSaveParts& parts,
                      const SaveHooks& hooks, std::string& error) {
  const std::string folder = ProjectFolder(path), name = ProjectBaseName(path);
  const std::string& data_folder = parts.data_folder;
  const std::string folder_name = data_folder.substr(data_folder.rfind('/') + 1);
  const std::string file_name = path.substr(path.rfind('/') + 1);
  const mode_t umask_bits = CurrentUmask();
  if (Exists(data_folder) && !LooksLikeDataFolder(data_folder) &&
      !(hooks.confirm_replace && hooks.confirm_replace(data_folder))) {
    return Fail(error, "the folder " + data_folder + " is not a project's data folder");
  }

  SaveTemporaries temp;
  std::string folder_template = folder + "/." + folder_name + ".tmpXXXXXX";
  if (!mkdtemp(folder_template.data())) return Fail(error, "cannot create a folder in " + folder);
  temp.folder = folder_template;
  chmod(temp.folder.c_str(), 0755 & ~umask_bits);
  std::string file_template = folder + "/." + file_name + ".tmpXXXXXX";
  const int fd = mkstemp(file_template.data());
  if (fd < 0) return Fail(error, "cannot create a file in " + folder);
  close(fd);
  temp.file = file_template;

  try {
    parts.write_folder(temp.folder);
  } catch (const std::exception& e) {
    return Fail(error, std::string("cannot write the data folder: ") + e.what());
  }
  if (!VQ::Xml::SaveToFile(parts.tree, Wide(temp.file))) return Fail(error, "Save project error!");
  if (!VQ::Util::Encrypt(Wide(temp.file))) return Fail(error, "Encrypt project error!");
  chmod(temp.file.c_str(), 0666 & ~umask_bits);
  if (hooks.write_edit_file &&
      !hooks.write_edit_file(Wide(temp.folder + "/" + name + ".pe"))) {
    return Fail(error, "save verodedi param error!");
  }
  if (!SyncTree(temp.folder) || !SyncPath(temp.file, false)) {
    return Fail(error, std::string("cannot flush the project: ") + std::strerror(errno));
  }

  // The new data folder goes in; the old one ends up under a temporary name.
  std::string old_folder;
  if (Exists(data_folder)) {
    if (renameat2(AT_FDCWD, temp.folder.c_str(), AT_FDCWD, data_folder.c_str(),
                  RENAME_EXCHANGE) == 0) {
      old_folder = temp.folder;
    } else {
      // File systems without the exchange: the old folder is moved aside first.
      std::string aside = folder + "/." + folder_name + ".oldXXXXXX";
      if (!mkdtemp(aside.data())) return Fail(error, "cannot move the old data folder aside");
      if (rename(data_folder.c_str(), aside.c_str()) != 0) {
        rmdir(aside.c_str());
        return Fail(error, "cannot move the old data folder aside");
      }
      if (rename(temp.folder.c_str(), data_folder.c_str()) != 0) {
        rename(aside.c_str(), data_folder.c_str());
        return Fail(error, "cannot put the new data folder in place");
      }
      old_folder = aside;
    }
  } else if (rename(temp.folder.c_str(), data_folder.c_str()) != 0) {
    return Fail(error, "cannot put the new data folder in place");
  }
  temp.folder = old_folder;  // removed with the temporaries, or put back below

  if (rename(temp.file.c_str(), path.c_str()) != 0) {
    const int why = errno;
    if (old_folder.empty()) {
      VQ::Platform::RemoveTree(data_folder);
    } else if (renameat2(AT_FDCWD, old_folder.c_str(), AT_FDCWD, data_folder.c_str(),
                         RENAME_EXCHANGE) != 0) {
      VQ::Platform::RemoveTree(data_folder);
      rename(old_folder.c_str(), data_folder.c_str());
      temp.folder.clear();
    }
    return Fail(error, std::string("cannot replace the project file: ") + std::strerror(why));
  }
  temp.file.clear();
  SyncPath(folder, true);
  return true;
}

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

  const std::string folder = ProjectFolder(path), data_folder = ProjectDataFolder(path);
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
    if (!image.ReadXml(item, folder)) throw std::runtime_error("Can't find source image!");
    d.CurrentImages.push_back(image);
  }
  report(40);
  const std::vector<XmlNodePtr> param_items = VQ::Xml::ChildElements(VQ::Xml::ChildElement(current, "ParamList"));
  bool discarded = false;
  for (const XmlNodePtr& item : param_items) {
    ImageParam param;
    ReadCurrentImageParam(item, param);
    discarded = discarded || (param.Width == 0 && param.Height == 0);
    d.CurrentParams.push_back(param);
  }
  if (discarded) d.CurrentParams.clear();
  report(50);
  if (!discarded) {
    const wxImage orig = LoadScrambledImage(data_folder + "/pano/orig.tif");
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
    d.CurrentShifts.assign(param_items.size(), ShiftParam());
  }
  report(60);
  if (XmlNodePtr comm = VQ::Xml::ChildElement(current, "CommParam")) d.CurrentComm.ReadXml(comm);
  if (IsDir(data_folder + "/bmask")) d.CurrentComm.LoadBlendMasks(data_folder + "/bmask");

  XmlNodePtr patches = VQ::Xml::ChildElement(root, "CeilFloorInfo");
  d.CeilDegree = VQ::Xml::GetInt("CeilDegree", patches);
  d.FloorDegree = VQ::Xml::GetInt("FloorDegree", patches);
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
