// The notebook bar under the pointer: a 100-tab row with hover highlighting, swept by mouse
// motion. Each motion costs its handler plus, when the hovered tab changed, one whole-row paint
// (done here at once into an off-screen bitmap, as the row's next paint would). Counters: the
// hovered-tab changes, whole-row paints and button-only refreshes per sweep.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

#include "vqwidgets/notebook/nb_renderer.h"
#include "vqwidgets/notebook/notebook_bar.h"
#include "vqwidgets/notebook/tab_container.h"

namespace {

using VQ::Widgets::vqTabContainer;

// Dispatches at most 1000 events of the active loop, then the application's own queue. The bound
// stops a window that keeps raising events from holding the run forever; with no active loop, just
// the queue is worked off.
void Pump() {
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
    for (int i = 0; i < 1000 && loop->Pending(); ++i) loop->Dispatch();
  }
  wxTheApp->ProcessPendingEvents();
}

// Plain pointers without ownership. Each benchmark destroys the frame, which takes its child
// windows along, so none of the three may be used after that.
struct Row {
  wxFrame* frame;
  vqNotebookBar* bar;
  vqTabContainer* row;
};

Row MakeRow(long extra_style) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Match points", wxPoint(20, 20), wxSize(1560, 120));
  auto* bar = new vqNotebookBar(frame);
  bar->SetSize(0, 0, 1500, bar->GetTabContainer()->GetBestSize().y);
  for (int i = 0; i < 100; ++i) bar->AddPage(wxString::Format("%d", i + 1));
  bar->SetWindowStyleFlag(vqNB_FIREFOX2 | vqNB_HOVER_HIGHLIGHT | extra_style);
  frame->Show();
  Pump();
  return {frame, bar, bar->GetTabContainer()};
}

// ProcessEvent runs the handler before it returns, so a caller can read the hovered tab straight
// after this call.
void Move(vqTabContainer* row, int x, int y) {
  wxMouseEvent event(wxEVT_MOTION);
  event.SetPosition(wxPoint(x, y));
  event.SetEventObject(row);
  row->GetEventHandler()->ProcessEvent(event);
}

// The memory DC lives for this call alone, which releases the bitmap for the next paint.
void PaintRowNow(vqTabContainer* row, wxBitmap& target) {
  wxMemoryDC dc(target);
  row->Renderer()->PaintTabRow(*row, dc, nullptr);
}

// The pointer crosses the row from left to right, one pixel per motion, at the tabs' height.
void BM_HoverSweep(benchmark::State& state) {
  Row r = MakeRow(0);
  const int width = r.row->GetClientSize().x;
  wxBitmap target(r.row->GetClientSize());
  PaintRowNow(r.row, target);
  // SkipWithError does not leave the function, so this path destroys the frame and returns by
  // itself.
  if (r.row->GetDrawnTabCount() < 10) {
    state.SkipWithError("too few tabs drawn");
    r.frame->Destroy();
    return;
  }
  int x = 0;
  long changes = 0, motions = 0;
  // The row's count is a running total; the paints of the sweep are the difference from this
  // value.
  const int paints_before = r.row->FullPaintCount();
  for (auto _ : state) {
    const int hovered = r.row->HoveredTab();
    Move(r.row, x, 14);
    if (r.row->HoveredTab() != hovered) {
      ++changes;
      PaintRowNow(r.row, target);
    }
    ++motions;
    x = (x + 1) % width;
  }
  // The loop dispatches no queued events, so window paints that the motions asked for run here,
  // outside the timing and before the count is read.
  Pump();
  // 40 changes in 2000 motions give 20; the lower bound of 1 avoids a division by zero.
  state.counters["hover_changes_per_1000"] =
      benchmark::Counter(1000.0 * changes / std::max(motions, 1L));
  state.counters["window_paints"] = r.row->FullPaintCount() - paints_before;
  // One paint beyond the changes is tolerated: 12 changes allow 13 paints, and a 14th fails the
  // run.
  if (r.row->FullPaintCount() - paints_before > changes + 1) {
    state.SkipWithError("the row repainted without a hovered-tab change");
  }
  r.frame->Destroy();
  Pump();
}
BENCHMARK(BM_HoverSweep)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Motion within one tab: no repaint at all.
void BM_MotionWithinATab(benchmark::State& state) {
  Row r = MakeRow(0);
  wxBitmap target(r.row->GetClientSize());
  PaintRowNow(r.row, target);
  const auto& tab = r.row->GetRecord(3);
  // Enters the tab before timing starts, so the hover change is not measured.
  Move(r.row, tab.position.x + 2, 14);
  int dx = 0;
  for (auto _ : state) {
    Move(r.row, tab.position.x + 2 + dx, 14);
    // Stays clear of the tab's edges: in a tab 50 wide, dx runs from 0 to 45 and the pointer from
    // offset 2 to 47.
    dx = (dx + 1) % (tab.size.x - 4);
  }
  r.frame->Destroy();
  Pump();
}
BENCHMARK(BM_MotionWithinATab)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole-row paint alone, per style.
void BM_PaintRow(benchmark::State& state) {
  static const long kStyles[] = {0, vqNB_FIREFOX2, vqNB_VC71, vqNB_FANCY, vqNB_VC8};
  Row r = MakeRow(0);
  r.bar->SetWindowStyleFlag(kStyles[state.range(0)] | vqNB_HIDE_CLOSE_BUTTON);
  wxBitmap target(r.row->GetClientSize());
  for (auto _ : state) PaintRowNow(r.row, target);
  r.frame->Destroy();
  Pump();
}
// Both ends are included, giving the five indices of kStyles; a style added there needs a wider
// range here.
BENCHMARK(BM_PaintRow)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MeasureTab(benchmark::State& state) {
  Row r = MakeRow(0);
  const auto renderer = r.row->Renderer();
  const int h = renderer->MeasureTabHeight(*r.row);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer->MeasureTabWidth(*r.row, i, h));
    // Wraps at the 100 pages MakeRow adds.
    i = (i + 1) % 100;
  }
  r.frame->Destroy();
  Pump();
}
BENCHMARK(BM_MeasureTab)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "no X display: run under xvfb-run\n");
    return 77;
  }
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
  wxInitAllImageHandlers();
  {
    // Pump finds this loop through GetActive. The block ends its life before wxEntryCleanup takes
    // the library down.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  wxEntryCleanup();
  return 0;
}
