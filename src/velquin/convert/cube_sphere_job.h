#pragma once
// CubeSphereJob converts a panorama project's full-size picture in place between a spherical
// panorama (width = 2 x height) and a cube strip (width = 6 x height): it reads the raw cache
// file, replays the edit list on a sphere, converts, replaces the raw file, writes the preview
// and queues vqConvSCOverEvent (result 0, or -1 with the failure) to its handler. Every -1
// leaves the raw file as it was.
//
// Threads: filled on the GUI thread, then owned and run by the job pool; it reaches windows
// only through queued events.
#include <vector>

#include <wx/string.h>

#include "threadpool/job.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

namespace velquin {

class CubeSphereJob : public VQ::ThreadPool::Job {
 public:
  explicit CubeSphereJob(wxEvtHandler* handler);
  ~CubeSphereJob() override;

  void execute() override;

  // Takes a deep copy of the edit list (states and matrix included).
  void SetEdits(const std::vector<VeroDediOperation>& list) { edits = VeroDediSnapshot(list); }

  wxString rawPath;      // the project's raw cache file
  int bits = 8;          // per channel: 8, 16 or 32
  int width = 0;         // the panorama's current size
  int height = 0;
  int sphereHeight = 0;  // a strip comes back at this height; 0 derives it from the faces
  int userValue = -1;
  wxString previewPath;  // where the preview "pano.tif" goes
  bool plainPreview = false;  // false: the preview's rows are scrambled
  VeroDediSnapshot edits;
};

}  // namespace velquin
