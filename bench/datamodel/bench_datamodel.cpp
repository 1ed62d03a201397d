// Source photos in the image pool: a 256 x 256 region of a swapped 8000 x 7000 photo (bytes
// read from disk and warm time; goal < 5 ms), and 20 photos of 4000 x 3000 imported by the
// photo-import job (time per photo and peak resident memory; goal: at most the memory before
// plus the pool's budget plus two photos). Reports only.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <vigra/impex.hxx>
#include <wx/app.h>
#include <wx/init.h>

#include "datamodel/image_mutex.h"
#include "datamodel/image_pool.h"
#include "platform/files.h"
#include "threadpool/threadpool.h"
#include "velquin/events/job_events.h"
#include "velquin/velquindocview/common/load_image_job.h"

namespace {

using Image8 = vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>;

// A folder of this run, removed with everything in it.
struct Scratch {
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    path = VQ::Platform::MakePrivateDir(base && *base ? base : "/tmp", "vq-bench-pool-");
  }
  ~Scratch() {
    if (!path.empty()) VQ::Platform::RemoveTree(path);
  }
  std::string path;
};

Scratch& Dir() {
  static Scratch scratch;
  return scratch;
}

// A photo with detail, so that decoding costs what a real one does.
std::string WritePhoto(const std::string& name, int w, int h) {
  Image8 image(w, h);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image(x, y) = vigra::RGBValue<vigra::UInt8>(
          static_cast<vigra::UInt8>((x / 3 + y) ^ (rng() & 15)), static_cast<vigra::UInt8>(x - y),
          static_cast<vigra::UInt8>((x * y) >> 6));
  const std::string path = Dir().path + "/" + name;
  vigra::ImageExportInfo info(path.c_str());
  info.setCompression("JPEG QUALITY=90");
  vigra::exportImage(vigra::srcImageRange(image), info);
  return path;
}

// Bytes this process has read through read calls (rchar of /proc/self/io).
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

long long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::char_traits<char>::length(field));
  return -1;
}

void BM_RegionOfSwappedPhoto(benchmark::State& state) {
  if (Dir().path.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::string path = WritePhoto("huge.jpg", 8000, 7000);
  ImagePool* pool = ImagePool::Instance();
  pool->SetSwapFolder(Dir().path);
  EnsureImageMutex();
  {
    ScopedImageLock lock;
    pool->LoadImage(path);
    pool->ReadPixels(path);  // 168,000,000 bytes: swapped at the end of the call
    if (pool->FindItem(path)->InMemory()) {
      state.SkipWithError("the photo was not swapped");
      return;
    }
  }
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> px(0, 8000 - 256), py(0, 7000 - 256);
  // Warm: the first pass brings the file's pages into the system's cache.
  for (int i = 0; i < 20; ++i) {
    ScopedImageLock lock;
    pool->GetSubImage(path, ImageRect{px(rng), py(rng), 256, 256});
  }
  const long long before = BytesRead();
  long long regions = 0;
  for (auto _ : state) {
    ScopedImageLock lock;
    const wxImage region = pool->GetSubImage(path, ImageRect{px(rng), py(rng), 256, 256});
    benchmark::DoNotOptimize(region.GetData());
    ++regions;
  }
  state.counters["bytes_read_per_region"] =
      regions ? static_cast<double>(BytesRead() - before) / regions : 0;
  state.counters["still_swapped"] = pool->FindItem(path)->InMemory() ? 0 : 1;
  pool->Clear();
}
BENCHMARK(BM_RegionOfSwappedPhoto)->Unit(benchmark::kMillisecond);

// Releases each photo as the stitch view would, on this thread.
class Gui : public wxEvtHandler {
 public:
  Gui() {
    Bind(vqEVT_IMAGE_LOADED, [this](vqImageLoadedEvent& e) {
      ++photos;
      e.Job->Unblock();
    });
    Bind(vqEVT_ADD_IMAGE_OVER, [this](vqAddImageOverEvent& e) {
      result = e.Result;
      message = e.Message.utf8_string();
      done = true;
    });
  }
  int photos = 0;
  int result = 0;
  std::string message;
  bool done = false;
};

void BM_ImportTwentyPhotos(benchmark::State& state) {
  if (Dir().path.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const int n = 20;
  const std::string first = WritePhoto("p0.jpg", 4000, 3000);
  wxArrayString paths;
  paths.Add(wxString::FromUTF8(first.c_str()));
  for (int i = 1; i < n; ++i) {
    const std::string copy = Dir().path + "/p" + std::to_string(i) + ".jpg";
    std::filesystem::copy_file(first, copy, std::filesystem::copy_options::overwrite_existing);
    paths.Add(wxString::FromUTF8(copy.c_str()));
  }
  ImagePool* pool = ImagePool::Instance();
  pool->SetSwapFolder(Dir().path);
  VQ::ThreadPool::ThreadPool* jobs = VQ::ThreadPool::ThreadPool::Instance();
  if (!jobs->Start()) {
    state.SkipWithError("the job pool does not start");
    return;
  }
  double seconds = 0;
  long long baseline_kb = 0, peak_kb = 0;
  for (auto _ : state) {
    pool->Clear();
    { std::ofstream("/proc/self/clear_refs") << "5"; }  // peak resident size starts anew
    baseline_kb = StatusKb("VmRSS:");
    Gui gui;
    const auto t0 = std::chrono::steady_clock::now();
    jobs->AddJob(new velquin::LoadImageJob(paths, &gui));
    while (!gui.done) {
      wxAppConsole::GetInstance()->ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak_kb = StatusKb("VmHWM:");
    if (gui.result != 0 || gui.photos != n) {
      state.SkipWithError(("import failed: " + gui.message).c_str());
      break;
    }
  }
  VQ::ThreadPool::ThreadPool::DestroyInstance();
  const double photo_mb = 4000.0 * 3000 * 3 / 1048576;
  const double budget_mb = static_cast<double>(pool->GetBudget()) / 1048576;
  const double over_mb = (peak_kb - baseline_kb) / 1024.0;
  state.counters["ms_per_photo"] = seconds * 1000 / (n * static_cast<double>(state.iterations()));
  state.counters["peak_over_start_MiB"] = over_mb;
  state.counters["goal_MiB"] = budget_mb + 2 * photo_mb;
  state.counters["within_goal"] = over_mb <= budget_mb + 2 * photo_mb ? 1 : 0;
  pool->Clear();
}
BENCHMARK(BM_ImportTwentyPhotos)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ImagePool::DestroyInstance();
  return 0;
}
