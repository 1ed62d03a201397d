#pragma once
// The fixed ids of the publish dialog and its pages: the dialog's event table and the tests
// find the controls by them. Never renumbered.

namespace PublishDlgIds {

inline constexpr int kDialog = 10056;

// Format page.
inline constexpr int kCombinedPage = 8007;
inline constexpr int kFlashVr = 8008;
inline constexpr int kHtml5 = 8009;
inline constexpr int kSwf = 8010;
inline constexpr int kFileName = 8011;
inline constexpr int kBrowseOutput = 8012;
inline constexpr int kRestoreFormat = 8013;

// General page.
inline constexpr int kLoadingWindowLink = 8014;
inline constexpr int kControlButtonLink = 8015;
inline constexpr int kSoundFile = 8016;
inline constexpr int kBrowseSound = 8017;
inline constexpr int kSoundLoop = 8018;
inline constexpr int kSpecifiedSize = 8019;
inline constexpr int kViewerWidth = 8020;
inline constexpr int kScaleToWindow = 8021;
inline constexpr int kViewerHeight = 8022;
// The nine limit fields and their toggles, in the order Pan Min, Ini, Max, Tilt Min, Ini, Max,
// Fov Min, Ini, Max.
inline constexpr int kFirstLimitField = 8023;
inline constexpr int kLastLimitField = 8031;
inline constexpr int kFirstLimitToggle = 8032;
inline constexpr int kLastLimitToggle = 8040;
inline constexpr int kPreview = 8041;
inline constexpr int kRestoreGeneral = 8042;
inline constexpr int kBrowseMode = 8049;
inline constexpr int kLimitSlider = 8052;

// Flash_Swf page.
inline constexpr int kLittlePlanet = 8043;
inline constexpr int kLittlePlanetDuration = 8044;
inline constexpr int kAutoResume = 8045;
inline constexpr int kWebLink = 8047;
inline constexpr int kRestoreFlash = 8048;

// Html5 page.
inline constexpr int kRestoreHtml5 = 8050;

// The dialog's Save button, and the code Save ends the dialog with.
inline constexpr int kSave = 8051;

// The integer of the preview window's notice that it was closed (a wxEVT_BUTTON of kPreview).
inline constexpr int kPreviewClosed = -1;

}  // namespace PublishDlgIds
