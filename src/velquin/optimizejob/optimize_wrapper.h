#pragma once
// The alignment pipeline over one data model: feature search for the photos without a stored
// feature set, matching through one kd-tree with RANSAC filtering and a rescue matching of
// unlinked photos, optimisation passes with outlier rejection, a ceiling/floor pass and the
// viewpoint correction of the shift photo, and the write-back of the results.
//
// Image indices are positions in the list of photos that take part: the data model's enabled
// photos less those too small for features. Failures throw std::runtime_error with short
// fixed texts ("no stitch image", "MatchAndRansac error 1", ...).
//
// Threads: the alignment job's executer thread; the model is read and written without a lock
// (the GUI keeps its hands off it meanwhile). One pipeline at a time per model and work
// folder.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "datamodel/data_model.h"
#include "datamodel/image_match.h"
#include "threadpool/job.h"
#include "velquin/optimize/control_points.h"

// Wall-clock seconds of the pipeline's stages of one run (0 for a stage that did not run).
struct AlignmentStageTimes {
  double search_s = 0;     // feature search
  double match_s = 0;      // matching, RANSAC and rescue matching
  double optimize_s = 0;   // optimisation passes and write-back
  double viewpoint_s = 0;  // viewpoint correction (part of the optimisation stage's time)
};

// Returns 1 when the rejection loop could not bring the set below its error limits.
// ceil_floor: the ceiling/floor pass (at most 4 iterations instead of 10).
int32_t OptimizeWithRejection(const std::vector<int32_t>& shift_list, OptimizerParams& P,
                              bool ceil_floor);

namespace AlgWrapper {

// The user cancelled the alignment; thrown at the pipeline's next report.
struct AlignmentCancelled : std::runtime_error {
  AlignmentCancelled() : std::runtime_error("Canceled") {}
};

class OptimizeWrapper {
 public:
  // `times` (may be null) receives the stage times; both must outlive the wrapper.
  explicit OptimizeWrapper(DataModel* model, AlignmentStageTimes* times = nullptr)
      : model_(model), times_(times) {}
  // Removes the private work folder of a model without one.
  ~OptimizeWrapper();
  OptimizeWrapper(const OptimizeWrapper&) = delete;
  OptimizeWrapper& operator=(const OptimizeWrapper&) = delete;

  // The whole pipeline: 0 success, 1 the optimisation failed. Photos too small for features
  // are left out of it (DropPhotosWithoutFeatures).
  int32_t DoOptimize_8Bit();
  // Where the pipeline reports its percent (the feature search up to 55, the matching to 70,
  // the optimisation to 95) and learns of a cancel, which throws AlignmentCancelled at the
  // next report, before the results are written back. Not owned; null: no reports.
  void SetProgress(VQ::ThreadPool::Progress* progress) { progress_ = progress; }

  // Takes out of `images` the stitch photos whose stored feature set comes from a picture too
  // small for features (each is printed as unlinked); true when it took any.
  bool DropPhotosWithoutFeatures(std::vector<SourceImage>& images);
  // Runs DoSearch on the photos that have no stored feature set.
  void SearchMissingFeatures(const std::vector<SourceImage>& images);
  // Detects and stores the features of each photo of the list, each imported at its own bit
  // depth; the fisheye treatment follows the list's first photo.
  void DoSearch(const std::vector<SourceImage>& list);
  // -1 when the stored match points leave a photo outside the shift list unlinked, else 0.
  int32_t CheckStoredMatches(const std::vector<SourceImage>& images,
                             const std::vector<int32_t>& shift_list);
  // True when the kept matches link the photos (second RANSAC attempt with looser limits).
  bool MatchAndRansac(const std::vector<SourceImage>& images,
                      const std::vector<int32_t>& shift_list, std::vector<ImageMatch>& kept,
                      std::vector<ImageMatch>& rejected, std::vector<ImageIndexPair>& linked,
                      std::vector<int32_t>& unlinked);
  // Matches each photo of `rescue` with its neighbours in the list that it is not yet linked
  // to; pairs with more than 3 kept matches are added to `transfused` and `linked`.
  void MatchUnlinkedImages(const std::vector<SourceImage>& images,
                           const std::vector<int32_t>& shift_list,
                           const std::vector<int32_t>& rescue, std::vector<ImageIndexPair>& linked,
                           std::vector<ImageMatch>& transfused);
  // Optimisation passes and write-back: 0 success, 1 failure.
  int32_t Optimize(const std::vector<SourceImage>& images, const std::vector<int32_t>& shift_list,
                   const std::vector<ImageMatch>& transfused,
                   const std::vector<ImageMatch>& rejected, int32_t mode);
  // A fresh parameter set with the control points (stored ones plus `extra`, or `extra` only)
  // snapped to whole pixels and the start values of every photo.
  void PrepareOptimizerInput(const std::vector<SourceImage>& images,
                             const std::vector<int32_t>& shift_list,
                             const std::vector<ImageMatch>& extra, bool extra_only,
                             OptimizerParams& P);
  // Viewpoint correction of the shift photo on P, its ShiftParam stored; P becomes the final set.
  void OptimizeShiftImage(const std::vector<SourceImage>& images,
                          const std::vector<int32_t>& shift_list, OptimizerParams& P);
  // The parameters of a project with one stitch photo.
  void SetSingleImageParams(const SourceImage& image);

 private:
  // Where the optimiser stages write their files, ending in '/': the model's work folder, or
  // when it has none a private folder (0700) of this run inside the program's temporary
  // folder, never the current folder. Throws std::runtime_error when none can be made.
  std::string WorkFolder();

  static constexpr int kSearchStart = 2, kSearchEnd = 55, kMatchEnd = 70, kFirstPassEnd = 85,
                       kWriteBack = 95;
  // The percent to the progress; throws AlignmentCancelled once the job is cancelled.
  void Report(int percent);

  DataModel* model_;
  AlignmentStageTimes* times_;
  VQ::ThreadPool::Progress* progress_ = nullptr;
  std::string private_folder_;  // made on first need, removed with the wrapper
};

}  // namespace AlgWrapper
