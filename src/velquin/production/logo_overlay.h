#pragma once
// Zenith and nadir logos: a picture shown as a disc centred on a pole of a spherical panorama
// or of a cube strip, covering a given angle from the pole. The logo is first mapped into a
// band (sphere: the polar rows) or a patch (cube: centred on the top or bottom face) with its
// own alpha, which is then alpha-blended into the panorama's RGB image.
//
// The degree is clamped to 1..89 (a larger one would give an infinite or negative patch), and a
// cube patch larger than its face is clipped to that face: only the part of the patch on the
// face (and the feathering margin around it) is built, and only the face is pasted.
//
// Threads: the calling thread; nothing outlives one call.
#include <cstdint>

#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/records/render_records.h"

class wxImage;

namespace velquin {

// What a band builder reads and writes.
template <class T>
struct LogoBandParams {
  int mode = 0;  // 0 spherical panorama, 1 cube strip
  int panoWidth = 0;
  int panoHeight = 0;
  int degree = 0;  // from the pole
  bool zenith = true;
  const vigra::CachedFileImage<vigra::RGBValue<T>>* logoImage = nullptr;
  const vigra::CachedFileImage<T>* logoAlpha = nullptr;
  vigra::CachedFileImage<vigra::RGBValue<T>>* bandImage = nullptr;
  vigra::CachedFileImage<T>* bandAlpha = nullptr;
  int* x = nullptr;  // where the band's top-left goes in the panorama
  int* y = nullptr;
  // Written by the builder: the whole band or patch and the logo size.
  int bandWidth = 0;
  int bandHeight = 0;
  int logoWidth = 0;
  int logoHeight = 0;
  // Written by the cube builder: the part of the patch the band holds (all of it unless the
  // patch is larger than its face).
  int bandLeft = 0;
  int bandTop = 0;
};

// Fills the logo (RGB and alpha, resized to the picture) at the logo's depth; a picture without
// alpha is opaque. Throws std::runtime_error "convert error, bad input wxImage" for an invalid
// picture.
void LogoFromWxImage(const wxImage& picture, RenderImage8& logo);
void LogoFromWxImage(const wxImage& picture, RenderImage16& logo);

// Pastes the logo at the zenith (true) or nadir of a spherical (mode 0) or cube-strip (mode 1)
// panorama; any other mode, or a degree of 0 or less, changes nothing.
void PasteLogo(const RenderImage8& logo, int degree, bool zenith, int mode,
               vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& pano);
void PasteLogo(const RenderImage16& logo, int degree, bool zenith, int mode,
               vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& pano);

// The builder's inputs: the logo, the panorama's mode and size, the degree and pole; the band
// (reset to 1 x 1 transparent black) and its place are written through `band`, `x` and `y`.
template <class T>
LogoBandParams<T> MakeLogoBandParams(const RenderImage<T>& logo, RenderImage<T>& band, int mode,
                                     int panoWidth, int panoHeight, int degree, bool zenith,
                                     int* x, int* y);
// The band of mode 0; true.
template <class T>
bool BuildSphereLogoBand(LogoBandParams<T>& p);
// The patch of mode 1; false when the patch would have no pixel.
template <class T>
bool BuildCubeLogoBand(LogoBandParams<T>& p);
// Each panorama channel inside `clip` (right and bottom exclusive; the whole panorama when
// null) becomes trunc(panorama (1 - a) + band a), a = band alpha / full.
template <class T>
void PasteLogoBand(vigra::CachedFileImage<vigra::RGBValue<T>>& pano,
                   const vigra::CachedFileImage<vigra::RGBValue<T>>& bandImage,
                   const vigra::CachedFileImage<T>& bandAlpha, int x, int y,
                   const vigra::Rect2D* clip = nullptr);

#define VQ_LOGO_EXTERN(T)                                                                     \
  extern template LogoBandParams<T> MakeLogoBandParams<T>(const RenderImage<T>&, RenderImage<T>&, \
                                                          int, int, int, int, bool, int*, int*);  \
  extern template bool BuildSphereLogoBand<T>(LogoBandParams<T>&);                            \
  extern template bool BuildCubeLogoBand<T>(LogoBandParams<T>&);                              \
  extern template void PasteLogoBand<T>(vigra::CachedFileImage<vigra::RGBValue<T>>&,          \
                                        const vigra::CachedFileImage<vigra::RGBValue<T>>&,    \
                                        const vigra::CachedFileImage<T>&, int, int,           \
                                        const vigra::Rect2D*);
VQ_LOGO_EXTERN(vigra::UInt8)
VQ_LOGO_EXTERN(vigra::UInt16)
#undef VQ_LOGO_EXTERN

}  // namespace velquin
