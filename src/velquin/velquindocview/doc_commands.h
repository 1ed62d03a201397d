#pragma once
// Menu commands a new project queues to its first view to start its import.
namespace velquin {

// The stitch view asks for photos and starts their import.
inline constexpr int kCmdOpenImages = 7276;
// The panorama view imports the project's panorama.
inline constexpr int kCmdImportPanorama = 7277;

}  // namespace velquin
