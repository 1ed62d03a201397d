/*
 * Keeps the view's scale and image origin and records each zoom as a ratio and a shift. The zoom
 * calls set the best-fit flag and hand a guard and a target to Zoom, which does the arithmetic;
 * the two mapping functions then replay the recorded steps from first to last. OnClientSize has to
 * run before the first zoom, because shifts are measured from the origin it sets.
 */
#include "velquin/tripod/model/marking_zoom.h"

#include <algorithm>
#include <cmath>

namespace velquin {
namespace {

// The lower limit as the view compares it, in single precision (0.029999999329447746).
constexpr double kMinScaleAsFloat = static_cast<double>(static_cast<float>(kMarkingMinScale));

double StepAbove(double scale) {
  if (scale < kMarkingMinScale) return kMarkingMinScale;
  // Strictly greater, so a scale that sits on a step moves on: 1.0 gives 1.5, and 0.6 left by a
  // best fit gives 0.75.
  for (int i = 1; i < 12; ++i)
    if (kMarkingZoomSteps[i] > scale) return kMarkingZoomSteps[i];
  return kMarkingMaxScale;
}

double StepBelow(double scale) {
  if (scale > kMarkingMaxScale) return kMarkingMaxScale;
  for (int i = 1; i < 12; ++i)
    if (kMarkingZoomSteps[i] >= scale) return kMarkingZoomSteps[i - 1];
  return kMarkingZoomSteps[10];
}

}  // namespace

MarkingZoom::MarkingZoom(int imageWidth, int imageHeight)
    : imageWidth_(imageWidth), imageHeight_(imageHeight) {}

void MarkingZoom::OnClientSize(int clientWidth, int clientHeight) {
  const int w = static_cast<int>(imageWidth_), h = static_cast<int>(imageHeight_);
  origin_ = MarkPoint{double(clientWidth / 2 - w / 2), double(clientHeight / 2 - h / 2)};
  previousOrigin_ = origin_;
}

std::optional<ZoomStep> MarkingZoom::Zoom(bool guard, double target) {
  std::optional<ZoomStep> step;
  if (guard) {
    previousScale_ = scale_;
    // A target within the tolerance keeps the scale, yet a step is still recorded, with ratio 1
    // and no shift.
    if (std::fabs(scale_ - target) > kMarkingTolerance) scale_ = target;
    const double r = scale_ / previousScale_;
    const double hw = imageWidth_ / 2, hh = imageHeight_ / 2;
    // Keeps scale x (origin + half size) constant, so the image centre stays put. Image width 400,
    // origin 200, scale 1 to 2: (200 - 400 + 200) / 2 = 0, and 2 x (0 + 200) = 400 as before. The
    // target must not be 0, since the ratio divides here.
    origin_.x = ((hw - r * hw) + origin_.x) / r;
    origin_.y = ((hh - r * hh) + origin_.y) / r;
    step = ZoomStep{r, std::trunc(origin_.x - previousOrigin_.x),
                    std::trunc(origin_.y - previousOrigin_.y)};
    steps_.push_back(*step);
  }
  previousOrigin_ = origin_;
  return step;
}

std::optional<ZoomStep> MarkingZoom::ZoomIn() {
  bestFit_ = false;
  return Zoom(scale_ < kMarkingMaxScale, StepAbove(scale_));
}

std::optional<ZoomStep> MarkingZoom::ZoomOut() {
  bestFit_ = false;
  return Zoom(scale_ > kMarkingMinScale, StepBelow(scale_));
}

std::optional<ZoomStep> MarkingZoom::ZoomInTo(double scale) {
  bestFit_ = false;
  return Zoom(scale_ < kMarkingMaxScale, scale);
}

std::optional<ZoomStep> MarkingZoom::ZoomOutTo(double scale) {
  bestFit_ = false;
  return Zoom(scale_ > kMarkingMinScale, scale);
}

std::optional<ZoomStep> MarkingZoom::FitIn(double scale) {
  bestFit_ = true;
  return Zoom(scale_ < kMarkingMaxScale, scale);
}

std::optional<ZoomStep> MarkingZoom::FitOut(double scale) {
  bestFit_ = true;
  return Zoom(scale_ > kMarkingMinScale, scale);
}

std::optional<ZoomStep> MarkingZoom::SetZoomPercent(int percent) {
  const double t = percent / 100.0;
  if (scale_ < t) return ZoomInTo(t);
  if (t < scale_) return ZoomOutTo(t);
  return std::nullopt;
}

std::optional<ZoomStep> MarkingZoom::BestFit(int virtualWidth, int virtualHeight) {
  if (imageWidth_ <= 0 || imageHeight_ <= 0) return std::nullopt;  // nothing to fit
  const double fit = std::min(virtualWidth / imageWidth_, virtualHeight / imageHeight_);
  // FitOut's guard refuses a scale equal to the minimum, so from there the fit goes through FitIn.
  return scale_ == kMarkingMinScale ? FitIn(fit) : FitOut(fit);
}

bool MarkingZoom::CanZoomIn() const { return scale_ - kMarkingMaxScale < kMarkingTolerance; }
// At scale 0.03 the difference is about 7e-10, below the tolerance, so the answer is false.
bool MarkingZoom::CanZoomOut() const { return kMarkingTolerance < scale_ - kMinScaleAsFloat; }
int MarkingZoom::GetZoomPercent() const { return static_cast<int>(scale_ * 100); }
double MarkingZoom::EventValue() const { return bestFit_ ? -1.0 : scale_ * 100; }

MarkPoint MarkingZoom::DeviceToFrame(double x, double y) const {
  MarkPoint p{x, y};
  // The scale starts at 1, so the ratios multiply up to the present scale: after 1 to 1.5 to 2,
  // device x 300 becomes 200 and then 150.
  for (const ZoomStep& s : steps_) {
    p.x /= s.ratio;
    p.y /= s.ratio;
  }
  return p;
}

MarkPoint MarkingZoom::FrameToImage(const MarkPoint& frame, int clientWidth,
                                    int clientHeight) const {
  MarkPoint p = frame;
  for (const ZoomStep& s : steps_) {
    p.x -= s.dx;
    p.y -= s.dy;
  }
  const int w = static_cast<int>(imageWidth_), h = static_cast<int>(imageHeight_);
  p.x -= clientWidth / 2 - w / 2;
  p.y -= clientHeight / 2 - h / 2;
  return p;
}

}  // namespace velquin
