// Aligns a set of photos with the real alignment job on the real job pool and reports the
// result and what it cost:
//
//   align_photos [--lens normal|wide|circular|drum|fullframe] [--out RESULT.tsv] PHOTO...
//
// Each photo gets its lens as an added photo does: the Exif estimate with the camera database
// (path in VQ_LENS_DB, default "lens.xml"), or, when that fails, the --lens answer (default
// normal) turned into fields of view; fisheye photos get their image circle searched.
// RESULT.tsv holds one row per aligned photo: file, yaw, pitch, roll, hfov (degrees).
// The last line printed is
//   aligned=N/M cp_count=K cp_rms_px=X time_s=T peak_rss_mb=R
// Exit status: 0 aligned, 1 the alignment failed, 2 bad arguments or photos, 77 no photo found.
// VQ_ALIGN_VERBOSE=1 keeps the pipeline's log records; VQ_ALIGN_PAIRS=1 adds the mean error of
// every photo pair.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vigra/imageinfo.hxx>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "cached_file_image/cf_import.h"
#include "cameralensdb/lens_estimate.h"
#include "datamodel/data_model.h"
#include "features/image_circle.h"
#include "threadpool/threadpool.h"
#include "velquin/optimizejob/optimize_job.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  int lens_type = 3;
  std::string out;
  std::vector<std::string> photos;
};

bool ParseLens(const std::string& s, int& type) {
  if (s == "normal" || s == "wide") type = 3;
  else if (s == "circular") type = 0;
  else if (s == "drum") type = 1;
  else if (s == "fullframe") type = 2;
  else return false;
  return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lens" && i + 1 < argc) {
      if (!ParseLens(argv[++i], o.lens_type)) return false;
    } else if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      o.photos.push_back(a);
    }
  }
  return !o.photos.empty();
}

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
bool DescribeLens(SourceImage& s, int fallback_type, const std::string& lens_db) {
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
  return true;
}

bool AddPhoto(DataModel& model, const std::string& path, int fallback_type,
              const std::string& lens_db) {
  SourceImage s;
  s.FileName = path;
  s.Enable = true;
  try {
    vigra::ImageImportInfo info(path.c_str());
    const std::string pixel = info.getPixelType();
    s.BitDepth = pixel == "UINT8" ? 8 : pixel == "UINT16" ? 16 : pixel == "UINT32" ? 32 : 0;
    s.Rect = ImageRect{0, 0, info.width(), info.height()};
    std::string make, camera;
    double focal = 0;
    int orientation = 1, iso = 0;
    float fnumber = 0, exposure = 0;
    VQ::LensDb::ReadExifInfo(path, make, camera, focal, orientation, fnumber, exposure, iso);
    s.Orientation = StoredOrientation(orientation);
    if (s.BitDepth == 8) {
      DescribeLens<vigra::UInt8>(s, fallback_type, lens_db);
    } else if (s.BitDepth == 16) {
      DescribeLens<vigra::UInt16>(s, fallback_type, lens_db);
    } else {
      std::fprintf(stderr, "%s: unsupported pixel type %s\n", path.c_str(), pixel.c_str());
      return false;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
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

// A private folder for the optimiser's working files, removed at the end.
class WorkFolder {
 public:
  WorkFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vq-align-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path_ = buf.data();
  }
  ~WorkFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!ParseArgs(argc, argv, opt)) {
    std::fprintf(stderr,
                 "usage: align_photos [--lens normal|wide|circular|drum|fullframe] "
                 "[--out RESULT.tsv] PHOTO...\n");
    return 2;
  }
  std::vector<std::string> present;
  for (const std::string& p : opt.photos) {
    if (std::filesystem::is_regular_file(p)) present.push_back(p);
  }
  if (present.empty()) {
    std::printf("skipped: none of the photos exists\n");
    return 77;
  }
  if (present.size() != opt.photos.size()) {
    std::fprintf(stderr, "error: %zu of %zu photos not found\n",
                 opt.photos.size() - present.size(), opt.photos.size());
    return 2;
  }

  wxInitializer init;
  if (!init.IsOk()) {
    std::fprintf(stderr, "error: cannot initialise the GUI library's base\n");
    return 2;
  }
  // The pipeline's progress lines go to standard output; its log records only on request.
  if (!std::getenv("VQ_ALIGN_VERBOSE")) wxLog::SetLogLevel(wxLOG_Warning);

  const char* db = std::getenv("VQ_LENS_DB");
  const std::string lens_db = db && *db ? db : "lens.xml";
  WorkFolder work;
  if (work.path().empty()) {
    std::fprintf(stderr, "error: cannot create a work folder\n");
    return 2;
  }

  DataModel model;
  model.SetWorkFolder(work.path() + "/");
  for (const std::string& p : present) {
    if (!AddPhoto(model, p, opt.lens_type, lens_db)) return 2;
  }

  Receiver receiver;
  receiver.Bind(vqEVT_OPTIMIZE_OVER, &Receiver::OnOver, &receiver);
  VQ::ThreadPool::ThreadPool* pool = VQ::ThreadPool::ThreadPool::Instance();
  if (!pool->Start()) {
    std::fprintf(stderr, "error: the job pool does not start\n");
    return 2;
  }
  AlignmentStageTimes times;
  auto* job = new velquin::OptimizeJob(&receiver, &model, wxString());
  job->SetStageTimes(&times);
  const Clock::time_point t0 = Clock::now();
  pool->AddJob(job);
  while (!receiver.done) {
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    wxLog::FlushActive();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const double total = std::chrono::duration<double>(Clock::now() - t0).count();
  VQ::ThreadPool::ThreadPool::DestroyInstance();

  std::printf("stage feature search: %.3f s\n", times.search_s);
  std::printf("stage matching+RANSAC: %.3f s\n", times.match_s);
  std::printf("stage optimisation: %.3f s\n", times.optimize_s - times.viewpoint_s);
  std::printf("stage viewpoint correction: %.3f s\n", times.viewpoint_s);

  const int32_t count = model.GetEnabledCount();
  if (receiver.result != 0) {
    std::fprintf(stderr, "error: alignment failed (result %d)%s%s\n", receiver.result,
                 receiver.message.empty() ? "" : ": ", receiver.message.c_str());
    std::printf("aligned=0/%d cp_count=0 cp_rms_px=0 time_s=%.3f peak_rss_mb=%.1f\n", count, total,
                PeakRssMb());
    return 1;
  }

  // A photo counts as aligned when a control point of the final set still holds it.
  const OptimizerParams& P = model.GetOptimizerParams();
  std::vector<char> held(static_cast<size_t>(count), 0);
  double sum2 = 0;
  size_t accepted = 0;
  for (size_t k = 0; k < P.control_points.size(); ++k) {
    const float e = k < P.cp_errors.size() ? P.cp_errors[k] : -1.0f;
    if (e < 0) continue;
    ++accepted;
    sum2 += static_cast<double>(e) * e;
    const ImageMatch& m = P.control_points[k];
    if (m.image1 >= 0 && m.image1 < count) held[static_cast<size_t>(m.image1)] = 1;
    if (m.image2 >= 0 && m.image2 < count) held[static_cast<size_t>(m.image2)] = 1;
  }
  const double rms = accepted ? std::sqrt(sum2 / static_cast<double>(accepted)) : 0.0;
  std::vector<float> sorted;
  for (float e : P.cp_errors) {
    if (e >= 0) sorted.push_back(e);
  }
  std::sort(sorted.begin(), sorted.end());
  auto pct = [&](double q) {
    return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * (sorted.size() - 1))];
  };
  if (std::getenv("VQ_ALIGN_PAIRS")) {
    // Mean error per photo pair, for finding what limits the fit.
    std::vector<double> sum(static_cast<size_t>(count) * count, 0.0);
    std::vector<int> num(static_cast<size_t>(count) * count, 0);
    for (size_t k = 0; k < P.control_points.size() && k < P.cp_errors.size(); ++k) {
      const ImageMatch& m = P.control_points[k];
      if (P.cp_errors[k] < 0 || m.image1 < 0 || m.image2 < 0 || m.image1 >= count ||
          m.image2 >= count)
        continue;
      const size_t at = static_cast<size_t>(std::min(m.image1, m.image2)) * count +
                        static_cast<size_t>(std::max(m.image1, m.image2));
      sum[at] += P.cp_errors[k];
      ++num[at];
    }
    for (size_t at = 0; at < sum.size(); ++at) {
      if (num[at] > 0)
        std::printf("pair %zu-%zu: %d points, mean error %.3f px\n", at / count, at % count,
                    num[at], sum[at] / num[at]);
    }
  }
  std::printf("control-point error px: median %.3f p90 %.3f p99 %.3f max %.3f, mean %.3f std %.3f\n",
              pct(0.5), pct(0.9), pct(0.99), pct(1.0), P.all_mean_error, P.all_std_error);

  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  int aligned = 0;
  std::FILE* out = opt.out.empty() ? nullptr : std::fopen(opt.out.c_str(), "w");
  if (!opt.out.empty() && !out) {
    std::fprintf(stderr, "error: cannot write %s: %s\n", opt.out.c_str(), std::strerror(errno));
    return 2;
  }
  if (out) std::fprintf(out, "file\tyaw\tpitch\troll\thfov\n");
  for (size_t i = 0; i < images.size(); ++i) {
    ImageParam ip;
    if (!held[i] || model.GetImageParam(images[i].FileName, ip) != 1) continue;
    ++aligned;
    if (out)
      std::fprintf(out, "%s\t%.6f\t%.6f\t%.6f\t%.6f\n", images[i].FileName.c_str(), ip.Yaw,
                   ip.Pitch, ip.Roll, ip.Hfov);
  }
  if (out) std::fclose(out);
  std::printf("aligned=%d/%d cp_count=%zu cp_rms_px=%.3f time_s=%.3f peak_rss_mb=%.1f\n", aligned,
              count, accepted, rms, total, PeakRssMb());
  if (aligned != count) {
    std::fprintf(stderr, "error: %d of %d photos not aligned\n", count - aligned, count);
    return 1;
  }
  return 0;
}
