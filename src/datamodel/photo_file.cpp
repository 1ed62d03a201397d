/*
 * Reads Exif entries and pixels from photo files. For pixels, the header is read first to choose
 * the sample type, then the photo is imported into a cached image of that type and copied into a
 * wxImage through a vigra view of its buffer. Errors on the pixel path reach the caller, while
 * ReadPhotoExif turns every exception into an empty list.
 */
#include "datamodel/photo_file.h"

#include <stdexcept>

#include <exiv2/exiv2.hpp>
#include <vigra/basicimageview.hxx>
#include <vigra/copyimage.hxx>
#include <vigra/transformimage.hxx>
#include <wx/string.h>

#include "cached_file_image/cf_import.h"

namespace {

std::wstring WidePath(const std::string& utf8) {
  return wxString::FromUTF8(utf8.c_str()).ToStdWstring();
}

using View8 = vigra::BasicImageView<vigra::RGBValue<vigra::UInt8>>;

// The view borrows the picture's buffer, so the wxImage must outlive it. The cast relies on
// RGBValue<UInt8> being three packed bytes in wxImage's own order.
View8 ViewOf(wxImage& image) {
  return View8(reinterpret_cast<vigra::RGBValue<vigra::UInt8>*>(image.GetData()), image.GetWidth(),
               image.GetHeight());
}

// Truncates rather than rounds: 65535 becomes 255, 511 becomes 1 and 255 becomes 0.
struct HighByte {
  vigra::RGBValue<vigra::UInt8> operator()(const vigra::RGBValue<vigra::UInt16>& v) const {
    return vigra::RGBValue<vigra::UInt8>(static_cast<vigra::UInt8>(v.red() >> 8),
                                         static_cast<vigra::UInt8>(v.green() >> 8),
                                         static_cast<vigra::UInt8>(v.blue() >> 8));
  }
};

}  // namespace

ExifList ReadPhotoExif(const std::string& path) {
  try {
    // The metadata library picks its reader from the content: hand it photos only.
    CheckPhotoFile(path);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    if (!image.get()) return {};
    // Opening the file does not fill exifData; readMetadata must come first.
    image->readMetadata();
    return ExifList(image->exifData());
  } catch (...) {
    // Missing or unreadable metadata is an empty list, never an error.
    return {};
  }
}

template <class Sample>
void ImportPhoto(const std::string& path, int orientation,
                 vigra::CachedFileImage<vigra::RGBValue<Sample>>& image) {
  ImportCachedImage<Sample>(WidePath(path), orientation, image);
}

// The template body is visible only in this source file, so another sample type needs an
// instantiation here and an extern declaration in the header.
template void ImportPhoto<vigra::UInt8>(const std::string&, int,
                                        vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>&);
template void ImportPhoto<vigra::UInt16>(const std::string&, int,
                                         vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>&);

wxImage ReadPhotoRGB8(const std::string& path) {
  const PhotoHeader header = ReadPhotoHeader(path);
  if (header.bitsPerSample == 8) {
    vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>> cached;
    // Code 1 keeps the pixels as stored, so any turn is left to the caller.
    ImportPhoto<vigra::UInt8>(path, 1, cached);
    wxImage out(cached.width(), cached.height(), false);
    View8 view = ViewOf(out);
    vigra::copyImage(vigra::srcImageRange(cached), vigra::destImage(view));
    return out;
  }
  if (header.bitsPerSample == 16) {
    vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>> cached;
    ImportPhoto<vigra::UInt16>(path, 1, cached);
    wxImage out(cached.width(), cached.height(), false);
    View8 view = ViewOf(out);
    vigra::transformImage(vigra::srcImageRange(cached), vigra::destImage(view), HighByte());
    return out;
  }
  // Only 8 and 16 bits have an import branch; every other depth ends here.
  throw std::runtime_error("the pixels of a photo with " + std::string(header.PixelType()) +
                           " samples cannot be read: " + path);
}
