// The loading-window dialog's preview: one redraw (the standard bar's picture made from the
// fields, then the whole 600 x 400 preview painted) at ordinary sizes, and the peak memory of a
// redraw with all four size fields at 9999 against an ordinary bar that fills the preview.
// Without a bound the four-digit bar would be a picture of 30,001 pixels square (3.6 GB).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "publishdialogs/loading/loading_wnd_setting_dlg.h"

namespace {

struct Bar {
  int w, h, x, y;
};

// The dialog, made once; its preview is never shown, only painted into a memory bitmap.
LoadingWndSettingDlg& Dialog() {
  static LoadingWndSettingDlg* dialog = [] {
    auto* d = new LoadingWndSettingDlg;
    d->Create(nullptr, wxID_ANY, "Set Loading Window");
    d->InitDialog();
    return d;
  }();
  return *dialog;
}

void SetBar(const Bar& bar) {
  LoadingWndSettingDlg& d = Dialog();
  const std::pair<int, int> fields[] = {{LoadingWndSettingDlg::kWidthId, bar.w},
                                        {LoadingWndSettingDlg::kHeightId, bar.h},
                                        {LoadingWndSettingDlg::kPosXId, bar.x},
                                        {LoadingWndSettingDlg::kPosYId, bar.y}};
  for (const auto& f : fields) {
    static_cast<wxTextCtrl*>(d.FindWindow(f.first))->ChangeValue(wxString::Format("%d", f.second));
  }
}

// One redraw as the user sees it after a keystroke.
void Redraw(wxMemoryDC& dc) {
  LoadingWndSettingDlg& d = Dialog();
  d.DrawStandardBar();
  d.RenderPreview(dc, wxSize(LoadingWndSettingDlg::kPreviewWidth, LoadingWndSettingDlg::kPreviewHeight));
}

// The growth of the peak resident memory over one redraw of `bar`, in bytes.
std::int64_t RedrawGrowth(const Bar& bar, wxMemoryDC& dc) {
  SetBar(bar);
  VQ::Bench::ResetPeakRss();
  const std::int64_t before = VQ::Bench::PeakRss();
  Redraw(dc);
  const std::int64_t after = VQ::Bench::PeakRss();
  return before < 0 || after < 0 ? -1 : after - before;
}

void BM_StandardBarRedraw(benchmark::State& state) {
  const Bar bar{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 20, -10};
  wxBitmap target(LoadingWndSettingDlg::kPreviewWidth, LoadingWndSettingDlg::kPreviewHeight, 24);
  wxMemoryDC dc(target);
  SetBar(bar);
  Redraw(dc);
  const wxBitmap& picture = Dialog().GetProgressPicture();
  if (!picture.IsOk() || picture.GetWidth() != bar.w + 4 + 40 || picture.GetHeight() != bar.h + 4 + 20) {
    state.SkipWithError("the bar's picture has the wrong size");
    return;
  }
  for (auto _ : state) Redraw(dc);
}
BENCHMARK(BM_StandardBarRedraw)->Args({200, 8})->Args({400, 30})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FourDigitSizesPeakMemory(benchmark::State& state) {
  wxBitmap target(LoadingWndSettingDlg::kPreviewWidth, LoadingWndSettingDlg::kPreviewHeight, 24);
  wxMemoryDC dc(target);
  // An ordinary bar that fills the preview; a bar larger than it only shows the same area.
  const Bar ordinary{590, 390, 0, 0};
  const Bar huge{9999, 9999, 9999, 9999};
  std::int64_t ordinary_growth = 0, huge_growth = 0;
  // Whatever either redraw makes once (caches, the allocator's own growth) is not its peak.
  RedrawGrowth(ordinary, dc);
  RedrawGrowth(huge, dc);
  for (auto _ : state) {
    ordinary_growth = std::max(ordinary_growth, RedrawGrowth(ordinary, dc));
    huge_growth = std::max(huge_growth, RedrawGrowth(huge, dc));
  }
  const wxBitmap& picture = Dialog().GetProgressPicture();
  if (!picture.IsOk() || picture.GetWidth() > LoadingWndSettingDlg::kPreviewWidth ||
      picture.GetHeight() > LoadingWndSettingDlg::kPreviewHeight) {
    state.SkipWithError("the four-digit bar's picture is larger than the preview");
    return;
  }
  if (ordinary_growth < 0 || huge_growth < 0) {
    VQ::Bench::SkipRun(state, "the peak resident memory cannot be read");
    return;
  }
  state.counters["ordinary_peak_KiB"] = static_cast<double>(ordinary_growth) / 1024;
  state.counters["four_digit_peak_KiB"] = static_cast<double>(huge_growth) / 1024;
  // A page or two of allocator noise.
  if (huge_growth > ordinary_growth + 64 * 1024) {
    state.SkipWithError(("a four-digit redraw grew the peak by " + std::to_string(huge_growth) +
                         " bytes, an ordinary one by " + std::to_string(ordinary_growth))
                            .c_str());
  }
}
BENCHMARK(BM_FourDigitSizesPeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "bench_publishdialogs_loading needs an X display (run under xvfb-run)\n");
    return 1;
  }
  // A fixed threshold: the preview's buffers always come from fresh pages, never from heap the
  // allocator kept after an earlier one (the dynamic threshold made the peaks depend on order).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the GUI library did not start\n");
    return 1;
  }
  wxInitAllImageHandlers();
  const int result = VQ::Bench::RunBenchmarksFailingOnErrors();
  Dialog().Destroy();
  wxTheApp->ProcessPendingEvents();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
