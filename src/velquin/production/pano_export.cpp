/*
 * Writes a finished panorama, with or without its alpha, to an image file. The two public
 * overloads lead to one template, which writes to a temporary path and commits it to the requested
 * one as its last step. TIFF paths go through the strip writer, which pulls interleaved rows from
 * the tiled images on demand; other paths go through vigra's exporter.
 */
#include "velquin/production/pano_export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include "platform/files.h"
#include "scubicsphere/image_blocks.h"
#include "velquin/production/tiff_strips.h"

namespace velquin {

namespace {

using VQ::SCubicSphere::detail::ForEachTileRun;

// Rows y0 .. y0 + rows - 1 as interleaved samples, RGB then alpha.
template <class T>
void FillRows(const vigra::CachedFileImage<vigra::RGBValue<T>>& image,
              const vigra::CachedFileImage<T>* alpha, int y0, int rows, void* buffer) {
  const int w = image.width();
  const int spp = alpha ? 4 : 3;
  T* out = static_cast<T*>(buffer);
  for (int r = 0; r < rows; ++r) {
    // The cast comes first so that the product is not computed in int, which a large strip could
    // overflow.
    T* row = out + std::size_t(r) * w * spp;
    const int y = y0 + r;
    // A row may arrive in several runs, one per tile crossed; `at` is the run's first column, so
    // pixel p[i] belongs at column at + i.
    ForEachTileRun(image, y, 0, w, [&](const vigra::RGBValue<T>* p, int at, int n) {
      for (int i = 0; i < n; ++i) {
        T* o = row + std::size_t(at + i) * spp;
        o[0] = p[i][0];
        o[1] = p[i][1];
        o[2] = p[i][2];
      }
    });
    // Alpha is a separate tiled image, so it needs its own walk, filling the fourth sample that
    // the colour pass left unset.
    if (alpha)
      ForEachTileRun(*alpha, y, 0, w, [&](const T* p, int at, int n) {
        for (int i = 0; i < n; ++i) row[std::size_t(at + i) * spp + 3] = p[i];
      });
  }
}

template <class T>
void Export(const vigra::CachedFileImage<vigra::RGBValue<T>>& image,
            const vigra::CachedFileImage<T>* alpha, const PanoExportSettings& s) {
  // The temporary name keeps the extension because vigra picks the file format from it when no
  // type is set.
  VQ::Platform::ReplacingFile file(s.path, 0666,
                                   VQ::Platform::ReplacingFile::TempName::kKeepExtension);
  if (!file.IsOpen())
    throw std::runtime_error("\nPrecondition violation!\nUnable to open file '" + s.path + "'.\n" +
                             std::strerror(errno));
  const std::string temp = file.TempPath();
  if (IsTiffPath(s.path)) {
    TiffLayout layout;
    layout.width = image.width();
    layout.height = image.height();
    layout.samples = alpha ? 4 : 3;
    layout.bits = 8 * sizeof(T);
    layout.compression = s.compression;
    layout.resolution = s.resolution;
    const TiffRowSource rows = [&](int y0, int n, void* buffer) {
      FillRows(image, alpha, y0, n, buffer);
    };
    try {
      WriteStripTiff(temp, layout, rows);
    } catch (const TiffCompressionRefused&) {
      // The single retry: the same file, uncompressed.
      layout.compression.clear();
      // Starting over is possible because the row source keeps no position: it rebuilds any rows
      // from y0. A second refusal leaves this function as an exception, before the commit.
      WriteStripTiff(temp, layout, rows);
    }
  } else {
    vigra::ImageExportInfo info(temp.c_str(), "w");
    info.setCompression(s.compression.c_str());
    info.setXResolution(s.resolution);
    info.setYResolution(s.resolution);
    info.setPixelType(sizeof(T) == 1 ? "UINT8" : "UINT16");
    if (alpha)
      vigra::exportImageAlpha(vigra::srcImageRange(image), vigra::srcImage(*alpha), info);
    else
      vigra::exportImage(vigra::srcImageRange(image), info);
  }
  // Reached only when a writer returned normally, so an exception above never commits a partial
  // file.
  if (!file.Commit())
    throw std::runtime_error("cannot write " + s.path + ": " + std::strerror(errno));
}

}  // namespace

bool IsTiffPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "/a.tif/pano" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  // Taking unsigned char matters because tolower is undefined for negative values, which UTF-8
  // bytes can be as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "tif" || ext == "tiff";
}

void ExportPanorama(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& image,
                    const vigra::CachedFileImage<vigra::UInt8>* alpha,
                    const PanoExportSettings& settings) {
  Export(image, alpha, settings);
}

void ExportPanorama(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& image,
                    const vigra::CachedFileImage<vigra::UInt16>* alpha,
                    const PanoExportSettings& settings) {
  Export(image, alpha, settings);
}

}  // namespace velquin
