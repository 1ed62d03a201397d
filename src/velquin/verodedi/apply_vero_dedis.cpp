/*
 * Replays a recorded list of edits on a panorama held in a cached file image, in list order, each
 * step working on the result of the one before. Dehazing and contrast render into a second image
 * that then replaces the first, while exposure is scaled in place. The code is written once as
 * templates and instantiated for 8-bit and 16-bit RGB at the end.
 */
#include "velquin/verodedi/apply_vero_dedis.h"

#include <limits>

#include "velquin/retouch/cached_rows.h"
#include "velquin/retouch/clahe.h"
#include "velquin/retouch/dehaze.h"

namespace {

typedef vigra::RGBValue<unsigned char> RGB8;
typedef vigra::RGBValue<unsigned short> RGB16;

// These overloads give the 8-bit and 16-bit functions one name, so that the template below can
// choose by pixel type.
bool Dehaze(const vigra::CachedFileImage<RGB8>& s, const DehazeState& st,
            vigra::CachedFileImage<RGB8>& d) {
  return ApplyDehazeCachedRGB8(s, st, d);
}
bool Dehaze(const vigra::CachedFileImage<RGB16>& s, const DehazeState& st,
            vigra::CachedFileImage<RGB16>& d) {
  return ApplyDehazeCachedRGB16(s, st, d);
}
bool Equalise(const vigra::CachedFileImage<RGB8>& s, const ClaheState& st,
              vigra::CachedFileImage<RGB8>& d) {
  return ApplyTileMappingWrapRGB8(s, st, d);
}
bool Equalise(const vigra::CachedFileImage<RGB16>& s, const ClaheState& st,
              vigra::CachedFileImage<RGB16>& d) {
  return ApplyTileMappingWrapRGB16(s, st, d);
}

// Renders the step into a new picture of the panorama's size and moves it in place of the
// panorama; a step that applied nothing leaves the panorama as it was.
template <class Pixel, class State, class Step>
void ReplaceThrough(vigra::CachedFileImage<Pixel>& image, const State& state, Step step) {
  vigra::CachedFileImage<Pixel> result(image.width(), image.height(), Pixel(0, 0, 0));
  if (step(image, state, result)) image = std::move(result);
}

}  // namespace

// The kind alone decides what op.state is cast to, so whoever fills the list must pair them
// correctly. A step with a null state or matrix is skipped, as is an unknown kind.
template <class Pixel>
void ApplyVeroDedis(vigra::CachedFileImage<Pixel>& image,
                    const std::vector<VeroDediOperation>& edits) {
  typedef vigra::CachedFileImage<Pixel> Image;
  for (const VeroDediOperation& op : edits) {
    switch (op.kind) {
      case kVeroDediDefog:
        if (op.state)
          ReplaceThrough(image, *static_cast<const DehazeState*>(op.state),
                         [](const Image& s, const DehazeState& st, Image& d) { return Dehaze(s, st, d); });
        break;
      case kVeroDediContrast:
        if (op.state)
          ReplaceThrough(image, *static_cast<const ClaheState*>(op.state),
                         [](const Image& s, const ClaheState& st, Image& d) { return Equalise(s, st, d); });
        break;
      case kVeroDediExposure:
        ScaleExposure(image, op.value.d);
        break;
      case kVeroDediYawPitchRoll:
        if (op.matrix) RotatePanoYpr(image, op.matrix);
        break;
      default:
        break;
    }
  }
}

template <class Pixel>
void ScaleExposure(vigra::CachedFileImage<Pixel>& image, double factor) {
  typedef typename Pixel::value_type Channel;
  const double top = static_cast<double>(std::numeric_limits<Channel>::max());
  // In place: every band is read whole before it is written back.
  VQ::Retouch::MapCachedRows(image, image, [&](int, const Pixel* in, Pixel* out, int w) {
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        double v = in[x][c] * factor;
        if (v > top) v = top;
        // Clamps, then rounds half up by adding 0.5 before truncation. With 8 bits and factor 1.5,
        // 101 gives 151.5 and is stored as 152, while 200 gives 300 and is stored as 255.
        out[x][c] = v <= 0 ? Channel(0)
                           : (v >= top ? static_cast<Channel>(top) : static_cast<Channel>(v + 0.5));
      }
  });
}

// Judges by kind only, without looking at state or matrix. The range test depends on the
// enumerators' order: a kind numbered between the two ends is counted as well.
int CountReplayedEdits(const std::vector<VeroDediOperation>& edits) {
  int n = 0;
  for (const VeroDediOperation& op : edits)
    if (op.kind >= kVeroDediDefog && op.kind <= kVeroDediYawPitchRoll) ++n;
  return n;
}

// The template bodies live in this source file, so a further pixel type needs its own line here to
// link.
VQ_VERO_DEDI_TEMPLATES(, RGB8)
VQ_VERO_DEDI_TEMPLATES(, RGB16)
