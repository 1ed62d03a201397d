/*
 * Decodes a picture row by row and hands each row to a callback as RGB pixels. ReadPanoRows checks
 * the sample type and band count, then tries OpenPlainTiff: an open handle goes to ReadTiffRows, a
 * null one means ReadDecoderRows does the work. Both loops refill one pixel buffer, so the pointer
 * passed to the callback holds row y just until the callback returns. An exception from the
 * callback or a reader ends the loop and passes through to the caller.
 */
#include "velquin/loadpanojob/pano_rows.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include <wx/translation.h>

#include <vigra/codec.hxx>

namespace velquin {
namespace {

// The general template has no body, so a sample type without a name below does not build instead
// of reading rows with the wrong width.
template <class T>
const char* PixelTypeOf();
template <>
const char* PixelTypeOf<unsigned char>() { return "UINT8"; }
template <>
const char* PixelTypeOf<unsigned short>() { return "UINT16"; }
template <>
const char* PixelTypeOf<unsigned int>() { return "UINT32"; }

// libtiff's first error text; its warnings (unknown tags and the like) are not the import's.
int KeepError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* message = static_cast<std::string*>(user);
  // Later messages are often consequences of the first one, so the first is kept.
  if (message->empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    *message = text;
  }
  // Nonzero marks the message as handled; with 0 libtiff would go on to the process-wide handler
  // as well.
  return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// The file opened unmapped when it is a TIFF this reader takes (see the header); null for any
// other file, which the image library then reads.
std::unique_ptr<TIFF, TiffCloser> OpenPlainTiff(const std::string& path,
                                                const vigra::ImageImportInfo& info, int bits,
                                                std::string& error) {
  std::unique_ptr<TIFF, TiffCloser> none;
  if (std::string(info.getFileType()) != "TIFF") return none;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return none;
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &error);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  // The "m" in the mode is what turns memory mapping off.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(path.c_str(), "rm", options));
  // libtiff has copied the handlers into the handle by now, but the handle still holds the address
  // of `error`, which must therefore outlive it.
  TIFFOpenOptionsFree(options);
  if (!tif) return none;
  uint32_t w = 0, h = 0;
  uint16_t spp = 1, bps = 1, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT,
           photometric = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  // The Defaulted calls supply the TIFF default when a tag is absent. Photometric has no default,
  // so its plain call is tested for success below.
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
  // Palette, inverted grey, CMYK and YCbCr samples would need converting, so those files are left
  // to the image library.
  const bool colours = (spp == 1 && TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric) &&
                        photometric == PHOTOMETRIC_MINISBLACK) ||
                       ((spp == 3 || spp == 4) && TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC,
                                                               &photometric) &&
                        photometric == PHOTOMETRIC_RGB);
  // Tiled files cannot be read by scanline, and separate planes would give one band per scanline.
  // The size must agree with `info`, because ReadTiffRows sizes its buffers and loops from it.
  if (!colours || TIFFIsTiled(tif.get()) || planar != PLANARCONFIG_CONTIG ||
      format != SAMPLEFORMAT_UINT || bps != bits || int(w) != info.width() ||
      int(h) != info.height() || spp != info.numBands())
    return none;
  return tif;
}

template <class T>
void ReadTiffRows(TIFF* tif, int width, int height, int bands, std::string& error,
                  const std::function<void(int, const vigra::RGBValue<T>*)>& row) {
  // The extra element rounds up: 1000 RGB pixels of 16 bits are 6000 bytes, so 3001 elements for
  // 3000 samples.
  std::vector<T> line(static_cast<std::size_t>(TIFFScanlineSize64(tif) / sizeof(T) + 1));
  // The loops below read width * bands samples, so a shorter buffer has to stop here. The product
  // is formed in size_t and cannot overflow int.
  if (line.size() < static_cast<std::size_t>(width) * bands)
    throw std::runtime_error(wxTRANSLATE("read file error"));
  std::vector<vigra::RGBValue<T>> pixels(static_cast<std::size_t>(width));
  // Rows are asked for in ascending order because compressed strips decode forwards; going back
  // would restart the strip.
  for (int y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0)
      throw std::runtime_error(error.empty() ? wxTRANSLATE("read file error") : error);
    const T* s = line.data();
    if (bands == 1) {
      for (int x = 0; x < width; ++x) pixels[x] = vigra::RGBValue<T>(s[x], s[x], s[x]);
    } else {
      // Stepping by `bands` skips alpha: with 4 bands the second pixel starts at s[4].
      for (int x = 0; x < width; ++x, s += bands) pixels[x] = vigra::RGBValue<T>(s[0], s[1], s[2]);
    }
    row(y, pixels.data());
  }
}

template <class T>
void ReadDecoderRows(const vigra::ImageImportInfo& info,
                     const std::function<void(int, const vigra::RGBValue<T>*)>& row) {
  std::unique_ptr<vigra::Decoder> decoder(vigra::decoder(info));
  const int width = static_cast<int>(decoder->getWidth());
  const int height = static_cast<int>(decoder->getHeight());
  const bool grey = decoder->getNumBands() == 1;
  // The distance in samples between neighbours of one band, for example 3 when RGB is stored
  // interleaved and 1 when each band has its own row.
  const unsigned offset = decoder->getOffset();
  std::vector<vigra::RGBValue<T>> pixels(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    // Has to come before the row's pointers are fetched, for the first row too.
    decoder->nextScanline();
    const T* r = static_cast<const T*>(decoder->currentScanlineOfBand(0));
    // For grey the three pointers start on the same sample and advance in step.
    const T* g = grey ? r : static_cast<const T*>(decoder->currentScanlineOfBand(1));
    const T* b = grey ? r : static_cast<const T*>(decoder->currentScanlineOfBand(2));
    for (int x = 0; x < width; ++x, r += offset, g += offset, b += offset)
      pixels[x] = vigra::RGBValue<T>(*r, *g, *b);
    row(y, pixels.data());
  }
  decoder->close();
}

}  // namespace

template <class T>
void ReadPanoRows(const std::string& path, const vigra::ImageImportInfo& info,
                  const std::function<void(int, const vigra::RGBValue<T>*)>& row) {
  // Both readers treat the raw samples as T, so a mismatch must be caught before a row is read.
  if (std::string(info.getPixelType()) != PixelTypeOf<T>())
    throw std::runtime_error(wxTRANSLATE("bit error"));
  const int bands = info.numBands();
  if (bands != 1 && bands != 3 && bands != 4)
    throw std::runtime_error(wxTRANSLATE("bands num error"));
  // Declared before the handle so that it is destroyed after it; libtiff may still report through
  // it while closing.
  std::string error;
  if (auto tif = OpenPlainTiff(path, info, 8 * sizeof(T), error))
    ReadTiffRows<T>(tif.get(), info.width(), info.height(), bands, error, row);
  else
    ReadDecoderRows<T>(info, row);
}

// The template's body is visible in this file alone, so a new sample type needs a line here, one
// in the header and a PixelTypeOf name.
template void ReadPanoRows<unsigned char>(
    const std::string&, const vigra::ImageImportInfo&,
    const std::function<void(int, const vigra::RGBValue<unsigned char>*)>&);
template void ReadPanoRows<unsigned short>(
    const std::string&, const vigra::ImageImportInfo&,
    const std::function<void(int, const vigra::RGBValue<unsigned short>*)>&);
template void ReadPanoRows<unsigned int>(
    const std::string&, const vigra::ImageImportInfo&,
    const std::function<void(int, const vigra::RGBValue<unsigned int>*)>&);

}  // namespace velquin
