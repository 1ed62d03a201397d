// The two circle searches the single-photo editing panels run on the GUI thread while the user
// waits: "Reset" of the crop circle panel and a fisheye type chosen in the camera lens panel,
// on a 24-megapixel fisheye photo (6000 x 4000, a textured disc on black, written as JPEG
// before the runs). Each run checks that the circle it sent is the photo's circle, and reports
// the peak resident memory of the run and how far it rose above the memory before it. The
// target is 3 s per search; nothing is judged by time. --small uses a 2000 x 1500 photo for
// the smoke run. A run whose check fails makes the program exit with 1.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/rgbvalue.hxx>

#include "bench/support/gui_main.h"
#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "datamodel/image_pool.h"
#include "datamodel/records.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "velquin/events/vq_events.h"
#include "velquin/photoedit/camera_lens_param_panel.h"
#include "velquin/photoedit/crop_circle_panel.h"
#include "velquin/photoedit/photo_edit_ids.h"

namespace {

int g_width = 6000, g_height = 4000;
std::string g_dir;

struct Disc {
  int cx, cy, r;
};
Disc TrueCircle() { return {g_width / 2 - g_width / 40, g_height / 2, g_height * 9 / 20}; }

std::string WritePhoto() {
  const Disc d = TrueCircle();
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> image(g_width, g_height);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> noise(-20, 20);
  for (int y = 0; y < g_height; ++y) {
    for (int x = 0; x < g_width; ++x) {
      if (std::hypot(x - d.cx, y - d.cy) > d.r) continue;
      const int v = 140 + static_cast<int>(50 * std::sin(x * 0.004) * std::cos(y * 0.005)) +
                    noise(rng);
      image(x, y) = vigra::RGBValue<vigra::UInt8>(v, v + 10, v - 10);
    }
  }
  const std::string path = g_dir + "/fisheye.jpg";
  vigra::exportImage(vigra::srcImageRange(image),
                     vigra::ImageExportInfo(path.c_str()).setCompression("90"));
  return path;
}

// The panels in a frame that answers their queries as the stitch document and view do, for a
// project of one photo, and keeps the last circle they sent.
class Stage {
 public:
  explicit Stage(const std::string& path) : photo_(path) {
    frame_ = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 600));
    frame_->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame_->Bind(vqEVT_GET_ENABLE_COUNT, [](vqGetEnableCountEvent& e) { e.Count = 1; });
    frame_->Bind(vqEVT_GET_ENABLE_IMAGE, [this](vqGetEnableImageEvent& e) {
      if (e.EnabledIndex == 0) e.Image = photo_, e.Index = 0;
    });
    frame_->Bind(vqEVT_GET_CROP_PANEL_SELECT, [](vqGetCropPanelSelectEvent& e) { e.Index = 0; });
    frame_->Bind(vqEVT_MOD_CENTER_RADIUS, [this](vqModCenterRadiusEvent& e) {
      if (e.Changed) sent_ = {e.Center_X, e.Center_Y, e.Radius}, ++count_;
    });
    frame_->Bind(vqEVT_SET_IMAGE_INFO, [this](vqSetImageInfoEvent& e) {
      sent_ = {e.Info.Center_X, e.Info.Center_Y, e.Info.Radius};
      ++count_;
    });
    circle_ = new CropCirclePanel(frame_);
    lens_ = new CameraLensParamPanel(frame_);
    frame_->GetSizer()->Add(circle_, 0, wxEXPAND);
    frame_->GetSizer()->Add(lens_, 0, wxEXPAND);
    frame_->Show();
    photo_.Info.Type = 0;
    circle_->RefreshFromDocument();
    lens_->RefreshFromDocument();
  }
  ~Stage() { frame_->Destroy(); }

  void Reset() {
    wxCommandEvent click(wxEVT_BUTTON, velquin::CropCircleIds::kReset);
    click.SetEventObject(circle_);
    circle_->GetEventHandler()->ProcessEvent(click);
  }
  void ChooseLens(int item) {
    auto* choice = dynamic_cast<wxChoice*>(lens_->FindWindow(velquin::LensIds::kLensType));
    choice->SetSelection(item);
    wxCommandEvent chosen(wxEVT_CHOICE, velquin::LensIds::kLensType);
    chosen.SetEventObject(choice);
    chosen.SetInt(item);
    choice->GetEventHandler()->ProcessEvent(chosen);
  }
  // The last circle sent is the photo's: centre within 1 % of the radius, radius within 2 %.
  bool SentTheCircle(std::string* why) const {
    const Disc d = TrueCircle();
    const bool ok = count_ > 0 && std::hypot(sent_.cx - d.cx, sent_.cy - d.cy) <= 0.01 * d.r &&
                    std::fabs(sent_.r - d.r) <= 0.02 * d.r;
    if (!ok) {
      *why = "sent (" + std::to_string(sent_.cx) + ", " + std::to_string(sent_.cy) + ") r " +
             std::to_string(sent_.r) + " for (" + std::to_string(d.cx) + ", " +
             std::to_string(d.cy) + ") r " + std::to_string(d.r);
    }
    return ok;
  }
  int count() const { return count_; }

 private:
  SourceImage photo_;
  wxFrame* frame_ = nullptr;
  CropCirclePanel* circle_ = nullptr;
  CameraLensParamPanel* lens_ = nullptr;
  Disc sent_{0, 0, 0};
  int count_ = 0;
};

Stage* g_stage = nullptr;

template <class Search>
void Run(benchmark::State& state, Search&& search) {
  if (!g_stage) return state.SkipWithError("the photo could not be written or registered");
  // The search prints its steps; they are not part of the report.
  std::fflush(stdout);
  VQ::Bench::ResetPeakRss();
  const double start_rss = double(VQ::Bench::PeakRss());
  for (auto _ : state) search();
  std::string why;
  if (!g_stage->SentTheCircle(&why)) return state.SkipWithError(why.c_str());
  const double peak = double(VQ::Bench::PeakRss());
  state.counters["peak_rss_MiB"] = peak / (1 << 20);
  state.counters["rise_MiB"] = (peak - start_rss) / (1 << 20);
  state.SetLabel(std::to_string(g_width) + " x " + std::to_string(g_height));
}

void BM_CropCircleReset(benchmark::State& state) { Run(state, [] { g_stage->Reset(); }); }
BENCHMARK(BM_CropCircleReset)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Circular and drum fisheye in turn: both search the photo.
void BM_FisheyeTypeChoice(benchmark::State& state) {
  int item = 0;
  Run(state, [&item] {
    g_stage->ChooseLens(item);
    item = 1 - item;
  });
}
BENCHMARK(BM_FisheyeTypeChoice)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto own = [](const char* argument) {
    if (std::strcmp(argument, "--small") != 0) return false;
    g_width = 2000;
    g_height = 1500;
    return true;
  };
  return VQ::Bench::GuiBenchmarkMain(argc, argv, "bench_photoedit", own,
                                     [](const std::string& dir) {
    g_dir = dir;
    int status = 1;
    {
      const std::string path = WritePhoto();
      Stage stage(path);
      g_stage = &stage;
      status = VQ::Bench::RunBenchmarksFailingOnErrors();
      g_stage = nullptr;
    }
    ImagePool::DestroyInstance();
    return status;
  });
}
