/*
 * Turns a flat logo into a patch around the top or bottom pole of a panorama and blends it in.
 * LogoFromWxImage makes 8- or 16-bit pixels and alpha from a wxImage; PasteLogo then fills a
 * LogoBandParams, lets the sphere builder (mode 0) or the cube builder (mode 1) paint a band, and
 * hands that to PasteLogoBand. The params hold only pointers to the logo, the band, x and y, so
 * these must outlive them. The builders write the paste position through x and y, so building has
 * to come before pasting.
 */
#include "velquin/production/export/logo_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include <wx/image.h>
#include <wx/translation.h>

namespace velquin {

namespace {

constexpr double kTwoPi = 6.283185307179586;

template <class T>
constexpr T Full() {
  return std::numeric_limits<T>::max();
}

// Square logos use 98% of their half width, others half their diagonal.
double LogoRadius(int w, int h) {
  // A 100 x 100 logo gives 50 * 0.98 = 49, just inside its edges; a 300 x 400 one gives 250, which
  // reaches its corners.
  return w == h ? std::floor(w * 0.5) * 0.98 : std::sqrt(double(w) * w + double(h) * h) * 0.5;
}

template <class T>
T FromByte(unsigned char v) {
  if constexpr (sizeof(T) == 1) return v;
  // The scale is 257 per step, so the byte range fills the 16-bit range: 128 becomes 32896 and 255
  // becomes 65535.
  const double r = std::floor(v * 65535.0 / 255.0 + 0.5);
  return static_cast<T>(std::min(65535.0, std::max(0.0, r)));
}

template <class T>
void LogoFromPicture(const wxImage& picture, RenderImage<T>& logo) {
  using Rgb = vigra::RGBValue<T>;
  if (!picture.IsOk()) throw std::runtime_error(wxTRANSLATE("convert error, bad input wxImage"));
  const int w = picture.GetWidth(), h = picture.GetHeight();
  if (logo.image.width() != w || logo.image.height() != h) logo.image.Resize(w, h, Rgb(0, 0, 0));
  // A picture without an alpha channel keeps this fill value and so counts as fully opaque.
  logo.alpha.Resize(w, h, Full<T>());
  const unsigned char* rgb = picture.GetData();
  const unsigned char* alpha = picture.HasAlpha() ? picture.GetAlpha() : nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t at = std::size_t(y) * w + x;
      logo.image.PixelRef(x, y) =
          Rgb(FromByte<T>(rgb[3 * at]), FromByte<T>(rgb[3 * at + 1]), FromByte<T>(rgb[3 * at + 2]));
      if (alpha) logo.alpha.PixelRef(x, y) = FromByte<T>(alpha[at]);
    }
}

template <class T>
void PasteLogoT(const RenderImage<T>& logo, int degree, bool zenith, int mode,
                vigra::CachedFileImage<vigra::RGBValue<T>>& pano) {
  if (degree <= 0 || (mode != 0 && mode != 1)) return;
  // The cube patch grows with the tangent of the angle, which has no bound towards 90 degrees.
  degree = std::min(degree, 89);
  RenderImage<T> band;
  int x = 0, y = 0;
  LogoBandParams<T> p =
      MakeLogoBandParams(logo, band, mode, pano.width(), pano.height(), degree, zenith, &x, &y);
  // The sphere builder's result can be ignored: when the band has no rows, the 1 x 1 band with
  // alpha 0 is pasted and changes nothing.
  if (mode == 0) {
    BuildSphereLogoBand(p);
    PasteLogoBand(pano, band.image, band.alpha, x, y);
    return;
  }
  if (!BuildCubeLogoBand(p)) return;
  // The cube panorama is a strip of six faces, each F wide. With F = 1000 the zenith face spans
  // 4000 to 5000; clipping to it keeps a patch larger than the face off its neighbour.
  const int F = p.panoWidth / 6;
  const vigra::Rect2D face((zenith ? 4 : 5) * F, 0, (zenith ? 5 : 6) * F, F);
  PasteLogoBand(pano, band.image, band.alpha, x, y, &face);
}

}  // namespace

void LogoFromWxImage(const wxImage& picture, RenderImage8& logo) { LogoFromPicture(picture, logo); }
void LogoFromWxImage(const wxImage& picture, RenderImage16& logo) {
  LogoFromPicture(picture, logo);
}

void PasteLogo(const RenderImage8& logo, int degree, bool zenith, int mode,
               vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>& pano) {
  PasteLogoT(logo, degree, zenith, mode, pano);
}
void PasteLogo(const RenderImage16& logo, int degree, bool zenith, int mode,
               vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>& pano) {
  PasteLogoT(logo, degree, zenith, mode, pano);
}

template <class T>
LogoBandParams<T> MakeLogoBandParams(const RenderImage<T>& logo, RenderImage<T>& band, int mode,
                                     int panoWidth, int panoHeight, int degree, bool zenith,
                                     int* x, int* y) {
  band.image.Resize(1, 1, vigra::RGBValue<T>(0, 0, 0));
  band.alpha.Resize(1, 1, T(0));
  LogoBandParams<T> p;
  p.mode = mode;
  p.panoWidth = panoWidth;
  p.panoHeight = panoHeight;
  p.degree = degree;
  p.zenith = zenith;
  p.logoImage = &logo.image;
  p.logoAlpha = &logo.alpha;
  p.bandImage = &band.image;
  p.bandAlpha = &band.alpha;
  p.x = x;
  p.y = y;
  return p;
}

template <class T>
bool BuildSphereLogoBand(LogoBandParams<T>& p) {
  const int W = p.panoWidth, H = p.panoHeight;
  const int w = p.logoImage->width(), h = p.logoImage->height();
  // The width covers 360 degrees, so W / 360 is the number of pixels per degree: 30 degrees of an
  // 8000 pixel panorama round to 667 rows.
  const int hb = static_cast<int>(std::floor(p.degree * W / 360.0 + 0.5));
  p.bandWidth = W;
  p.bandHeight = hb;
  p.logoWidth = w;
  p.logoHeight = h;
  p.bandLeft = p.bandTop = 0;
  *p.x = 0;
  *p.y = p.zenith ? 0 : H - hb;
  if (hb < 1 || W < 1) return true;
  auto& bandImage = *p.bandImage;
  auto& bandAlpha = *p.bandAlpha;
  if (bandImage.width() != W || bandImage.height() != hb)
    bandImage.Resize(W, hb, vigra::RGBValue<T>(0, 0, 0));
  if (bandAlpha.width() != W || bandAlpha.height() != hb) bandAlpha.Resize(W, hb, T(0));
  const double rho = LogoRadius(w, h);
  std::vector<double> cosines(W), sines(W);
  for (int j = 0; j < W; ++j) {
    const double theta = j * (kTwoPi / W);
    cosines[j] = std::cos(theta);
    sines[j] = std::sin(theta);
  }
  for (int i = 0; i < hb; ++i) {
    // Each band row samples one circle of the logo, at the middle of its ring. With rho 49 and 10
    // rows, row 0 reads at radius 2.45 and row 9 at 46.55.
    const double d = (i + 0.5) * rho / hb;
    for (int j = 0; j < W; ++j) {
      const int lx = static_cast<int>(w * 0.5 + d * cosines[j]);
      const int ly = static_cast<int>(h * 0.5 + d * sines[j]);
      // For a logo that is not square the outer circles leave the picture; those band pixels stay
      // transparent.
      if (lx < 0 || lx > w - 1 || ly < 0 || ly > h - 1) continue;
      if (p.logoAlpha->PixelRef(lx, ly) == 0) continue;
      const vigra::RGBValue<T> c = p.logoImage->PixelRef(lx, ly);
      // Seen from inside the sphere the zenith band reads mirrored.
      const int bx = p.zenith ? W - 1 - j : j;
      // The logo's centre must land on the pole: the first band row at the zenith, the last one at
      // the bottom of the panorama.
      const int by = p.zenith ? i : hb - 1 - i;
      bandImage.PixelRef(bx, by) = c;
      bandAlpha.PixelRef(bx, by) = Full<T>();
    }
  }
  return true;
}

template <class T>
bool BuildCubeLogoBand(LogoBandParams<T>& p) {
  const int F = p.panoWidth / 6;
  const int w = p.logoImage->width(), h = p.logoImage->height();
  // Seen from the cube's centre a face lies F / 2 away, so a patch reaching `degree` from the pole
  // is tan(degree) * F long. O applies this to the longer side: a 200 x 400 logo with F = 1000 has
  // O = 500, and 30 degrees give 288 x 576.
  const int O = w >= h ? F : w * F / h;
  const int bw = static_cast<int>(std::tan(p.degree * kTwoPi / 360.0) * O);
  const int bh = w > 0 ? h * bw / w : 0;
  std::printf("宽: %d, 高: %d\n", bw, bh);
  p.bandWidth = bw;
  p.bandHeight = bh;
  p.logoWidth = w;
  p.logoHeight = h;
  if (p.degree == 0 || bw < 1 || bh < 1) return false;
  const int offX = (F - bw) / 2, offY = (F - bh) / 2;
  const bool square = bw == bh;
  // The feathering radius grows with the enlargement: a 400 pixel logo drawn 1732 wide gives 1732
  // / 400 + 1 = 5.
  const int r = square ? std::max(1, bw / w + 1) : 0;
  if (square) std::printf("羽化半径: %d\n", r);
  // The part of the patch on the face, with the feathering margin around it.
  const int j0 = std::max(0, -offX - r), j1 = std::min(bw, F - offX + r);
  // Offsets are negative when the patch is larger than the face. With F = 1000, a patch of 1732
  // and r = 5, the offset is -366 and the window runs from 361 to 1371, five pixels past the face
  // on both sides. Those extra pixels feed the feathering average and are clipped off when
  // pasting.
  const int i0 = std::max(0, -offY - r), i1 = std::min(bh, F - offY + r);
  const int ww = j1 - j0, wh = i1 - i0;
  p.bandLeft = j0;
  p.bandTop = i0;
  *p.x = offX + (p.zenith ? 4 : 5) * F + j0;
  *p.y = offY + i0;
  auto& bandImage = *p.bandImage;
  auto& bandAlpha = *p.bandAlpha;
  if (bandImage.width() != ww || bandImage.height() != wh)
    bandImage.Resize(ww, wh, vigra::RGBValue<T>(Full<T>(), Full<T>(), Full<T>()));
  if (bandAlpha.width() != ww || bandAlpha.height() != wh) bandAlpha.Resize(ww, wh, T(0));
  const double rho = LogoRadius(w, h);
  // Negative inside the logo's disc, zero on its edge and positive outside; a change of sign
  // between two rows therefore means the edge lies between them.
  auto q = [&](double y, int lx) {
    return (y - h * 0.5) * (y - h * 0.5) + (lx - w * 0.5) * (lx - w * 0.5) - rho * rho;
  };
  for (int i = i0; i < i1; ++i) {
    // Rounding can step past the last row: with h = 100 and bh = 1000, row 999 gives 100, which is
    // held at 99.
    const int ly = std::min(h - 1, static_cast<int>(double(h) / bh * i + 0.5));
    for (int j = j0; j < j1; ++j) {
      const int lx = std::min(w - 1, static_cast<int>(double(w) / bw * j + 0.5));
      // Stays -1 where nothing is to be drawn; the band pixel then keeps its alpha of 0.
      int fromY = -1;
      if (q(ly + 0.5, lx) > 0) {
        // The disc's edge passes between rows ly and ly + 1 of this column.
        if (q(ly + 1, lx) * q(ly, lx) < 0) fromY = std::min(ly + 1, h - 1);
      } else if (p.logoAlpha->PixelRef(lx, ly) != 0) {
        fromY = ly;
      }
      if (fromY < 0) continue;
      const vigra::RGBValue<T> c = p.logoImage->PixelRef(lx, fromY);
      bandImage.PixelRef(j - j0, i - i0) = c;
      bandAlpha.PixelRef(j - j0, i - i0) = Full<T>();
    }
  }
  if (square && r < bh - r) {
    // The averages read this copy, so that alpha already softened does not flow into the pixels
    // after it.
    const vigra::CachedFileImage<T> before(bandAlpha);
    // Only the rim is softened. For a 400 pixel logo (rho 196) drawn 1732 wide, the disc's radius
    // is about 849 and pixels within about 781 of the centre keep their alpha.
    const double inner = 0.92 * rho * bw / w;
    const float area = static_cast<float>((2 * r + 1) * (2 * r + 1));
    for (int y = std::max(r, i0); y < std::min(bh - r, i1); ++y)
      for (int x = std::max(r, j0); x < std::min(bw - r, j1); ++x) {
        const double ex = x - bw * 0.5, ey = y - bh * 0.5;
        if (ex * ex + ey * ey <= inner * inner) continue;
        // Transparent pixels stay transparent, so the softening works inwards and the disc does
        // not grow.
        if (before.PixelRef(x - j0, y - i0) == 0) continue;
        float sum = 0;
        for (int v = y - r; v <= y + r; ++v)
          for (int u = x - r; u <= x + r; ++u)
            if (u >= j0 && u < j1 && v >= i0 && v < i1)
              sum += static_cast<float>(before.PixelRef(u - j0, v - i0));
        // The divisor is the full window, so samples outside the band count as 0. With r = 5 and
        // 8-bit pixels, 60 opaque samples out of 121 give alpha 126.
        bandAlpha.PixelRef(x - j0, y - i0) = static_cast<T>(sum / area);
      }
  }
  return true;
}

template <class T>
void PasteLogoBand(vigra::CachedFileImage<vigra::RGBValue<T>>& pano,
                   const vigra::CachedFileImage<vigra::RGBValue<T>>& bandImage,
                   const vigra::CachedFileImage<T>& bandAlpha, int x, int y,
                   const vigra::Rect2D* clip) {
  const vigra::Rect2D all(0, 0, pano.width(), pano.height());
  const vigra::Rect2D& c = clip ? *clip : all;
  // The loops cover the overlap of panorama, clip and band, so x and y may be negative; without an
  // overlap they do not run.
  const int left = std::max({0, c.left(), x});
  const int right = std::min({pano.width(), c.right(), x + bandImage.width()});
  const int top = std::max({0, c.top(), y});
  const int bottom = std::min({pano.height(), c.bottom(), y + bandImage.height()});
  const double full = Full<T>();
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px) {
      const T alpha = bandAlpha.PixelRef(px - x, py - y);
      if (alpha == 0) continue;
      const double a = alpha / full;
      const vigra::RGBValue<T> b = bandImage.PixelRef(px - x, py - y);
      vigra::RGBValue<T>& out = pano.PixelRef(px, py);
      // Alpha 51 of 255 weighs the logo at 0.2: a panorama value of 100 under a logo value of 200
      // becomes about 120.
      for (int k = 0; k < 3; ++k) out[k] = static_cast<T>(out[k] * (1.0 - a) + b[k] * a);
    }
}

#define VQ_LOGO_INSTANTIATE(T)                                                             \
  template LogoBandParams<T> MakeLogoBandParams<T>(const RenderImage<T>&, RenderImage<T>&, int, \
                                                   int, int, int, bool, int*, int*);          \
  template bool BuildSphereLogoBand<T>(LogoBandParams<T>&);                                \
  template bool BuildCubeLogoBand<T>(LogoBandParams<T>&);                                  \
  template void PasteLogoBand<T>(vigra::CachedFileImage<vigra::RGBValue<T>>&,              \
                                 const vigra::CachedFileImage<vigra::RGBValue<T>>&,        \
                                 const vigra::CachedFileImage<T>&, int, int, const vigra::Rect2D*);
// The template bodies live in this .cpp, so other sources can link only against the pixel types
// instantiated here.
VQ_LOGO_INSTANTIATE(vigra::UInt8)
VQ_LOGO_INSTANTIATE(vigra::UInt16)
#undef VQ_LOGO_INSTANTIATE

}  // namespace velquin
