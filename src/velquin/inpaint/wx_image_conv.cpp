/*
 * Converts pictures pixel by pixel between wxImage and VIGRA or cached images, and projects
 * ceiling or floor patches into new wxImages with alpha. The conversions to RGB walk the packed
 * bytes row by row and fit each pixel to the target's channel type through Scaled. The two
 * projections leave the geometry to VQ::Inpaint::CeilFloor: they hand it callbacks that receive a
 * target pixel and a patch pixel, and start from a fully transparent picture so that untouched
 * pixels stay invisible.
 */
#include "velquin/inpaint/wx_image_conv.h"

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <wx/translation.h>

#include "velquin/inpaint/ceilfloor_geometry.h"
#include "velquin/inpaint/inpaint_pixels.h"

namespace {

void CheckPicture(const wxImage& image) {
  if (!image.IsOk()) throw std::runtime_error(wxTRANSLATE("convert error, bad input wxImage"));
}

template <class Pixel>
Pixel Scaled(const unsigned char* rgb) {
  // A double holds even the 32-bit maximum and its product with 255 exactly. For 16 bits a byte of
  // 128 becomes 128 x 65535 / 255 = 32896; for 8 bits it stays 128.
  const double max = VQ::Inpaint::ChannelMax<Pixel>();
  Pixel p;
  for (int k = 0; k < 3; ++k)
    p[k] = static_cast<typename Pixel::value_type>(
        VQ::Inpaint::ToChannelRange(rgb[k] * max / 255.0, max));
  return p;
}

template <class Pixel>
void ToCached(const wxImage& image, vigra::CachedFileImage<Pixel>& cached) {
  CheckPicture(image);
  const int w = image.GetWidth(), h = image.GetHeight();
  if (cached.width() != w || cached.height() != h) cached.Resize(w, h, Pixel(0, 0, 0));
  const unsigned char* data = image.GetData();
  // The offset is computed in std::size_t because 3 x w x h can pass the int range: 30000 x 30000
  // pixels take 2.7 billion bytes.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) cached.PixelRef(x, y) = Scaled<Pixel>(data + 3 * (std::size_t(y) * w + x));
}

// A black picture with alpha 0 everywhere.
wxImage TransparentPicture(int w, int h) {
  wxImage out(w, h, true);
  if (!out.IsOk()) return out;
  out.InitAlpha();
  // InitAlpha makes a picture without a mask opaque, so the zeros have to be written after it.
  std::memset(out.GetAlpha(), 0, std::size_t(w) * h);
  return out;
}

void CopyColour(const wxImage& from, int px, int py, wxImage& to, int x, int y) {
  to.SetRGB(x, y, from.GetRed(px, py), from.GetGreen(px, py), from.GetBlue(px, py));
}

}  // namespace

void WxImageToVigraRGB(const wxImage& image, vigra::BasicImage<vigra::RGBValue<unsigned char>>& rgb) {
  typedef vigra::RGBValue<unsigned char> RGB8;
  CheckPicture(image);
  const int w = image.GetWidth(), h = image.GetHeight();
  if (rgb.width() != w || rgb.height() != h) rgb.resize(w, h, RGB8(0, 0, 0));
  const unsigned char* data = image.GetData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgb(x, y) = Scaled<RGB8>(data + 3 * (std::size_t(y) * w + x));
}

void WxImageToVigraRGBA(const wxImage& image, vigra::BasicImage<vigra::RGBValue<unsigned char>>& rgb,
                        vigra::BasicImage<unsigned char>& alpha) {
  // This call also checks the picture, so a bad one throws before alpha is resized.
  WxImageToVigraRGB(image, rgb);
  const int w = image.GetWidth(), h = image.GetHeight();
  alpha.resize(w, h, 255);
  if (!image.HasAlpha()) return;
  const unsigned char* a = image.GetAlpha();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) alpha(x, y) = a[std::size_t(y) * w + x];
}

void VigraRGBToWxImage(const vigra::BasicImage<vigra::RGBValue<unsigned char>>& rgb, wxImage& image) {
  const int w = rgb.width(), h = rgb.height();
  image.Create(w, h, true);
  if (!image.IsOk()) return;
  unsigned char* data = image.GetData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) data[3 * (std::size_t(y) * w + x) + k] = rgb(x, y)[k];
}

void WxImageToCachedRGB8(const wxImage& image,
                         vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& cached) {
  ToCached(image, cached);
}

void WxImageToCachedRGB16(const wxImage& image,
                          vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& cached) {
  ToCached(image, cached);
}

void WxImageToCachedRGB32(const wxImage& image,
                          vigra::CachedFileImage<vigra::RGBValue<unsigned int>>& cached) {
  ToCached(image, cached);
}

wxImage CeilFloorPatchToSphereStrip(int width, int height, int angle, const wxImage& patch,
                                    bool ceiling, wxPoint& placement) {
  CheckPicture(patch);
  const int n = VQ::Inpaint::CeilFloor::BandHeight(angle, width);
  wxImage band = TransparentPicture(width, n);
  // Set before the validity test, so the caller gets it even with an invalid band. With height
  // 1000 and n 100 a floor band starts at row 900.
  placement = wxPoint(0, ceiling ? 0 : height - n);
  if (!band.IsOk()) return band;
  const bool hasAlpha = patch.HasAlpha();
  VQ::Inpaint::CeilFloor::DrawSphereBand(
      width, n, patch.GetWidth(), patch.GetHeight(), ceiling, [&](int bx, int by, int px, int py) {
        const unsigned char a = hasAlpha ? patch.GetAlpha(px, py) : 255;
        if (a == 0) return;
        CopyColour(patch, px, py, band, bx, by);
        band.SetAlpha(bx, by, a);
      });
  return band;
}

wxImage CeilFloorPatchToCubeFace(int width, int angle, const wxImage& patch, bool ceiling,
                                 wxPoint& placement) {
  CheckPicture(patch);
  // The patch is checked first, so a bad one throws even at angle 0.
  if (angle == 0) return wxImage();
  const int w = patch.GetWidth(), h = patch.GetHeight();
  const VQ::Inpaint::CeilFloor::CubeFaceGeometry geo =
      VQ::Inpaint::CeilFloor::CubeFace(width, angle, w, h, ceiling);
  placement = wxPoint(geo.placeX, geo.placeY);
  wxImage face = TransparentPicture(geo.width, geo.height);
  if (!face.IsOk()) return face;
  const bool hasAlpha = patch.HasAlpha();
  // The first callback keeps the patch's alpha and skips transparent pixels; the second copies the
  // colour and forces alpha 255, whatever the patch holds there. In both, a is the face row and
  // not an opacity.
  VQ::Inpaint::CeilFloor::DrawCubeFace(
      geo, w, h,
      [&](int c, int a, int col, int row) {
        const unsigned char alpha = hasAlpha ? patch.GetAlpha(col, row) : 255;
        if (alpha == 0) return;
        CopyColour(patch, col, row, face, c, a);
        face.SetAlpha(c, a, alpha);
      },
      [&](int c, int a, int col, int row) {
        CopyColour(patch, col, row, face, c, a);
        face.SetAlpha(c, a, 255);
      });
  // Feathering edits the alpha written by the drawing, so it has to come last.
  if (geo.width == geo.height) VQ::Inpaint::CeilFloor::FeatherAlpha(face.GetAlpha(), geo);
  return face;
}
