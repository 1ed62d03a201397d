// The immersive preview under Xvfb with Mesa's software renderer: building the textures of a
// 16000 x 8000 spherical panorama made in the run (time and peak resident memory), the frame
// time of a scripted 360-degree pan at 1280 x 720 and fov 75 with the share of tiles drawn, and
// the build of a 4096 x 2048 preview. --small swaps the big panorama for the preview size (smoke
// runs). Without a display every benchmark skips with a message.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "panoglview/panointeractivecanvas.h"
#include "platform/memory.h"
#include "support/gui.h"
#include "support/panoramas.h"

namespace {

using namespace VQ::PanoGLView;

bool g_small = false;
bool g_gui = false;
constexpr const char kNoDisplay[] = "no X display (run under xvfb-run -a)";

struct Viewer {
  VQ::Test::WindowPtr<wxFrame> frame;
  panoInteractiveCanvas* canvas = nullptr;
  int loaded_width = 0;
};
std::unique_ptr<Viewer> g_viewer;

// The 1280 x 720 immersive preview, shown and ready for GL.
Viewer* TheViewer() {
  if (!g_gui) return nullptr;
  if (!g_viewer) {
    const wxSize client(1280, 720);
    g_viewer = std::make_unique<Viewer>();
    g_viewer->frame.reset(VQ::Test::MakeTestFrame("Viewer benchmark", client, wxPoint(0, 0)));
    g_viewer->canvas = new panoInteractiveCanvas(g_viewer->frame.get(), client);
    VQ::Test::ShowAndWait(g_viewer->frame.get());
    VQ::Test::PumpUntil([] {
      return g_viewer->canvas->GetClientWidth() == 1280 && g_viewer->canvas->MakeCurrent();
    });
  }
  return g_viewer->canvas->GetClientWidth() == 1280 ? g_viewer.get() : nullptr;
}

int BigWidth() { return g_small ? 4096 : 16000; }

const wxImage& Panorama(int width) {
  static wxImage image;
  if (!image.IsOk() || image.GetWidth() != width) {
    image = wxImage();
    image = VQ::Test::SpherePanorama(width, width / 2);
  }
  return image;
}

bool Load(Viewer& v, int width) {
  v.canvas->SetPanorama(Panorama(width), PanoGLType::Sphere, wxRect(), 0);
  v.canvas->ResetView();
  const BorderedPlan plan = PlanBorderedTiles(width, width / 2);
  v.loaded_width = width;
  return v.canvas->TexturesReady() &&
         v.canvas->GetTextures().size() == static_cast<std::size_t>(plan.TileCount());
}

void BM_BuildSphereTextures(benchmark::State& state) {
  Viewer* v = TheViewer();
  if (!v) {
    state.SkipWithError(g_gui ? "the viewer window did not appear" : kNoDisplay);
    return;
  }
  const int width = state.range(0) == 0 ? BigWidth() : static_cast<int>(state.range(0));
  Panorama(width);
  v->canvas->FreeTextures();
  std::uint64_t start = 0, peak = 0;
  bool ok = false;
  for (auto _ : state) {
    VQ::Platform::ReleaseFreeHeap();
    VQ::Platform::ResetPeakResident();
    start = VQ::Platform::PeakResidentBytes();
    ok = Load(*v, width);
    peak = VQ::Platform::PeakResidentBytes();
  }
  if (!ok) {
    state.SkipWithError("the textures were not built");
    return;
  }
  state.counters["width"] = width;
  state.counters["textures"] = static_cast<double>(v->canvas->GetTextures().size());
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["added_MiB"] = static_cast<double>(peak - std::min(peak, start)) / (1 << 20);
  state.counters["image_MiB"] = 3.0 * width * (width / 2) / (1 << 20);
}
// Range 0: the big panorama (16000, or the preview size with --small).
BENCHMARK(BM_BuildSphereTextures)->Arg(0)->Arg(4096)->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Just above and left of the centre of a view at pan 0 lies the image centre's cell: a frame
// really shows the panorama.
bool DrawsTheCentre(Viewer& v) {
  v.canvas->SetView(0.0, -5.0, 75.0);
  const wxImage shot = VQ::Test::SnapshotWindow(v.canvas);
  if (!shot.IsOk()) return false;
  const auto cell = VQ::Test::DecodeCell(
      wxColour(shot.GetRed(639, 359), shot.GetGreen(639, 359), shot.GetBlue(639, 359)));
  return cell && cell->a == 17 && cell->e == 9;
}

void BM_Pan360(benchmark::State& state) {
  Viewer* v = TheViewer();
  if (!v) {
    state.SkipWithError(g_gui ? "the viewer window did not appear" : kNoDisplay);
    return;
  }
  if (v->loaded_width != BigWidth() || !v->canvas->TexturesReady()) {
    if (!Load(*v, BigWidth())) {
      state.SkipWithError("the textures were not built");
      return;
    }
  }
  if (!DrawsTheCentre(*v)) {
    state.SkipWithError("the frame does not show the panorama");
    return;
  }
  constexpr int kFrames = 72;  // 5 degrees a frame
  const double tiles = static_cast<double>(v->canvas->GetTextures().size());
  double total_ms = 0.0, worst_ms = 0.0, drawn = 0.0;
  long frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      v->canvas->SetView(i * 5.0, 0.0, 75.0);
      v->canvas->Render();
      glFinish();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      total_ms += ms;
      worst_ms = std::max(worst_ms, ms);
      const auto& flags = v->canvas->GetVisibleTiles();
      drawn += std::count(flags.begin(), flags.end(), 1) / tiles;
      ++frames;
    }
  }
  state.counters["frame_ms"] = total_ms / std::max(1L, frames);
  state.counters["worst_frame_ms"] = worst_ms;
  state.counters["tiles_drawn_pct"] = 100.0 * drawn / std::max(1L, frames);
  state.counters["width"] = v->loaded_width;
}
BENCHMARK(BM_Pan360)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    SetExitOnFrameDelete(false);
    CallAfter([this] {
      benchmark::RunSpecifiedBenchmarks();
      g_viewer.reset();
      ExitMainLoop();
    });
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) g_small = g_small || std::strcmp(argv[i], "--small") == 0;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    benchmark::RunSpecifiedBenchmarks();
    return 0;
  }
  g_gui = true;
  wxApp::SetInstance(new BenchApp);
  int wx_argc = 1;
  return wxEntry(wx_argc, argv);
}
