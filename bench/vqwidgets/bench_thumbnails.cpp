// The source-images grid with many photos, under a display: 500 items with 150-pixel
// thumbnails appended in one batch (goal 0.5 s with one layout and paint), a full repaint of a
// 1600 x 1000 view of 120 x 120 cells (goal 30 ms), the cells a selection change repaints (goal
// one), sorting 500 items by name and by date (goal 50 ms each), and the memory an item takes
// (goal: about its bitmap). Reports only.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "platform/files.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace {

namespace W = VQ::Widgets;

constexpr int kItems = 500;
const wxSize kView(1600, 1000);

// Photo files of this run (the items check that their file exists), removed afterwards.
struct Scratch {
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    path = VQ::Platform::MakePrivateDir(base && *base ? base : "/tmp", "vq-bench-thumbs-");
    for (int i = 0; i < kItems; ++i) {
      files.push_back(path + "/IMG_" + std::to_string(10000 + (i * 7919) % kItems) + ".jpg");
      std::ofstream(files.back()) << "photo";
    }
  }
  ~Scratch() {
    if (!path.empty()) VQ::Platform::RemoveTree(path);
  }
  std::string path;
  std::vector<std::string> files;
};

Scratch& Files() {
  static Scratch scratch;
  return scratch;
}

// The image pool's thumbnails: fitted into 150 x 150.
std::list<wxImage>& Thumbnails() {
  static std::list<wxImage> images = [] {
    std::list<wxImage> out;
    for (int i = 0; i < kItems; ++i) {
      out.emplace_back(150, 100);
      out.back().SetRGB(wxRect(0, 0, 150, 100), i % 256, 120, 200 - i % 200);
    }
    return out;
  }();
  return images;
}

wxFrame* g_frame = nullptr;

void Pump(const std::function<bool()>& done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    if (!done()) loop->DispatchTimeout(5);
  }
}

// Heap bytes in use (freed memory that the process keeps does not count).
double HeapKb() { return static_cast<double>(mallinfo2().uordblks) / 1024; }

// Counts the paints of a window (pushed in front of it, so the count moves as its paint runs).
class PaintCounter : public wxEvtHandler {
 public:
  explicit PaintCounter(wxWindow* window) : window_(window) {
    Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
      ++paints;
      e.Skip();
    });
    window_->PushEventHandler(this);
  }
  ~PaintCounter() override { window_->PopEventHandler(); }
  int paints = 0;

 private:
  wxWindow* window_;
};

// A grid filling the view, with every photo appended in one batch.
W::vqThumbnailCtrl* FilledGrid() {
  auto* ctrl = new W::vqThumbnailCtrl(g_frame);
  g_frame->SendSizeEvent();
  ctrl->BeginBatch();
  auto image = Thumbnails().begin();
  for (int i = 0; i < kItems; ++i, ++image) {
    auto* item = new W::vqImageThumbnailItem(wxString::FromUTF8(Files().files[i]), &*image);
    item->SetDateText(wxString::Format("2014:05:%02d %02d:%02d:00", i % 28 + 1, i % 24, i % 60));
    ctrl->Append(item);
  }
  ctrl->EndBatch();
  return ctrl;
}

int PaintAll(W::vqThumbnailCtrl* ctrl, wxBitmap& target) {
  wxMemoryDC dc(target);
  ctrl->RenderView(dc, {wxRect(ctrl->GetClientSize())});
  return ctrl->GetLastPaintedCellCount();
}

void BM_AppendBatchAndPaint(benchmark::State& state) {
  wxBitmap target(kView.x, kView.y);
  int cells = 0;
  for (auto _ : state) {
    W::vqThumbnailCtrl* ctrl = FilledGrid();
    cells = PaintAll(ctrl, target);
    state.PauseTiming();
    if (ctrl->GetCount() != kItems) state.SkipWithError("items missing");
    ctrl->Destroy();
    state.ResumeTiming();
  }
  state.counters["cells_painted"] = cells;
  state.counters["goal_ms"] = 500;
}
BENCHMARK(BM_AppendBatchAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRepaint(benchmark::State& state) {
  W::vqThumbnailCtrl* ctrl = FilledGrid();
  wxBitmap target(kView.x, kView.y);
  int cells = 0;
  for (auto _ : state) cells = PaintAll(ctrl, target);
  state.counters["cells_painted"] = cells;
  state.counters["client_width"] = ctrl->GetClientSize().x;
  state.counters["client_height"] = ctrl->GetClientSize().y;
  state.counters["goal_ms"] = 30;
  ctrl->Destroy();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// A real paint after each selection change: the cells it drew (the selection moves on by one
// item, wrapping from item 19 back to 0).
void BM_SelectionChangeRepaint(benchmark::State& state) {
  W::vqThumbnailCtrl* ctrl = FilledGrid();
  int most = 0, index = 0, missed = 0, over = 0;
  {
    PaintCounter counter(ctrl);
    ctrl->Refresh();
    Pump([&] { return counter.paints > 0; }, 3000);
    Pump([] { return false; }, 50);
    for (auto _ : state) {
      const int before = counter.paints;
      ctrl->DoSelection(index % 20, 0);
      ++index;
      Pump([&] { return counter.paints > before; }, 1000);
      if (counter.paints == before) ++missed;
      most = std::max(most, ctrl->GetLastPaintedCellCount());
      if (ctrl->GetLastPaintedCellCount() > 2) ++over;
    }
  }
  state.counters["most_cells_per_paint"] = most;
  state.counters["goal_cells"] = 2;  // the old and the new selected cell
  state.counters["paints_missed"] = missed;
  // The display may merge the two dirty cells into the box around them.
  state.counters["paints_over_2_cells"] = over;
  ctrl->Destroy();
}
BENCHMARK(BM_SelectionChangeRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sort(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  W::vqThumbnailCtrl* ctrl = FilledGrid();
  bool descending = false;
  for (auto _ : state) {
    ctrl->SortItems(descending ? order + 1 : order);
    descending = !descending;
  }
  state.SetLabel(order == 1 ? "by name" : "by date");
  state.counters["goal_ms"] = 50;
  ctrl->Destroy();
}
BENCHMARK(BM_Sort)->Arg(1)->Arg(11)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoryPerItem(benchmark::State& state) {
  double per_item_kb = 0;
  for (auto _ : state) {
    Thumbnails();
    const double before = HeapKb();
    W::vqThumbnailCtrl* ctrl = FilledGrid();
    per_item_kb = (HeapKb() - before) / kItems;
    ctrl->Destroy();
    Pump([] { return false; }, 10);
  }
  state.counters["heap_KiB_per_item"] = per_item_kb;
  state.counters["bitmap_KiB"] = 120.0 * 80 * 3 / 1024;  // the 120 x 80 picture, RGB
}
BENCHMARK(BM_MemoryPerItem)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "bench_vqwidgets needs an X display (run it under xvfb-run)\n");
    return 1;
  }
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "bench_vqwidgets: the GUI library does not start\n");
    return 1;
  }
  wxInitAllImageHandlers();
  int result = 0;
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    g_frame = new wxFrame(nullptr, wxID_ANY, "Source images", wxPoint(0, 0));
    g_frame->SetClientSize(kView);
    g_frame->Show();
    Pump([] { return g_frame->IsShownOnScreen(); }, 5000);
    if (Files().path.empty()) {
      std::fprintf(stderr, "bench_vqwidgets: no scratch folder\n");
      result = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
    }
    g_frame->Destroy();
    Pump([] { return false; }, 50);
  }
  benchmark::Shutdown();
  wxEntryCleanup();
  return result;
}
