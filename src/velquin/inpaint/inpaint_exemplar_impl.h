#pragma once
// Bodies of inpaint_exemplar.h, compiled once per pixel type by inpaint_rgb*.cpp.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vigra/copyimage.hxx>
#include <vigra/resizeimage.hxx>

#include "velquin/inpaint/inpaint_exemplar.h"
#include "velquin/inpaint/inpaint_front.h"
#include "velquin/inpaint/inpaint_search.h"
#include "velquin/inpaint/inpaint_state.h"

namespace VQ::Inpaint::detail {

InpaintRunStats& ThisThreadStats();

constexpr const char* kCancelled = "PanoRemoveTripod Cancelled!";
constexpr const char* kStalled = "Cannot remove remain region!";
constexpr const char* kUncoveredHole =
    "The marked region reaches too far into the area no photo covers: the tripod removal fills "
    "only from the photo around it. Mark the tripod alone, or cover the floor with a patch.";

template <class Pixel>
bool IsBlack(const Pixel& p) {
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// 1 where the 3 x 3 square around (x, y), inside the grid, is set; a square reaching past the
// border is not.
inline UncoveredGrid Eroded(const UncoveredGrid& in) {
  const int w = in.width(), h = in.height();
  UncoveredGrid out(w, h, 0);
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy)
        for (int dx = -1; dx <= 1 && all; ++dx) all = in(x + dx, y + dy) != 0;
      out(x, y) = all;
    }
  return out;
}

// 1 within the 3 x 3 square of any set pixel.
inline UncoveredGrid Dilated(const UncoveredGrid& in) {
  const int w = in.width(), h = in.height();
  UncoveredGrid out(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!in(x, y)) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int gx = x + dx, gy = y + dy;
          if (gx >= 0 && gx < w && gy >= 0 && gy < h) out(gx, gy) = 1;
        }
    }
  return out;
}

// The pixels no photo covers: the render leaves them black (every channel 0), in areas. Black
// that no 3 x 3 square of black holds (a dark speck of the picture itself) is picture.
template <class Pixel>
UncoveredGrid UncoveredOf(const vigra::BasicImage<Pixel>& source) {
  UncoveredGrid black(source.width(), source.height(), 0);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) black(x, y) = IsBlack(source(x, y));
  return Dilated(Eroded(black));
}

// The reduced level's pixels whose footprint at full size, grown by one reduced pixel for the
// spread of the copies, holds an uncovered pixel.
inline UncoveredGrid ReducedUncovered(const UncoveredGrid& full, int width, int height,
                                      float scale) {
  UncoveredGrid pooled(width, height, 0);
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < full.width(); ++x) {
      if (!full(x, y)) continue;
      const int rx = std::min(width - 1, static_cast<int>(static_cast<float>(x) / scale));
      const int ry = std::min(height - 1, static_cast<int>(static_cast<float>(y) / scale));
      pooled(rx, ry) = 1;
    }
  return Dilated(pooled);
}

// One call of InpaintExemplar.
template <class Pixel>
class ExemplarRun {
 public:
  typedef vigra::BasicImage<Pixel> Image;

  ExemplarRun(Image& source, Image& mask, int patch, int area, float scale,
              zedadudazev::handler::IProgressListener* progress)
      : source_(source), mask_(mask), p_(patch), area_(area), s_(scale), progress_(progress),
        stats_(ThisThreadStats()), full_(source.width(), source.height()),
        uncovered_(UncoveredOf(source)) {
    stats_ = InpaintRunStats();
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x)
        markedUncovered_ += IsHole(mask(x, y)) && uncovered_(x, y);
  }

  bool Run() {
    const int w = source_.width(), h = source_.height();
    BuildLevel(full_, mask_);
    if (w > 300 && h > 300)
      MultiScale();
    else
      FullResolution();
    stats_.frontLength = full_.front.size();
    stats_.boxSmoothing = w > 500 && h > 500;
    if (stats_.boxSmoothing)
      SmoothHoleBox(full_.box, source_);
    else
      SmoothFrontPixels(full_.front, source_);
    return true;
  }

 private:
  void CancelCheck() {
    if (progress_ && progress_->IsCancelled()) throw std::runtime_error(kCancelled);
  }
  void Report(std::int64_t count0, std::int64_t count) {
    if (progress_) progress_->OnProgress(static_cast<int>((count0 - count) * 100 / count0));
  }

  static void BuildLevel(InpaintLevel& level, const Image& mask) {
    InitFillFront(mask, level.status, level.confidence, level.front, level.box, level.holeCount);
  }

  void InitialPriorities(InpaintLevel& level, const Image& source, const Image& mask) {
    for (std::size_t i = 0; i < level.front.size(); ++i) {
      FrontPixel& n = level.front[i];
      n.priority = PatchPriority(source, mask, n.x, n.y, p_, level.confidence, level.status);
      CancelCheck();
    }
  }

  // The node of greatest priority; position (0, 0) when no priority is above 0.
  void Select(const InpaintLevel& level, int& x, int& y) {
    const std::int64_t n = level.front.SelectBest();
    x = n == FillFrontList::kNone ? 0 : level.front[n].x;
    y = n == FillFrontList::kNone ? 0 : level.front[n].y;
    stats_.targets.emplace_back(x, y);
  }

  // Counts a step after which as many pixels are unfilled as before it; the third fails. Such
  // a step (no node above priority 0, nothing unfilled near (0, 0)) would repeat for ever. A
  // step that fills front pixels only is progress, however thin the rest of the hole.
  void Stall(const InpaintLevel& level, std::int64_t& previous) {
    const std::int64_t unfilled = level.status.UnfilledCount();
    if (unfilled == previous && ++stats_.stalls > 2) throw std::runtime_error(Unreachable(kStalled));
    previous = unfilled;
  }

  // What a run that cannot reach the rest of its hole says: a hole taking in uncovered area
  // has nothing to copy there, which the user can do something about.
  const char* Unreachable(const char* otherwise) const {
    return markedUncovered_ > 0 ? kUncoveredHole : otherwise;
  }

  // The start of a step on the level: the done test, the stall rule, the target and its
  // source. False when nothing is left unfilled; `count` is the number of inner hole pixels.
  bool NextStep(InpaintLevel& lv, const Image& source, int area, std::int64_t& previous,
                std::int64_t& count, int& x, int& y, int& sx, int& sy) {
    if (!HasUnfilledPixels(lv.box, lv.status)) return false;
    count = lv.status.HoleCount();
    Stall(lv, previous);
    Select(lv, x, y);
    try {
      FindSourcePatch(source, x, y, sx, sy, lv.status, lv.candidates, p_, area);
    } catch (const std::runtime_error&) {
      if (markedUncovered_ > 0) throw std::runtime_error(kUncoveredHole);
      throw;
    }
    return true;
  }

  // The copy of the patch-sized block and the updates of front and priorities on the level.
  void Fill(InpaintLevel& lv, Image& source, Image& mask, int x, int y, int sx, int sy) {
    CopyPatch(source, mask, x, y, sx, sy, p_, 1.0f, lv.confidence, lv.status);
    UpdateFillFront(mask, x, y, p_, lv.status, lv.front);
    UpdatePriorities(source, mask, x, y, p_, lv.front, lv.status, lv.confidence);
  }

  // Blocks of the patch's size, searched as far as the crop's margin (trunc(area x scale)), as
  // the reduced search reaches. A block larger than the compared patch would carry unfilled
  // pixels of its source and leave filled ones that the front update never sees, and hole
  // pixels walled in by those stall the run; an unscaled search runs out of candidates in a
  // hole much wider than the area.
  void FullResolution() {
    InpaintLevel& lv = full_;
    const int area = std::max(area_, static_cast<int>(static_cast<float>(area_) * s_));
    MarkSourceCandidates(lv.status, lv.candidates, p_, &uncovered_);
    InitialPriorities(lv, source_, mask_);
    std::int64_t previous = -1, count = 0;
    int x = 0, y = 0, sx = 0, sy = 0;
    while (NextStep(lv, source_, area, previous, count, x, y, sx, sy)) {
      Fill(lv, source_, mask_, x, y, sx, sy);
      ++stats_.steps;
      stats_.frontLength = lv.front.size();
      CancelCheck();
      Report(lv.holeCount, count);
    }
  }

  void MultiScale() {
    stats_.multiScale = true;
    const int ws = static_cast<int>(static_cast<float>(source_.width()) / s_);
    const int hs = static_cast<int>(static_cast<float>(source_.height()) / s_);
    Image smallSource(ws, hs), smallMask(ws, hs);
    vigra::resizeImageLinearInterpolation(vigra::srcImageRange(source_),
                                          vigra::destImageRange(smallSource));
    CancelCheck();
    vigra::resizeImageLinearInterpolation(vigra::srcImageRange(mask_),
                                          vigra::destImageRange(smallMask));
    CancelCheck();
    InpaintLevel lv(ws, hs);
    BuildLevel(lv, smallMask);
    const UncoveredGrid smallUncovered = ReducedUncovered(uncovered_, ws, hs, s_);
    MarkSourceCandidates(lv.status, lv.candidates, p_, &smallUncovered);
    InitialPriorities(lv, smallSource, smallMask);

    std::int64_t previous = -1, count = 0;
    int x = 0, y = 0, sx = 0, sy = 0;
    while (NextStep(lv, smallSource, area_, previous, count, x, y, sx, sy)) {
      CancelCheck();
      Fill(lv, smallSource, smallMask, x, y, sx, sy);
      Transfer(x, y, sx, sy);
      ++stats_.steps;
      stats_.smallFrontLength = lv.front.size();
      stats_.frontLength = full_.front.size();
      Report(lv.holeCount, count);
    }
  }

  // Repeats a reduced step's copy at full size for every offset from trunc(-s / 2) to s / 2.
  void Transfer(int x, int y, int sx, int sy) {
    const int k0 = static_cast<int>(s_ * -1.0f * 0.5f);
    const float kMax = s_ * 0.5f;
    auto at = [this](int k, int c) {
      return static_cast<int>(double(k) + double(static_cast<float>(c) * s_));
    };
    for (int l = k0; static_cast<float>(l) <= kMax; ++l) {
      CancelCheck();
      for (int k = k0; static_cast<float>(k) <= kMax; ++k) {
        const int tx = at(k, x), ty = at(l, y);
        CopyPatch(source_, mask_, tx, ty, at(k, sx), at(l, sy), p_, s_, full_.confidence,
                  full_.status);
        UpdateFillFront(mask_, tx, ty, p_, full_.status, full_.front);
        ++stats_.transfers;
      }
    }
  }

  Image& source_;
  Image& mask_;
  const int p_;
  const int area_;
  const float s_;
  zedadudazev::handler::IProgressListener* const progress_;
  InpaintRunStats& stats_;
  InpaintLevel full_;
  // Taken before anything is filled.
  const UncoveredGrid uncovered_;
  std::int64_t markedUncovered_ = 0;
};

// Copies between the image kinds of InpaintMaskedRegion.
template <class Pixel>
void CropToMemory(const vigra::CachedFileImage<Pixel>& image, const vigra::Rect2D& rect,
                  vigra::BasicImage<Pixel>& out) {
  const auto range = vigra::srcImageRange(image, rect);
  vigra::copyImage(range, vigra::destImage(out));
}

template <class Pixel>
void CropToMemory(const vigra::BasicImage<Pixel>& image, const vigra::Rect2D& rect,
                  vigra::BasicImage<Pixel>& out) {
  vigra::copyImage(image.upperLeft() + rect.upperLeft(), image.upperLeft() + rect.lowerRight(),
                   image.accessor(), out.upperLeft(), out.accessor());
}

template <class Pixel>
void PasteFromMemory(const vigra::BasicImage<Pixel>& crop, vigra::CachedFileImage<Pixel>& image,
                     const vigra::Rect2D& rect) {
  const auto range = vigra::destImageRange(image, rect);
  vigra::copyImage(vigra::srcImageRange(crop), vigra::destIter(range.first, range.third));
}

template <class Pixel>
void PasteFromMemory(const vigra::BasicImage<Pixel>& crop, vigra::BasicImage<Pixel>& image,
                     const vigra::Rect2D& rect) {
  vigra::copyImage(vigra::srcImageRange(crop), vigra::destIter(image.upperLeft() + rect.upperLeft()));
}

template <class Pixel>
const Pixel& PixelAt(const vigra::CachedFileImage<Pixel>& image, int x, int y) {
  return image.PixelRef(x, y);
}

template <class Pixel>
const Pixel& PixelAt(const vigra::BasicImage<Pixel>& image, int x, int y) {
  return image(x, y);
}

}  // namespace VQ::Inpaint::detail

template <class Pixel>
TripodInpaintParams<Pixel>::TripodInpaintParams(Image& source, const Image& mask, int patch,
                                                int area, float scale,
                                                zedadudazev::handler::IProgressListener* progress)
    : source(source), mask(mask), patch(patch), area(area), scale(scale < 1.0f ? 1.0f : scale),
      progress(progress) {}

template <class Pixel>
bool RunTripodInpainting(const TripodInpaintParams<Pixel>& params) {
  return VQ::Inpaint::InpaintMaskedRegion(params.source, params.mask, params.patch, params.area,
                                          params.scale, params.progress);
}

template <class Pixel>
bool InpaintExemplar(vigra::BasicImage<Pixel>& source, vigra::BasicImage<Pixel>& mask, int patch,
                     int area, float scale, zedadudazev::handler::IProgressListener* progress) {
  if (source.width() != mask.width() || source.height() != mask.height())
    throw std::runtime_error("The size of source image and mask image must be same!");
  // The working scale is never below 1 (NaN included).
  if (!(scale >= 1.0f)) scale = 1.0f;
  return VQ::Inpaint::detail::ExemplarRun<Pixel>(source, mask, patch, area, scale, progress).Run();
}

template <class Image>
vigra::Rect2D VQ::Inpaint::HoleCrop(const Image& mask, int area, float scale) {
  const int mw = mask.width(), mh = mask.height();
  int minX = mw, minY = mh, maxX = 0, maxY = 0;
  for (int y = 0; y < mh; ++y)
    for (int x = 0; x < mw; ++x)
      if (IsHole(detail::PixelAt(mask, x, y))) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  const int g = static_cast<int>(static_cast<float>(area) * scale);
  // Right and bottom exclusive, so that a hole in the last column or row is cropped too.
  return vigra::Rect2D(std::max(0, minX - g), std::max(0, minY - g), std::min(mw, maxX + g + 1),
                       std::min(mh, maxY + g + 1));
}

template <class Image>
bool VQ::Inpaint::InpaintMaskedRegion(Image& source, const Image& mask, int patch, int area,
                                      float scale,
                                      zedadudazev::handler::IProgressListener* progress) {
  typedef typename Image::value_type Pixel;
  if (!(scale >= 1.0f)) scale = 1.0f;
  const int w = source.width(), h = source.height();
  const int mw = mask.width(), mh = mask.height();
  if (w == 0 && h == 0) throw std::runtime_error("The size of source image is 0!");
  if (w != mw || h != mh)
    throw std::runtime_error("The size of source image and mask image must be same!");
  std::printf("Source image height and width are %d and %d.\n", h, w);
  std::printf("Remove start\n");
  try {
    const vigra::Rect2D crop = HoleCrop(mask, area, scale);
    if (crop.width() < 1 || crop.height() < 1)
      throw std::runtime_error("The size of valid region is less than 0!");
    vigra::BasicImage<Pixel> cropSource(crop.width(), crop.height());
    vigra::BasicImage<Pixel> cropMask(crop.width(), crop.height());
    detail::CropToMemory(source, crop, cropSource);
    detail::CropToMemory(mask, crop, cropMask);
    if (!InpaintExemplar(cropSource, cropMask, patch, area, scale, progress)) return false;
    detail::PasteFromMemory(cropSource, source, crop);
    std::printf("Remove end!\n");
    return true;
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  } catch (...) {
    throw std::runtime_error("Unkown error");
  }
}
