#pragma once
// Menu commands that reach the documents through the main frame: the ones a new project queues
// to its first view to start its import, and the preview panel's tool-bar commands, posted to
// the main frame.
namespace velquin {

// The stitch view asks for photos and starts their import.
inline constexpr int kCmdOpenImages = 7276;
// The panorama view imports the project's panorama.
inline constexpr int kCmdImportPanorama = 7277;
// The tripod removal of the current panorama.
inline constexpr int kCmdRemoveTripod = 7279;
// The panorama project's settings (type and field of view).
inline constexpr int kCmdPanoramaSettings = 7280;

}  // namespace velquin

namespace velquin::PanoCommands {

// The panorama project's commands (the menu ids of the frame and the panorama view).
inline constexpr int kPreview = 6257;
inline constexpr int kSavePanorama = 6258;
inline constexpr int kPublish = 6259;
inline constexpr int kShare = 6003;
inline constexpr int kSphereCube = 6260;
inline constexpr int kSphereLittlePlanet = 6261;
inline constexpr int kUpdatePanorama = 7268;

}  // namespace velquin::PanoCommands
