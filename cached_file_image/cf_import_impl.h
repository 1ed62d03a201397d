#pragma once
// Bodies of the import and orientation; included only by cf_import_rgb8.cpp / _rgb16.cpp.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "cached_file_image/cf_import.h"
#include "cached_file_image/photo/photo_reader.h"

namespace cf_import_detail {
// The narrow form of a file path the importer opens (UTF-8, as every path of the system).
std::string NarrowPath(const std::wstring& path);
}  // namespace cf_import_detail

template <class Sample>
bool ApplyExifOrientation(vigra::CachedFileImage<vigra::RGBValue<Sample>>& image, int code) {
  typedef vigra::CachedFileImage<vigra::RGBValue<Sample>> Image;
  code = NormalizeOrientationCode(code);
  if (code == 1) return true;
  const int w = image.width(), h = image.height();
  const vigra::RGBValue<Sample> black(0, 0, 0);
  auto resizeTurned = [&] {
    if (image.width() != h || image.height() != w) image.Resize(h, w, black);
  };
  const Image copy(image);  // tile by tile, under the budget like everything else
  bool ok = false;
  switch (code) {
    case 2:
      ok = MirrorCopyRegion(vigra::srcImageRange(copy), vigra::destImageRange(image), true);
      break;
    case 3:
      ok = HalfTurnCopyRegion(vigra::srcImageRange(copy), vigra::destImageRange(image));
      break;
    case 4:
      ok = MirrorCopyRegion(vigra::srcImageRange(copy), vigra::destImageRange(image), false);
      break;
    case 5:
    case 7: {
      Image turned(h, w, black);
      ok = QuarterTurnCopyRegion(vigra::srcImageRange(copy), vigra::destImageRange(turned),
                                 code == 5);
      if (ok) {
        resizeTurned();
        ok = MirrorCopyRegion(vigra::srcImageRange(turned), vigra::destImageRange(image), true);
      }
      break;
    }
    case 6:
      resizeTurned();
      ok = QuarterTurnCopyRegion(vigra::srcImageRange(copy), vigra::destImageRange(image), false);
      break;
    case 8:
      resizeTurned();
      ok = QuarterTurnCopyRegion(vigra::srcImageRange(copy), vigra::destImageRange(image), true);
      break;
  }
  if (!ok) {
    image = copy;
    return false;
  }
  return true;
}

// Decoded spans into the target image; samples convert as VIGRA's import converts them
// (clamped, never rescaled). A span goes in runs that each stay inside one tile: a tile's row
// lies contiguous in its block, which stays in place while it is this thread's latest access.
template <class Sample>
class CachedImageSink : public vq_photo::PixelSink {
 public:
  explicit CachedImageSink(vigra::CachedFileImage<vigra::RGBValue<Sample>>& image)
      : image_(image), tileWidth_(1 << image.GetStore()->ShiftX()) {}
  void Put(int x, int y, int count, const std::uint16_t* rgb) override {
    while (count > 0) {
      const int run = std::min(count, tileWidth_ - (x & (tileWidth_ - 1)));
      vigra::RGBValue<Sample>* p = &image_.PixelRef(x, y);
      for (int i = 0; i < run; ++i, rgb += 3)
        p[i] = vigra::RGBValue<Sample>(Clamp(rgb[0]), Clamp(rgb[1]), Clamp(rgb[2]));
      x += run;
      count -= run;
    }
  }
  void Get(int x, int y, int count, std::uint16_t* rgb) override {
    while (count > 0) {
      const int run = std::min(count, tileWidth_ - (x & (tileWidth_ - 1)));
      const vigra::RGBValue<Sample>* p = &image_.PixelRef(x, y);
      for (int i = 0; i < run; ++i, rgb += 3) {
        rgb[0] = p[i].red();
        rgb[1] = p[i].green();
        rgb[2] = p[i].blue();
      }
      x += run;
      count -= run;
    }
  }

 private:
  static Sample Clamp(std::uint16_t v) {
    constexpr std::uint16_t most = std::numeric_limits<Sample>::max();
    return static_cast<Sample>(v > most ? most : v);
  }
  vigra::CachedFileImage<vigra::RGBValue<Sample>>& image_;
  const int tileWidth_;
};

template <class Sample>
void ImportCachedImage(const std::wstring& path, const int& code,
                       vigra::CachedFileImage<vigra::RGBValue<Sample>>& image) {
  const std::string name = cf_import_detail::NarrowPath(path);
  const std::unique_ptr<vq_photo::PhotoReader> reader = vq_photo::OpenPhotoReader(name);
  const PhotoHeader& info = reader->header();
  const int oriented = NormalizeOrientationCode(code);
  CheckPhotoImportSize(name, info, static_cast<int>(sizeof(Sample)), oriented);
  const int w = info.width, h = info.height;
  if (image.width() != w || image.height() != h)
    image.Resize(w, h, vigra::RGBValue<Sample>(0, 0, 0));
  // The alpha band of an RGBA file is dropped as it is read.
  CheckColourPhoto(name, info);
  if (info.bands != 3 && info.bands != 4) throw std::runtime_error("bands number error!");
  CachedImageSink<Sample> sink(image);
  try {
    reader->Decode(sink);
  } catch (const vq_photo::ReadError& e) {
    throw PhotoImportError(name, e.what());
  }
  if (!ApplyExifOrientation(image, oriented))
    throw std::runtime_error("rotate image content error!");
}
