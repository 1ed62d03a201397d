// The records' part of the stitch project file: every value an attribute, written in a fixed
// order, read with defaults; photo references relative to the project folder when the photo
// lies beside the project file.
#include <wx/log.h>

#include <cmath>
#include <unistd.h>

#include "datamodel/data_model.h"
#include "datamodel/records.h"
#include "xml/xmlnode.h"

namespace {

using VQ::Xml::XmlNodePtr;

// Converts UTF-8 bytes as the records hold them; FromUTF8 gives an empty string when the bytes are
// not valid UTF-8.
wxString Wide(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The typed parameter settles the value's type before AddAttribute is called, so a float such as
// Dist reaches the file as a double.
void AddDouble(const XmlNodePtr& e, const char* name, double v) {
  VQ::Xml::AddAttribute(name, v, e);
}
void AddInt(const XmlNodePtr& e, const char* name, int v) { VQ::Xml::AddAttribute(name, v, e); }
void AddBool(const XmlNodePtr& e, const char* name, bool v) {
  VQ::Xml::AddAttribute(name, v, e);
}
double ReadDouble(const XmlNodePtr& e, const char* name) { return VQ::Xml::GetDouble(name, e); }
int ReadInt(const XmlNodePtr& e, const char* name) { return VQ::Xml::GetInt(name, e); }
bool ReadBool(const XmlNodePtr& e, const char* name) { return VQ::Xml::GetBool(name, e); }

// Cuts at the last slash and drops it: "/p/a.jpg" gives "/p". Both "a.jpg" and "/a.jpg" give an
// empty folder.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Stores a flag and a name that must be read back together. With the folder "/p", "/p/a.jpg"
// becomes true and "a.jpg", while "/p/sub/a.jpg" becomes false and its full path. The folders are
// compared byte by byte, so a project folder given with a trailing slash would match no photo.
void WriteReference(const XmlNodePtr& e, const char* flag, const char* name,
                    const std::string& path, const std::string& project_folder) {
  const bool relative = FolderOf(path) == project_folder;
  AddBool(e, flag, relative);
  VQ::Xml::AddAttribute(name, Wide(relative ? NameOf(path) : path), e);
}

// Inverse of WriteReference; gives an empty string when a relative name is refused, which callers
// must expect.
std::string ReadReference(const XmlNodePtr& e, const char* flag, const char* name,
                          const std::string& project_folder) {
  return ResolvePhotoReference(ReadBool(e, flag), VQ::Xml::GetString(name, e).utf8_string(),
                               project_folder);
}

// F_OK asks only whether the path exists, so an unreadable file or a folder passes too. Whether
// the photo can be read shows later, when its SourceImage is built.
bool FileExists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

// The camera parameter attributes 1 to 27, then the exposure ones 28 to 35.
#define VQ_IMAGE_PARAM_GEOMETRY(X)                                                         \
  X(double, Yaw) X(double, Pitch) X(double, Roll) X(double, Hfov) X(double, Alpha)         \
  X(double, Beta) X(double, Gamma) X(double, Shift_X) X(double, Shift_Y) X(double, Shear_X) \
  X(double, Shear_Y) X(int, Src_Type) X(double, Center_X) X(double, Center_Y)              \
  X(double, Radius) X(bool, B_Use_Mask) X(int, Width) X(int, Height) X(bool, Tilt)         \
  X(bool, Trans) X(double, Tilt_X) X(double, Tilt_Y) X(double, Tilt_Z) X(double, Tilt_Scale) \
  X(double, Trans_X) X(double, Trans_Y) X(double, Trans_Z)
// Kept apart from the geometry list because ReadCurrentImageParam must leave these members alone.
// This list is expanded for writing only; ImageParam::ReadXml names the same members by hand, so a
// member added here needs a line there as well.
#define VQ_IMAGE_PARAM_EXPOSURE(X)                                                       \
  X(bool, expos_correct) X(bool, expos_correct_valid) X(bool, expos_use_exif)            \
  X(bool, expos_correct_avg_ref) X(int, expos_correct_ref_idx) X(double, gain_R)         \
  X(double, gain_G) X(double, gain_B)
// One list serves writing and reading, which keeps the two in step. Each member's name is also its
// attribute name, so renaming a member changes the file format, and the order here is the order in
// the file.
#define VQ_SHIFT_PARAM(X)                                                                   \
  X(int, src_img_type) X(float, src_opt_hfov) X(float, src_opt_y) X(float, src_opt_p)       \
  X(float, src_opt_r) X(float, src_opt_a) X(float, src_opt_b) X(float, src_opt_c)           \
  X(float, src_opt_d) X(float, src_opt_e) X(float, src_opt_tilt_x) X(float, src_opt_tilt_y) \
  X(float, src_opt_tilt_z) X(float, src_opt_tilt_s) X(float, src_opt_trans_x)               \
  X(float, src_opt_trans_y) X(float, src_opt_trans_z) X(int, dst_opt_pano_w)                \
  X(int, dst_opt_pano_h) X(int, dst_img_w) X(int, dst_img_h) X(float, dst_opt_hfov)         \
  X(float, dst_opt_y) X(float, dst_opt_p) X(float, dst_opt_r) X(float, dst_opt_a)           \
  X(float, dst_opt_b) X(float, dst_opt_c) X(float, dst_opt_d) X(float, dst_opt_e)           \
  X(float, fin_opt_y) X(float, fin_opt_p) X(float, fin_opt_r)
#define VQ_COMM_PARAM(X)                                                                  \
  X(double, sph_pano_hfov_left) X(double, sph_pano_hfov_right) X(double, sph_pano_vfov_top) \
  X(double, sph_pano_vfov_bottom) X(double, sph_roi_hfov) X(bool, bOriginal_opt)

// Put is chosen by the type that VQ_PUT casts to, Get by the type of the member itself. The Get
// overloads take non-const references, so a member of another type does not compile until it has
// an overload of its own.
void Put(const XmlNodePtr& e, const char* n, double v) { AddDouble(e, n, v); }
void Put(const XmlNodePtr& e, const char* n, float v) { AddDouble(e, n, v); }
void Put(const XmlNodePtr& e, const char* n, int v) { AddInt(e, n, v); }
void Put(const XmlNodePtr& e, const char* n, bool v) { AddBool(e, n, v); }
void Get(const XmlNodePtr& e, const char* n, double& v) { v = ReadDouble(e, n); }
// The file's value is parsed as a double and narrowed to the member's precision.
void Get(const XmlNodePtr& e, const char* n, float& v) { v = static_cast<float>(ReadDouble(e, n)); }
void Get(const XmlNodePtr& e, const char* n, int& v) { v = ReadInt(e, n); }
void Get(const XmlNodePtr& e, const char* n, bool& v) { v = ReadBool(e, n); }

// These macros rely on a parameter called `element` at the place of use; VQ_PUT and VQ_GET also
// need the record's members in scope, so they belong in member functions. Each expansion ends in
// its own semicolon, which is why the lists are used without one.
#define VQ_PUT(type, name) Put(element, #name, static_cast<type>(name));
#define VQ_GET(type, name) Get(element, #name, name);
// For a free function: the members are reached through a parameter called `param`.
#define VQ_GET_INTO(type, name) Get(element, #name, param.name);

// Both sides must be 0; an entry with only one of them 0 still counts as having a size.
bool WithoutSize(const ImageParam& p) { return p.Width == 0 && p.Height == 0; }

}  // namespace

// An absolute reference is returned untouched, without any check. A relative one must be a bare
// name: "a.jpg" in "/p" gives "/p/a.jpg", while "sub/a.jpg" and ".." give an empty string.
std::string ResolvePhotoReference(bool relative, const std::string& name,
                                  const std::string& project_folder) {
  if (!relative) return name;
  // A relative reference names a photo beside the project file, nothing else.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return std::string();
  }
  // Avoids a double slash when the folder is "/". An empty folder acts as the root, so "a.jpg"
  // gives "/a.jpg"; this matches FolderOf, which reduces "/a.jpg" to an empty folder.
  if (!project_folder.empty() && project_folder.back() == '/') return project_folder + name;
  return project_folder + "/" + name;
}

void ImageInfo::WriteXml(const ProjectXmlNode& element) const {
  VQ_PUT(int, Type) VQ_PUT(double, HFov) VQ_PUT(double, VFov) VQ_PUT(int, Center_X)
  VQ_PUT(int, Center_Y) VQ_PUT(int, Radius)
}

// Takes the numbers as they stand in the file; the circle is not checked here, so the caller has
// to run Clamp once it knows the photo's shown size.
void ImageInfo::ReadXml(const ProjectXmlNode& element) {
  VQ_GET(int, Type) VQ_GET(double, HFov) VQ_GET(double, VFov) VQ_GET(int, Center_X)
  VQ_GET(int, Center_Y) VQ_GET(int, Radius)
}

// Size, bit depth and Exif entries are not written, because ReadXml takes them afresh from the
// photo file.
void SourceImage::WriteXml(const ProjectXmlNode& element, const std::string& project_folder) const {
  WriteReference(element, "ArchiveRelative", "FileName", FileName, project_folder);
  AddBool(element, "Enable", Enable);
  AddBool(element, "Shift", Shift);
  AddInt(element, "Orientation", Orientation);
  Info.WriteXml(VQ::Xml::AddElement("ImageInfo", "", element));
}

// Works on a separate record and assigns it at the end, so an early return leaves this one as it
// was. True does not promise a usable photo: if the file exists but cannot be read, the
// constructor gives a record with an empty FileName, which the caller must test for.
bool SourceImage::ReadXml(const ProjectXmlNode& element, const std::string& project_folder) {
  const std::string path = ReadReference(element, "ArchiveRelative", "FileName", project_folder);
  if (!FileExists(path)) return false;
  // The constructor sets Enable to true and Orientation to 1, so the saved values have to be
  // applied after it.
  SourceImage read(path);
  read.Enable = ReadBool(element, "Enable");
  read.Shift = ReadBool(element, "Shift");
  read.Orientation = ReadInt(element, "Orientation");
  ImageInfo info;
  info.ReadXml(VQ::Xml::ChildElement(element, "ImageInfo"));
  // The circle is measured in shown pixels, so orientations outside 1 to 4 exchange the sides. A
  // stored 6000 x 4000 photo with orientation 6 is clamped against 4000 x 6000; a circular fisheye
  // radius of 3000 then drops to 2000, half the shorter side.
  const bool upright = read.Orientation >= 1 && read.Orientation <= 4;
  info.Clamp(upright ? read.Rect.width : read.Rect.height,
             upright ? read.Rect.height : read.Rect.width);
  read.Info = info;
  *this = read;
  return true;
}

void ImageParam::WriteXml(const ProjectXmlNode& element) const {
  VQ_IMAGE_PARAM_GEOMETRY(VQ_PUT)
  VQ_IMAGE_PARAM_EXPOSURE(VQ_PUT)
}

void ImageParam::ReadXml(const ProjectXmlNode& element) {
  ReadCurrentImageParam(element, *this);
  // An element without these attributes gets -1 and gains of 1.0, the values a new ImageParam
  // starts with. A gain read as 0 would not be neutral.
  expos_correct_ref_idx = VQ::Xml::GetInt("expos_correct_ref_idx", -1, element);
  gain_R = VQ::Xml::GetDouble("gain_R", 1.0, element);
  gain_G = VQ::Xml::GetDouble("gain_G", 1.0, element);
  gain_B = VQ::Xml::GetDouble("gain_B", 1.0, element);
  expos_correct = ReadBool(element, "expos_correct");
  expos_correct_valid = ReadBool(element, "expos_correct_valid");
  expos_use_exif = ReadBool(element, "expos_use_exif");
  expos_correct_avg_ref = ReadBool(element, "expos_correct_avg_ref");
}

// Assigns each geometry member, including those whose attribute is absent, so nothing earlier in
// `param` survives except the exposure members.
void ReadCurrentImageParam(const ProjectXmlNode& element, ImageParam& param) {
  VQ_IMAGE_PARAM_GEOMETRY(VQ_GET_INTO)
}

void ShiftParam::WriteXml(const ProjectXmlNode& element) const { VQ_SHIFT_PARAM(VQ_PUT) }
// Replaces all members; with no src_img_type attribute the member becomes 0, not the -1 of a new
// record.
void ShiftParam::ReadXml(const ProjectXmlNode& element) { VQ_SHIFT_PARAM(VQ_GET) }
void CommParam::WriteXml(const ProjectXmlNode& element) const { VQ_COMM_PARAM(VQ_PUT) }
void CommParam::ReadXml(const ProjectXmlNode& element) { VQ_COMM_PARAM(VQ_GET) }

// Pairs and parameters name their photos by reference, not by index, so they do not depend on the
// photo order.
void DataModel::WriteXml(const ProjectXmlNode& element, const std::string& project_folder) const {
  XmlNodePtr images = VQ::Xml::AddElement("ImageList", "", element);
  for (const SourceImage& image : image_list_) {
    image.WriteXml(VQ::Xml::AddElement("Image", "", images), project_folder);
  }
  XmlNodePtr matches = VQ::Xml::AddElement("MatchPointList", "", element);
  for (const ImagePairMatches& pair : match_point_list_) {
    XmlNodePtr m = VQ::Xml::AddElement("MatchPoint", "", matches);
    // Each side has its own flag, since one photo may lie beside the project file and the other
    // elsewhere.
    WriteReference(m, "ArchiveRelative1", "LeftFileName", pair.LeftFileName, project_folder);
    WriteReference(m, "ArchiveRelative2", "RightFileName", pair.RightFileName, project_folder);
    XmlNodePtr points = VQ::Xml::AddElement("PointList", "", m);
    for (const MatchPoint& pt : pair.Points) {
      XmlNodePtr p = VQ::Xml::AddElement("Point", "", points);
      AddDouble(p, "Left_X", pt.Left_X);
      AddDouble(p, "Left_Y", pt.Left_Y);
      AddDouble(p, "Right_X", pt.Right_X);
      AddDouble(p, "Right_Y", pt.Right_Y);
      AddDouble(p, "Dist", pt.Dist);
      AddInt(p, "SysOrUser", pt.SysOrUser);
    }
  }
  XmlNodePtr params = VQ::Xml::AddElement("ParamList", "", element);
  for (const ImageParamEntry& entry : param_list_) {
    XmlNodePtr p = VQ::Xml::AddElement("Param", "", params);
    WriteReference(p, "ArchiveRelative", "FileName", entry.FileName, project_folder);
    entry.Param.WriteXml(p);
  }
  XmlNodePtr shifts = VQ::Xml::AddElement("ShiftList", "", element);
  for (const ShiftParamEntry& entry : shift_list_) {
    XmlNodePtr p = VQ::Xml::AddElement("ShiftParam", "", shifts);
    WriteReference(p, "ArchiveRelative", "FileName", entry.FileName, project_folder);
    entry.Param.WriteXml(p);
  }
  comm_param_.WriteXml(VQ::Xml::AddElement("CommParam", "", element));
}

// The photos must be read first: the later sections keep only entries whose photos Knows accepts.
// Pairs, parameters and shifts are appended to the lists already held; of the members, only
// left_out_ is cleared here.
void DataModel::ReadXml(const ProjectXmlNode& element, const std::string& project_folder) {
  std::vector<std::string> missing;
  left_out_.clear();
  for (const XmlNodePtr& item : VQ::Xml::ChildElements(VQ::Xml::ChildElement(element, "ImageList"))) {
    SourceImage image;
    // Two failures meet here: false for a file that does not exist, and an empty FileName for one
    // that exists but could not be read.
    if (image.ReadXml(item, project_folder) && !image.FileName.empty()) {
      AppendImage(image);
    } else {
      // The warning shows the name as the file spells it, while left_out_ takes the resolved path,
      // which is empty for a refused relative name.
      missing.push_back(VQ::Xml::GetString("FileName", item).utf8_string());
      left_out_.push_back(ReadReference(item, "ArchiveRelative", "FileName", project_folder));
    }
  }
  if (!missing.empty()) {
    wxString names;
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + Wide(m);
    wxLogWarning("The project's photos %s are missing or unreadable; they were left out.", names);
  }
  for (const XmlNodePtr& item : VQ::Xml::ChildElements(VQ::Xml::ChildElement(element, "MatchPointList"))) {
    const std::string left = ReadReference(item, "ArchiveRelative1", "LeftFileName", project_folder);
    const std::string right =
        ReadReference(item, "ArchiveRelative2", "RightFileName", project_folder);
    std::vector<MatchPoint> points;
    for (const XmlNodePtr& p : VQ::Xml::ChildElements(VQ::Xml::ChildElement(item, "PointList"))) {
      MatchPoint pt;
      pt.Left_X = ReadDouble(p, "Left_X");
      pt.Left_Y = ReadDouble(p, "Left_Y");
      pt.Right_X = ReadDouble(p, "Right_X");
      pt.Right_Y = ReadDouble(p, "Right_Y");
      pt.Dist = static_cast<float>(ReadDouble(p, "Dist"));
      pt.SysOrUser = ReadInt(p, "SysOrUser");
      points.push_back(pt);
    }
    // A pair of a photo that was left out goes with it.
    if (Knows(left) && Knows(right)) match_point_list_.push_back({left, right, points});
  }
  // Collected first because a single entry of size 0 x 0 discards the whole list: with three
  // entries and the second sizeless, none is kept. The test also counts entries of photos that
  // were left out, since the filter by photo runs afterwards.
  std::vector<ImageParamEntry> params;
  bool sizeless = false;
  for (const XmlNodePtr& item : VQ::Xml::ChildElements(VQ::Xml::ChildElement(element, "ParamList"))) {
    ImageParamEntry entry;
    entry.FileName = ReadReference(item, "ArchiveRelative", "FileName", project_folder);
    entry.Param.ReadXml(item);
    sizeless = sizeless || WithoutSize(entry.Param);
    params.push_back(entry);
  }
  if (!sizeless) {
    for (const ImageParamEntry& entry : params) {
      if (Knows(entry.FileName)) param_list_.push_back(entry);
    }
  }
  // Here each entry stands alone; dropping one does not affect the others.
  for (const XmlNodePtr& item : VQ::Xml::ChildElements(VQ::Xml::ChildElement(element, "ShiftList"))) {
    ShiftParamEntry entry;
    entry.FileName = ReadReference(item, "ArchiveRelative", "FileName", project_folder);
    entry.Param.ReadXml(item);
    if (Knows(entry.FileName)) shift_list_.push_back(entry);
  }
  // Without the element the current values stay. Reading must be skipped then, as ReadXml would
  // overwrite all six.
  if (XmlNodePtr comm = VQ::Xml::ChildElement(element, "CommParam")) comm_param_.ReadXml(comm);
}
