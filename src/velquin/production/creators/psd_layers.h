#pragma once
// Layered PSD files of cached images: each channel is pulled row by row through its own
// cursor, so no layer is ever copied whole into memory. Shared by the creators.
#include <string>
#include <vector>

#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

namespace velquin {

struct PsdLayerSource {
  enum class Transparency { kNone, kFromAlpha, kOpaque };
  std::string name;
  const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>* image = nullptr;
  const vigra::CachedFileImage<vigra::UInt8>* alpha = nullptr;  // with kFromAlpha
  Transparency transparency = Transparency::kNone;
};

// Writes the layers (the first at the bottom, each at the top-left corner) on a canvas of
// width x height. The file is opened truncating; when it cannot be, `openFailure` is thrown
// (empty: the writer's failure below stands for it). A writer failure throws "PSD file has not
// been generated completely, try a smaller size or TIFF format".
void WritePsdLayers(const std::string& path, int width, int height,
                    const std::vector<PsdLayerSource>& layers, const std::string& openFailure);

}  // namespace velquin
