#pragma once
// The tripod-marking view's zoom and coordinate frames, apart from its window.
//
// Three frames: device (client pixels; the view never scrolls, so its start stays (0, 0)), the
// drawing frame (the graphics context is scaled by the zoom, so one unit is one image pixel and
// the image lies at its origin (x0, y0)) and image pixels. Zoom steps keep the image centre
// where it is in the client area; each records its ratio and the whole-unit shift of the
// origin, through which pointer positions reach the frame and frame points reach the image.
//
// Threads: the view's (GUI) thread; no window is needed.
#include <optional>
#include <vector>

namespace velquin {

struct MarkPoint {
  double x = 0;
  double y = 0;
};

// One zoom operation: new scale / previous scale, and the shift of the image origin (whole
// numbers).
struct ZoomStep {
  double ratio;
  double dx;
  double dy;
};

// The twelve zoom steps, 3 % to 800 %.
inline constexpr double kMarkingZoomSteps[12] = {0.03, 0.06, 0.12, 0.25, 0.5, 0.75,
                                                 1.0,  1.5,  2.0,  3.0,  4.0, 8.0};
inline constexpr double kMarkingMinScale = 0.03;
inline constexpr double kMarkingMaxScale = 8.0;
inline constexpr double kMarkingTolerance = 1e-6;

class MarkingZoom {
 public:
  // The image (bitmap) size, fixed for the view's life.
  MarkingZoom(int imageWidth, int imageHeight);

  // A size event: the origin (and the previous origin) becomes (cw / 2 - bw / 2,
  // ch / 2 - bh / 2), halves in whole numbers; scale and steps stay.
  void OnClientSize(int clientWidth, int clientHeight);

  // The zoom operations. Each returns the step it recorded, or nothing when its guard
  // stopped it (the best-fit mode is changed first either way): ZoomIn, ZoomOut, ZoomInTo
  // and ZoomOutTo clear best-fit mode, FitIn and FitOut set it.
  std::optional<ZoomStep> ZoomIn();
  std::optional<ZoomStep> ZoomOut();
  std::optional<ZoomStep> ZoomInTo(double scale);
  std::optional<ZoomStep> ZoomOutTo(double scale);
  std::optional<ZoomStep> FitIn(double scale);
  std::optional<ZoomStep> FitOut(double scale);
  // percent / 100 by ZoomInTo or ZoomOutTo; nothing when it is the present scale.
  std::optional<ZoomStep> SetZoomPercent(int percent);
  // The whole image in a virtual (client) area; not held to the zoom limits. Nothing without
  // an image.
  std::optional<ZoomStep> BestFit(int virtualWidth, int virtualHeight);

  bool CanZoomIn() const;
  bool CanZoomOut() const;
  int GetZoomPercent() const;  // scale x 100, truncated
  bool IsBestFit() const { return bestFit_; }
  double Scale() const { return scale_; }
  // The value a zoom notification carries: -1 in best-fit mode, else scale x 100.
  double EventValue() const;

  MarkPoint Origin() const { return origin_; }
  const std::vector<ZoomStep>& Steps() const { return steps_; }

  // A pointer position (client pixels) in the drawing frame: divided in turn by every
  // recorded ratio.
  MarkPoint DeviceToFrame(double x, double y) const;
  // A frame point in image pixels: every recorded shift subtracted in turn, then the centring
  // offset of the client size of this moment.
  MarkPoint FrameToImage(const MarkPoint& frame, int clientWidth, int clientHeight) const;

 private:
  std::optional<ZoomStep> Zoom(bool guard, double target);

  double imageWidth_;
  double imageHeight_;
  MarkPoint origin_;
  MarkPoint previousOrigin_;
  double scale_ = 1.0;
  double previousScale_ = 1.0;
  bool bestFit_ = false;
  std::vector<ZoomStep> steps_;
};

}  // namespace velquin
