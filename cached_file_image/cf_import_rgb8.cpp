/*
 * Instantiates import and orientation turning for 8-bit RGB images, and defines the non-template
 * conversion of wide paths to UTF-8.
 */
#include "cached_file_image/cf_import_impl.h"

#include <wx/string.h>

namespace cf_import_detail {
std::string NarrowPath(const std::wstring& path) {
  const wxString wide(path);
  const wxScopedCharBuffer utf8 = wide.utf8_str();  // may point into `wide`
  // The returned string owns its bytes, copied before `utf8` and `wide` are destroyed.
  return std::string(utf8.data(), utf8.length());
}
}  // namespace cf_import_detail

template void ImportCachedImage<unsigned char>(
    const std::wstring&, const int&, vigra::CachedFileImage<vigra::RGBValue<unsigned char>>&);
template bool ApplyExifOrientation<unsigned char>(
    vigra::CachedFileImage<vigra::RGBValue<unsigned char>>&, int);
