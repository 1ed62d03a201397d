#pragma once
// Window ids of the single-photo editing panels, fixed so that the stitch view, the source
// images panel and the tests find the controls. Each panel's ids are its own (they repeat
// between panels).

namespace velquin {

namespace CropCircleIds {
// The arrow pad: centre up, left, right, down, radius smaller and larger.
inline constexpr int kCenterUp = 0;
inline constexpr int kCenterLeft = 1;
inline constexpr int kCenterRight = 2;
inline constexpr int kCenterDown = 3;
inline constexpr int kDecreaseRadius = 4;
inline constexpr int kIncreaseRadius = 5;
inline constexpr int kCenterX = 6;
inline constexpr int kCenterY = 7;
inline constexpr int kRadius = 8;
inline constexpr int kApplyToAll = 9;
inline constexpr int kReset = 10;
// The mask brushes: hide, show, eraser.
inline constexpr int kHideBrush = 11;
inline constexpr int kShowBrush = 12;
inline constexpr int kEraser = 13;
inline constexpr int kUnmask = 16;
inline constexpr int kExportMask = 17;
inline constexpr int kImportMask = 18;
inline constexpr int kPencilSize = 19;
inline constexpr int kNotebook = 20;
}  // namespace CropCircleIds

namespace CropViewIds {
inline constexpr int kNavigator = 0;  // the navigator takes id 0 whatever it is given
inline constexpr int kImage = 1;
// Menu commands that act as Page Down and Page Up.
inline constexpr int kNextImage = 2;
inline constexpr int kPreviousImage = 3;
}  // namespace CropViewIds

namespace LensIds {
inline constexpr int kLensType = 0;
inline constexpr int kHFov = 1;
inline constexpr int kRecalculate = 2;
}  // namespace LensIds

}  // namespace velquin
