#pragma once
// The crop view's mask-file rules apart from its windows: the PNG-only name rule of the export
// and the checks an imported mask file passes before anything is written: it must be a PNG
// that the reader accepts, carry an alpha channel and have the photo's shown size.
// Any thread.
#include <string>

#include <wx/string.h>

namespace velquin {

// The extension of the file name (the last path component) from its last "." on; "" without
// one.
wxString FileNameExtension(const wxString& path);
// True when that extension is ".png" in any letter case.
bool HasPngExtension(const wxString& path);
// The path less that extension (unchanged without one).
wxString WithoutExtension(const wxString& path);

enum class MaskFileVerdict {
  kFits,        // a PNG with alpha of the expected size
  kUnreadable,  // missing, not a PNG, or a header the reader refuses
  kNoAlpha,     // a PNG without an alpha channel
  kWrongSize,   // a PNG with alpha of another size
};

struct MaskFileCheck {
  MaskFileVerdict verdict = MaskFileVerdict::kUnreadable;
  int width = 0, height = 0;  // from the header, when it was read
  std::string reason;         // kUnreadable: the reader's words
};

// Reads the header of the file at `path` (UTF-8) and judges it against the shown size of the
// photo, `width` x `height`. Size is judged before alpha, so a file of the wrong size is
// refused for its size whatever it holds.
MaskFileCheck CheckMaskFile(const std::string& path, int width, int height);

}  // namespace velquin
