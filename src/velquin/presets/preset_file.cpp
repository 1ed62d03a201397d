/*
 * Converts stitch parameters to an XML tree and back, and moves that tree to and from an
 * enciphered file. Saving goes from a filled PresetSource through BuildPresetTree to
 * WritePresetTree. Loading calls ReadPresetTree first, then fetches nodes with PresetGroupChild
 * and fills the records with the ReadPreset functions. The two directions are tied together by
 * element names alone, so a name changed on one side makes the reader fall back to its default
 * without an error. Only the shift record has a table that both sides share.
 */
#include "velquin/presets/preset_file.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cmath>

#include "util/computeexpressions.h"
#include "velquin/presets/model/preset_rules.h"

namespace velquin {
namespace {

using VQ::Xml::AddElement;
using VQ::Xml::XmlNodePtr;

constexpr double kRadPerDegree = 2.0 * M_PI / 360.0;

// Doubles in the layer's round-trip form, so that a preset applies what was saved.
void AddDouble(const XmlNodePtr& node, const wxString& name, double value) {
  AddElement(name, value, node);
}
void AddRad(const XmlNodePtr& node, const wxString& name, double degrees) {
  AddElement(name, degrees * kRadPerDegree, node);
}
double GetRad(const XmlNodePtr& node, const wxString& name) {
  // A missing element reads as 0 radians and so as 0 degrees.
  return VQ::Xml::GetDouble(name, 0.0, node) / kRadPerDegree;
}

void AddProperty(const XmlNodePtr& group, const SourceImage& image, const ImageParam& p) {
  const XmlNodePtr n = AddElement("FisheyeProperty", wxString(), group);
  // The blanks and brackets are part of the format: ParsePresetCenter cuts off a fixed number of
  // characters at both ends, so the two must change together.
  AddElement("Center", wxString::Format("( %d, %d) ", image.Info.Center_X, image.Info.Center_Y), n);
  // Only whole pixels are kept: the cast drops any fraction of the radius.
  AddElement("UserRadius", static_cast<int>(image.Info.Radius), n);
  AddRad(n, "Yaw", p.Yaw);
  AddRad(n, "Pitch", p.Pitch);
  AddRad(n, "Roll", p.Roll);
  AddDouble(n, "Alpha", p.Alpha);
  AddDouble(n, "Beta", p.Beta);
  AddDouble(n, "Gamma", p.Gamma);
  AddRad(n, "HFov", p.Hfov);
  AddElement("Srctype", static_cast<int>(p.Src_Type), n);
  // The parameter record has a centre and radius of its own beside those in Info; the "_P" names
  // keep the two sets apart within one node.
  AddDouble(n, "Center_P_X", p.Center_X);
  AddDouble(n, "Center_P_Y", p.Center_Y);
  AddDouble(n, "Radius_P", p.Radius);
  AddElement("Busemask", p.B_Use_Mask, n);
  AddElement("Width", static_cast<int>(p.Width), n);
  AddElement("Height", static_cast<int>(p.Height), n);
  AddElement("Tilt", p.Tilt, n);
  AddElement("Trans", p.Trans, n);
  AddDouble(n, "Tilt_X", p.Tilt_X);
  AddDouble(n, "Tilt_Y", p.Tilt_Y);
  AddDouble(n, "Tilt_Z", p.Tilt_Z);
  AddDouble(n, "Tilt_Scale", p.Tilt_Scale);
  AddDouble(n, "Trans_X", p.Trans_X);
  AddDouble(n, "Trans_Y", p.Trans_Y);
  AddDouble(n, "Trans_Z", p.Trans_Z);
  AddDouble(n, "ShiftX", p.Shift_X);
  AddDouble(n, "ShiftY", p.Shift_Y);
  AddDouble(n, "ShearX", p.Shear_X);
  AddDouble(n, "ShearY", p.Shear_Y);
  AddElement("expos_correct", p.expos_correct, n);
  AddElement("expos_correct_valid", p.expos_correct_valid, n);
  AddElement("expos_use_exif", p.expos_use_exif, n);
  AddElement("expos_correct_avg_ref", p.expos_correct_avg_ref, n);
  AddElement("expos_correct_ref_idx", static_cast<int>(p.expos_correct_ref_idx), n);
  AddDouble(n, "gain_R", p.gain_R);
  AddDouble(n, "gain_G", p.gain_G);
  AddDouble(n, "gain_B", p.gain_B);
}

// The shift record's members in the file's order, with their kind.
enum class ShiftKind { kInt, kDouble, kRad };
// Exactly one of the two member pointers is set, chosen by `kind`, and the other is null. Code
// that uses an entry must switch on `kind` first, as AddShift and ReadPresetShift do.
struct ShiftField {
  const char* name;
  ShiftKind kind;
  int32_t ShiftParam::*i;
  float ShiftParam::*f;
};
// #m makes the member's name the element name as well, so renaming a member of ShiftParam changes
// the file format, and older files then read as 0 for it.
#define VQ_SI(m) {#m, ShiftKind::kInt, &ShiftParam::m, nullptr}
#define VQ_SD(m) {#m, ShiftKind::kDouble, nullptr, &ShiftParam::m}
#define VQ_SR(m) {#m, ShiftKind::kRad, nullptr, &ShiftParam::m}
// An entry added here is both written and read. The order matters only for the written file, since
// reading looks values up by name.
const ShiftField kShiftFields[] = {
    VQ_SI(src_img_type),    VQ_SR(src_opt_hfov),   VQ_SR(src_opt_y),       VQ_SR(src_opt_p),
    VQ_SR(src_opt_r),       VQ_SD(src_opt_a),      VQ_SD(src_opt_b),       VQ_SD(src_opt_c),
    VQ_SD(src_opt_d),       VQ_SD(src_opt_e),      VQ_SD(src_opt_tilt_x),  VQ_SD(src_opt_tilt_y),
    VQ_SD(src_opt_tilt_z),  VQ_SD(src_opt_tilt_s), VQ_SD(src_opt_trans_x), VQ_SD(src_opt_trans_y),
    VQ_SD(src_opt_trans_z), VQ_SI(dst_opt_pano_w), VQ_SI(dst_opt_pano_h),  VQ_SI(dst_img_w),
    VQ_SI(dst_img_h),       VQ_SR(dst_opt_hfov),   VQ_SR(dst_opt_y),       VQ_SR(dst_opt_p),
    VQ_SR(dst_opt_r),       VQ_SD(dst_opt_a),      VQ_SD(dst_opt_b),       VQ_SD(dst_opt_c),
    VQ_SD(dst_opt_d),       VQ_SD(dst_opt_e),      VQ_SR(fin_opt_y),       VQ_SR(fin_opt_p),
    VQ_SR(fin_opt_r),
};
#undef VQ_SI
#undef VQ_SD
#undef VQ_SR

void AddShift(const XmlNodePtr& group, const ShiftParam& s) {
  const XmlNodePtr n = AddElement("FisheyeShiftProp", wxString(), group);
  for (const ShiftField& f : kShiftFields) {
    switch (f.kind) {
      case ShiftKind::kInt: AddElement(f.name, static_cast<int>(s.*f.i), n); break;
      case ShiftKind::kDouble: AddDouble(n, f.name, static_cast<double>(s.*f.f)); break;
      case ShiftKind::kRad: AddRad(n, f.name, static_cast<double>(s.*f.f)); break;
    }
  }
}

void AddCommon(const XmlNodePtr& group, const CommParam& c) {
  const XmlNodePtr n = AddElement("CommonParamProp", wxString(), group);
  // These field-of-view values are stored as they stand, without the radian conversion of AddRad,
  // and ReadPresetCommon reads them back the same way.
  AddDouble(n, "sphere_pano_hfov_left", c.sph_pano_hfov_left);
  AddDouble(n, "sphere_pano_hfov_right", c.sph_pano_hfov_right);
  AddDouble(n, "sphere_pano_vfov_top", c.sph_pano_vfov_top);
  AddDouble(n, "sphere_pano_vfov_bottom", c.sph_pano_vfov_bottom);
  AddDouble(n, "sphere_roi_hfov", c.sph_roi_hfov);
  AddElement("bOriginal_opt", c.bOriginal_opt, n);
  // OptimizerSetting travels under the name "nadir_idx" in both directions.
  AddElement("nadir_idx", static_cast<int>(c.OptimizerSetting), n);
}

// The leading decimal integer after blanks; 0 without digits.
int32_t LeadingInt(const wxString& text) {
  const std::string s = text.utf8_string();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  // One sign at most is taken; after a second one no digit follows, and the result is 0.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long value = 0;
  bool any = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    any = true;
    // Digits stop being added once the value reaches the 32-bit maximum, so the largest
    // intermediate is 21474836469, which fits a long long. The remaining digits are still skipped
    // by the loop.
    if (value < 0x7fffffffLL) value = value * 10 + (s[i] - '0');
  }
  if (!any) return 0;
  // Clamping before the sign is applied makes the range symmetric: "9999999999" gives 2147483647,
  // and the lowest result is -2147483647.
  if (value > 0x7fffffffLL) value = 0x7fffffffLL;
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

wxString PresetDateText(const wxDateTime& when) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // `when` must be a valid date, because its weekday and month index the two tables. Month numbers
  // start at 0 here, so Jan is entry 0.
  const wxDateTime::Tm tm = when.GetTm(wxDateTime::Local);
  return wxString::Format("%s %s %02d %02d:%02d:%02d %d", kDays[when.GetWeekDay()],
                          kMonths[tm.mon], tm.mday, tm.hour, tm.min, tm.sec, tm.year);
}

wxString PresetCreatorName() {
  // This is the login name, not the user's full name.
  const wxString user = wxGetUserId();
  return user.empty() ? wxString("Unknown User") : user;
}

XmlNodePtr BuildPresetTree(const PresetSource& source) {
  const XmlNodePtr root = VQ::Xml::NewElement();
  root->SetName("StitchingParameter");
  // PresetVersionOf reads this text back as 7, which makes the reader take "Type" as a plain lens
  // type 0..3, the form written below.
  VQ::Xml::AddAttribute("version", "7.00", root);
  AddElement("Date", PresetDateText(source.when), root);
  AddElement("Creator", source.creator, root);
  AddElement("Type", source.lens_type, root);
  const XmlNodePtr properties = AddElement("PropertyGroup", wxString(), root);
  // Images and parameters are paired by position, and the loop ends with the shorter list. The
  // shifts below are written in full, whatever the length of these two.
  for (std::size_t k = 0; k < source.images.size() && k < source.params.size(); ++k) {
    AddProperty(properties, source.images[k], source.params[k]);
  }
  const XmlNodePtr shifts = AddElement("ShiftGroup", wxString(), root);
  for (const ShiftParam& shift : source.shifts) AddShift(shifts, shift);
  AddCommon(AddElement("CommonParamGroup", wxString(), root), source.comm);
  return root;
}

bool WritePresetTree(const XmlNodePtr& tree, const wxString& path, const std::string& key) {
  const wxFileName target(path);
  const wxString folder = target.GetPath();
  // A bare file name has no folder part and is refused rather than written to the current
  // directory.
  if (folder.empty()) return false;
  if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder)) return false;
  // A hidden, uniquely named file in the same folder, so the rename stays on one file system.
  const wxString temp = wxFileName::CreateTempFileName(folder + "/.preset");
  if (temp.empty()) return false;
  // Enciphering comes before the rename, so `path` never names the plain XML. A failed save skips
  // the enciphering, and either failure skips the rename.
  bool ok = VQ::Xml::SaveToFile(tree, temp) && VQ::Util::Encrypt(temp, key);
  // The last argument lets the rename replace an existing preset.
  if (ok) ok = wxRenameFile(temp, path, true);
  if (!ok) {
    // Keeps a failed removal from adding a log message of its own; the caller learns of the
    // failure from the result.
    wxLogNull quiet;
    wxRemoveFile(temp);
  }
  return ok;
}

PresetReadError ReadPresetTree(const wxString& path, PresetTree& tree, const std::string& key) {
  wxString text;
  if (!VQ::Util::DecryptFileToString(path, &text, key)) return PresetReadError::kDecrypt;
  // The root is replaced before parsing, so after an error `tree` can hold a partial root or
  // version 0. Use it only when the result is kNone.
  tree.root = VQ::Xml::NewElement();
  if (!VQ::Xml::ParseString(tree.root, text)) return PresetReadError::kParse;
  tree.version =
      PresetVersionOf(VQ::Xml::GetString("version", tree.root).Strip(wxString::both));
  if (tree.version == 0) return PresetReadError::kVersion;
  // Unlike ReadStitchingParameterHeader, an unknown code is no error here: lens_type becomes -1
  // and the caller has to check it. A missing "Type" reads as 0, which is lens type 0 in version 7
  // but -1 in version 6.
  tree.lens_type = PresetLensType(tree.version, VQ::Xml::GetInt("Type", 0, tree.root));
  return PresetReadError::kNone;
}

unsigned PresetGroupCount(const PresetTree& tree, const wxString& group) {
  XmlNodePtr found;
  // A tree without a root, as before any read, counts as having no children.
  if (!tree.root || !VQ::Xml::FindNode(tree.root, group, found) || !found) return 0;
  return found->GetChildCount();
}

XmlNodePtr PresetGroupChild(const PresetTree& tree, const wxString& group, unsigned k) {
  XmlNodePtr found;
  if (!tree.root || !VQ::Xml::FindNode(tree.root, group, found) || !found) return XmlNodePtr();
  // An index past the end gives a null pointer, so a caller that does not stay below
  // PresetGroupCount must test the result before reading from it.
  return k < found->GetChildCount() ? found->GetChild(k) : XmlNodePtr();
}

// Traced for "( 120, 80) ": the head is "( 120", which from its third character on is "120", so x
// is 120. The tail is " 80) ", which less its last character is " 80)"; LeadingInt skips the blank
// and stops at the bracket, so y is 80. Text in another form loses digits: "5,7" gives 0 and 0.
void ParsePresetCenter(const wxString& text, int32_t& x, int32_t& y) {
  const int comma = text.Find(',');
  const wxString head = comma == wxNOT_FOUND ? text : text.Left(comma);
  x = head.length() > 2 ? LeadingInt(head.Mid(2)) : 0;
  if (comma == wxNOT_FOUND) {
    y = 0;
    return;
  }
  const wxString tail = text.Mid(comma + 1);
  // The test for empty comes first because length() is unsigned, and 0 - 1 would wrap to a huge
  // count.
  y = tail.empty() ? 0 : LeadingInt(tail.Left(tail.length() - 1));
}

// Mirrors AddProperty name by name. Each field is assigned whether or not its element exists, so
// nothing of the record's earlier values survives for the fields listed here.
void ReadPresetProperty(const XmlNodePtr& n, ImageInfo& info, ImageParam& p) {
  ParsePresetCenter(VQ::Xml::GetString("Center", n), info.Center_X, info.Center_Y);
  info.Radius = VQ::Xml::GetInt("UserRadius", 0, n);
  using VQ::Xml::GetBool;
  using VQ::Xml::GetDouble;
  using VQ::Xml::GetInt;
  p.Yaw = GetRad(n, "Yaw");
  p.Pitch = GetRad(n, "Pitch");
  p.Roll = GetRad(n, "Roll");
  p.Alpha = GetDouble("Alpha", 0.0, n);
  p.Beta = GetDouble("Beta", 0.0, n);
  p.Gamma = GetDouble("Gamma", 0.0, n);
  p.Hfov = GetRad(n, "HFov");
  p.Src_Type = GetInt("Srctype", 0, n);
  p.Center_X = GetDouble("Center_P_X", 0.0, n);
  p.Center_Y = GetDouble("Center_P_Y", 0.0, n);
  p.Radius = GetDouble("Radius_P", 0.0, n);
  p.B_Use_Mask = GetBool("Busemask", false, n);
  p.Width = GetInt("Width", 0, n);
  p.Height = GetInt("Height", 0, n);
  p.Tilt = GetBool("Tilt", false, n);
  p.Trans = GetBool("Trans", false, n);
  p.Tilt_X = GetDouble("Tilt_X", 0.0, n);
  p.Tilt_Y = GetDouble("Tilt_Y", 0.0, n);
  p.Tilt_Z = GetDouble("Tilt_Z", 0.0, n);
  p.Tilt_Scale = GetDouble("Tilt_Scale", 0.0, n);
  p.Trans_X = GetDouble("Trans_X", 0.0, n);
  p.Trans_Y = GetDouble("Trans_Y", 0.0, n);
  p.Trans_Z = GetDouble("Trans_Z", 0.0, n);
  p.Shift_X = GetDouble("ShiftX", 0.0, n);
  p.Shift_Y = GetDouble("ShiftY", 0.0, n);
  p.Shear_X = GetDouble("ShearX", 0.0, n);
  p.Shear_Y = GetDouble("ShearY", 0.0, n);
  p.expos_correct = GetBool("expos_correct", false, n);
  p.expos_correct_valid = GetBool("expos_correct_valid", false, n);
  p.expos_use_exif = GetBool("expos_use_exif", false, n);
  p.expos_correct_avg_ref = GetBool("expos_correct_avg_ref", false, n);
  // The defaults differ from zero here: -1 for the reference index and 1 for the gains below, so a
  // file without these elements yields neither index 0 nor zero gains.
  p.expos_correct_ref_idx = GetInt("expos_correct_ref_idx", -1, n);
  p.gain_R = GetDouble("gain_R", 1.0, n);
  p.gain_G = GetDouble("gain_G", 1.0, n);
  p.gain_B = GetDouble("gain_B", 1.0, n);
}

void ReadPresetShift(const XmlNodePtr& n, ShiftParam& s) {
  // Walks the same table as AddShift. An element missing from the node sets its member to 0
  // instead of keeping the old value.
  for (const ShiftField& f : kShiftFields) {
    switch (f.kind) {
      case ShiftKind::kInt: s.*f.i = VQ::Xml::GetInt(f.name, 0, n); break;
      case ShiftKind::kDouble:
        s.*f.f = static_cast<float>(VQ::Xml::GetDouble(f.name, 0.0, n));
        break;
      // The conversion to degrees is done in double and narrowed to float last, so rounding to
      // float happens once on the way in.
      case ShiftKind::kRad: s.*f.f = static_cast<float>(GetRad(n, f.name)); break;
    }
  }
}

void ReadPresetCommon(const XmlNodePtr& n, CommParam& c) {
  c.sph_pano_hfov_left = VQ::Xml::GetDouble("sphere_pano_hfov_left", 0.0, n);
  c.sph_pano_hfov_right = VQ::Xml::GetDouble("sphere_pano_hfov_right", 0.0, n);
  c.sph_pano_vfov_top = VQ::Xml::GetDouble("sphere_pano_vfov_top", 0.0, n);
  c.sph_pano_vfov_bottom = VQ::Xml::GetDouble("sphere_pano_vfov_bottom", 0.0, n);
  c.sph_roi_hfov = VQ::Xml::GetDouble("sphere_roi_hfov", 0.0, n);
  c.bOriginal_opt = VQ::Xml::GetBool("bOriginal_opt", false, n);
  c.OptimizerSetting = VQ::Xml::GetInt("nadir_idx", 0, n);
}

wxString ProposePresetPath(const wxString& folder, int lens_type, int count) {
  const wxString word = LensTypeWord(lens_type);
  // Without this test an unknown lens type would lead to file names that begin with a blank.
  if (word.empty()) return wxString();
  const wxString base = wxString::Format("%s %d_", word, count);
  for (int k = 1;; ++k) {
    // For lens type 1 and count 4 the first try is "Drum 4_1.spf", then "Drum 4_2.spf". The word
    // is the untranslated one, so the names do not depend on the interface language.
    const wxString path = folder + "/" + base + wxString::Format("%d.", k) + kPresetExtension;
    // Exists is also true for a folder of that name, which is skipped too. Nothing is created
    // here, so the path stays a proposal until a preset is written to it.
    if (!wxFileName::Exists(path)) return path;
  }
}

}  // namespace velquin
