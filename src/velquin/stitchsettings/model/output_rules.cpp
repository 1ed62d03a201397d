/*
 * Free functions without shared mutable state convert and check the values of the output settings.
 * The preset functions read one band table and the TIFF functions build on TiffDepthEntries, so a
 * change to either table carries through. Typed names are checked inside ComposeOutputPath, which
 * CubeFacePaths calls for each face; an empty string is the refusal that callers have to test for.
 */
#include "velquin/stitchsettings/model/output_rules.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>

namespace velquin {
namespace {

// Two neighbouring numbers bound a preset, the lower excluded and the upper included, so bands
// neither overlap nor leave gaps. The -1 lets level 0 into preset 0; level 7 is above 6 and up to
// 8, hence preset 2.
const int kQualityBands[kQualityPresetCount + 1] = {-1, 4, 6, 8, 10};
const int kTiffDepths[] = {8, 16, 32};
const char* const kCubeFaceSuffixes[] = {"_front", "_right", "_back", "_left", "_top", "_bottom"};

// The digits after `prefix` as a number; false when there are none, anything else follows, or
// the number leaves no room for one more.
bool NumberAfterPrefix(const wxString& name, const wxString& prefix, int& number) {
  if (name.length() <= prefix.length() || !name.StartsWith(prefix)) return false;
  long long value = 0;
  for (std::size_t i = prefix.length(); i < name.length(); ++i) {
    const wxUniChar c = name[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c.GetValue() - '0');
    // Tested after each digit, so the next multiplication cannot overflow however long the name
    // is. INT_MAX itself is refused because NextFreeFileName adds one.
    if (value >= INT_MAX) return false;
  }
  number = static_cast<int>(value);
  return true;
}

}  // namespace

int QualityLevelOfJpeg(int jpeg_quality) {
  return std::clamp(jpeg_quality / 10, 0, kMaxQualityLevel);
}

int JpegOfQualityLevel(int level) { return level == 0 ? 10 : level * 10; }

int QualityPresetOfLevel(int level) {
  for (int preset = 0; preset < kQualityPresetCount; ++preset) {
    if (LevelInQualityPreset(level, preset)) return preset;
  }
  // Reached only for levels outside 0..10; a negative level therefore also lands in the last
  // preset.
  return kQualityPresetCount - 1;
}

bool LevelInQualityPreset(int level, int preset) {
  if (preset < 0 || preset >= kQualityPresetCount) return false;
  return level > kQualityBands[preset] && level <= kQualityBands[preset + 1];
}

int QualityPresetTop(int preset) {
  return kQualityBands[std::clamp(preset, 0, kQualityPresetCount - 1) + 1];
}

bool ParseQualityLevel(const wxString& text, int& level) {
  long value = 0;
  if (!text.ToLong(&value) || value < 0 || value > kMaxQualityLevel) return false;
  level = static_cast<int>(value);
  return true;
}

wxString NextFreeFileName(const wxString& folder, const wxString& prefix) {
  int largest = 0;
  if (!folder.empty() && wxDir::Exists(folder)) {
    // Silences wxWidgets' log messages while the folder is read; one that cannot be opened simply
    // leaves `largest` at 0.
    wxLogNull quiet;
    wxDir dir(folder);
    wxString entry;
    if (dir.IsOpened() && dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN)) {
      do {
        int number = 0;
        // With prefix "pano", "pano7.jpg" and a folder "pano7" both count as 7, while
        // "pano7_front.jpg" is ignored.
        if (NumberAfterPrefix(wxFileName(entry).GetName(), prefix, number)) {
          largest = std::max(largest, number);
        }
      } while (dir.GetNext(&entry));
    }
  }
  return prefix + wxString::Format("%d", largest + 1);
}

bool IsValidOutputName(const wxString& name) {
  // Trim edits in place, hence the copy; the name keeps its blanks.
  if (wxString(name).Trim(true).Trim(false).empty()) return false;
  if (name.StartsWith(".") || name.Contains("..")) return false;
  for (const wxUniChar c : name) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

wxString ComposeOutputPath(const wxString& folder, const wxString& name,
                           const wxString& extension) {
  if (folder.empty() || !IsValidOutputName(name)) return wxString();
  const wxFileName path(folder, name, extension);
  // Both sides are parsed by wxFileName, so a trailing separator in `folder` makes no difference.
  if (path.GetPath() != wxFileName::DirName(folder).GetPath()) return wxString();
  return path.GetFullPath();
}

std::vector<wxString> CubeFacePaths(const wxString& folder, const wxString& name,
                                    const wxString& extension) {
  std::vector<wxString> paths;
  for (const char* suffix : kCubeFaceSuffixes) {
    // A refused name still yields six entries, all empty.
    paths.push_back(ComposeOutputPath(folder, name + suffix, extension));
  }
  return paths;
}

wxString FolderOf(const wxString& path) { return wxFileName(path).GetPath(wxPATH_GET_VOLUME); }

std::vector<int> TiffDepthEntries(int given) {
  std::vector<int> depths;
  for (const int depth : kTiffDepths) {
    // The empty test admits 8 even when `given` is smaller, so the list always has the front()
    // that TiffDepthOfEntry needs. A depth of 16 gives {8, 16}, and TiffDepthSelection gives 1.
    if (depths.empty() || depth <= given) depths.push_back(depth);
  }
  return depths;
}

int TiffDepthSelection(int given) {
  return static_cast<int>(TiffDepthEntries(given).size()) - 1;
}

int TiffDepthOfEntry(int given, int entry) {
  const std::vector<int> depths = TiffDepthEntries(given);
  return entry >= 0 && entry < static_cast<int>(depths.size()) ? depths[entry] : depths.front();
}

wxString BitDepthLabel(int depth) { return wxString::Format(_("%dBits/Channel"), depth); }

}  // namespace velquin
