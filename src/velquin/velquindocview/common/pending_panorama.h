#pragma once
// The hand-over of a cube panorama that a stitch project saved for the tripod removal: the
// next panorama project imports it without asking for a file, then starts the removal. GUI
// thread only.
#include <wx/string.h>

namespace velquin {

struct PendingPanorama {
  // The saved file; empty when nothing is handed over.
  static wxString Path;
};

}  // namespace velquin
