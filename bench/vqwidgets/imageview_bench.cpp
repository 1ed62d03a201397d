// The zoomable image views on a full panorama: the first fitted paint (with the reduced copy),
// later paints, panning at zoom 1, a point view with 300 points repainting on each motion, and
// a brush-stroke commit on a 6000 x 4000 photo, whose cost follows the stroke's rectangle.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vqwidgets/imageview/image_ctrl.h"
#include "vqwidgets/imageview/scrolled_image_ctrl.h"

namespace {

namespace W = VQ::Widgets;

const wxSize kClient(1600, 1000);

// A w x h RGB picture with some structure (made once per size).
const wxImage& Panorama(int w, int h) {
  static std::vector<std::unique_ptr<wxImage>> made;
  for (const auto& image : made) {
    if (image->GetWidth() == w && image->GetHeight() == h) return *image;
  }
  auto image = std::make_unique<wxImage>(w, h, false);
  unsigned char* p = image->GetData();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += 3) {
      p[0] = static_cast<unsigned char>(x * 7 / 64);
      p[1] = static_cast<unsigned char>(y * 5 / 32);
      p[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
    }
  }
  made.push_back(std::move(image));
  return *made.back();
}

// The process's peak resident memory in MiB.
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
    std::getline(status, key);
  }
  return 0;
}

class Canvas {
 public:
  Canvas() : bitmap_(kClient, 24), dc_(bitmap_) {}
  wxDC& dc() { return dc_; }
  wxColour At(int x, int y) {
    wxColour c;
    dc_.GetPixel(x, y, &c);
    return c;
  }

 private:
  wxBitmap bitmap_;
  wxMemoryDC dc_;
};

// A frame whose client area is one view of 1600 x 1000.
template <class View>
struct Stage {
  Stage() {
    frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxDefaultSize);
    frame->SetClientSize(kClient);
    view = new View(frame, wxID_ANY, wxPoint(0, 0), kClient);
    view->SetSize(kClient);
    frame->Show();
    wxTheApp->ProcessPendingEvents();
  }
  ~Stage() {
    // Top-level windows go at idle time: let that come, so runs do not pile up.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
  wxFrame* frame;
  View* view;
};

void BM_FitFirstPaint(benchmark::State& state) {
  const W::vqImageAgentImp agent(Panorama(16000, 8000));
  Stage<W::vqImageCtrl> stage;
  Canvas canvas;
  for (auto _ : state) {
    state.PauseTiming();
    stage.view->SetImageAgent(&agent, true);
    state.ResumeTiming();
    stage.view->Render(canvas.dc());
  }
  if (!stage.view->source().has_reduced_copy()) state.SkipWithError("no reduced copy was drawn");
  state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_FitFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitLaterPaint(benchmark::State& state) {
  const W::vqImageAgentImp agent(Panorama(16000, 8000));
  Stage<W::vqImageCtrl> stage;
  stage.view->SetImageAgent(&agent, true);
  Canvas canvas;
  stage.view->Render(canvas.dc());
  for (auto _ : state) stage.view->Render(canvas.dc());
  state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_FitLaterPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PanAtZoomOne(benchmark::State& state) {
  const W::vqImageAgentImp agent(Panorama(16000, 8000));
  Stage<W::vqImageCtrl> stage;
  stage.view->SetImageAgent(&agent, true);
  stage.view->SetZoom(1);
  Canvas canvas;
  double x = 0;
  for (auto _ : state) {
    x = x > 5000 ? -5000 : x + 37;  // a new visible part every paint
    stage.view->SetViewOffset(x, 0);
    stage.view->Render(canvas.dc());
  }
  if (stage.view->source().has_reduced_copy()) state.SkipWithError("zoom 1 used the reduced copy");
}
BENCHMARK(BM_PanAtZoomOne)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PointViewMotion(benchmark::State& state) {
  const W::vqImageAgentImp agent(Panorama(16000, 8000));
  Stage<W::ScrolledImageCtrl> stage;
  stage.view->SetImageAgent(&agent, true);
  stage.view->SetZoom(0.25, false);
  std::vector<W::PickPoint> points;
  for (int i = 0; i < state.range(0); ++i) {
    points.push_back({6000 + (i % 20) * 200.0, 3000 + (i / 20) * 120.0, i % 3 != 0});
  }
  stage.view->SetPoints(points);
  stage.view->SelectPoint(5);
  Canvas canvas;
  int step = 0;
  for (auto _ : state) {
    // What a mouse motion does: the hover handler, then a full repaint.
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetPosition(wxPoint(400 + step % 600, 300 + step % 400));
    stage.view->GetEventHandler()->ProcessEvent(motion);
    stage.view->Render(canvas.dc());
    ++step;
  }
  if (!stage.view->model().MagnifierNow()) state.SkipWithError("no magnifier was drawn");
}
BENCHMARK(BM_PointViewMotion)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// A brush stroke of the given length on a 6000 x 4000 photo at zoom 1: press, one motion,
// release (the commit writes the stroke's rectangle into the mask).
void BM_StrokeCommit(benchmark::State& state) {
  const W::vqImageAgentImp agent(Panorama(6000, 4000));
  Stage<W::vqImageCtrl> stage;
  stage.view->SetImageAgent(&agent, true);
  stage.view->SetZoom(1);
  stage.view->SetEditMode(2);
  stage.view->SetBrush(30, 1);
  const int length = static_cast<int>(state.range(0));
  int changes = 0;
  stage.frame->Bind(vqEVT_IMAGECTRL_MASK_CHANGED, [&](W::vqICMaskChangedEvent&) { ++changes; });
  auto stroke = [&] {
    wxMouseEvent down(wxEVT_LEFT_DOWN), move(wxEVT_MOTION), up(wxEVT_LEFT_UP);
    down.SetPosition(wxPoint(100, 500));
    move.SetPosition(wxPoint(100 + length, 500));
    move.m_leftDown = down.m_leftDown = true;
    up.SetPosition(move.GetPosition());
    stage.view->GetEventHandler()->ProcessEvent(down);
    stage.view->GetEventHandler()->ProcessEvent(move);
    stage.view->GetEventHandler()->ProcessEvent(up);
  };
  stroke();  // makes the mask, so the runs below time commits alone
  for (auto _ : state) stroke();
  wxTheApp->ProcessPendingEvents();
  if (changes == 0) state.SkipWithError("no stroke was written");
  state.SetItemsProcessed(state.iterations() * (length + 60) * 60);
}
BENCHMARK(BM_StrokeCommit)->Arg(50)->Arg(400)->Arg(1400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "bench_vqwidgets_imageview needs an X display (run under xvfb-run)\n");
    return 1;
  }
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the GUI library did not start\n");
    return 1;
  }
  wxInitAllImageHandlers();
  benchmark::RunSpecifiedBenchmarks();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
