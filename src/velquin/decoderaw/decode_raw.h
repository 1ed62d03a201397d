#pragma once
// Decoding one camera RAW photo to a 16-bit RGB TIFF, and the folder the decoded files go to.
// Any thread: every decoding uses its own decoder object.
#include <string>

#include <wx/string.h>

namespace velquin {

// True when the path's extension is one of NEF, CRW, CR2, ARW, ORF, DNG in any letter case.
bool IsRawFile(const wxString& path);

// Decodes `input` into the TIFF `output` with the fixed options (camera white balance, 16 bits
// per sample, no automatic brightening, gamma 2.222 with toe slope 4.5, brightness 1.0). 0 when
// the file was written; non-zero when opening or decoding the input or writing the output
// failed (also for an empty path).
int DecodeRawFile(const std::string& input, const std::string& output);

// Extends `folder` by a new sub-folder `prefix` + "_" + the local time "%Y%m%d%H%M%S" + "_" +
// one more than the largest number after the last underscore among the folder's entries that
// begin with `prefix` (no number when the folder cannot be listed), ending with "/", and
// creates it (mode 0755 under the umask). False when it cannot be created; `folder` is
// extended all the same.
bool MakeRawSubfolder(wxString& folder, const wxString& prefix);

// The folder prefix of the decoded files.
inline constexpr const char kRawSubfolderPrefix[] = "RawTypeInterArchive";

// The decoded file of input `index`: output folder (ending with "/") + the input's file name
// with extension + the index in decimal + ".tiff".
wxString RawOutputPath(const wxString& output_folder, const wxString& input, size_t index);

}  // namespace velquin
