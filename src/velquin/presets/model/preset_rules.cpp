/*
 * Decides which preset files and names are acceptable and turns stored codes into lens types and
 * words. Reading a header goes from deciphering through parsing and the version to the lens type,
 * and each step can refuse the file. The path functions work on text, except SamePlace, which asks
 * the file system.
 */
#include "velquin/presets/model/preset_rules.h"

#include <wx/filename.h>
#include <wx/translation.h>

#include "platform/files.h"
#include "util/computeexpressions.h"
#include "xml/xmlnode.h"

namespace velquin {

namespace {

constexpr std::size_t kMaxFileNameBytes = 255;

}  // namespace

int PresetVersionOf(const wxString& text) {
  double value = 0;
  // ToCDouble expects a decimal point in any locale and fails on trailing text, so "7.00" gives 7,
  // while "7.1" and "7x" give 0.
  if (text.empty() || !text.ToCDouble(&value)) return 0;
  if (value == 6.0) return 6;
  if (value == 7.0) return 7;
  return 0;
}

int PresetLensType(int version, int code) {
  // Version 7 stores the lens type itself, so a valid code passes through; version 6 codes need
  // the table below, where 20 becomes 1.
  if (version == 7) return code >= 0 && code <= 3 ? code : -1;
  if (version != 6) return -1;
  switch (code) {
    case 10:
    case 120: return 0;
    case 20: return 1;
    case 30: return 2;
    case 100: return 3;
    default: return -1;
  }
}

wxString LensTypeWord(int type) {
  switch (type) {
    // wxTRANSLATE only marks the word for the catalogue; the English text is returned, and a
    // caller that shows it has to translate it.
    case 0: return wxTRANSLATE("Circular");
    case 1: return wxTRANSLATE("Drum");
    case 2: return wxTRANSLATE("FullFrame");
    case 3: return wxTRANSLATE("Normal");
    default: return wxString();
  }
}

bool ReadStitchingParameterHeader(const wxString& path, wxString& name, wxString& type,
                                  wxString& author, wxString& date, const std::string& key) {
  wxString text;
  if (!VQ::Util::DecryptFileToString(path, &text, key)) return false;
  const VQ::Xml::XmlNodePtr root = VQ::Xml::NewElement();
  if (!VQ::Xml::ParseString(root, text)) return false;
  const int version =
      PresetVersionOf(VQ::Xml::GetString("version", root).Strip(wxString::both));
  if (version == 0) return false;
  int lens = VQ::Xml::GetInt("Type", 0, root);
  // A version 7 type outside 0..3 is not refused here: it gives an empty lens word and the header
  // still counts as read.
  if (version == 6) {
    lens = PresetLensType(version, lens);
    if (lens < 0) return false;
  }
  date = VQ::Xml::GetString("Date", root);
  author = VQ::Xml::GetString("Creator", root);
  type = LensTypeWord(lens);
  name = wxFileName(path).GetName();
  return true;
}

bool IsRefusedPresetChar(wxUniChar c) {
  // Stricter than CheckPresetName, which accepts names such as "a.b" or "a*b".
  static const wxString kRefused = "*?\\/:\"<>|.";
  return kRefused.Find(c) != wxNOT_FOUND;
}

PresetNameCheck CheckPresetName(const wxString& name) {
  // Trimming serves this test alone; the later checks and the byte count take the name with its
  // blanks.
  if (wxString(name).Strip(wxString::both).empty()) return PresetNameCheck::kEmpty;
  if (name.Find('/') != wxNOT_FOUND || name.Find('\\') != wxNOT_FOUND ||
      name.Find("..") != wxNOT_FOUND || name.StartsWith(".")) {
    return PresetNameCheck::kInvalid;
  }
  for (const wxUniChar c : name) {
    if (c.GetValue() < 0x20 || c.GetValue() == 0x7f) return PresetNameCheck::kInvalid;
  }
  // The limit counts UTF-8 bytes, not characters. The dot and "spf" take 4, which leaves 251 for
  // the name.
  const std::size_t bytes = name.utf8_string().size() + 1 + sizeof(kPresetExtension) - 1;
  if (bytes > kMaxFileNameBytes) return PresetNameCheck::kInvalid;
  return PresetNameCheck::kOk;
}

wxString PresetFilePath(const wxString& folder, const wxString& name, const wxString& extension) {
  if (name.empty() || folder.empty()) return wxString();
  // Parsed from the whole text, so that a separator in the name counts as one.
  wxFileName parsed(folder + wxFILE_SEP_PATH + name + "." + extension);
  parsed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  // DirName takes the last component as a folder; parsed as a file, it would be missing from
  // GetPath.
  wxFileName dir = wxFileName::DirName(folder);
  dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  const wxFileName file(folder, name, extension);
  // Both tests are needed. In folder "/p" the name "../p/x" normalizes back to "/p" and passes the
  // first, but "x.spf" differs from "../p/x.spf" in the second.
  if (parsed.GetPath() != dir.GetPath() || parsed.GetFullName() != file.GetFullName()) {
    return wxString();
  }
  return file.GetFullPath();
}

wxString PresetFolderOf(const wxString& path) { return wxFileName(path).GetPath(); }

bool SamePlace(const wxString& a, const wxString& b) {
  if (a.empty() || b.empty()) return false;
  const std::string ca = VQ::Platform::CanonicalPath(a.utf8_string());
  const std::string cb = VQ::Platform::CanonicalPath(b.utf8_string());
  // Without the test for empty, two paths that both resolve to nothing would count as the same
  // place.
  return !ca.empty() && ca == cb;
}

int FindPresetRow(const std::vector<wxString>& names, const wxString& name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace velquin
