#pragma once
// Window identifiers of the panorama image panel's controls; never renumbered (the event table,
// the tool panels' owners and the tests use them). A tool's toggle button has the id
// kFirstTool + its tool index.
namespace velquin {

namespace PanoramaImageIds {
inline constexpr int kZoomBox = 0;
inline constexpr int kFlat = 2;  // the workspace ids are the buttons' ids
inline constexpr int kImmersive = 3;
inline constexpr int kPlayCtrl = 4;
inline constexpr int kPanoramaSettings = 5;
inline constexpr int kRemoveTripod = 7;
inline constexpr int kYprTool = 8;
inline constexpr int kSeamTool = 9;
inline constexpr int kExposureContrastTool = 10;
inline constexpr int kDefogTool = 11;
inline constexpr int kFirstTool = kYprTool;
}  // namespace PanoramaImageIds

// The tools, by index; -1 none.
enum PanoramaTool { kNoTool = -1, kYprTool = 0, kSeamTool = 1, kExposureContrastTool = 2, kDefogTool = 3 };

// Workspaces of the panel.
inline constexpr int kFlatWorkspace = 2;
inline constexpr int kImmersiveWorkspace = 3;

}  // namespace velquin
