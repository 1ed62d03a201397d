#include "bench/velquin/photo_alignment.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <wx/app.h>
#include <wx/log.h>

#include "cached_file_image/cf_import.h"
#include "cached_file_image/photo_file.h"
#include "cameralensdb/lens_estimate.h"
#include "features/image_circle.h"
#include "features/sift.h"
#include "threadpool/threadpool.h"
#include "velquin/optimizejob/optimize_job.h"

namespace vqbench {
namespace {

using Clock = std::chrono::steady_clock;

// Fields of view for a lens type chosen without Exif (w x h the shown size).
void FallbackFov(int type, int w, int h, double& hfov, double& vfov) {
  switch (type) {
    case 0: hfov = vfov = 180; return;
    case 1:
      hfov = h < w ? 180 : 110;
      vfov = h < w ? 110 : 180;
      return;
    default: {
      const double base = type == 2 ? 88 : 50;
      if (h < w) {
        vfov = base;
        hfov = w * base / h;
      } else {
        hfov = base;
        vfov = h * base / w;
      }
    }
  }
}

// The Exif orientation as the data model stores it (6 and 8 exchanged).
int StoredOrientation(int exif) {
  if (exif == 6) return 8;
  if (exif == 8) return 6;
  return (exif >= 1 && exif <= 8) ? exif : 1;
}

template <class Sample>
void DescribeLens(SourceImage& s, int fallback_type, const std::string& lens_db) {
  vigra::CachedFileImage<vigra::RGBValue<Sample>> image;
  ImportCachedImage<Sample>(wxString::FromUTF8(s.FileName.c_str()).ToStdWstring(), s.Orientation,
                            image);
  VQ::LensDb::LensEstimate e;
  ImageInfo info;
  if (VQ::LensDb::EstimateLensFromExif(image, s.FileName, lens_db, e)) {
    info.Type = e.lens_type;
    info.HFov = e.hfov;
    info.VFov = e.vfov;
  } else {
    info.Type = fallback_type;
    FallbackFov(fallback_type, image.width(), image.height(), info.HFov, info.VFov);
  }
  if (info.Type == 0 || info.Type == 1) {
    int centre[2] = {0, 0};
    double radius = 0;
    VQ::Features::SearchImageCircle(image, centre, radius);
    info.Center_X = centre[0];
    info.Center_Y = centre[1];
    info.Radius = static_cast<int32_t>(radius);
  }
  info.Clamp(image.width(), image.height());
  // Implausible fields of view of a fisheye estimate.
  if (info.HFov > 220 || info.VFov > 220) {
    const float m = static_cast<float>(std::min(info.HFov, info.VFov));
    const float M = static_cast<float>(std::max(info.HFov, info.VFov));
    const float s_side = static_cast<float>(info.VFov < info.HFov ? image.height() : image.width());
    const float m2 = m < 160.0f ? 2.0f * static_cast<float>(info.Radius) * m / s_side : m;
    if (M > 200.0f) (info.VFov > info.HFov ? info.VFov : info.HFov) = m2;
  }
  s.Info = info;
}

// Receives the job's completion event on this thread.
class Receiver : public wxEvtHandler {
 public:
  void OnOver(vqOptimizeOverEvent& e) {
    result = e.GetResult();
    message = e.GetMessage().utf8_string();
    done = true;
  }
  std::atomic<bool> done{false};
  int result = 0;
  std::string message;
};

}  // namespace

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

bool AddPhoto(DataModel& model, const std::string& path, int fallback_type,
              const std::string& lens_db) {
  SourceImage s;
  s.FileName = path;
  s.Enable = true;
  try {
    const PhotoHeader info = ReadPhotoHeader(path);
    s.BitDepth = info.bitsPerSample;
    s.Rect = ImageRect{0, 0, info.width, info.height};
    std::string make, camera;
    double focal = 0;
    int orientation = 1, iso = 0;
    float fnumber = 0, exposure = 0;
    VQ::LensDb::ReadExifInfo(path, make, camera, focal, orientation, fnumber, exposure, iso);
    s.Orientation = StoredOrientation(orientation);
    if (s.BitDepth == 16) {
      DescribeLens<vigra::UInt16>(s, fallback_type, lens_db);
    } else {
      DescribeLens<vigra::UInt8>(s, fallback_type, lens_db);
    }
  } catch (const PhotoImportError& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return false;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s: %s\n", path.c_str(), e.what());
    return false;
  }
  std::printf("photo %s: %dx%d, %d bit, orientation %d, lens type %d, hfov %.3f vfov %.3f\n",
              path.c_str(), s.ShownWidth(), s.ShownHeight(), s.BitDepth, s.Orientation,
              s.Info.Type, s.Info.HFov, s.Info.VFov);
  model.AppendImage(s);
  return true;
}

double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

WorkFolder::WorkFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vq-bench-XXXXXX";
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
      ReadPhotoHeader(p);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "error: %s\n", e.what());
      return false;
    }
  }
  const std::string lens_db = LensDbPath();
  for (const std::string& p : photos) {
    if (!AddPhoto(model, p, fallback_type, lens_db)) return false;
  }
  return true;
}

bool RunAlignment(DataModel& model, AlignmentRun& run) {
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
  while (!receiver.done) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    wxLog::FlushActive();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  VQ::ThreadPool::ThreadPool::DestroyInstance();
  run.result = receiver.result;
  run.message = receiver.message;
  return true;
}

void PrintAlignmentStages(const AlignmentStageTimes& times) {
  std::printf("stage feature search: %.3f s\n", times.search_s);
  std::printf("stage matching+RANSAC: %.3f s\n", times.match_s);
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
    if (at < placed.size() && at < held.size() && held[at]) continue;
    ++unaligned;
    FeatureSize source, work;
    int32_t offsets[4] = {0, 0, 0, 0}, turned = 0;
    model.GetFeatureImageSize(s.FileName, source, work, offsets, turned);
    const bool small =
        work.width >= 0 && VQ::Features::TooSmallForFeatures(
                               work.width, work.height, static_cast<unsigned>(s.Info.Type));
    std::fprintf(stderr, "unlinked: %s (%s)\n", s.FileName.c_str(),
                 small ? "too small for features" : "no control point links it");
  }
  return unaligned;
}

}  // namespace vqbench
