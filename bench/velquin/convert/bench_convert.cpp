// The sphere-to-strip job of a panorama project on a 16000 x 8000 8-bit raw cache file with an
// exposure and a defog edit, run on this thread as the pool's executer would run it: its time
// and peak resident memory (VmHWM, reset before the run; target: the cached-image budget +
// 300 MB). The run checks its result (result 0, the strip's size and raw file length) and a run
// that fails makes the program exit with status 1.
// --small converts a 2000 x 1000 sphere (the CI smoke run).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "cached_file_image/cfimage_manager.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "scubicsphere/raw_cache.h"
#include "velquin/convert/cube_sphere_job.h"
#include "velquin/events/job_events.h"
#include "velquin/retouch/dehaze.h"

namespace {

using Clock = std::chrono::steady_clock;
typedef vigra::RGBValue<unsigned char> RGB8;
constexpr double kTargetAboveBudget = 300.0 * 1024 * 1024;
constexpr double kPi = 3.14159265358979323846;

int g_width = 16000;
std::string g_dir;

// Keeps the job's completion event.
class Receiver : public wxEvtHandler {
 public:
  bool TryBefore(wxEvent& event) override {
    if (event.GetEventType() == vqEVT_CONV_SC_OVER)
      over.reset(static_cast<vqConvSCOverEvent*>(event.Clone()));
    return true;
  }
  std::unique_ptr<vqConvSCOverEvent> over;
};

RGB8 At(int x, int y, int w) {
  const double lon = 2 * kPi * x / w, pol = kPi * y / (w / 2);
  return RGB8(static_cast<unsigned char>(128 + 100 * std::sin(pol) * std::sin(lon)),
              static_cast<unsigned char>(128 + 100 * std::cos(pol)),
              static_cast<unsigned char>(128 + 100 * std::sin(pol) * std::cos(lon)));
}

void BM_SphereToStripJob(benchmark::State& state) {
  const int w = g_width, h = w / 2;
  const wxString raw = wxString::FromUTF8(g_dir + "/pano.raw");
  // The defog state from a preview of the same sphere, as the preview panel makes it.
  const int pw = 1600, ph = 800;
  std::vector<unsigned char> preview(static_cast<std::size_t>(pw) * ph * 4, 255);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const RGB8 p = At(x, y, pw);
      for (int c = 0; c < 3; ++c) preview[(static_cast<std::size_t>(y) * pw + x) * 4 + c] = p[c];
    }
  DehazeState defog;
  DehazeState::Init(defog);
  dehazer_zoom(preview.data(), pw, ph, defog, 60);
  for (auto _ : state) {
    state.PauseTiming();
    {
      vigra::CachedFileImage<RGB8> sphere(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sphere.PixelRef(x, y) = At(x, y, w);
      WriteRawImageFile(sphere, raw);
    }
    Receiver receiver;
    auto job = std::make_unique<velquin::CubeSphereJob>(&receiver);
    job->rawPath = raw;
    job->bits = 8;
    job->width = w;
    job->height = h;
    job->previewPath = wxString::FromUTF8(g_dir + "/pano.tif");
    job->SetEdits({MakeExposureOperation(1.2), MakeDefogOperation(60, &defog)});
    state.ResumeTiming();
    VQ::Bench::ResetPeakRss();
    const auto t0 = Clock::now();
    job->execute();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    const double budget = double(CFImageManager::Instance().MemoryBudget());
    const double peak = double(VQ::Bench::PeakRss());
    state.counters["peak_rss_MiB"] = peak / (1 << 20);
    state.counters["budget_MiB"] = budget / (1 << 20);
    state.counters["within_target"] = peak <= budget + kTargetAboveBudget;
    const int face = static_cast<int>(w / kPi + 0.5);
    const bool ok = receiver.over && receiver.over->result == 0 &&
                    receiver.over->width == 6 * face && receiver.over->height == face &&
                    wxFileName::GetSize(raw) == wxULongLong(std::uint64_t(6) * face * face * 3);
    if (!ok)
      state.SkipWithError(receiver.over ? ("conversion failed: " + receiver.over->message.utf8_string()).c_str()
                                        : "no completion event");
  }
  DehazeState::Release(defog);
}
BENCHMARK(BM_SphereToStripJob)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0)
      g_width = 2000;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  wxInitializer init;
  if (!init.IsOk()) return 2;
  wxInitAllImageHandlers();
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
  const char* tmp = std::getenv("TMPDIR");
  g_dir = VQ::Platform::MakePrivateDir(tmp && *tmp ? tmp : "/tmp", "vqbench-");
  if (g_dir.empty()) return 2;
  const int status = VQ::Bench::RunBenchmarksFailingOnErrors();
  benchmark::Shutdown();
  VQ::Platform::RemoveTree(g_dir);
  VQ::Platform::RemoveProgramTempDir();
  return status;
}
