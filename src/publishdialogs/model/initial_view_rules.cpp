/*
 * Works out how a panorama is cropped and shrunk for the preview, and which view a field's value
 * stands for. ViewForField does the second part with the help of PanToYaw and HalfHorizontalAngle.
 * Nothing is kept between calls: the current view comes in and a changed copy goes out.
 */
#include "publishdialogs/model/initial_view_rules.h"

#include <algorithm>
#include <cmath>

namespace VQ::PublishDialogs {

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }
double Deg(double rad) { return rad * 180.0 / kPi; }

}  // namespace

PreviewImagePlan PlanPreviewImage(int kind, const IntSize& image, const IntRect& content) {
  PreviewImagePlan plan;
  if (image.width <= 0 || image.height <= 0) return plan;
  plan.size = image;
  switch (kind) {
    case 1: {
      const IntRect r = content;
      if (r.IsEmpty() || r.x < 0 || r.y < 0 || r.x + r.width > image.width ||
          r.y + r.height > image.height) {
        // valid is still false here although size is already set, so callers must check valid
        // before they use size.
        return plan;
      }
      plan.crop = r.x != 0 || r.y != 0 || r.width != image.width || r.height != image.height;
      plan.crop_rect = r;
      plan.size = {r.width, r.height};
      if (static_cast<long long>(r.width) * r.height > 5000000LL && r.height > 600) {
        plan.scale = true;
        // The product is taken in 64 bits so that it cannot overflow. A 10000 x 1000 rectangle
        // becomes 6000 x 600.
        plan.size = {static_cast<int>(static_cast<long long>(r.width) * 600 / r.height), 600};
      }
      break;
    }
    case 2:
      if (image.width > 4000) {
        plan.scale = true;
        plan.size = {4000, 2000};
      }
      break;
    case 3:
      if (std::min(image.width, image.height) > 1024) {
        plan.scale = true;
        plan.size = image.width > image.height ? IntSize{6144, 1024} : IntSize{1024, 6144};
      }
      break;
    case 4:
      if (image.width > 2000) {
        plan.scale = true;
        plan.size = {2000, 2000};
      }
      break;
    default:
      break;
  }
  // Catches a narrow, very tall cylinder whose scaled width truncates to 0, such as 100 x 100000.
  plan.valid = plan.size.width > 0 && plan.size.height > 0;
  return plan;
}

std::optional<double> ReadViewValue(const wxString& text) {
  double value = 0;
  const wxString trimmed = wxString(text).Trim(true).Trim(false);
  if (trimmed.empty() || !trimmed.ToCDouble(&value) || !std::isfinite(value)) return {};
  return value;
}

double PanToYaw(double pan, int kind, double hfov) {
  if (kind == 4) return pan - 90.0;
  if (kind == 1) return pan - (360.0 - hfov) / 2.0;
  return pan;
}

double HalfHorizontalAngle(double fov, const IntSize& viewer) {
  if (viewer.height <= 0) return 0.0;
  // For a field of 90 degrees in an 800 x 400 viewer, tan 45 is 1, the ratio makes it 2, and atan
  // 2 is about 63.4 degrees.
  return Deg(std::atan(std::tan(Rad(fov) / 2.0) * viewer.width / viewer.height));
}

std::optional<PreviewView> ViewForField(int field, double value, const PreviewView& current,
                                        const IntSize& viewer, int kind, double hfov) {
  PreviewView v = current;
  const double half = HalfHorizontalAngle(current.fov, viewer);
  switch (field) {
    // On a limit the view's centre moves inwards by half the view angle, so that its edge lies on
    // the limit. A tilt minimum of -90 with a field of 60 gives pitch 90 - 30 = 60, whose upper
    // edge is at 90.
    case kPanMinField: v.yaw = PanToYaw(value, kind, hfov) + half; break;
    case kPanIniField: v.yaw = PanToYaw(value, kind, hfov); break;
    case kPanMaxField: v.yaw = PanToYaw(value, kind, hfov) - half; break;
    case kTiltMinField: v.pitch = -value - current.fov / 2.0; break;
    case kTiltIniField: v.pitch = -value; break;
    case kTiltMaxField: v.pitch = current.fov / 2.0 - value; break;
    case kFovMinField:
    case kFovIniField:
    case kFovMaxField: v.fov = value; break;
    default: return {};
  }
  return v;
}

}  // namespace VQ::PublishDialogs
