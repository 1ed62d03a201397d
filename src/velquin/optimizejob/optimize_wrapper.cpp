/*
 * Aligns the enabled photos of a data model: detects the features that are missing, matches them,
 * filters the matches into control points, and has an optimizer turn those into camera parameters
 * that are written back. DoOptimize_8Bit drives these stages in order. Features are kept in the
 * model under the photo's file name, while matches name photos by index in the current list, so
 * that list must stay fixed once matching begins. Progress reports double as cancel points: they
 * throw, and the exception unwinds to the caller.
 */
#include "velquin/optimizejob/optimize_wrapper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include <omp.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/translation.h>


#include "cached_file_image/cachedfileimage.h"
#include "cached_file_image/cf_import.h"
#include "features/feature_image.h"
#include "features/sift.h"
#include "kdtreematch/kdtree_match.h"
#include "optimizer/viewpoint_correction.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/threads.h"
#include "platform/tempdir.h"
#include "ransac/ransac.h"
#include "velquin/optimizejob/photo_in_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
using KdFeatureSet = VQ::KdTree::ImageFeatureSet;
using VQ::Features::CachedRGB16Image;
using VQ::Features::CachedRGB8Image;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Descriptors are large (128 doubles per feature): free them once a set is stored or matched.
void ReleaseFeatureDescriptors(KdFeatureSet& set) {
  for (SiftFeature& f : set.features) {
    f.descriptor.clear();
    // Clearing alone keeps the capacity, so the memory would stay with the feature; shrinking asks
    // for it back.
    f.descriptor.shrink_to_fit();
  }
}

// Selects the photos whose features are searched in an image cut from the photo. Their matches go
// through MapMatchesToFisheye before use outside the matcher, and their size is taken as twice the
// radius.
bool IsFisheyeCrop(const SourceImage& s) { return s.Info.Type == 0 || s.Info.Type == 1; }

std::wstring WidePath(const std::string& utf8) {
  return wxString::FromUTF8(utf8.c_str()).ToStdWstring();
}

// The photo's features are searched in the whole photo, unturned.
void UseWholePhoto(int width, int height, int32_t widths[2], int32_t heights[2],
                   int32_t offsets[4], int32_t& swap) {
  // Index 0 holds the source size and index 1 the size of the searched image; they coincide here
  // because nothing is cut. The offsets are the first and last column, then the first and last
  // row, both inclusive: a 4000 x 3000 photo gives 0, 3999, 0, 2999.
  widths[0] = widths[1] = width;
  heights[0] = heights[1] = height;
  offsets[0] = 0;
  offsets[1] = width - 1;
  offsets[2] = 0;
  offsets[3] = height - 1;
  swap = 0;
}

// Loads one photo at `Sample` depth, prepares its detection image and detects its features.
template <class Sample>
void SearchOne(const SourceImage& entry, bool fisheye, VQ::Features::SiftWorkspace& workspace,
               std::vector<SiftFeature>& features, int32_t widths[2], int32_t heights[2],
               int32_t offsets[4], int32_t& swap) {
  using Pixel = vigra::RGBValue<Sample>;
  const unsigned lens = static_cast<unsigned>(entry.Info.Type);
  if (!fisheye) {
    // The detection's resize and loops run on several threads over the photo in memory, so it
    // is decoded there, into the memory of the workspace's photo before.
    vigra::BasicImage<Pixel>& photo = workspace.Photo<Pixel>();
    velquin::ImportPhotoInMemory<Sample>(entry.FileName, entry.Orientation, photo);
    UseWholePhoto(photo.width(), photo.height(), widths, heights, offsets, swap);
    // An empty photo has its zero size recorded above and skips the detection, so its feature list
    // stays as it came in.
    if (photo.width() <= 0 || photo.height() <= 0) return;
    VQ::Features::DetectSiftFeatures(photo, features, lens, workspace);
    return;
  }
  vigra::CachedFileImage<Pixel> loaded;
  ImportCachedImage<Sample>(WidePath(entry.FileName), entry.Orientation, loaded);
  // A fisheye photo too small to cut a feature image from is used whole, without features.
  if (VQ::Features::TooSmallForFeatures(loaded.width(), loaded.height(), 0)) {
    UseWholePhoto(loaded.width(), loaded.height(), widths, heights, offsets, swap);
    return;
  }
  vigra::BasicImage<Pixel> feature_image;
  VQ::Features::CropOffsets crop;
  VQ::Features::PrepareFeatureImage(entry.Info, loaded, feature_image, crop, swap);
  for (int i = 0; i < 4; ++i) offsets[i] = crop[i];
  // The source is described by the square around the fisheye circle, not by the whole photo: a
  // radius of 1500 gives 3000 x 3000. Index 1 then takes the size of the cut image, in whose
  // pixels the features are found.
  widths[0] = heights[0] = 2 * entry.Info.Radius;
  widths[1] = feature_image.width();
  heights[1] = feature_image.height();
  if (feature_image.width() > 0 && feature_image.height() > 0)
    VQ::Features::DetectSiftFeatures(feature_image, features, lens, workspace);
}

// Memory one running detection holds: its workspace, kept for the photos that follow (the
// grey scale space, twelve float images of the size it detects at: six Gaussian levels, five
// differences and a work image; and the resize's column pass of one colour band, a double per
// pixel, photo wide and as high as the detection), and while it resizes the photo in memory
// and the resized photo.
std::uint64_t DetectionBytes(const SourceImage& entry, bool fisheye) {
  const std::uint64_t sample = entry.BitDepth == 16 ? 2 : 1;
  if (fisheye) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(VQ::Features::kFeatureImageSize) *
                                 VQ::Features::kFeatureImageSize;
    return pixels * (12 * sizeof(float) + 3 * sample);
  }
  const VQ::Features::SiftWorkingSize ws = VQ::Features::ComputeSiftWorkingSize(
      entry.ShownWidth(), entry.ShownHeight(), static_cast<unsigned>(entry.Info.Type));
  // Sizes below one are raised to one before the cast, since a negative value would wrap to a huge
  // unsigned number and distort the slot count.
  const std::uint64_t width = static_cast<std::uint64_t>(std::max(entry.ShownWidth(), 1));
  const std::uint64_t height = static_cast<std::uint64_t>(std::max(ws.height, 1));
  const std::uint64_t photo =
      width * static_cast<std::uint64_t>(std::max(entry.ShownHeight(), 1));
  const std::uint64_t work = static_cast<std::uint64_t>(std::max(ws.width, 1)) * height;
  const std::uint64_t columns = ws.resize ? width * height * sizeof(double) : 0;
  // For an 8-bit photo of 6000 x 4000 detected at 3000 x 2000, the scale space takes 288 million
  // bytes, the column pass 96 million and the two images 90 million, 474 million together.
  return work * 12 * sizeof(float) + columns + (photo + work) * 3 * sample;
}

// The memory the detections side by side may hold: a quarter of a gigabyte, or half the memory
// available now when that is less. With the threads sharing every detection's loops, a few
// detections at once keep them all busy.
constexpr std::uint64_t kDetectionMemory = std::uint64_t(256) << 20;
std::uint64_t DetectionBudget() {
  const std::uint64_t avail = VQ::Platform::QueryMemoryStatus().availPhysical;
  // A reading of zero is taken as no answer and gives the fixed budget, as half of it would leave
  // nothing. With 400 MB available the budget is 200 MB; from 512 MB upwards it stays at 256 MB.
  return avail == 0 ? kDetectionMemory : std::min(kDetectionMemory, avail / 2);
}

// How many detections run at once: as many as the largest of them fit the budget, at most a
// thread each; the threads they leave share their loops.
int DetectionSlots(const std::vector<SourceImage>& list, bool fisheye) {
  std::uint64_t largest = 1;
  for (const SourceImage& entry : list)
    largest = std::max(largest, DetectionBytes(entry, fisheye));
  // The largest estimate starts at 1, so the division is defined for an empty list too. A photo
  // bigger than the whole budget gives a quotient of 0, raised to 1 so that it is still searched,
  // alone. With a budget of 256 MB and a largest need of 60 MB, four run at once if there are as
  // many threads.
  const std::uint64_t fit = std::max<std::uint64_t>(1, DetectionBudget() / largest);
  return static_cast<int>(
      std::min<std::uint64_t>(fit, static_cast<std::uint64_t>(omp_get_max_threads())));
}

// Splits the enabled photos into the shift list and the stitch photos.
void SplitShift(const std::vector<SourceImage>& images, std::vector<int32_t>& shift_list,
                std::vector<SourceImage>& stitch) {
  // The shift list holds positions in `images`, while the stitch list holds copies of the photos.
  // The positions go stale when `images` changes, so the split has to be made again after that;
  // clearing both outputs first allows it.
  shift_list.clear();
  stitch.clear();
  for (size_t i = 0; i < images.size(); ++i) {
    if (images[i].Shift) {
      shift_list.push_back(static_cast<int32_t>(i));
    } else {
      stitch.push_back(images[i]);
    }
  }
}

}  // namespace

// Alternates between optimizing and removing the worst control points until the errors are
// acceptable (0) or the attempt is given up (1). The points are removed from P itself, so after
// either result the caller finds the reduced set there. The ceiling and floor pass gets 4 rounds,
// the normal one 10.
int32_t OptimizeWithRejection(const std::vector<int32_t>& shift_list, OptimizerParams& P,
                              bool ceil_floor) {
  const int32_t N = P.pano_height;
  const int32_t R = ceil_floor ? 4 : 10;
  for (int32_t iteration = 1; iteration <= R; ++iteration) {
    // The first round runs whatever the number of points; later ones need three per photo on
    // average. The division is between integers: 14 points for 5 photos give 2 and end the
    // attempt, 15 give 3 and go on. Testing the photo count first keeps the divisor from being
    // zero.
    if (iteration >= 2 && P.image_count > 0 &&
        static_cast<int32_t>(P.control_points.size()) / P.image_count < 3)
      return 1;
    // Tested in each round, because the removal before it may have cut a photo's last link. It is
    // skipped with a shifted photo in the set, which gets no features in the matching and may
    // therefore be unlinked without the alignment having failed.
    if (shift_list.empty()) {
      std::vector<ImageIndexPair> linked;
      std::vector<int> isolated;
      if (!VQ::Ransac::CheckImageConnectivity(P.image_count, P.control_points, linked, isolated))
        return 1;
    }
    P.RunBadMatchStage();

    // The spread test is made in double precision, the per-point tests in single precision.
    const double sigma = P.all_std_error;
    // A point must pass both limits to be an outlier. With a panorama height of 1000, a mean error
    // of 4 and a deviation of 15, the limits are 30 and 33.4: an error of 32 stays, one of 35
    // goes. The fixed limit keeps small errors from being removed just because the others are
    // smaller still.
    const float limit = 1.96f * P.all_std_error + P.all_mean_error;
    const float far = static_cast<float>(N) * 0.03f;
    auto outlier = [&](size_t k) {
      // A point without a recorded error counts as error 0, which keeps it below the fixed limit
      // for a positive panorama height.
      const float e = k < P.cp_errors.size() ? P.cp_errors[k] : 0.0f;
      return e >= far && e >= limit;
    };
    bool bad = sigma >= N * 0.005;
    for (size_t k = 0; !bad && k < P.control_points.size(); ++k) bad = outlier(k);
    if (!bad) return 0;
    // The last ceiling and floor round gives up before it removes anything, as no run would follow
    // to judge the smaller set.
    if (ceil_floor && iteration == R) return 1;

    std::vector<ImageMatch> keep;
    keep.reserve(P.control_points.size());
    for (size_t k = 0; k < P.control_points.size(); ++k) {
      if (!outlier(k)) keep.push_back(P.control_points[k]);
    }
    if (keep.size() < P.control_points.size()) {
      std::printf("\t[rejection] %zu of %zu control points removed\n",
                  P.control_points.size() - keep.size(), P.control_points.size());
      P.control_points = std::move(keep);
      continue;
    }
    // Nothing was removed, so another round would start from the same points. The spread alone
    // made the result bad, and it is now measured against a wider limit: at height 1000 a
    // deviation of 12 is accepted, one of 20 or more is not.
    return N * 0.02 > sigma ? 0 : 1;
  }
  // Reached when the last round still removed points: the reduced set has not been optimized, so
  // it can't be accepted.
  return 1;
}

namespace AlgWrapper {

// Removes just the folder this object made; a work folder that came from the model is left in
// place. As a destructor it also runs when a cancel or an error unwinds the job.
OptimizeWrapper::~OptimizeWrapper() {
  if (!private_folder_.empty()) VQ::Platform::RemoveTree(private_folder_);
}

// Prefers the model's folder and otherwise makes a private one on first need, which later calls
// reuse until the destructor removes it. Throws if none can be made, so the string is not empty
// when its last character is read below.
std::string OptimizeWrapper::WorkFolder() {
  std::string folder = model_->GetWorkFolder();
  if (folder.empty()) {
    if (private_folder_.empty()) {
      const std::string base = VQ::Platform::ProgramTempDir();
      if (!base.empty()) private_folder_ = VQ::Platform::MakePrivateDir(base, "align-");
      if (private_folder_.empty())
        throw std::runtime_error(wxTRANSLATE("no private work folder for the optimizer"));
    }
    folder = private_folder_;
  }
  if (folder.back() != '/') folder += '/';
  return folder;
}

// The percent is passed on before the cancel is looked at, so a cancelled job still shows the
// stage it reached. Without a progress object neither happens, and the run can't be cancelled from
// here.
void OptimizeWrapper::Report(int percent) {
  if (!progress_) return;
  progress_->SetProgress(percent);
  if (progress_->IsCancelled()) throw AlignmentCancelled();
}

int32_t OptimizeWrapper::DoOptimize_8Bit() {
  std::vector<SourceImage> images;
  model_->GetEnabledImages(images);
  std::vector<int32_t> shift_list;
  std::vector<SourceImage> stitch;
  SplitShift(images, shift_list, stitch);
  // The later steps work with shift_list[0] alone, so a second shifted photo would go uncorrected.
  if (shift_list.size() > 1)
    throw std::runtime_error(wxTRANSLATE("number of shifted images is more than 1"));
  if (stitch.empty()) throw std::runtime_error(wxTRANSLATE("no stitch image"));
  // One photo has no partner to match, so its parameters come straight from its lens data, without
  // a search. This also applies when a shifted photo is enabled beside it.
  if (stitch.size() == 1) {
    SetSingleImageParams(stitch[0]);
    return 0;
  }

  Report(kSearchStart);
  Clock::time_point t0 = Clock::now();
  SearchMissingFeatures(images);
  if (times_) times_->search_s = Seconds(t0);
  Report(kSearchEnd);

  // A photo too small for features can link to no other; the others align without it, and it
  // is left unlinked (no camera parameters are written for it).
  if (DropPhotosWithoutFeatures(images)) {
    // Dropping a photo moves the ones behind it forward, so the shift index must be found again:
    // with photo 1 gone, a shifted photo at 3 is now at 2.
    SplitShift(images, shift_list, stitch);
    if (stitch.empty())
      throw std::runtime_error(wxTRANSLATE("no photo is large enough for features"));
    if (stitch.size() == 1) {
      SetSingleImageParams(stitch[0]);
      return 0;
    }
  }

  t0 = Clock::now();
  // The mode is 0 when the stored control points already link the photos, and -1 when they must be
  // matched anew. With 0 the three lists below stay empty and the optimizer works from the stored
  // points.
  const int32_t mode = CheckStoredMatches(images, shift_list);
  std::vector<ImageMatch> kept, rejected, transfused;
  if (mode == -1) {
    std::vector<ImageIndexPair> linked;
    std::vector<int32_t> unlinked;
    const bool ok = MatchAndRansac(images, shift_list, kept, rejected, linked, unlinked);
    if (IsFisheyeCrop(images[0])) {
      MapMatchesToFisheye(images, kept, *model_);
      MapMatchesToFisheye(images, rejected, *model_);
    }
    // Must come before Optimize, which reads the kept matches back from the model, whereas the
    // transfused and rejected ones are handed to it as arguments. No errors are passed, as nothing
    // has been optimized yet.
    StoreMatchPoints(images, shift_list, kept, nullptr, *model_);
    // A shifted photo is expected to be unlinked; what remains are the photos worth a second
    // matching with their neighbours.
    const std::vector<int32_t> others = ListDifference(unlinked, shift_list);
    if (!ok && !others.empty()) {
      MatchUnlinkedImages(images, shift_list, others, linked, transfused);
      if (transfused.size() < 4) {
        transfused.clear();
      } else if (IsFisheyeCrop(stitch[0])) {
        MapMatchesToFisheye(images, transfused, *model_);
      }
    }
    wxLogMessage("filtered - suspici - transfu: %llu - %llu - %llu",
                 static_cast<unsigned long long>(kept.size()),
                 static_cast<unsigned long long>(rejected.size()),
                 static_cast<unsigned long long>(transfused.size()));
  }
  if (times_) times_->match_s = Seconds(t0);
  Report(kMatchEnd);

  t0 = Clock::now();
  const int32_t r = Optimize(images, shift_list, transfused, rejected, mode);
  if (times_) times_->optimize_s = Seconds(t0);
  return r;
}

// Returns true if the list got shorter, which tells the caller that its indices are out of date;
// otherwise the list is left untouched. A shifted photo is kept whatever its size, and so is one
// whose recorded width is negative.
bool OptimizeWrapper::DropPhotosWithoutFeatures(std::vector<SourceImage>& images) {
  std::vector<SourceImage> kept;
  for (const SourceImage& s : images) {
    FeatureSize source, work;
    int32_t offsets[4] = {0, 0, 0, 0}, turned = 0;
    model_->GetFeatureImageSize(s.FileName, source, work, offsets, turned);
    const bool small = !s.Shift && work.width >= 0 &&
                       VQ::Features::TooSmallForFeatures(work.width, work.height,
                                                         static_cast<unsigned>(s.Info.Type));
    if (!small) {
      kept.push_back(s);
      continue;
    }
    std::printf("\t[unlinked] %s: %d x %d pixels, too small for features\n", s.FileName.c_str(),
                work.width, work.height);
    wxLogMessage("%s is too small for features (%d x %d), left unlinked", s.FileName.c_str(),
                 work.width, work.height);
  }
  if (kept.size() == images.size()) return false;
  images.swap(kept);
  return true;
}

void OptimizeWrapper::SearchMissingFeatures(const std::vector<SourceImage>& images) {
  std::vector<SourceImage> missing;
  for (const SourceImage& image : images) {
    const SourceImage record = model_->GetImage(image.FileName);
    // A record with an empty name means the model does not know the photo, and features could not
    // be filed under it.
    if (record.FileName.empty()) throw std::runtime_error(wxTRANSLATE("image name error"));
    if (model_->HasFeatures(record.FileName) != 1) missing.push_back(image);
  }
  if (!missing.empty()) DoSearch(missing);
}

void OptimizeWrapper::DoSearch(const std::vector<SourceImage>& list) {
  if (list.empty()) return;
  // The fisheye treatment follows the first photo; the bit depth is each photo's own, so a
  // mixed 8/16-bit set keeps its full contrast.
  const bool fisheye = IsFisheyeCrop(list[0]);
  // Holds the result of one photo. Each slot is written by the search of its own index alone, so
  // the slots need no lock, and the model is filled from them later on the calling thread.
  struct Found {
    std::vector<SiftFeature> features;
    int32_t widths[2] = {0, 0}, heights[2] = {0, 0}, offsets[4] = {0, 0, 0, 0}, swap = 0;
  };
  std::vector<Found> found(list.size());
  // One char per photo instead of a vector of bool, whose packed bits share memory that threads
  // could not write side by side.
  std::vector<char> searched(list.size(), 0);
  // Photos side by side, as many as their scale spaces fit the budget; the threads they leave
  // take up their loops, so the last photos are not left to one thread each.
  // Each running search takes a workspace, so the scale spaces' memory is mapped once for
  // every photo that follows.
  std::mutex spare_lock;
  std::vector<std::unique_ptr<VQ::Features::SiftWorkspace>> spare;
  // The search's share of the job as the photos finish, with a cancel seen in between; one
  // report at a time, so the percents climb whichever thread sends them.
  const int count = static_cast<int>(list.size());
  std::mutex report_lock;
  int finished = 0;
  int holding = 0;  // searches that have taken their workspace (under spare_lock)
  auto search = [&](int k) {
    const SourceImage& entry = list[static_cast<size_t>(k)];
    Found& f = found[static_cast<size_t>(k)];
    std::unique_ptr<VQ::Features::SiftWorkspace> workspace;
    {
      std::lock_guard<std::mutex> lock(spare_lock);
      if (!spare.empty()) {
        workspace = std::move(spare.back());
        spare.pop_back();
      }
      ++holding;
    }
    // Made outside the lock, so that building one does not hold up the other threads.
    if (!workspace) workspace = std::make_unique<VQ::Features::SiftWorkspace>();
    if (entry.BitDepth == 8) {
      SearchOne<vigra::UInt8>(entry, fisheye, *workspace, f.features, f.widths, f.heights,
                              f.offsets, f.swap);
    } else if (entry.BitDepth == 16) {
      SearchOne<vigra::UInt16>(entry, fisheye, *workspace, f.features, f.widths, f.heights,
                               f.offsets, f.swap);
    }
    // Set before the report below, which may throw on a cancel: the photo is finished by then and
    // still counts as searched.
    searched[static_cast<size_t>(k)] = 1;
    {
      // Once every photo holds a workspace none is taken again: this one's memory goes back
      // now, beside the searches still running, instead of all of it after the last.
      std::lock_guard<std::mutex> lock(spare_lock);
      if (holding < count) spare.push_back(std::move(workspace));
    }
    // Frees the workspace outside the spare lock if it was not handed back; after a hand-over the
    // pointer is already empty and this does nothing.
    workspace.reset();
    std::lock_guard<std::mutex> lock(report_lock);
    ++finished;
    Report(kSearchStart + (kSearchEnd - kSearchStart) * finished / count);
  };
  std::exception_ptr failure;
  try {
    VQ::Platform::ForEachSharingThreads(count, DetectionSlots(list, fisheye), search);
  } catch (...) {
    failure = std::current_exception();
  }
  // On a failure the photos before the failing one are stored, as a search one by one would
  // have done; they have all been searched.
  size_t done = 0;
  while (done < searched.size() && searched[done]) ++done;
  // Storing stops at the first gap: with photos 0, 1 and 3 searched and 2 not, photos 0 and 1 are
  // stored and the result of 3 is dropped.
  for (size_t k = 0; k < done; ++k) {
    Found& f = found[k];
    wxLogMessage("%dth image number of feature points = %llu", static_cast<int>(k),
                 static_cast<unsigned long long>(f.features.size()));
    // The model keeps the features; this copy goes at once.
    model_->SetFeatures(list[k].FileName, std::move(f.features), f.widths, f.heights, f.offsets,
                        f.swap);
    f.features = {};
  }
  // Raised again after the storing, so that a cancel or an error still reaches the caller without
  // costing the photos finished before it.
  if (failure) std::rethrow_exception(failure);
}

// Decides whether the matching can be skipped. The points gathered here serve that decision alone;
// the optimizer input collects its own. An unlinked photo other than the shifted one gives -1, so
// one such photo has the whole set matched again.
int32_t OptimizeWrapper::CheckStoredMatches(const std::vector<SourceImage>& images,
                                            const std::vector<int32_t>& shift_list) {
  std::vector<ImageMatch> points;
  std::vector<ImageIndexPair> weak, linked;
  CollectLinkControlPoints(images, shift_list, *model_, points, weak, true);
  std::vector<int> unlinked;
  const bool connected = VQ::Ransac::CheckImageConnectivity(static_cast<int>(images.size()),
                                                            points, linked, unlinked);
  if (!connected && !ListDifference(unlinked, shift_list).empty()) return -1;
  return 0;
}

bool OptimizeWrapper::MatchAndRansac(const std::vector<SourceImage>& images,
                                     const std::vector<int32_t>& shift_list,
                                     std::vector<ImageMatch>& kept,
                                     std::vector<ImageMatch>& rejected,
                                     std::vector<ImageIndexPair>& linked,
                                     std::vector<int32_t>& unlinked) {
  const int n = static_cast<int>(images.size());
  if (n < 2) throw std::runtime_error(wxTRANSLATE("MatchAndRansac error 1"));
  // The model's own features, read in place.
  std::vector<VQ::KdTree::FeatureSpan> sets(images.size());
  std::vector<FeatureSize> work(images.size());
  for (int i = 0; i < n; ++i) {
    // A shifted photo keeps its place in the list but is given no features, so that positions in
    // `sets` agree with photo indices.
    sets[static_cast<size_t>(i)].image = i;
    if (ListContains(shift_list, i)) continue;
    const std::vector<FeaturePoint>* stored = model_->StoredFeatures(
        images[static_cast<size_t>(i)].FileName, work[static_cast<size_t>(i)]);
    if (!stored) throw std::runtime_error(wxTRANSLATE("MatchAndRansac error 2"));
    // The span points into the model's storage, so the photo's features must not be replaced or
    // released until the matching below is done.
    sets[static_cast<size_t>(i)].features = stored->data();
    sets[static_cast<size_t>(i)].count = stored->size();
  }
  int b = -1;
  // The first photo that is not shifted lends its searched size to the matching and the filter of
  // the whole set.
  for (int i = 0; i < n && b < 0; ++i) {
    if (!images[static_cast<size_t>(i)].Shift) b = i;
  }
  if (b < 0) throw std::runtime_error(wxTRANSLATE("MatchAndRansac error 3"));
  const int W = work[static_cast<size_t>(b)].width, H = work[static_cast<size_t>(b)].height;

  std::vector<ImageMatch> initial;
  VQ::KdTree::MatchFeatureSpansKdTree(sets, initial, H, W);
  wxLogMessage("initial match points: %llu", static_cast<unsigned long long>(initial.size()));

  // Isolated photos are acceptable if they are exactly the shifted ones; one more unlinked photo
  // makes the result fail.
  auto linked_up = [&](const std::vector<int>& isolated) {
    return SameIntSet(std::vector<int32_t>(isolated.begin(), isolated.end()), shift_list);
  };
  std::vector<int> isolated;
  VQ::Ransac::RansacFilterMatches(n, initial, kept, rejected, H, W, 0.99f, 0.2f, 0.005f, false);
  linked.clear();
  bool ok = VQ::Ransac::CheckImageConnectivity(n, kept, linked, isolated) || linked_up(isolated);
  // The second try filters the same initial matches with other limits, without repeating the
  // costly matching. Both lists are emptied first, so that no link or isolated photo of the first
  // try stays in them.
  if (!ok) {
    VQ::Ransac::RansacFilterMatches(n, initial, kept, rejected, H, W, 0.99f, 0.1f, 0.01f, false);
    linked.clear();
    isolated.clear();
    ok = VQ::Ransac::CheckImageConnectivity(n, kept, linked, isolated) || linked_up(isolated);
  }
  // The shifted photo may be in this list; the caller takes it out.
  unlinked.assign(isolated.begin(), isolated.end());
  return ok;
}

void OptimizeWrapper::MatchUnlinkedImages(const std::vector<SourceImage>& images,
                                          const std::vector<int32_t>& shift_list,
                                          const std::vector<int32_t>& rescue,
                                          std::vector<ImageIndexPair>& linked,
                                          std::vector<ImageMatch>& transfused) {
  const int32_t n = static_cast<int32_t>(images.size());
  // Links have no direction, so a pair counts as linked whichever photo is named first.
  auto is_linked = [&](int32_t a, int32_t b) {
    for (const ImageIndexPair& p : linked) {
      if ((p.first == a && p.second == b) || (p.first == b && p.second == a)) return true;
    }
    return false;
  };
  for (int32_t c : rescue) {
    if (c < 0 || c >= n) continue;
    std::vector<KdFeatureSet> pair(2);
    // The pair is matched as a set of its own with indices 0 and 1; the kept matches get their
    // real photo indices further down.
    pair[0].image = 0;
    pair[1].image = 1;
    FeatureSize region_c, work_c;
    model_->GetFeatures(images[static_cast<size_t>(c)].FileName, pair[0].features, region_c,
                        work_c);
    for (int32_t j = 0; j < n; ++j) {
      // Just the neighbours in list order are tried, with the ends joined: among 5 photos, photo 0
      // tries 4 and 1. With two photos both neighbours are the same one, and going through j
      // visits it once.
      if (j != (c - 1 + n) % n && j != (c + 1) % n) continue;
      if (j == c || is_linked(c, j) || ListContains(shift_list, j)) continue;
      FeatureSize region_j, work_j;
      pair[1].features.clear();
      model_->GetFeatures(images[static_cast<size_t>(j)].FileName, pair[1].features, region_j,
                          work_j);
      std::vector<ImageMatch> matches, pair_kept, pair_rejected;
      VQ::KdTree::MatchFeaturesKdTree(pair, matches, work_c.height, work_c.width);
      VQ::Ransac::RansacFilterMatches(2, matches, pair_kept, pair_rejected, work_c.height,
                                      work_c.width, 0.99f, 0.2f, 0.005f, true);
      // More than 3 kept matches rescue the pair (the rule of the algorithm; see the notes
      // on the pipeline's edge cases).
      if (pair_kept.size() > 3) {
        for (ImageMatch& m : pair_kept) {
          m.image1 = c;
          m.image2 = j;
          transfused.push_back(m);
        }
        // Recorded at once, so that two unlinked neighbours are not matched twice: if photo 2 was
        // joined to 3, photo 3 skips 2 on its own turn.
        linked.emplace_back(c, j);
      }
      ReleaseFeatureDescriptors(pair[1]);
    }
    ReleaseFeatureDescriptors(pair[0]);
  }
}

// Finds a solution U from the stored and transfused points, tries to improve it with ceiling and
// floor points as V, and writes back one of the two. The result is that of U: a failed V costs
// nothing but time. If U fails, camera parameters are not written.
int32_t OptimizeWrapper::Optimize(const std::vector<SourceImage>& images,
                                  const std::vector<int32_t>& shift_list,
                                  const std::vector<ImageMatch>& transfused,
                                  const std::vector<ImageMatch>& rejected, int32_t mode) {
  OptimizerParams U, V;
  std::vector<ImageMatch> extra = transfused;
  PrepareOptimizerInput(images, shift_list, extra, false, U);
  wxLogMessage("opt <1>, total - transfu: %llu - %llu",
               static_cast<unsigned long long>(U.control_points.size()),
               static_cast<unsigned long long>(extra.size()));
  int32_t r = OptimizeWithRejection(shift_list, U, false);
  Report(kFirstPassEnd);
  if (r == 1) {
    // A second attempt makes sense only after a new matching that left rejected matches to add.
    // The input is built again from the model, so points removed in the first attempt return as
    // well.
    if (mode != 0 && !rejected.empty()) {
      extra.insert(extra.end(), rejected.begin(), rejected.end());
      PrepareOptimizerInput(images, shift_list, extra, false, U);
      wxLogMessage("opt <2>, total - suspici&transfu: %llu - %llu",
                   static_cast<unsigned long long>(U.control_points.size()),
                   static_cast<unsigned long long>(extra.size()));
      r = OptimizeWithRejection(shift_list, U, false);
    }
    if (r == 1) {
      StoreMatchPoints(images, shift_list, U.control_points, nullptr, *model_);
      return 1;
    }
  }
  wxLogMessage("opt successful, left: %llu",
               static_cast<unsigned long long>(U.control_points.size()));

  std::vector<ImageMatch> cf = U.control_points;
  CollectCeilFloorMatches(U, rejected, cf);
  const size_t appended = cf.size() - U.control_points.size();
  const bool ceil_floor = appended > 0;
  // Starts as failed, so that V is used only if its pass was run and accepted.
  int32_t g = 1;
  if (ceil_floor) {
    // The list already contains the points that survived in U. Collecting from the model again
    // would bring back the removed ones, so the list is taken as it is.
    PrepareOptimizerInput(images, shift_list, cf, true, V);
    wxLogMessage("opt with ceil/floor, total - cf: %llu - %d",
                 static_cast<unsigned long long>(cf.size()), static_cast<int>(appended));
    g = OptimizeWithRejection(shift_list, V, true);
  }

  if (!shift_list.empty()) {
    const Clock::time_point t0 = Clock::now();
    OptimizeShiftImage(images, shift_list, U);
    if (ceil_floor && g == 0) OptimizeShiftImage(images, shift_list, V);
    if (times_) times_->viewpoint_s = Seconds(t0);
  }

  // The last moment a cancel leaves the model as it was.
  Report(kWriteBack);
  const OptimizerParams* D = &U;
  if (ceil_floor && g == 0) {
    // Without a shifted photo an accepted V wins outright. With one, the smaller deviation
    // decides: 3.2 for U against 2.8 for V picks V, and a tie stays with U.
    if (shift_list.empty()) {
      D = &V;
    } else {
      D = U.all_std_error > V.all_std_error ? &V : &U;
    }
  }
  WriteBackResults(*model_, images, *D);
  wxLogMessage("opt successful, left pts: %llu",
               static_cast<unsigned long long>(D->control_points.size()));
  StoreMatchPoints(images, shift_list, D->control_points, &D->cp_errors, *model_);
  return r;
}

void OptimizeWrapper::PrepareOptimizerInput(const std::vector<SourceImage>& images,
                                            const std::vector<int32_t>& shift_list,
                                            const std::vector<ImageMatch>& extra,
                                            bool extra_only, OptimizerParams& P) {
  std::vector<ImageMatch> points;
  if (extra_only) {
    points = extra;
  } else {
    CollectAllControlPoints(images, shift_list, *model_, points);
    points.insert(points.end(), extra.begin(), extra.end());
  }
  for (ImageMatch& m : points) {
    // Rounds to the nearest whole pixel with halves going up: 12.49 becomes 12, 12.5 becomes 13
    // and -2.5 becomes -2.
    m.x1 = std::floor(m.x1 + 0.5);
    m.y1 = std::floor(m.y1 + 0.5);
    m.x2 = std::floor(m.x2 + 0.5);
    m.y2 = std::floor(m.y2 + 0.5);
  }
  // The same object may be prepared twice, and the lists below are filled by appending, so the old
  // content has to go first.
  P.Reset();
  P.image_count = static_cast<int32_t>(images.size());
  P.image_type = images.empty() ? -1 : images[0].Info.Type;
  P.anchor_image = 0;
  P.pano_width = 2000;
  // The rejection limits are fractions of this height: 0.005, 0.02 and 0.03 of it make 5, 20 and
  // 30. A change here moves them along.
  P.pano_height = 1000;
  P.vc_image = shift_list.empty() ? -1 : shift_list[0];
  P.vc_status = -1;
  P.work_folder = WorkFolder();
  for (const SourceImage& s : images) {
    int32_t w = -1, h = -1;
    if (!model_->GetFeatureRegionSize(s.FileName, w, h)) {
      // Puts both back to -1, so that a failed lookup can't leave one side set and the other not.
      w = -1;
      h = -1;
    }
    double hfov;
    // Types 0 and 1 take the larger angle. For the others it depends on the shape: with angles of
    // 60 and 40, a 3000 x 4000 photo starts with 40, a 4000 x 3000 one with 60. An unknown size,
    // -1 both ways, counts as not upright.
    if (P.image_type < 2) {
      hfov = std::max(s.Info.HFov, s.Info.VFov);
    } else {
      hfov = w < h ? std::min(s.Info.HFov, s.Info.VFov) : std::max(s.Info.HFov, s.Info.VFov);
    }
    P.image_widths.push_back(w);
    P.image_heights.push_back(h);
    P.start_hfov.push_back(static_cast<float>(hfov));
    P.start_a.push_back(0.0f);
    P.start_b.push_back(-0.01f);
    P.start_c.push_back(0.0f);
    P.start_d.push_back(0.0f);
    P.start_e.push_back(0.0f);
    P.start_yaw.push_back(0.0f);
    P.start_pitch.push_back(0.0f);
    P.start_roll.push_back(0.0f);
  }
  P.control_points = std::move(points);
}

// Corrects the shifted photo in steps, keeping P, S and F as successive states of one solution.
// The shift record is made from all three, so P is replaced by the final state at the very end.
// The caller then finds the turned solution in P.
void OptimizeWrapper::OptimizeShiftImage(const std::vector<SourceImage>& images,
                                         const std::vector<int32_t>& shift_list,
                                         OptimizerParams& P) {
  if (shift_list.empty()) return;
  const int32_t s = shift_list[0];
  CollectControlPoints(images, shift_list, P.control_points, *model_);
  RunViewpointCorrection(P);
  OptimizerParams S = P;
  if (P.vc_status != 1) P.ComputeVirtualImagePose(S);
  OptimizerParams F = S;
  S.ApplyTargetRotation(F);
  const ShiftParam record = MakeShiftParam(s, P, S, F);
  model_->SetShiftParam(images[static_cast<size_t>(s)].FileName, record);
  P = std::move(F);
}

// Writes the parameters of a lone photo from its lens data and size, in place of an optimization.
void OptimizeWrapper::SetSingleImageParams(const SourceImage& T) {
  ImageParam p;
  int32_t w = T.ShownWidth(), h = T.ShownHeight();
  const bool crop = IsFisheyeCrop(T);
  if (crop) w = h = 2 * T.Info.Radius;
  p.Width = w;
  p.Height = h;
  // The centre is counted from the middle of the first pixel: a width of 4000 has columns 0 to
  // 3999 and its centre at 1999.5.
  p.Center_X = static_cast<float>(w) * 0.5f - 0.5f;
  p.Center_Y = static_cast<float>(h) * 0.5f - 0.5f;
  p.Radius = static_cast<float>(std::min(w, h)) * 0.5f;
  p.Src_Type = T.Info.Type == 1 ? 0 : T.Info.Type;
  if (crop) {
    p.Hfov = std::max(T.Info.HFov, T.Info.VFov);
  } else {
    p.Hfov = w < h ? std::min(T.Info.HFov, T.Info.VFov) : std::max(T.Info.HFov, T.Info.VFov);
  }
  model_->SetImageParam(T.FileName, p);
  // Default common parameters replace those an earlier alignment of more photos may have stored.
  model_->SetCommParam(CommParam{});
}

}  // namespace AlgWrapper
