#pragma once
// The initial-view preview's rules apart from its window: the copy of the panorama it shows,
// and the view that shows what one of the publish dialog's nine view fields means (the view's
// edge on a pan or tilt limit, the initial direction, a field of view).
//
// Panorama kinds as the publishing settings give them: 1 cylindrical, 2 spherical, 3 cube
// strip, 4 half sphere (pan and tilt reach 90 degrees either side). Angles in degrees; the
// preview's pitch is minus the viewer's tilt.
// Any thread.
#include <wx/string.h>

#include <optional>

#include "vqwidgets/model/int_geometry.h"

namespace VQ::PublishDialogs {

using Widgets::IntRect;
using Widgets::IntSize;

// How the preview's picture is made from the panorama.
struct PreviewImagePlan {
  bool valid = false;  // false: no picture (no image, a bad content rectangle)
  bool crop = false;   // a cylinder takes its content rectangle
  IntRect crop_rect;
  bool scale = false;
  IntSize size;        // the picture's size after cropping and scaling
};
// A cylinder: its content rectangle, scaled to a height of 600 when it holds more than
// 5,000,000 pixels and is taller than 600; a sphere wider than 4000: 4000 x 2000; a cube strip
// whose smaller side exceeds 1024: 6144 x 1024 (or 1024 x 6144 when stacked); a half sphere
// wider than 2000: 2000 x 2000; any other kind unchanged.
PreviewImagePlan PlanPreviewImage(int kind, const IntSize& image, const IntRect& content);

// The view-field ids of the publish dialog: pan, tilt and field of view, each minimum, initial
// and maximum.
inline constexpr int kPanMinField = 8023;
inline constexpr int kPanIniField = 8024;
inline constexpr int kPanMaxField = 8025;
inline constexpr int kTiltMinField = 8026;
inline constexpr int kTiltIniField = 8027;
inline constexpr int kTiltMaxField = 8028;
inline constexpr int kFovMinField = 8029;
inline constexpr int kFovIniField = 8030;
inline constexpr int kFovMaxField = 8031;

struct PreviewView {
  double yaw = 0, pitch = 0, fov = 0;  // fov vertical
};

// A field's text as a number; nothing for a text that holds none ("", "-", "12a").
std::optional<double> ReadViewValue(const wxString& text);
// A panorama pan as the preview's yaw: - 90 for a half sphere, - (360 - hfov) / 2 for a
// cylinder.
double PanToYaw(double pan, int kind, double hfov);
// Half the horizontal view angle of a vertical field `fov` in a viewer of `viewer` pixels.
double HalfHorizontalAngle(double fov, const IntSize& viewer);
// The view after field `field` took `value`, from the current view; nothing for another id.
std::optional<PreviewView> ViewForField(int field, double value, const PreviewView& current,
                                        const IntSize& viewer, int kind, double hfov);

}  // namespace VQ::PublishDialogs
