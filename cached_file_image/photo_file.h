#pragma once
// Photo files as the import reads them: which files are photos, what their headers say, and
// how large a photo may be before it is refused.
//
// A file is a photo when its extension names a supported format (JPEG ".jpg" ".jpeg" ".jpe",
// PNG ".png", TIFF ".tif" ".tiff", BMP ".bmp", any letter case) and its first bytes carry that
// format's signature. The header is read and checked before any pixel is allocated; the pixels
// are then decoded row by row by the format's own library (libjpeg, libpng, libtiff) or, for
// BMP, by a reader of this module, never by a decoder picked from the file's content.
//
// Threads: any thread; the limit setting is process-wide and atomic.
#include <cstdint>
#include <stdexcept>
#include <string>

enum class PhotoFormat { kJpeg, kPng, kTiff, kBmp };

// "JPEG", "PNG", "TIFF", "BMP".
const char* PhotoFormatName(PhotoFormat format);

struct PhotoHeader {
  PhotoFormat format = PhotoFormat::kJpeg;
  int width = 0;
  int height = 0;
  int bands = 0;          // colour bands plus alpha as the file holds them (1 grey, 3 RGB, 4 RGBA)
  int bitsPerSample = 8;  // 8 or 16; 32 only for a TIFF header, whose pixels are not imported
  // "UINT8", "UINT16" or "UINT32".
  const char* PixelType() const {
    return bitsPerSample > 16 ? "UINT32" : bitsPerSample > 8 ? "UINT16" : "UINT8";
  }
};

// A file that is not a photo the import can read, or one too large to import. what() names
// the file: "<file>: <reason>".
class PhotoImportError : public std::runtime_error {
 public:
  PhotoImportError(const std::string& file, const std::string& reason);
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

// The format the file's extension names; false for any other extension.
bool PhotoFormatFromExtension(const std::string& path, PhotoFormat& format);

// Checks that `path` (UTF-8) is a regular file whose extension names a supported format and
// whose first bytes carry its signature; the format. Throws PhotoImportError. For readers of a
// photo's metadata, which must not hand anything else to their library.
PhotoFormat CheckPhotoFile(const std::string& path);

// Opens the photo at `path` (UTF-8), checks extension, signature and header, and refuses a
// photo whose pixels would not fit under the import limit. Throws PhotoImportError.
PhotoHeader ReadPhotoHeader(const std::string& path);
PhotoHeader ReadPhotoHeader(const std::wstring& path);

// Bytes an import of the photo needs at `sampleBytes` per sample (1 or 2) for orientation
// `code`: the picture, plus the copies that turning it takes (one for codes 2 to 8, two for 5
// and 7).
std::uint64_t PhotoImportBytes(const PhotoHeader& header, int sampleBytes, int code);

// Throws PhotoImportError when PhotoImportBytes exceeds the limit.
void CheckPhotoImportSize(const std::string& file, const PhotoHeader& header, int sampleBytes,
                          int code);

// Throws PhotoImportError "<file>: greyscale photos are not supported" for a grey photo (one
// band, or two with alpha): the import reads colour photos only.
void CheckColourPhoto(const std::string& file, const PhotoHeader& header);

// The most bytes one photo import may take. 0 (the default) means automatic: what the memory
// status allows (the figure the render's memory planner works with) plus the free space of the
// cached images' swap folder.
void SetPhotoImportLimit(std::uint64_t bytes);
std::uint64_t PhotoImportLimitSetting();
// The limit in force now.
std::uint64_t PhotoImportLimit();
