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
