#pragma once
// What the two in-place conversions of a panorama project share (sphere/cube and little
// planet): reading the raw cache file, writing the converted picture beside it, the preview
// "pano.tif" with its scrambled rows, and the replacement of the raw file, which comes last so
// that a failure anywhere leaves the old file and size. Failures throw std::runtime_error with
// a short English text.
//
// Threads: the job's executer thread; the cached images are its own.
#include <functional>

#include <wx/string.h>

#include "cached_file_image/cachedfileimage.h"
#include "velquin/events/job_events.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

namespace velquin {

// The raw cache file of a panorama project: headerless rows of three channels.
struct RawCacheInfo {
  wxString path;
  int bits = 8;  // per channel: 8, 16 or 32
  int width = 0;
  int height = 0;
};

namespace convert {

// The file the converted picture is written to before it replaces `rawPath`.
wxString PendingRawPath(const wxString& rawPath);

// A cached image of the raw file's size filled from the file.
template <class Pixel>
void ReadRaw(const wxString& rawPath, int width, int height, vigra::CachedFileImage<Pixel>& image);

// The edit list on an 8- or 16-bit panorama; a 32-bit one has no replay and logs what it
// skipped.
template <class Pixel>
void ReplayEdits(vigra::CachedFileImage<Pixel>& image, const VeroDediSnapshot& edits);

// Writes `result` to the pending raw file and the preview (8 bits, the channel range mapped
// onto 0..255) to `previewPath`, scrambles the preview's rows unless `plainPreview`, then
// moves the pending file over `rawPath` and sets the event's size.
template <class Pixel>
void FinishConversion(const vigra::CachedFileImage<Pixel>& result, const wxString& rawPath,
                      const wxString& previewPath, bool plainPreview,
                      vqConversionOverEvent& event);

// Runs `body` and turns every failure into result -1 with its text: a cancel gives
// `cancelText`, a std::exception its message, anything else "Unknown Error!". After a failure
// the pending raw file of `rawPath` is removed.
void RunGuarded(vqConversionOverEvent& event, const wxString& rawPath, const wxString& cancelText,
                const std::function<void()>& body);

#define VQ_CONVERSION_STEPS_EXTERN(P)                                                        \
  extern template void ReadRaw<P>(const wxString&, int, int, vigra::CachedFileImage<P>&);    \
  extern template void ReplayEdits<P>(vigra::CachedFileImage<P>&, const VeroDediSnapshot&);  \
  extern template void FinishConversion<P>(const vigra::CachedFileImage<P>&, const wxString&, \
                                           const wxString&, bool, vqConversionOverEvent&);
VQ_CONVERSION_STEPS_EXTERN(vigra::RGBValue<unsigned char>)
VQ_CONVERSION_STEPS_EXTERN(vigra::RGBValue<unsigned short>)
VQ_CONVERSION_STEPS_EXTERN(vigra::RGBValue<unsigned int>)
#undef VQ_CONVERSION_STEPS_EXTERN

}  // namespace convert
}  // namespace velquin
