#pragma once
// The rules of the output settings apart from their windows: JPEG quality levels and their
// preset bands, the next free output name in a folder, the check of a typed output name, the
// composed output and cube-face paths, and the bit depths the TIFF options offer.
// Any thread; the name and path helpers read the file system.
#include <wx/string.h>

#include <vector>

namespace velquin {

// ---- Quality: a level 0 to 10 (the JPEG quality divided by 10) ----
inline constexpr int kMaxQualityLevel = 10;
// The preset entries "Low", "Medium", "High", "Maximum"; entry i covers the levels above
// band i up to band i + 1 of {-1, 4, 6, 8, 10}.
inline constexpr int kQualityPresetCount = 4;

// A stored JPEG quality as a level: divided by 10, the remainder dropped, kept within 0..10.
int QualityLevelOfJpeg(int jpeg_quality);
// The JPEG quality saved for a level: level x 10, a level of 0 giving 10.
int JpegOfQualityLevel(int level);
int QualityPresetOfLevel(int level);
bool LevelInQualityPreset(int level, int preset);
// The top level of a preset's band (4, 6, 8 or 10).
int QualityPresetTop(int preset);
// The whole text as a level within 0..10; false (and `level` untouched) otherwise.
bool ParseQualityLevel(const wxString& text, int& level);

// ---- Output names ----
// `prefix` followed by one more than the largest N of the folder's entries (files, folders
// and hidden entries) whose name without extension is `prefix` followed by decimal digits N
// only; prefix + "1" for an empty or missing folder.
wxString NextFreeFileName(const wxString& folder, const wxString& prefix);
// A typed output name may become a file of the chosen folder only: refused when blank, when
// it begins with ".", or holds a path separator ("/" or "\"), ".." or a control character.
bool IsValidOutputName(const wxString& name);
// folder/name.extension, or "" when the name is refused, the folder is empty, or the composed
// path would not lie in the folder.
wxString ComposeOutputPath(const wxString& folder, const wxString& name,
                           const wxString& extension);
// The six cube-face files of an output, in the order the save writes and the check tests
// them: the name followed by "_front", "_right", "_back", "_left", "_top", "_bottom".
std::vector<wxString> CubeFacePaths(const wxString& folder, const wxString& name,
                                    const wxString& extension);
// The folder part of a path, with the volume where the platform has one.
wxString FolderOf(const wxString& path);

// ---- TIFF bit depths ----
// The depths offered for a given depth: 8, then 16 and 32 as far as they do not exceed it.
std::vector<int> TiffDepthEntries(int given);
// The entry preselected for a given depth: the largest offered depth not above it.
int TiffDepthSelection(int given);
// The depth of an entry (8 for an entry outside the list).
int TiffDepthOfEntry(int given, int entry);
// The translated "%dBits/Channel" for a depth (the bit-depth link's label).
wxString BitDepthLabel(int depth);

}  // namespace velquin
