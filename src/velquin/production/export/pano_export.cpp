/*
 * Writes a panorama, or a region of one, and puts the result in place as the last step. The public
 * functions only settle the pixel type and the region; Export chooses the file to write, sends
 * TIFF names to WriteStripTiff with FillRows supplying the rows, and passes other formats to
 * VIGRA. What VIGRA wrote is then checked, and a BMP header is mended. Commit is reached only when
 * none of this has thrown.
 */
#include "velquin/production/export/pano_export.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include "platform/files.h"
#include "scubicsphere/image_blocks.h"
#include "velquin/production/export/finished_file.h"
#include "velquin/production/export/tiff_strips.h"

namespace velquin {

namespace {

using VQ::SCubicSphere::detail::ForEachTileRun;

// Rows y0 .. y0 + rows - 1 of `region` as interleaved samples, RGB then alpha.
template <class T>
void FillRows(const vigra::CachedFileImage<vigra::RGBValue<T>>& image,
              const vigra::CachedFileImage<T>* alpha, const vigra::Rect2D& region, int y0,
              int rows, void* buffer) {
  const int w = region.width(), x0 = region.left();
  const int spp = alpha ? 4 : 3;
  T* out = static_cast<T*>(buffer);
  for (int r = 0; r < rows; ++r) {
    // The row offset is computed in std::size_t, as the sample count of a large block can exceed
    // an int.
    T* row = out + std::size_t(r) * w * spp;
    const int y = region.top() + y0 + r;
    // A row arrives in runs. `at` counts from x0, not from the image's left edge, so it gives the
    // run's place in the output row directly.
    ForEachTileRun(image, y, x0, x0 + w, [&](const vigra::RGBValue<T>* p, int at, int n) {
      for (int i = 0; i < n; ++i) {
        T* o = row + std::size_t(at + i) * spp;
        o[0] = p[i][0];
        o[1] = p[i][1];
        o[2] = p[i][2];
      }
    });
    // Alpha is a separate image with runs of its own, so a second pass fills the fourth sample
    // that the colour pass left open: for pixel 2 that is row[11].
    if (alpha)
      ForEachTileRun(*alpha, y, x0, x0 + w, [&](const T* p, int at, int n) {
          for (int i = 0; i < n; ++i) row[std::size_t(at + i) * spp + 3] = p[i];
      });
  }
}

bool HasExtension(const std::string& path, const char* const* extensions) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The list ends with a null pointer, and its entries must be in lower case because only the
  // path's extension is lowered.
  for (const char* const* e = extensions; *e; ++e)
    if (ext == *e) return true;
  return false;
}

// VIGRA's BMP encoder records a file size 4 bytes short of what it writes, which readers
// report as a damaged file: the header of a whole file gets the real size.
void MendBmpFileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  char magic[2] = {0, 0};
  bool ok = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'B' && magic[1] == 'M' &&
            std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // The header field has 32 bits; a file too long for it keeps the value it had.
  if (ok && size > 0 && size <= 0xffffffffL) {
    // The low byte goes first: a size of 1078 (0x436) is written as 36 04 00 00.
    const unsigned char bytes[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                    static_cast<unsigned char>(size >> 16),
                                    static_cast<unsigned char>(size >> 24)};
    // Besides reaching the field at byte 2, the seek is what the C library requires between
    // reading and writing on one stream.
    ok = std::fseek(f, 2, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, f) == 4;
  }
  // fclose stands first so that it runs in every case. It also flushes the four bytes, so its
  // failure counts as a failed write.
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

template <class T>
void Export(const vigra::CachedFileImage<vigra::RGBValue<T>>& image,
            const vigra::CachedFileImage<T>* alpha, const vigra::Rect2D& region,
            const PanoExportSettings& s) {
  // A caller that gave its own pending temporary file puts it in place itself: the panorama
  // goes into that very file, so that what it flushes is what was written.
  std::unique_ptr<VQ::Platform::ReplacingFile> file;
  if (!VQ::Platform::ReplacingFile::IsPendingTemporary(s.path)) {
    file = std::make_unique<VQ::Platform::ReplacingFile>(
        s.path, 0666, VQ::Platform::ReplacingFile::TempName::kKeepExtension);
    if (!file->IsOpen())
      throw std::runtime_error("\nPrecondition violation!\nUnable to open file '" + s.path +
                               "'.\n" + std::strerror(errno));
  }
  // Data goes to `temp`, while s.path still decides the format and appears in the error messages.
  // The two are the same when the caller owns the temporary file.
  const std::string temp = file ? file->TempPath() : s.path;
  if (IsTiffPath(s.path)) {
    TiffLayout layout;
    layout.width = region.width();
    layout.height = region.height();
    layout.samples = alpha ? 4 : 3;
    layout.bits = 8 * sizeof(T);
    layout.compression = s.compression;
    layout.resolution = s.resolution;
    // The row source keeps no position of its own, so the retry can ask for the same rows again
    // from the top.
    const TiffRowSource rows = [&](int y0, int n, void* buffer) {
      FillRows(image, alpha, region, y0, n, buffer);
    };
    // Only a refused compression leads to another attempt; other errors, and any from the second
    // attempt, pass to the caller.
    try {
      WriteStripTiff(temp, layout, rows);
    } catch (const TiffCompressionRefused&) {
      // The single retry: the same file, uncompressed.
      layout.compression.clear();
      WriteStripTiff(temp, layout, rows);
    }
  } else {
    vigra::ImageExportInfo info(temp.c_str(), "w");
    info.setCompression(s.compression.c_str());
    info.setXResolution(s.resolution);
    info.setYResolution(s.resolution);
    info.setPixelType(sizeof(T) == 1 ? "UINT8" : "UINT16");
    // The alpha branch exports the whole image without looking at `region`. This holds because
    // ExportPanorama, which alone passes alpha, gives the full image as the region.
    if (alpha)
      vigra::exportImageAlpha(vigra::srcImageRange(image), vigra::srcImage(*alpha), info);
    else
      vigra::exportImage(vigra::srcImageRange(image, region), info);
    // The check comes before the mending: it compares the real length with the pixel layout and
    // does not read the size field, so an unmended BMP can pass, while a short one throws before
    // its header is touched.
    CheckFinishedFile(temp);
    static const char* const kBmp[] = {"bmp", nullptr};
    if (HasExtension(s.path, kBmp)) MendBmpFileSize(temp);
  }
  // `file` is null when the caller owns the temporary file; nothing is moved then.
  if (file && !file->Commit())
    throw std::runtime_error("cannot write " + s.path + ": " + std::strerror(errno));
}

}  // namespace

bool IsTiffPath(const std::string& path) {
  static const char* const kTiff[] = {"tif", "tiff", nullptr};
  return HasExtension(path, kTiff);
}

void ExportPanorama(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& image,
                    const vigra::CachedFileImage<vigra::UInt8>* alpha,
                    const PanoExportSettings& settings) {
  Export(image, alpha, vigra::Rect2D(image.size()), settings);
}

void ExportPanorama(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& image,
                    const vigra::CachedFileImage<vigra::UInt16>* alpha,
                    const PanoExportSettings& settings) {
  Export(image, alpha, vigra::Rect2D(image.size()), settings);
}

void ExportPanoramaRegion(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& image,
                          const vigra::Rect2D& region, const PanoExportSettings& settings) {
  vigra::srcImageRange(image, region);  // the range check, before any file exists
  // The pixel type is spelled out because the compiler cannot deduce it from a nullptr argument.
  Export<vigra::UInt8>(image, nullptr, region, settings);
}

void ExportPanoramaRegion(const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& image,
                          const vigra::Rect2D& region, const PanoExportSettings& settings) {
  vigra::srcImageRange(image, region);  // the range check, before any file exists
  Export<vigra::UInt16>(image, nullptr, region, settings);
}

}  // namespace velquin
