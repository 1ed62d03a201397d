// The preview panel's edits on a 4096 x 2048 preview (--small: 1024 x 512, the smoke run):
// - one exposure slider change until the flat view holds the new texture, the tool base
//   cached (target 100 ms);
// - the same for a defog slider change after its first statistics (target 100 ms);
// - the exposure step alone (target 30 ms);
// - RunEditSteps with every edit (defog, contrast, exposure, rotation on the CPU).
// The panel lives in a frame that answers its queries as a document would. Each run checks its
// result (the exposure of the tool base in the texture's buffer, statistics not rebuilt, the
// steps' output) and a failed check makes the program exit with 1. Targets are for 8 cores;
// nothing is judged by time.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/run_errors.h"
#include "velquin/events/vq_events.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/toolpanels/tool_panel_events.h"
#include "velquin/ypr/model/drag_geometry.h"
#include "velquin/ypr/pano_container.h"

namespace {

using Preview = bn_panostitch::common_gui::GLTextureImage;
using velquin::PanoEditState;

int g_width = 4096;

// Blends a wave pattern towards 220 by a haze that grows from 0.3 in the top row to almost 0.9 in
// the bottom one. At x 0, y 0, channel 0 the pattern is 90, so the byte is 90 * 0.7 + 220 * 0.3 =
// 129. The callers hand the image to SetOrigImage and do not release it themselves.
Preview HazyPreview(int w, int h) {
  Preview p;
  p.width = w;
  p.height = h;
  p.data = new std::uint8_t[p.BufferSize()];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = p.data + (static_cast<std::size_t>(y) * w + x) * 4;
      const double haze = 0.3 + 0.6 * y / h;
      for (int c = 0; c < 3; ++c) {
        const double v = 90 + 70 * std::sin(x * 0.01 + c) * std::cos(y * 0.013);
        px[c] = static_cast<std::uint8_t>(std::clamp(v * (1 - haze) + 220 * haze, 0.0, 255.0));
      }
      px[3] = 255;
    }
  return p;
}

// The panel in a frame that says a spherical panorama is there.
class Stage {
 public:
  Stage() {
    frame_ = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1000, 700));
    frame_->SetSizer(new wxBoxSizer(wxVERTICAL));
    // The handlers are bound before the panel is made, so a query sent from its constructor
    // onwards already finds an answer here.
    frame_->Bind(vqEVT_GET_PANO_IMAGE, [](vqGetPanoImageEvent& e) {
      e.PanoReady = true;
      e.Type = 0;
      e.HFov = 360;
    });
    frame_->Bind(vqEVT_GET_CEIL_FLOOR, [](vqGetCeilFloorEvent&) {});
    frame_->Bind(vqEVT_DOCUMENT_MODIFIED, [](wxCommandEvent&) {});
    frame_->Bind(vqEVT_UPDATE_IMAGE_STATUS_BAR, [](vqUpdateImageStatusBarEvent&) {});
    frame_->Bind(vqEVT_WORK_SPACE_CHANGE, [](vqWorkSpaceChangeEvent&) {});
    panel_ = new PanoramaImagePanel(frame_, 1);
    frame_->GetSizer()->Add(panel_, 1, wxEXPAND);
    frame_->Show();
    frame_->Layout();
    Preview p = HazyPreview(g_width, g_width / 2);
    panel_->SetOrigImage(p);
    panel_->RefreshAll();
    Pump();
  }
  // Destroy() of a top-level window only queues the deletion, so a Stage has to end while the
  // application object still exists.
  ~Stage() { frame_->Destroy(); }

  // Dispatch waits when no event is there, so Pending is asked first. The limit of 50 rounds keeps
  // a window that goes on making events from holding the program here.
  void Pump() {
    for (int i = 0; i < 50; ++i) {
      wxTheApp->ProcessPendingEvents();
      if (!wxTheApp->Pending()) break;
      wxTheApp->Dispatch();
    }
  }
  void Toggle(int id, bool on) {
    wxCommandEvent e(wxEVT_TOGGLEBUTTON, id);
    e.SetInt(on);
    panel_->GetEventHandler()->ProcessEvent(e);
    Pump();
  }
  // Runs the panel's handler before it returns and, unlike Toggle, pumps nothing, so a timed loop
  // holds the edit and not the event queue. The exposure change carries its mode in value and the
  // slider's position in extra; defog puts its degree in value.
  void Send(wxEventType type, int value, long extra = 0) {
    wxCommandEvent e(type, 0);
    e.SetInt(value);
    e.SetExtraLong(extra);
    panel_->GetEventHandler()->ProcessEvent(e);
  }
  // The flat view has the texture: the upload has been drawn and GL is done with it.
  bool TextureHeld() {
    // Equal data pointers mean that the flat view shows the panel's present buffer. PrepareGL has
    // to come before glFinish, which waits for the GL commands given so far; without that wait the
    // time could end before the upload does.
    bn_panostitch::common_gui::PanoContainer* c = panel_->GetFlatContainer();
    if (c->GetImage().data != panel_->GetEditedImage().data || !c->PrepareGL()) return false;
    glFinish();
    return true;
  }
  PanoramaImagePanel* panel() const { return panel_; }

 private:
  wxFrame* frame_ = nullptr;
  PanoramaImagePanel* panel_ = nullptr;
};

// Set by main only while the benchmarks run. The two slider benchmarks share this one panel, so
// each closes its tool at its end; the two that use a bare PanoEditState do not need it.
Stage* g_stage = nullptr;

void Label(benchmark::State& state, double targetMs) {
  state.SetLabel(std::to_string(g_width) + " x " + std::to_string(g_width / 2) + ", target " +
                 std::to_string(static_cast<int>(targetMs)) + " ms");
}

void BM_ExposureSliderToTexture(benchmark::State& state) {
  if (!g_stage) return state.SkipWithError("the panel could not be set up");
  PanoramaImagePanel* panel = g_stage->panel();
  g_stage->Toggle(velquin::PanoramaImageIds::kExposureContrastTool, true);
  g_stage->Send(vqEVT_EXPOSURE_CONTRAST_MODE, 0);  // as the tool announces itself
  if (!panel->edits().toolBase().IsValid()) return state.SkipWithError("no tool base");
  long value = 10;
  for (auto _ : state) {
    // Swaps 60 and 10 so that no iteration sends the value already in force. Ten iterations end on
    // 10, which makes the factor below 210 / 200 = 1.05.
    value = value == 10 ? 60 : 10;
    g_stage->Send(vqEVT_EXPOSURE_CONTRAST_CHANGED, 0, value);
    if (!g_stage->TextureHeld()) return state.SkipWithError("the flat view does not show the edit");
  }
  // The shown image is the tool base times the factor.
  const double factor = (value + 200) / 200.0;
  // Byte 400 is the first channel of pixel 100 in the top row, at four bytes a pixel. The product
  // is cut to a whole number and capped at 255: a base of 170 gives 178.5, so 178.
  const std::uint8_t base = panel->edits().toolBase().data[400];
  if (panel->GetEditedImage().data[400] != std::min(255, static_cast<int>(base * factor)))
    return state.SkipWithError("the exposure is not the tool base's");
  g_stage->Toggle(velquin::PanoramaImageIds::kExposureContrastTool, false);
  Label(state, 100);
}
BENCHMARK(BM_ExposureSliderToTexture)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DefogSliderToTexture(benchmark::State& state) {
  if (!g_stage) return state.SkipWithError("the panel could not be set up");
  PanoramaImagePanel* panel = g_stage->panel();
  g_stage->Toggle(velquin::PanoramaImageIds::kDefogTool, true);
  std::fflush(stdout);
  g_stage->Send(vqEVT_DEFOG_CHANGED, 30);  // the first statistics
  // The check after the loop compares this address, so a working copy built again in other memory
  // is noticed.
  const void* working = panel->edits().dehazeState().working.data();
  if (!working) return state.SkipWithError("no dehaze working copy");
  int degree = 30;
  for (auto _ : state) {
    degree = degree == 30 ? 70 : 30;
    g_stage->Send(vqEVT_DEFOG_CHANGED, degree);
    if (!g_stage->TextureHeld()) return state.SkipWithError("the flat view does not show the edit");
  }
  if (panel->edits().dehazeState().working.data() != working)
    return state.SkipWithError("the working copy was built again");
  if (std::memcmp(panel->GetEditedImage().data, panel->GetUneditedImage().data,
                  panel->GetEditedImage().BufferSize()) == 0)
    return state.SkipWithError("the defog changed nothing");
  g_stage->Toggle(velquin::PanoramaImageIds::kDefogTool, false);
  Label(state, 100);
}
BENCHMARK(BM_DefogSliderToTexture)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExposureStep(benchmark::State& state) {
  PanoEditState s;
  Preview p = HazyPreview(g_width, g_width / 2);
  s.SetOrigImage(p);
  s.OpenExposureContrast();
  s.ExposureContrastMode(0);
  s.ExposureContrastChanged(0, 100);  // 1.5
  Preview out = s.unedited().Copy();
  for (auto _ : state) {
    if (!PanoEditState::DoExposure(s, s.unedited(), out)) return state.SkipWithError("step failed");
  }
  // Byte 40 is the first channel of pixel 10; an input of 133 gives 199.5, cut to 199. The failure
  // branch does not return, so out is still released.
  const std::uint8_t in = s.unedited().data[40];
  if (out.data[40] != std::min(255, static_cast<int>(in * 1.5))) state.SkipWithError("wrong bytes");
  out.Release();
  Label(state, 30);
}
BENCHMARK(BM_ExposureStep)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RunEditStepsAll(benchmark::State& state) {
  PanoEditState s;
  Preview p = HazyPreview(g_width, g_width / 2);
  s.SetOrigImage(p);
  std::fflush(stdout);
  // Each edit is opened, changed and closed as its tool would do it. The mode is chosen before its
  // value: 1 with 40 for the contrast, then 0 with 30 for the exposure.
  s.OpenDefog();
  s.DefogChanged(50);
  s.CloseDefog();
  s.OpenExposureContrast();
  s.ExposureContrastMode(1);
  s.ExposureContrastChanged(1, 40);
  s.ExposureContrastMode(0);
  s.ExposureContrastChanged(0, 30);
  s.CloseExposureContrast();
  const float c = std::cos(0.3f), sn = std::sin(0.3f);
  s.CommitRotation({c, -sn, 0, sn, c, 0, 0, 0, 1});
  // Slots 1 to 4 have to hold the four edits; with one of them empty the loop would time fewer
  // steps than the label names.
  for (int slot = 1; slot < 5; ++slot)
    if (!s.SlotOccupied(slot)) return state.SkipWithError("an edit is missing");
  Preview out;
  for (auto _ : state) s.RunEditSteps(-1, -1, s.unedited(), out);
  if (!out.IsValid() || std::memcmp(out.data, s.unedited().data, out.BufferSize()) == 0)
    state.SkipWithError("the steps changed nothing");
  out.Release();
  state.SetLabel(std::to_string(g_width) + " x " + std::to_string(g_width / 2) +
                 ", defog, contrast, exposure, CPU rotation");
}
BENCHMARK(BM_RunEditStepsAll)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // Taken out of the list, because ReportUnrecognizedArguments would refuse it.
    if (std::strcmp(argv[i], "--small") == 0)
      g_width = 1024;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr, "bench_panorama_panel needs an X display (run under xvfb-run)\n");
    return 1;
  }
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(n, args.data()) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the GUI library did not start\n");
    return 1;
  }
  wxInitAllImageHandlers();
  // SetActiveTarget returns the target it replaces, which is then deleted here. With wxLogStderr a
  // log message does not open a dialog that nobody would close.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  int status = 1;
  {
    // The inner block ends the Stage before OnExit and wxEntryCleanup, while the GUI library is
    // still up. g_stage is cleared first, so it does not outlive what it points to.
    Stage stage;
    g_stage = &stage;
    status = VQ::Bench::RunBenchmarksFailingOnErrors();
    g_stage = nullptr;
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  benchmark::Shutdown();
  return status;
}
