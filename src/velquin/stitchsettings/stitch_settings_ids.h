#pragma once
// Window and command identifiers of the stitch settings panels and dialogs; never renumbered
// (tests and the owners find the controls by them).
namespace velquin {

namespace PanoTypeIds {
// The type buttons, one per panorama type from 0 (spherical, cubic, cylindrical, little planet).
inline constexpr int kFirstType = 5999;
inline constexpr int kNadir = 6003;
inline constexpr int kZenith = 6004;
inline constexpr int kRecommended = 6005;
inline constexpr int kWidth = 6006;
inline constexpr int kHeight = 6007;
// The "Recommended" menu, one per preset height from 0. These lie in the main frame's range of
// language commands: the panel handles them and never passes them on.
inline constexpr int kFirstPreset = 6008;
inline constexpr int kLastPreset = 6011;
}  // namespace PanoTypeIds

namespace SavePanoIds {
inline constexpr int kFormat = 0;
inline constexpr int kQuality = 1;
inline constexpr int kQualityPreset = 2;
inline constexpr int kQualitySlider = 3;
inline constexpr int kCube = 4;
inline constexpr int kDpi = 5;
inline constexpr int kFileName = 6;
inline constexpr int kFolder = 7;
inline constexpr int kBrowse = 8;
inline constexpr int kSamePath = 9;
inline constexpr int kOpenFolder = 10;
inline constexpr int kBitDepth = 12;
// The disabled field beside the file name that shows the format's extension.
inline constexpr int kExtension = 13;
// The output dialog's "Reset" button.
inline constexpr int kReset = 1;
}  // namespace SavePanoIds

namespace PanoSettingsIds {
inline constexpr int kTypeChoice = 6099;
}  // namespace PanoSettingsIds

}  // namespace velquin
