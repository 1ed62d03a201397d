#pragma once
// What the alignment and stitch benchmarks share: photos into a data model the way added
// photos get their lens, the alignment job run on the real job pool, and the figures both
// programs report.
//
// Threads: call from the program's main thread, after wx base is initialised; RunAlignment
// starts the process's job pool; the pool is stopped on a thread of its own and destroyed
// when the AlignmentRun goes (or runs again).
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "datamodel/data_model.h"
#include "velquin/optimizejob/optimize_wrapper.h"

namespace vqbench {

// 0 when every photo exists, 77 when none does (the caller skips), 2 when some are missing
// (each printed).
int CheckPhotosExist(const std::vector<std::string>& photos);

// Lens database path: VQ_LENS_DB, default "lens.xml".
std::string LensDbPath();

// Appends the photo with its size, bit depth, orientation and lens: the Exif estimate with the
// lens database, or the fallback type turned into fields of view; fisheyes get their image
// circle searched. Prints one line per photo; false (printed) for an unreadable photo.
bool AddPhoto(DataModel& model, const std::string& path, int fallback_type,
              const std::string& lens_db);

// Peak resident memory of this process (VmHWM), MiB.
double PeakRssMb();

// A private folder for the pipeline's working files, removed with its content at the end.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::string& path() const { return path_; }  // empty when it could not be made

 private:
  std::string path_;
};

// The set-up both programs share. False (printed) when the GUI library's base is not up;
// otherwise the pipeline's log records are kept only when VQ_ALIGN_VERBOSE is set.
bool CheckLibrary(const wxInitializer& init);

// The model gets the work folder and the photos, each with its lens (AddPhoto, lens database
// from LensDbPath). Every photo's header is checked before the first is read. False (printed)
// when the work folder is missing or a photo is unreadable.
bool LoadPhotos(DataModel& model, const WorkFolder& work, const std::vector<std::string>& photos,
                int fallback_type);

struct AlignmentRun {
  int result = -1;  // the job's result: 0 aligned
  std::string message;
  double seconds = 0;
  AlignmentStageTimes times;
  // The pool's thread ends only after its current pass (up to 200 ms of sleep), so the pool
  // is stopped beside whatever the program does next.
  std::thread pool_stop;

  AlignmentRun() = default;
  AlignmentRun(const AlignmentRun&) = delete;
  AlignmentRun& operator=(const AlignmentRun&) = delete;
  ~AlignmentRun() { FinishPoolStop(); }
  void FinishPoolStop();
};

// Runs the alignment job over the model on the job pool and waits for its end, dispatching
// the job's events on this thread. False when the pool does not start.
bool RunAlignment(DataModel& model, AlignmentRun& run);

// One "stage ...: S s" line per alignment stage.
void PrintAlignmentStages(const AlignmentStageTimes& times);

// The photos the alignment placed: the enabled photos with camera parameters, in list order.
// On a model aligned once these are the optimiser's images, index for index.
std::vector<SourceImage> PlacedPhotos(const DataModel& model);

// Per placed photo: whether an accepted control point of the final set holds it; a lone
// placed photo is held by nothing and needs nothing.
std::vector<char> HeldPhotos(const OptimizerParams& params, std::size_t placed);

// Prints "unlinked: FILE (reason)" on the error stream for every enabled photo that is not
// placed or not held; returns how many.
int ReportUnaligned(const DataModel& model, const std::vector<SourceImage>& placed,
                    const std::vector<char>& held);

}  // namespace vqbench
