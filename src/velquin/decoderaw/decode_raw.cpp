/*
 * Decodes camera RAW photos through LibRaw and chooses names for the results. A caller first
 * extends its folder with MakeRawSubfolder, then builds each file name with RawOutputPath and
 * passes it to DecodeRawFile. The functions share no state, so what one call returns must be
 * handed to the next.
 */
#include "velquin/decoderaw/decode_raw.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

#include <libraw/libraw.h>
#include <wx/datetime.h>
#include <wx/filename.h>

namespace velquin {
namespace {

// The number after the entry's last underscore; false for no number, other characters or one
// too large for 32 bits.
bool NumberAfterLastUnderscore(const std::string& name, int64_t& number) {
  const size_t underscore = name.rfind('_');
  if (underscore == std::string::npos || underscore + 1 >= name.size()) return false;
  size_t i = underscore + 1;
  bool negative = false;
  if (name[i] == '+' || name[i] == '-') {
    negative = name[i] == '-';
    ++i;
  }
  if (i >= name.size()) return false;
  int64_t value = 0;
  for (; i < name.size(); ++i) {
    const char c = name[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Stops long digit runs before the 64-bit value can overflow. The limit is one above INT32_MAX
    // so that -2147483648 still gets through; the test after the loop refuses the positive
    // 2147483648.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  number = value;
  return true;
}

}  // namespace

bool IsRawFile(const wxString& path) {
  static const char* const kExtensions[] = {"NEF", "CRW", "CR2", "ARW", "ORF", "DNG"};
  // GetExt returns the extension without its dot, which is why the list has none.
  const wxString ext = wxFileName(path).GetExt();
  for (const char* raw : kExtensions) {
    if (ext.IsSameAs(raw, false)) return true;
  }
  return false;
}

int DecodeRawFile(const std::string& input, const std::string& output) {
  if (input.empty() || output.empty()) return LIBRAW_IO_ERROR;
  // The decoder object is large; one per call keeps concurrent decodings apart.
  auto raw = std::make_unique<LibRaw>();
  libraw_output_params_t& p = raw->imgdata.params;
  p.output_tiff = 1;
  p.use_camera_wb = 1;
  p.output_bps = 16;
  p.no_auto_bright = 1;
  // The first value is the inverse of the gamma, about 0.45, and the second the slope of the
  // linear part near black.
  p.gamm[0] = 1.0 / 2.222;
  p.gamm[1] = 4.5;
  p.bright = 1.0f;
  // LibRaw needs these steps in this order. Each runs only if the one before succeeded, so the
  // returned status is that of the first failure.
  int status = raw->open_file(input.c_str());
  if (status == LIBRAW_SUCCESS) status = raw->unpack();
  if (status == LIBRAW_SUCCESS) status = raw->dcraw_process();
  if (status == LIBRAW_SUCCESS) status = raw->dcraw_ppm_tiff_writer(output.c_str());
  return status;
}

bool MakeRawSubfolder(wxString& folder, const wxString& prefix) {
  if (!folder.EndsWith("/")) folder += "/";
  wxString suffix;
  const std::string prefix_utf8 = prefix.utf8_string();
  if (DIR* dir = ::opendir(folder.fn_str())) {
    // Starting from 0 makes the first suffix _1 and lets negative numbers never win. Beside an
    // entry ending in _7 the new folder gets _8. An entry that ends in its 14-digit time stamp is
    // not counted, because that number exceeds 32 bits.
    int64_t largest = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.compare(0, prefix_utf8.size(), prefix_utf8) != 0) continue;
      int64_t number = 0;
      if (NumberAfterLastUnderscore(name, number) && number > largest) largest = number;
    }
    ::closedir(dir);
    suffix = wxString::Format("_%lld", static_cast<long long>(largest + 1));
  }
  folder += prefix + "_" + wxDateTime::Now().Format("%Y%m%d%H%M%S") + suffix + "/";
  // The system calls get the path without the closing slash, while folder keeps it for
  // RawOutputPath.
  const wxString target = folder.substr(0, folder.size() - 1);
  // mkdir creates one level only, so the parent folder must already exist.
  if (::mkdir(target.fn_str(), 0755) == 0) return true;
  struct stat st {};
  // A directory that already exists under this name counts as success, a plain file does not.
  // errno is tested before stat can change it.
  return errno == EEXIST && ::stat(target.fn_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The index keeps inputs of the same name from different folders apart: a.NEF as input 0 becomes
// a.NEF0.tiff, and as input 3 a.NEF3.tiff.
wxString RawOutputPath(const wxString& output_folder, const wxString& input, size_t index) {
  return output_folder + wxFileName(input).GetFullName() +
         wxString::Format("%zu.tiff", index);
}

}  // namespace velquin
