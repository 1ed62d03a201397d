/*
 * Carries a converted panorama from the raw cache file back to disk in an order that keeps the old
 * raw file until the very end. A job runs its work inside RunGuarded: it reads the raw file, may
 * replay the edits, transforms the picture and hands the result to FinishConversion. The steps
 * report failure by throwing, and RunGuarded alone turns an exception into the event's result and
 * message. FinishConversion and RunGuarded share no state except the pending file's name, which
 * both derive from the raw path.
 */
#include "velquin/convert/conversion_steps.h"

#include <stdexcept>

#include <vigra/basicimageview.hxx>
#include <vigra/impex.hxx>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "scubicsphere/progress_listener.h"
#include "scubicsphere/raw_cache.h"
#include "scubicsphere/wx_image.h"
#include "util/imagescramble.h"
#include "velquin/verodedi/apply_vero_dedis.h"

namespace velquin::convert {

namespace {

typedef vigra::RGBValue<unsigned char> RGB8;
typedef vigra::RGBValue<unsigned short> RGB16;
typedef vigra::RGBValue<unsigned int> RGB32;

// Overloads pick the converter by pixel type, which lets WritePreview stay one template for all
// three depths.
void ToPicture(const vigra::CachedFileImage<RGB8>& i, wxImage& p) { CachedRGB8ToWxImage(i, p); }
void ToPicture(const vigra::CachedFileImage<RGB16>& i, wxImage& p) { CachedRGB16ToWxImage(i, p); }
void ToPicture(const vigra::CachedFileImage<RGB32>& i, wxImage& p) { CachedRGB32ToWxImage(i, p); }

// The preview through VIGRA's export as an 8-bit TIFF (the format from the ".tif" name).
template <class Pixel>
void WritePreview(const vigra::CachedFileImage<Pixel>& result, const wxString& previewPath) {
  vigra::CachedFileImage<Pixel> preview;
  MakePreviewImage(result, preview);
  wxImage picture;
  ToPicture(preview, picture);  // the full channel range onto 0..255
  // The view copies nothing: it reads wxImage's packed RGB bytes as pixels of three bytes each, so
  // picture must outlive the export.
  vigra::BasicImageView<RGB8> view(reinterpret_cast<RGB8*>(picture.GetData()),
                                   picture.GetWidth(), picture.GetHeight());
  vigra::ImageExportInfo info(previewPath.utf8_str().data(), "w");
  info.setPixelType("UINT8");
  wxLogNull quiet;  // the TIFF library's complaint arrives as the exception's text
  vigra::exportImage(vigra::srcImageRange(view), info);
}

// Loads the preview again, scrambles its rows and saves it over itself.
void ScramblePreview(const wxString& previewPath) {
  wxLogNull quiet;  // the failures are this job's to report
  // Checked first because both the load and the save below need the handler; without the check its
  // absence would be reported as a load error.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF))
    throw std::runtime_error(wxTRANSLATE("no TIFF image support for the preview"));
  wxImage picture;
  if (!picture.LoadFile(previewPath, wxBITMAP_TYPE_ANY) || !picture.IsOk())
    throw std::runtime_error(wxTRANSLATE("load preview error"));
  if (!VQ::Util::ScrambleImageRows(picture, true))
    throw std::runtime_error(wxTRANSLATE("scramble preview error"));
  // SaveFile without a type picks the format from the file extension, so previewPath has to end in
  // one that a handler knows.
  if (!picture.SaveFile(previewPath)) throw std::runtime_error(wxTRANSLATE("save preview error"));
}

}  // namespace

// The suffix keeps the pending file in the raw file's own folder, so the final rename stays within
// one directory: pano.raw is written as pano.raw.converting.
wxString PendingRawPath(const wxString& rawPath) { return rawPath + ".converting"; }

// The raw file has no header, so the caller's width and height are the only source of the size and
// the image must be resized before the read.
template <class Pixel>
void ReadRaw(const wxString& rawPath, int width, int height, vigra::CachedFileImage<Pixel>& image) {
  image.Resize(width, height, Pixel(0, 0, 0));
  ReadRawImageFile(rawPath, image);
}

template <class Pixel>
void ReplayEdits(vigra::CachedFileImage<Pixel>& image, const VeroDediSnapshot& edits) {
  // The branch is chosen at compile time from the channel size: 1 and 2 bytes replay, 4 bytes does
  // not. ApplyVeroDedis is therefore never instantiated for 32-bit pixels.
  if constexpr (sizeof(typename Pixel::value_type) <= 2) {
    ApplyVeroDedis(image, edits.operations());
  } else {
    (void)image;
    if (const int n = CountReplayedEdits(edits.operations()))
      wxLogWarning("%d edit(s) skipped: defog, contrast, exposure and rotation apply to 8- and "
                   "16-bit panoramas only",
                   n);
  }
}

template <class Pixel>
void FinishConversion(const vigra::CachedFileImage<Pixel>& result, const wxString& rawPath,
                      const wxString& previewPath, bool plainPreview,
                      vqConversionOverEvent& event) {
  const wxString pending = PendingRawPath(rawPath);
  WriteRawImageFile(result, pending);
  WritePreview(result, previewPath);
  if (!plainPreview) ScramblePreview(previewPath);
  // The raw file is replaced only after the preview has succeeded. An exception before this point
  // leaves the old raw file in place, and RunGuarded removes the pending one.
  if (!wxRenameFile(pending, rawPath, true))
    throw std::runtime_error(wxTRANSLATE("replace raw file error"));
  // The size is taken from the result, since a conversion changes it, and is set only once the raw
  // file really has that size.
  event.width = result.width();
  event.height = result.height();
}

// On success the event keeps what body put into it, and its result is not touched here. The cancel
// handler stands first so that a cancel gets cancelText even if its type derives from
// std::exception.
void RunGuarded(vqConversionOverEvent& event, const wxString& rawPath, const wxString& cancelText,
                const std::function<void()>& body) {
  try {
    body();
    return;
  } catch (const zedadudazev::handler::CancelException&) {
    event.message = cancelText;
  } catch (const std::exception& e) {
    event.message = wxString::FromUTF8(e.what());
  } catch (...) {
    event.message = wxTRANSLATE("Unknown Error!");
  }
  event.result = -1;
  // A failed job reports size 0 x 0, whatever body had already stored.
  event.width = event.height = 0;
  const wxString pending = PendingRawPath(rawPath);
  if (wxFileExists(pending)) wxRemoveFile(pending);
}

// The templates are defined in this file only, and the header declares the same instantiations
// extern. A new pixel type has to be added to both lists, or its callers will not link.
#define VQ_CONVERSION_STEPS(P)                                                             \
  template void ReadRaw<P>(const wxString&, int, int, vigra::CachedFileImage<P>&);         \
  template void ReplayEdits<P>(vigra::CachedFileImage<P>&, const VeroDediSnapshot&);       \
  template void FinishConversion<P>(const vigra::CachedFileImage<P>&, const wxString&,     \
                                    const wxString&, bool, vqConversionOverEvent&);
VQ_CONVERSION_STEPS(RGB8)
VQ_CONVERSION_STEPS(RGB16)
VQ_CONVERSION_STEPS(RGB32)

}  // namespace velquin::convert
