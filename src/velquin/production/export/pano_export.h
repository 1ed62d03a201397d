#pragma once
// How production writes a panorama file: under a temporary name in the target's folder (the
// extension kept, so the format follows it) that replaces the target only when the whole file
// is written; on any failure the target keeps what it held and the temporary file goes. A path
// that is already the pending temporary file of a replacing file of this process is written
// in place: its owner puts it where it belongs. A BMP, PNG or JPEG the image library left
// incomplete (a full disk) fails with IncompleteFileError (finished_file.h).
//
// TIFF files go through the strip writer that compresses side by side (tiff_strips.h); when
// it refuses the requested compression the file is written once more with an empty
// compression, that is uncompressed. Other formats go through VIGRA's image export with the
// compression text as it stands (JPEG: the quality). The resolution is written in both
// directions.
//
// Failures are std::runtime_error. A target that cannot be created gives the image library's
// own text for it, "\nPrecondition violation!\nUnable to open file '<path>'.", which the stitch
// job turns into its message for an unwritable drive; formats refusing the band count give
// VIGRA's "file format does not support requested number of bands".
//
// Threads: the calling thread (OpenMP workers inside the TIFF writer).
#include <string>

#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

namespace velquin {

struct PanoExportSettings {
  std::string path;         // UTF-8
  std::string compression;  // "NONE", "LZW", "DEFLATE", "PACKBITS", a JPEG quality, ...
  float resolution = 0;     // pixels per inch
};

// Three bands, or four with `alpha` (same size as the image; may be null).
void ExportPanorama(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& image,
                    const vigra::CachedFileImage<vigra::UInt8>* alpha,
                    const PanoExportSettings& settings);
void ExportPanorama(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& image,
                    const vigra::CachedFileImage<vigra::UInt16>* alpha,
                    const PanoExportSettings& settings);

// Three bands of `region` of the image (a face of a cube strip); a region outside the image
// throws vigra::PreconditionViolation "srcImageRange(): ROI rectangle outside image.".
void ExportPanoramaRegion(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& image,
                          const vigra::Rect2D& region, const PanoExportSettings& settings);
void ExportPanoramaRegion(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& image,
                          const vigra::Rect2D& region, const PanoExportSettings& settings);
// True when `path` names a TIFF file by its extension.
bool IsTiffPath(const std::string& path);

}  // namespace velquin
