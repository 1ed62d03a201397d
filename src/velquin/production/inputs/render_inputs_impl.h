/*
 * Turns source photos into the images the render takes: RGB at sample type T with an alpha in
 * which 0 marks usable pixels and the full value excluded ones. BuildRenderImages decodes all
 * photos in parallel, then takes them one by one through circle crop, edited mask and shift
 * re-projection, in that order, since each step works on the pixels the previous one left. An
 * alpha of 1 x 1 stands for "no alpha" throughout, and the steps test for that size. Failures such
 * as an unexpected band count or sample type leave as std::runtime_error.
 */
#pragma once
// The render-input builders over the render's sample type T (vigra::UInt8 or vigra::UInt16);
// included by render_inputs_8.cpp and render_inputs_16.cpp only.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <vigra/impex.hxx>
#include <vigra/copyimage.hxx>
#include <wx/image.h>
#include <wx/translation.h>

#include "cached_file_image/cf_convert.h"
#include "cached_file_image/cf_import.h"
#include "cached_file_image/cfimage_manager.h"
#include "features/feature_image.h"
#include "panocoordstrans/panocoordstrans.h"
#include "platform/threads.h"
#include "velquin/production/inputs/render_inputs.h"

namespace velquin::detail {

// Left undefined, so that a sample type without its own specialization fails to compile.
template <class Sample>
struct SampleDepth;
template <>
struct SampleDepth<vigra::UInt8> {
  static constexpr const char* kPixelType = "UINT8";
  static constexpr const char* kError = "not 8 bit image";
};
template <>
struct SampleDepth<vigra::UInt16> {
  static constexpr const char* kPixelType = "UINT16";
  static constexpr const char* kError = "not 16 bit image";
};
template <>
struct SampleDepth<vigra::UInt32> {
  static constexpr const char* kPixelType = "UINT32";
  static constexpr const char* kError = "not 32 bit image";
};

// The decoder's rows into `image` as VIGRA's import puts them (a grey file in all three
// channels, a fourth band left out), a run of one tile's row at a time: one store lookup per
// run, not one per pixel. The file's samples are of type Sample.
template <class Sample>
void ReadDecodedRows(const vigra::ImageImportInfo& info,
                     vigra::CachedFileImage<vigra::RGBValue<Sample>>& image) {
  using Rgb = vigra::RGBValue<Sample>;
  const std::unique_ptr<vigra::Decoder> decoder(vigra::decoder(info));
  const int w = static_cast<int>(decoder->getWidth());
  const int h = static_cast<int>(decoder->getHeight());
  const bool grey = decoder->getNumBands() == 1;
  // The step in samples from one pixel to the next within a band, which lets one loop serve
  // interleaved and separate bands.
  const unsigned offset = decoder->getOffset();
  const int tileWidth = 1 << image.GetStore()->ShiftX();
  for (int y = 0; y < h; ++y) {
    decoder->nextScanline();
    // The cast checks nothing; LoadSourceImageRGB has compared the file's pixel type with Sample
    // beforehand.
    const Sample* r = static_cast<const Sample*>(decoder->currentScanlineOfBand(0));
    const Sample* g = grey ? r : static_cast<const Sample*>(decoder->currentScanlineOfBand(1));
    const Sample* b = grey ? r : static_cast<const Sample*>(decoder->currentScanlineOfBand(2));
    for (int x = 0; x < w;) {
      // The run ends at the tile's edge or the row's. With tiles 64 wide and a row of 150 pixels,
      // the runs are 64, 64 and 22. The band pointers carry on from one run to the next.
      const int run = std::min(w - x, tileWidth - (x & (tileWidth - 1)));
      Rgb* out = &image.PixelRef(x, y);
      for (int i = 0; i < run; ++i, r += offset, g += offset, b += offset)
        out[i] = Rgb(*r, *g, *b);
      x += run;
    }
  }
  decoder->close();
}

template <class Sample>
vigra::CachedFileImage<vigra::RGBValue<Sample>> LoadSourceImageRGB(const SourceImage& s) {
  using Rgb = vigra::RGBValue<Sample>;
  const vigra::ImageImportInfo info(s.FileName.c_str());
  const int bands = info.numBands();
  if (bands != 1 && bands != 3 && bands != 4)
    throw std::runtime_error(wxTRANSLATE("bands num error"));
  // The type must match exactly, so a signed 16-bit file is refused as well.
  // SourceImage::BitDepth, by which LoadPhotoAtDepth picks Sample, has to agree with the file.
  if (std::strcmp(info.getPixelType(), SampleDepth<Sample>::kPixelType) != 0)
    throw std::runtime_error(SampleDepth<Sample>::kError);
  vigra::CachedFileImage<Rgb> image(info.width(), info.height(), Rgb(0, 0, 0));
  ReadDecodedRows(info, image);
  // Turned right after reading, so later steps, the circle's centre among them, work in the
  // coordinates of the turned photo.
  if (!ApplyExifOrientation<Sample>(image, NormalizeOrientationCode(s.Orientation)))
    throw std::runtime_error(wxTRANSLATE("rotate image content error!"));
  return image;
}

template <class T>
vigra::CachedFileImage<T> LoadEditedMask(const SourceImage& s) {
  const T full = std::numeric_limits<T>::max();
  const wxImage picture = s.GetMaskedImage();
  // Without a picture the mask is a single zero pixel, which excludes nothing.
  if (!picture.IsOk()) return vigra::CachedFileImage<T>(1, 1, T(0));
  const int w = picture.GetWidth(), h = picture.GetHeight();
  vigra::CachedFileImage<T> mask(w, h, T(0));
  const unsigned char* rgb = picture.GetData();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = rgb + 3 * (std::size_t(y) * w + x);
      // Only pure white excludes a pixel; 254, 255, 255 does not.
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) mask.PixelRef(x, y) = full;
    }
  return mask;
}

// The photo at the render's depth.
template <class T>
vigra::CachedFileImage<vigra::RGBValue<T>> LoadPhotoAtDepth(const SourceImage& s) {
  vigra::CachedFileImage<vigra::RGBValue<T>> photo;
  if (s.BitDepth == 8) {
    auto loaded = LoadSourceImageRGB<vigra::UInt8>(s);
    // Chosen at compile time, because the loaded image can be returned as it is only when its
    // sample type is T; the other branch converts it.
    if constexpr (sizeof(T) == 1) return loaded;
    else ConvertCFImage8To16(loaded, photo);
  } else if (s.BitDepth == 16) {
    auto loaded = LoadSourceImageRGB<vigra::UInt16>(s);
    if constexpr (sizeof(T) == 2) return loaded;
    else ConvertCFImage16To8(loaded, photo);
  } else if (s.BitDepth == 32) {
    const auto loaded = LoadSourceImageRGB<vigra::UInt32>(s);
    if constexpr (sizeof(T) == 1) ConvertCFImage32To8(loaded, photo);
    else ConvertCFImage32To16(loaded, photo);
  } else {
    // Left out, the photo would silently drop out of the panorama.
    throw std::runtime_error(wxTRANSLATE("bit error"));
  }
  return photo;
}

// Alpha of a fisheye square whose valid rectangle (inclusive) is not the whole square: usable
// strictly inside the rectangle moved 2 pixels inwards on each side that is not the border.
template <class T>
void BuildCircleCropAlpha(RenderImage<T>& r, int left, int top, int right, int bottom) {
  const T full = std::numeric_limits<T>::max();
  const int w = r.image.width(), h = r.image.height();
  r.alpha.Resize(w, h, T(0));
  // For a square 1000 wide with left 0 and right 899, left stays 0 and right becomes 897. The test
  // below is strict, so columns 1 to 896 are usable, and column 0 is excluded too.
  if (left > 0) left += 2;
  if (right < w - 1) right -= 2;
  if (top > 0) top += 2;
  if (bottom < h - 1) bottom -= 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      r.alpha.PixelRef(x, y) = (left < x && x < right && top < y && y < bottom) ? T(0) : full;
}

template <class T>
void ApplyEditedMask(const SourceImage& s, RenderImage<T>& r) {
  const vigra::CachedFileImage<T> mask = LoadEditedMask<T>(s);
  const int w = r.image.width(), h = r.image.height();
  // Without a crop alpha, one of the image's size is made with every pixel usable. An existing
  // crop alpha is kept and the mask is added to it.
  if (r.alpha.width() == 1 && r.alpha.height() == 1) r.alpha.Resize(w, h, T(0));
  // The mask is in photo pixels; the render image may be the square around the circle.
  const int dx = s.Info.Center_X - s.Info.Radius, dy = s.Info.Center_Y - s.Info.Radius;
  const int aw = r.alpha.width(), ah = r.alpha.height();
  const int mw = mask.width(), mh = mask.height();
  // Both starts and ends keep the two images in range. With centre 500 and radius 600, dx is -100,
  // so x starts at 100 and reads mask column 0; with centre 800, dx is 200 and x = 0 reads column
  // 200.
  for (int y = std::max(0, -dy); y < ah && y + dy < mh; ++y)
    for (int x = std::max(0, -dx); x < aw && x + dx < mw; ++x) {
      const T v = mask.PixelRef(x + dx, y + dy);
      // A zero in the mask leaves the alpha alone, so it cannot make usable again what the circle
      // crop excluded.
      if (v != 0) r.alpha.PixelRef(x, y) = v;
    }
}

template <class T>
void ReprojectShiftImage(const RenderImage<T>& image, const ShiftParam& S,
                         vigra::BasicImage<vigra::RGBValue<T>>& rgb, vigra::BasicImage<T>& alpha);

// Copies only the area both images share; two 1 x 1 alphas exchange their single pixel.
template <class Pixel>
void CopyTopLeft(const vigra::BasicImage<Pixel>& from, vigra::CachedFileImage<Pixel>& to) {
  const int w = std::min<int>(from.width(), to.width());
  const int h = std::min<int>(from.height(), to.height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) to.PixelRef(x, y) = from(x, y);
}

template <class T>
std::vector<RenderImage<T>> BuildRenderImages(const std::vector<SourceImage>& images,
                                              const std::vector<ShiftParam>& shifts,
                                              std::vector<int32_t>* maskFlags) {
  // One flag a photo, set by an edited mask or a shift. A circle crop alone leaves it 0.
  if (maskFlags) maskFlags->assign(images.size(), 0);
  // The photos decoded side by side, each into its own cached image; the rest, which may
  // use the GUI library's images, one after another.
  std::vector<vigra::CachedFileImage<vigra::RGBValue<T>>> photos(images.size());
  // Each call writes only its own element of `photos`, which was sized beforehand, so the threads
  // need no lock.
  VQ::Platform::ForEachSideBySide(static_cast<int>(images.size()), [&](int k) {
    photos[static_cast<std::size_t>(k)] = LoadPhotoAtDepth<T>(images[static_cast<std::size_t>(k)]);
    // Its last tile may go to the photos the other threads decode.
    vigra::cf_detail::LeaveLastTile();
  });
  std::vector<RenderImage<T>> out;
  out.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const SourceImage& s = images[i];
    vigra::CachedFileImage<vigra::RGBValue<T>> photo = std::move(photos[i]);
    RenderImage<T> r;
    r.image.Resize(1, 1, vigra::RGBValue<T>(0, 0, 0));
    r.alpha.Resize(1, 1, T(0));
    // Types 0 and 1 are cut to the square around their image circle; other types are taken whole.
    if (s.Info.Type == 0 || s.Info.Type == 1) {
      std::int32_t left = 0, top = 0, right = 0, bottom = 0, swap = 0;
      if (!VQ::Features::CropCirclePatch(photo, s.Info.Center_X, s.Info.Center_Y,
                                         static_cast<double>(s.Info.Radius), r.image, left, top,
                                         right, bottom, swap))
        throw std::runtime_error(wxTRANSLATE("image circle error"));
      const int w = r.image.width(), h = r.image.height();
      // The rectangle is inclusive: in a patch 1200 wide, left 0 and right 1199 cover the full
      // width. If the height is covered too, no alpha is made.
      if (!(left == 0 && top == 0 && right == w - 1 && bottom == h - 1))
        BuildCircleCropAlpha(r, left, top, right, bottom);
    } else {
      r.image = std::move(photo);
    }
    if (s.HasMask()) {
      ApplyEditedMask(s, r);
      if (maskFlags) (*maskFlags)[i] = 1;
    }
    // `shifts` may be shorter than `images`, and a type of -1 means no shift. This step follows
    // the mask so that the excluded areas move with the pixels.
    if (i < shifts.size() && shifts[i].src_img_type != -1) {
      vigra::BasicImage<vigra::RGBValue<T>> rgb;
      vigra::BasicImage<T> alpha;
      ReprojectShiftImage(r, shifts[i], rgb, alpha);
      CopyTopLeft(rgb, r.image);
      CopyTopLeft(alpha, r.alpha);
      if (maskFlags) (*maskFlags)[i] = 1;
    }
    out.push_back(std::move(r));
  }
  return out;
}

// --- shift re-projection --------------------------------------------------------------------

// A camera of the re-projection: W x H with its centre at the middle, the lens kind of the
// shift record, radial coefficients from a, b, c.
inline ImageParams ShiftCamera(int kind, int W, int H, double hfov, double yaw, double pitch,
                               double roll, double a, double b, double c, double d, double e) {
  ImageParams p;
  p.type = kind;
  p.SetSize(static_cast<uint32_t>(W), static_cast<uint32_t>(H));
  p.SetHfov(hfov);
  p.SetYaw(yaw);
  p.SetPitch(pitch);
  p.SetRoll(roll);
  // Lowest order first. The four add up to 1 whatever a, b and c are: b = -0.02 alone gives 1.02,
  // 0, -0.02, 0.
  const double radial[4] = {1.0 - (a + b + c), c, b, a};
  p.SetRadial(radial, 4);
  p.SetShift(d, e);
  p.SetCircleCentre((W - 1) / 2.0, (H - 1) / 2.0);
  // Half the shorter side, the largest circle that fits: 4000 x 3000 gives 1500, stored squared as
  // 2250000.
  const double half = std::min(W, H) / 2.0;
  p.SetCircleRadius2(half * half);
  return p;
}

// Types 0 and 1 share one lens kind; higher ones pass unchanged.
inline int ShiftLensKind(int srcImgType) { return srcImgType <= 1 ? 0 : srcImgType; }

template <class T>
T RoundClamp(float v) {
  // Clamped before the cast, since converting a float outside T's range is undefined. At 8 bits,
  // 2.5 gives 3, -4 gives 0 and 300.2 gives 255.
  const float full = static_cast<float>(std::numeric_limits<T>::max());
  const float r = std::floor(v + 0.5f);
  return r <= 0.0f ? T(0) : (r >= full ? std::numeric_limits<T>::max() : static_cast<T>(r));
}

// Works backwards from each output pixel: the destination camera takes it to a panorama point, the
// source camera takes that point to a photo position, and the colour is blended there. A pixel
// without a source turns black and, where there is an alpha, excluded.
template <class T>
void ReprojectShiftImage(const RenderImage<T>& image, const ShiftParam& S,
                         vigra::BasicImage<vigra::RGBValue<T>>& rgb, vigra::BasicImage<T>& alpha) {
  using Rgb = vigra::RGBValue<T>;
  const T full = std::numeric_limits<T>::max();
  const int W = S.dst_img_w, H = S.dst_img_h;
  const int Wp = S.dst_opt_pano_w, Hp = S.dst_opt_pano_h;
  // Has the size of the render image, so that CopyTopLeft can overwrite all of it, while the loop
  // below fills W x H.
  rgb.resize(image.image.width(), image.image.height(), Rgb(0, 0, 0));
  const bool withAlpha = image.alpha.width() > 1 && image.alpha.height() > 1;
  if (withAlpha)
    alpha.resize(image.image.width(), image.image.height(), T(0));
  else
    alpha.resize(1, 1, T(0));

  const int kind = ShiftLensKind(S.src_img_type);
  ImageParams pano;
  pano.type = VQ::Camera::kEquirectangular;
  pano.SetSize(static_cast<uint32_t>(Wp), static_cast<uint32_t>(Hp));
  pano.SetHfov(360.0);
  ImageParams dst = ShiftCamera(kind, W, H, S.dst_opt_hfov, S.dst_opt_y, S.dst_opt_p,
                                S.dst_opt_r, S.dst_opt_a, S.dst_opt_b, S.dst_opt_c, S.dst_opt_d,
                                S.dst_opt_e);
  // U and V lead from image to panorama and P from panorama to image; the last argument of
  // InitProjParams has to fit the direction each is used in.
  ProjParams U, V, P[2];
  pano.InitProjParams(dst, U, 1);
  // The same lens as `dst` in its final orientation. Its result only decides which pixels qualify;
  // their source is looked up through `dst`.
  ImageParams fin = dst;
  fin.SetYaw(S.fin_opt_y);
  fin.SetPitch(S.fin_opt_p);
  fin.SetRoll(S.fin_opt_r);
  pano.InitProjParams(fin, V, 1);
  // The second source camera is the first turned by 180 degrees, for points the first cannot map.
  for (int k = 0; k < 2; ++k) {
    ImageParams src = ShiftCamera(kind, W, H, S.src_opt_hfov, S.src_opt_y + (k == 1 ? 180.0 : 0.0),
                                  S.src_opt_p, S.src_opt_r, S.src_opt_a, S.src_opt_b, S.src_opt_c,
                                  S.src_opt_d, S.src_opt_e);
    src.tilt_enabled = 1;
    src.SetTilt(S.src_opt_tilt_x, S.src_opt_tilt_y, S.src_opt_tilt_z, S.src_opt_tilt_s);
    src.translation_enabled = 1;
    src.SetTranslation(S.src_opt_trans_x, S.src_opt_trans_y, S.src_opt_trans_z);
    pano.InitProjParams(src, P[k], 0);
  }

  // The source rectangle in memory; too small a render image fails the range check here.
  vigra::BasicImage<Rgb> copy(W, H);
  // The workers below read these copies at the same time, which cached images do not allow.
  vigra::copyImage(vigra::srcImageRange(image.image, vigra::Rect2D(0, 0, W, H)),
                   vigra::destImage(copy));
  vigra::BasicImage<T> copyAlpha;
  if (withAlpha) {
    copyAlpha.resize(W, H);
    vigra::copyImage(vigra::srcImageRange(image.alpha, vigra::Rect2D(0, 0, W, H)),
                     vigra::destImage(copyAlpha));
  }

  // In whole numbers: a panorama 1000 high gives 600, so with Hp / 2 = 500 a pixel qualifies from
  // vf = 100 on.
  const double minShift = static_cast<double>((3 * Hp) / 5);
  // Rows are independent; whole rows per worker keep the parallel parts coarse.
#pragma omp parallel for schedule(dynamic, 8)
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      Rgb colour(0, 0, 0);
      T a = full;
      const float dx = x - W * 0.5f, dy = y - H * 0.5f;
      double hf = 0, vf = 0, px = 0, py = 0, sx = 0, sy = 0;
      // Lens kinds below 2 use only the circle of radius W / 2. The order matters: V fills `vf`
      // for the last test, and U fills `px` and `py` for the lookup that follows.
      bool found = (kind >= 2 || dx * dx + dy * dy < (W * W) / 4) &&
                   V.ImageToPano(dx, dy, hf, vf) && U.ImageToPano(dx, dy, px, py) &&
                   static_cast<double>(Hp / 2) + vf >= minShift;
      // The point is moved by half the panorama's width to match the turned camera, so a hit still
      // names a position in the same photo. In a panorama 2000 wide, px 300 becomes 1300.
      if (found && !P[0].PanoToImage(px, py, sx, sy, true)) {
        double turned = px + Wp / 2;
        if (turned > Wp) turned -= Wp;
        found = P[1].PanoToImage(turned, py, sx, sy, true);
      }
      if (found) {
        // sx and sy count from the image's centre: with W 4000, sx 10.25 falls in column 2010.
        const int ix = static_cast<int>(std::floor(W * 0.5 + sx));
        const int iy = static_cast<int>(std::floor(H * 0.5 + sy));
        found = ix >= 0 && ix < W && iy >= 0 && iy < H;
        if (found) {
          const float fx = static_cast<float>((W / 2 + sx) - ix);
          const float fy = static_cast<float>((H / 2 + sy) - iy);
          // In the last column or row the pixel serves as its own neighbour, which keeps the blend
          // inside the copy.
          const int ix1 = std::min(ix + 1, W - 1), iy1 = std::min(iy + 1, H - 1);
          for (int c = 0; c < 3; ++c) {
            // Each row's blend is rounded to T before the two are blended, and a single formula
            // would change the output. Halfway between 10 and 13 gives 12, between 12 and 13 gives
            // 13, and halfway between those gives 13, where unrounded rows give 12.
            const T top = RoundClamp<T>(copy(ix, iy)[c] * (1.0f - fx) + copy(ix1, iy)[c] * fx);
            const T bottom =
                RoundClamp<T>(copy(ix, iy1)[c] * (1.0f - fx) + copy(ix1, iy1)[c] * fx);
            colour[c] = RoundClamp<T>(top * (1.0f - fy) + bottom * fy);
          }
          // Taken from one pixel without blending, so no values between usable and excluded arise.
          if (withAlpha) a = copyAlpha(ix, iy);
        }
      }
      rgb(x, y) = colour;
      if (withAlpha) alpha(x, y) = a;
    }
  }
}

}  // namespace velquin::detail
