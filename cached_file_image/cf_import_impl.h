#pragma once
// Bodies of the import and orientation; included only by cf_import_rgb8.cpp / _rgb16.cpp.
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include <stdexcept>
#include <string>

#include "cached_file_image/cf_import.h"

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

template <class Sample>
void ImportCachedImage(const std::wstring& path, const int& code,
                       vigra::CachedFileImage<vigra::RGBValue<Sample>>& image) {
  const std::string name = cf_import_detail::NarrowPath(path);
  const vigra::ImageImportInfo info(name.c_str(), 0);
  const int w = info.width(), h = info.height();
  if (image.width() != w || image.height() != h)
    image.Resize(w, h, vigra::RGBValue<Sample>(0, 0, 0));
  switch (info.numBands()) {
    case 3:
      vigra::importImage(info, vigra::destImage(image));
      break;
    case 4: {
      // The alpha band has to go somewhere while the colour bands are read; it is dropped.
      vigra::CachedFileImage<Sample> alpha(w, h, Sample(0));
      vigra::importImageAlpha(info, vigra::destImage(image), vigra::destImage(alpha));
      break;
    }
    default:
      throw std::runtime_error("bands number error!");
  }
  if (!ApplyExifOrientation(image, NormalizeOrientationCode(code)))
    throw std::runtime_error("rotate image content error!");
}
