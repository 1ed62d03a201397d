#pragma once
// The image circle of a fisheye photo found in the photo file itself: the file is imported
// whole into a cached RGB image, turned by the photo's orientation code, searched, and the
// image released. Runs synchronously on the calling thread (the panels call it on the GUI
// thread, as the user waits for the answer). Any thread, one call per image.
#include <string>

namespace velquin {

struct PhotoCircle {
  int x = 0, y = 0;  // centre, shown pixels
  int radius = 0;    // the search's radius truncated
};

// The search on an import of 8-bit samples (16-bit files are clamped into them, as the import
// converts), whatever the photo's depth.
PhotoCircle SearchPhotoCircle8(const std::string& path, int orientation);
// The search at the photo's own depth: 8 or 16 bits. False for any other depth (nothing is
// read, `circle` untouched).
bool SearchPhotoCircleAtDepth(const std::string& path, int orientation, int bit_depth,
                              PhotoCircle& circle);
// Failures of the import reach the caller: PhotoImportError for a file that is missing, not a
// photo, damaged or too large, std::runtime_error for other band counts or a failed turn.

}  // namespace velquin
