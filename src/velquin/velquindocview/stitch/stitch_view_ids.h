#pragma once
// The stitch view's command and window ids; never renumbered (the document, the panels and the
// tests rely on them).
namespace velquin::StitchViewIds {

inline constexpr int kStitch = 6265;
inline constexpr int kStitchWithPreset = 6266;  // the sub-menu of saved parameter presets
inline constexpr int kSaveStitchParams = 6262;
inline constexpr int kManageStitchParams = 6264;
inline constexpr int kPreview = 6257;
inline constexpr int kSavePanorama = 6258;
inline constexpr int kPublishPanorama = 6259;
inline constexpr int kSharePanorama = 6003;
inline constexpr int kUpdatePanoramaCommand = 7268;
inline constexpr int kUpdateThumbnailCommand = 7269;
inline constexpr int kRotateCW = 7270;
inline constexpr int kRotateCCW = 7271;
inline constexpr int kNotebook = 7283;

// Menu-bar and tool-bar places of the view's menu and tool.
inline constexpr int kMenuPosition = 1;
inline constexpr int kToolSeparatorPosition = 2;
inline constexpr int kToolPosition = 3;

}  // namespace velquin::StitchViewIds
