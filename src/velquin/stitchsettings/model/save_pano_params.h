#pragma once
// The output settings of one save: the record the documents fill from the settings, hand to
// the output dialog and take back after "Save", and the five output formats in the order of
// the dialog's format box. Any thread (plain values).
#include <wx/string.h>

#include <cstdint>

struct SavePanoParams {
  wxString SourcePath;  // a source photo (stitch project) or the panorama file (panorama project)
  bool IsCubic = false;  // only a cube panorama may be split into cube faces
  int32_t Format = 0;    // index into the format table
  int32_t JpegCompression = 0;  // 10 to 100 in steps of 10 when written by the panel
  bool WithSimpleBlend = false;  // carried unchanged
  int32_t BitDepth = 0;          // bits per channel; 8 for every format but TIFF
  int32_t CompressType = 0;      // TIFF: 0 none, 1 deflate, 2 packbits
  bool ConvertToCube = false;    // six cube faces instead of one image
  double Resolution = 0;         // dots per inch
  wxString FileName;  // without folder and extension; the documents pass the prefix "pano_"
  wxString FilePath;  // output folder
  bool SamepathWithSrc = false;  // the output folder is the folder of SourcePath
  bool OpenOutfolder = false;    // open the output folder after saving
};

namespace velquin {

inline constexpr int kOutputFormatCount = 5;
inline constexpr int kJpegFormat = 0;
inline constexpr int kTiffFormat = 3;

struct OutputFormat {
  const char* entry;      // the format box's text, untranslated
  const char* extension;  // without the dot
};

// The format of a stored index; an index outside the table is taken as JPEG.
int ValidOutputFormat(int format);
const OutputFormat& OutputFormatAt(int format);

}  // namespace velquin
