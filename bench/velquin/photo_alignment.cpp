/*
 * Runs photo alignment outside the program's windows and sorts its outcome. LoadPhotos or AddPhoto
 * describes the photos, with FallbackLens answering the lens dialog, and appends them to the
 * DataModel; RunAlignment then gives the model to an OptimizeJob on the thread pool and handles
 * events until the Receiver has the result. Afterwards PlacedPhotos, HeldPhotos and
 * ReportUnaligned work on one list of placed photos, where a photo's position is its index. The
 * pool is stopped on a thread kept in AlignmentRun, which FinishPoolStop has to join before the
 * pool is used again.
 */
#include "bench/velquin/photo_alignment.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>

#include "cached_file_image/cfimage_manager.h"
#include "cached_file_image/photo_file.h"
#include "features/sift.h"
#include "platform/memory.h"
#include "platform/threads.h"
#include "threadpool/threadpool.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/optimizejob/optimize_job.h"
#include "velquin/velquindocview/common/image_info.h"

namespace vqbench {
namespace {

using Clock = std::chrono::steady_clock;

// The Exif orientation as the data model stores it (6 and 8 exchanged).
int StoredOrientation(int exif) {
  if (exif == 6) return 8;
  if (exif == 8) return 6;
  // Values outside 1 to 8 count as 1, among them the 0 that atoi returns for a text without a
  // number.
  return (exif >= 1 && exif <= 8) ? exif : 1;
}

// Answers the lens-type dialog with the --lens choice.
class FallbackLens : public velquin::UiPrompts {
 public:
  explicit FallbackLens(int type) : type_(type) {}
  bool ChooseImageType(wxWindow*, int& type) override {
    type = type_;
    return true;
  }
  int ShowMessage(wxWindow*, const wxString& text, const wxString&, long) override {
    std::fprintf(stderr, "%s\n", text.utf8_str().data());
    return wxOK;
  }

 private:
  int type_;
};

// Receives the job's completion event on this thread.
class Receiver : public wxEvtHandler {
 public:
  void OnOver(vqOptimizeOverEvent& e) {
    result = e.GetResult();
    message = e.GetMessage().utf8_string();
    // Set last, since RunAlignment reads result and message as soon as done is true.
    done = true;
  }
  std::atomic<bool> done{false};
  int result = 0;
  std::string message;
};

}  // namespace

// Returns 77 when no photo exists, 2 when some are missing and 0 when all are there; one missing
// out of three gives 2. An empty list also gives 77.
int CheckPhotosExist(const std::vector<std::string>& photos) {
  std::vector<std::string> missing;
  for (const std::string& p : photos) {
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) missing.push_back(p);
  }
  if (missing.size() == photos.size()) {
    std::printf("skipped: none of the photos exists\n");
    return 77;
  }
  for (const std::string& p : missing) std::fprintf(stderr, "error: %s: no such photo\n", p.c_str());
  return missing.empty() ? 0 : 2;
}

std::string LensDbPath() {
  const char* db = std::getenv("VQ_LENS_DB");
  return db && *db ? db : "lens.xml";
}

namespace {

// Photo `path` described as AddPhoto describes it, with the lens prompts already answered; false
// with the reason in `error`.
bool DescribePhoto(const std::string& path, const std::string& lens_db, SourceImage& s,
                   std::string& error) {
  s = SourceImage(path);
  if (s.FileName.empty()) {
    error = path + ": cannot be read as a photo";
    return false;
  }
  if (s.BitDepth != 8 && s.BitDepth != 16) {
    error = path + ": unsupported sample depth " + std::to_string(s.BitDepth);
    return false;
  }
  s.Orientation = StoredOrientation(std::atoi(s.Exif.Text("Exif.Image.Orientation").c_str()));
  // Exceptions become text here, because LoadPhotos calls this function from its side-by-side work
  // and reports the errors afterwards.
  try {
    s.Info = velquin::EstimateImageInfo(wxString::FromUTF8(path.c_str()),
                                        wxString::FromUTF8(lens_db.c_str()), nullptr,
                                        s.Orientation);
  } catch (const PhotoImportError& e) {
    error = std::string("error: ") + e.what();
    return false;
  } catch (const std::exception& e) {
    error = "error: " + path + ": " + e.what();
    return false;
  }
  return true;
}

void AppendPhoto(DataModel& model, const SourceImage& s) {
  std::printf("photo %s: %dx%d, %d bit, orientation %d, lens type %d, hfov %.3f vfov %.3f\n",
              s.FileName.c_str(), s.ShownWidth(), s.ShownHeight(), s.BitDepth, s.Orientation,
              s.Info.Type, s.Info.HFov, s.Info.VFov);
  model.AppendImage(s);
}

}  // namespace

bool AddPhoto(DataModel& model, const std::string& path, int fallback_type,
              const std::string& lens_db) {
  FallbackLens answer(fallback_type);
  // The answer object lives on this stack, so the previous prompts go back before either return.
  velquin::UiPrompts* previous = velquin::UiPrompts::Install(&answer);
  SourceImage s;
  std::string error;
  const bool ok = DescribePhoto(path, lens_db, s, error);
  velquin::UiPrompts::Install(previous);
  if (!ok) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  AppendPhoto(model, s);
  return true;
}

double PeakRssMb() {
  return static_cast<double>(VQ::Platform::PeakResidentBytes()) / (1024.0 * 1024.0);
}

WorkFolder::WorkFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vq-bench-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its closing
  // zero. On failure path_ stays empty, which LoadPhotos reports and the destructor leaves alone.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) path_ = buf.data();
}

WorkFolder::~WorkFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

bool CheckLibrary(const wxInitializer& init) {
  if (!init.IsOk()) {
    std::fprintf(stderr, "error: cannot initialise the GUI library's base\n");
    return false;
  }
  // The pipeline's progress lines go to standard output; its log records only on request.
  if (!std::getenv("VQ_ALIGN_VERBOSE")) wxLog::SetLogLevel(wxLOG_Warning);
  return true;
}

bool LoadPhotos(DataModel& model, const WorkFolder& work, const std::vector<std::string>& photos,
                int fallback_type) {
  if (work.path().empty()) {
    std::fprintf(stderr, "error: cannot create a work folder\n");
    return false;
  }
  model.SetWorkFolder(work.path() + "/");
  // A bad photo at the end of a long list is found before the first is read.
  for (const std::string& p : photos) {
    try {
      CheckColourPhoto(p, ReadPhotoHeader(p));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "error: %s\n", e.what());
      return false;
    }
  }
  const std::string lens_db = LensDbPath();
  // Each description reads its photo whole: photos side by side, added in their order.
  const int n = static_cast<int>(photos.size());
  std::vector<SourceImage> described(photos.size());
  std::vector<std::string> errors(photos.size());
  // char and not bool: a vector of bool packs its flags into shared bytes, and parallel writes for
  // different photos would then be a data race.
  std::vector<char> ok(photos.size(), 0);
  FallbackLens answer(fallback_type);
  // Installed once around the whole parallel part. Swapped for each photo, as AddPhoto does,
  // parallel calls could put back each other's prompts.
  velquin::UiPrompts* previous = velquin::UiPrompts::Install(&answer);
  VQ::Platform::ForEachSideBySide(n, [&](int i) {
    const std::size_t k = static_cast<std::size_t>(i);
    ok[k] = DescribePhoto(photos[k], lens_db, described[k], errors[k]);
    vigra::cf_detail::LeaveLastTile();
  });
  velquin::UiPrompts::Install(previous);
  // Taking the results in list order keeps the model's order the same whichever photo finished
  // first. At a failed photo, the ones before it are already in the model.
  for (std::size_t k = 0; k < photos.size(); ++k) {
    if (!ok[k]) {
      std::fprintf(stderr, "%s\n", errors[k].c_str());
      return false;
    }
    AppendPhoto(model, described[k]);
  }
  return true;
}

void AlignmentRun::FinishPoolStop() {
  // Without a stop under way there is nothing to do. The join comes first because the thread still
  // uses the pool that DestroyInstance takes down.
  if (!pool_stop.joinable()) return;
  pool_stop.join();
  VQ::ThreadPool::ThreadPool::DestroyInstance();
}

bool RunAlignment(DataModel& model, AlignmentRun& run) {
  // run.pool_stop is assigned again below, and assigning to a std::thread that is not yet joined
  // ends the program.
  run.FinishPoolStop();
  Receiver receiver;
  receiver.Bind(vqEVT_OPTIMIZE_OVER, &Receiver::OnOver, &receiver);
  VQ::ThreadPool::ThreadPool* pool = VQ::ThreadPool::ThreadPool::Instance();
  if (!pool->Start()) {
    std::fprintf(stderr, "error: the job pool does not start\n");
    return false;
  }
  auto* job = new velquin::OptimizeJob(&receiver, &model, wxString());
  job->SetStageTimes(&run.times);
  const Clock::time_point t0 = Clock::now();
  pool->AddJob(job);
  // No event loop runs here, so ProcessPendingEvents delivers the completion event on this thread.
  // The job holds a pointer to receiver, which is on this stack, so the function must not leave
  // before that event. The sleep can add about 5 ms to run.seconds.
  while (!receiver.done) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    wxLog::FlushActive();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // Stopping the pool is neither timed nor waited for here.
  run.pool_stop = std::thread([pool] { pool->Stop(); });
  run.result = receiver.result;
  run.message = receiver.message;
  // True says only that the job reported back; its outcome is in run.result.
  return true;
}

void PrintAlignmentStages(const AlignmentStageTimes& times) {
  std::printf("stage feature search: %.3f s\n", times.search_s);
  std::printf("stage matching+RANSAC: %.3f s\n", times.match_s);
  // optimize_s includes the viewpoint correction: 10 s with 3 s of it prints 7 here and 3 below.
  std::printf("stage optimisation: %.3f s\n", times.optimize_s - times.viewpoint_s);
  std::printf("stage viewpoint correction: %.3f s\n", times.viewpoint_s);
}

std::vector<SourceImage> PlacedPhotos(const DataModel& model) {
  std::vector<SourceImage> images, placed;
  model.GetEnabledImages(images);
  for (const SourceImage& s : images) {
    ImageParam ip;
    if (model.GetImageParam(s.FileName, ip) == 1) placed.push_back(s);
  }
  return placed;
}

// Marks the placed photos that a counted control point touches; image1 and image2 are positions in
// the placed list. A lone photo has nothing to be linked to and counts as held. With three placed,
// a point between 0 and 1 with error 0.8 and one between 1 and 2 with error -1 give 1, 1, 0.
std::vector<char> HeldPhotos(const OptimizerParams& P, std::size_t placed) {
  std::vector<char> held(placed, placed == 1 ? 1 : 0);
  const auto count = static_cast<int32_t>(placed);
  for (size_t k = 0; k < P.control_points.size() && k < P.cp_errors.size(); ++k) {
    if (P.cp_errors[k] < 0) continue;
    const ImageMatch& m = P.control_points[k];
    if (m.image1 >= 0 && m.image1 < count) held[static_cast<size_t>(m.image1)] = 1;
    if (m.image2 >= 0 && m.image2 < count) held[static_cast<size_t>(m.image2)] = 1;
  }
  return held;
}

int ReportUnaligned(const DataModel& model, const std::vector<SourceImage>& placed,
                    const std::vector<char>& held) {
  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  int unaligned = 0;
  for (const SourceImage& s : images) {
    size_t at = 0;
    while (at < placed.size() && placed[at].FileName != s.FileName) ++at;
    // A photo counts as aligned only when it is both placed and held; an index equal to
    // placed.size() means it was not found.
    if (at < placed.size() && at < held.size() && held[at]) continue;
    ++unaligned;
    FeatureSize source, work;
    int32_t offsets[4] = {0, 0, 0, 0}, turned = 0;
    model.GetFeatureImageSize(s.FileName, source, work, offsets, turned);
    // With a negative width the size is not judged, and the photo gets the other reason.
    const bool small =
        work.width >= 0 && VQ::Features::TooSmallForFeatures(
                               work.width, work.height, static_cast<unsigned>(s.Info.Type));
    std::fprintf(stderr, "unlinked: %s (%s)\n", s.FileName.c_str(),
                 small ? "too small for features" : "no control point links it");
  }
  return unaligned;
}

}  // namespace vqbench
