#pragma once
// What the layout-conversion dialog does before a run, without any window: the input checks
// (first failure wins), the run's output folder, and the cutting of the source list into
// conversion groups. The program convert_layout runs the same steps.
//
// Threads: any one thread.
#include <functional>
#include <vector>

#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "velquin/standardization/standardization_job.h"

namespace velquin {

// A failed input check: a code and the translated message that is shown.
class StConv_Constraints {
 public:
  StConv_Constraints(int code, const wxString& message) : code_(code), message_(message) {}
  StConv_Constraints(const StConv_Constraints&) = default;
  int GetCode() const { return code_; }
  wxString GetMessage() const { return message_; }

 private:
  int code_;
  wxString message_;
};

// Width and height from the file's header; 1 x 1 when it cannot be read.
wxSize ReadImageSize(const wxString& path);

using ImageSizeReader = std::function<wxSize(const wxString&)>;

// Throws the first failing check: no sources (0), the type's size rules in list order (2, 3,
// 4, 5, 6, -1), an empty destination (1).
void CheckInputs(int type, const std::vector<wxString>& sources, const wxString& destination,
                 const ImageSizeReader& size_of = ReadImageSize);

// "_stconv" + `now` as %Y%m%d%H%M%S + "/", created (with missing parents, default modes under
// the umask) inside `destination` by this call alone: when that folder exists already (a run
// started in the same second), "_2", "_3" ... follow the time. Throws code 7 when no folder
// can be made.
wxString MakeOutputFolder(const wxString& destination, const wxDateTime& now);

// Bits per sample of an unsigned 8, 16 or 32-bit picture file; 0 for any other or none.
int ReadBitsPerSample(const wxString& path);
using BitsReader = std::function<int(const wxString&)>;

// Throws code 8, naming the file, when the output format (an index into kOutputFormats) is
// PNG and a source has 32 bits per sample, which PNG files cannot hold.
void CheckOutputFormat(int format, const std::vector<wxString>& sources,
                       const BitsReader& bits_of = ReadBitsPerSample);

// The output extensions of the format box: "auto" (the source's own), "jpg", "bmp", "png",
// "tif".
extern const char* const kOutputFormats[5];

// One group per task. Two sources of one base name get distinct outputs: the later ones a
// "_2", "_3", ... suffix.
std::vector<ConversionGroup> BuildConversionGroups(int type, const std::vector<wxString>& sources,
                                                   int format, const wxString& destination,
                                                   const wxString& folder_name,
                                                   const wxString& temp_dir);

// The folder with one trailing "/".
wxString WithTrailingSlash(const wxString& folder);

}  // namespace velquin
