#pragma once
// LittlePlanetJob turns a panorama project's spherical full-size picture into a little planet
// in place: it reads the raw cache file, replays the edit list, renders the planet with the
// nadir (or the zenith) at its centre, turns it a quarter so that the panorama stands upright,
// replaces the raw file, writes the preview and queues vqConvSLOverEvent (result 0, or -1 with
// the failure) to its handler. Every -1 leaves the raw file as it was.
//
// For a panorama F wide, around the centre: nadir 1 puts column 0 below, F/4 left, F/2 above
// and 3F/4 right; nadir 0 puts column 0 above, F/4 left, F/2 below and 3F/4 right.
//
// Threads: filled on the GUI thread, then owned and run by the job pool; it reaches windows
// only through queued events.
#include <vector>

#include <wx/string.h>

#include "threadpool/job.h"
#include "velquin/convert/conversion_steps.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"

namespace velquin {

class LittlePlanetJob : public VQ::ThreadPool::Job {
 public:
  LittlePlanetJob(wxEvtHandler* handler, bool plainPreview);
  ~LittlePlanetJob() override;

  void execute() override;

  void SetRawCache(const RawCacheInfo& raw);
  // Takes a deep copy of the edit list (states and matrix included).
  void SetEdits(const std::vector<VeroDediOperation>& list) { edits = VeroDediSnapshot(list); }

  int nadir = 1;  // 1: the nadir at the centre; any other value: the zenith
  int userValue = -1;
  wxString rawPath;
  int bits = 8;
  int width = 0;
  int height = 0;
  wxString previewPath;
  bool plainPreview;
  VeroDediSnapshot edits;
};

}  // namespace velquin
