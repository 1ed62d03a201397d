// The thumbnail workspace of the source images panel on the GUI thread: LoadThumbnails (the
// panel's refresh of workspace 0, which asks the document for every photo and makes each
// thumbnail from the image pool) for 50 and 200 photos, and one event of the thumbnail-size
// slider, which hands every photo's thumbnail to its item again, for 50 and 200. The photos
// (800 x 600 JPEGs written before the runs) are held in the image pool as after their import:
// registered, with their thumbnails made. Each run checks that every item got its picture at
// the size asked for. The targets are 2 s for loading 50 photos and 1 s for one slider event
// with 50; nothing is judged by time. --small uses 10 photos of 400 x 300 for the smoke run.
// A run whose check fails makes the program exit with 1.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/rgbvalue.hxx>

#include "bench/support/gui_main.h"
#include "bench/support/peak_rss.h"
#include "bench/support/run_errors.h"
#include "datamodel/data_model.h"
#include "datamodel/image_pool.h"
#include "datamodel/records.h"
#include "velquin/events/vq_events.h"
#include "velquin/sourceimages/source_images_panel.h"
#include "vqwidgets/thumbnails/thumbnail_ctrl.h"

namespace {

namespace W = VQ::Widgets;

int g_width = 800, g_height = 600;
int g_counts[2] = {50, 200};
std::string g_dir;
std::vector<std::string> g_paths;

bool WritePhotos(int count) {
  vigra::BasicImage<vigra::RGBValue<vigra::UInt8>> image(g_width, g_height);
  for (int i = 0; i < count; ++i) {
    for (int y = 0; y < g_height; ++y) {
      for (int x = 0; x < g_width; ++x) {
        image(x, y) = vigra::RGBValue<vigra::UInt8>((x + 7 * i) & 255, (y * 3 + i) & 255,
                                                    (x ^ y) & 255);
      }
    }
    const std::string path = g_dir + "/photo" + std::to_string(i) + ".jpg";
    vigra::exportImage(vigra::srcImageRange(image),
                       vigra::ImageExportInfo(path.c_str()).setCompression("85"));
    // Held in the pool as the import leaves a photo: registered, its thumbnail made.
    const SourceImage registered(path);
    if (registered.FileName.empty() || !registered.GetThumbnail(0, 0).IsOk()) return false;
    g_paths.push_back(path);
  }
  return true;
}

// The panel in a frame that answers its queries from a project of the first `count` photos,
// as the stitch document does.
class Stage {
 public:
  Stage() {
    frame_ = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 900));
    frame_->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame_->Bind(vqEVT_GET_COUNT, [this](vqGetCountEvent& e) {
      e.Count = static_cast<int32_t>(model_.GetImageCount());
    });
    frame_->Bind(vqEVT_GET_IMAGE, [this](vqGetImageEvent& e) {
      if (e.Index >= 0 && static_cast<std::size_t>(e.Index) < model_.GetImageCount()) {
        e.Image = model_.GetImageAt(static_cast<std::size_t>(e.Index));
      }
    });
    frame_->Bind(vqEVT_GET_IMAGE_INFO, [this](vqGetImageInfoEvent& e) {
      const std::string name = e.FileName.utf8_string();
      e.Image = model_.GetImage(name);
      e.Index = model_.FindImage(name);
      e.EnabledIndex = model_.FindEnabledImage(name);
    });
    frame_->Bind(vqEVT_GET_ENABLE_COUNT,
                 [this](vqGetEnableCountEvent& e) { e.Count = model_.GetEnabledCount(); });
    frame_->Bind(vqEVT_GET_ENABLE_IMAGE, [this](vqGetEnableImageEvent& e) {
      e.Image = model_.GetEnabledImage(e.EnabledIndex);
      e.Index = e.Image.FileName.empty() ? -1 : model_.FindImage(e.Image.FileName);
    });
    // Status requests go nowhere here.
    frame_->Bind(vqEVT_UPDATE_IMAGE_STATUS_BAR, [](vqUpdateImageStatusBarEvent&) {});
    panel_ = new SourceImagesPanel(frame_);
    frame_->GetSizer()->Add(panel_, 1, wxEXPAND);
    frame_->Show();
    frame_->Layout();
  }
  ~Stage() { frame_->Destroy(); }

  void UseProject(int count) {
    model_ = DataModel();
    for (int i = 0; i < count; ++i) {
      SourceImage photo(g_paths[static_cast<std::size_t>(i)]);
      // One photo in the middle disabled, as projects have them.
      photo.Enable = i != count / 2;
      model_.AppendImage(photo);
    }
  }
  void LoadThumbnails() { panel_->RefreshWorkspace(); }
  void SlideTo(int side) {
    wxSlider* slider = panel_->GetSizeSlider();
    slider->SetValue(side);
    wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), side, wxHORIZONTAL);
    moved.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(moved);
  }
  // Every photo has its item, each with a picture fitted into `side` (the thumbnail is
  // never enlarged past its 150 pixels).
  bool Check(int count, int side, std::string* why) const {
    W::vqThumbnailCtrl* thumbnails = panel_->GetThumbnails();
    if (thumbnails->GetCount() != count) {
      *why = std::to_string(thumbnails->GetCount()) + " thumbnails for " + std::to_string(count);
      return false;
    }
    const int expected = std::min(side, 150);
    for (int i = 0; i < count; ++i) {
      const auto* item = dynamic_cast<const W::vqImageThumbnailItem*>(thumbnails->GetItem(i));
      const int width = item && item->GetBitmap().IsOk() ? item->GetBitmap().GetWidth() : -1;
      if (width != expected) {
        *why = "thumbnail " + std::to_string(i) + " is " + std::to_string(width) +
               " pixels wide, not " + std::to_string(expected);
        return false;
      }
    }
    return true;
  }

 private:
  DataModel model_;
  wxFrame* frame_ = nullptr;
  SourceImagesPanel* panel_ = nullptr;
};

Stage* g_stage = nullptr;

void Report(benchmark::State& state, int count, double start_rss) {
  const double peak = double(VQ::Bench::PeakRss());
  state.counters["photos"] = count;
  state.counters["peak_rss_MiB"] = peak / (1 << 20);
  state.counters["rise_MiB"] = (peak - start_rss) / (1 << 20);
  state.SetLabel(std::to_string(g_width) + " x " + std::to_string(g_height));
}

void BM_LoadThumbnails(benchmark::State& state) {
  if (!g_stage) return state.SkipWithError("the photos could not be written or registered");
  const int count = g_counts[state.range(0)];
  g_stage->UseProject(count);
  g_stage->SlideTo(120);
  VQ::Bench::ResetPeakRss();
  const double start_rss = double(VQ::Bench::PeakRss());
  for (auto _ : state) g_stage->LoadThumbnails();
  std::string why;
  if (!g_stage->Check(count, 120, &why)) return state.SkipWithError(why.c_str());
  Report(state, count, start_rss);
}
BENCHMARK(BM_LoadThumbnails)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Between two sizes, so that every event changes the pictures.
void BM_ThumbnailSizeSlider(benchmark::State& state) {
  if (!g_stage) return state.SkipWithError("the photos could not be written or registered");
  const int count = g_counts[state.range(0)];
  g_stage->UseProject(count);
  g_stage->SlideTo(120);
  g_stage->LoadThumbnails();
  VQ::Bench::ResetPeakRss();
  const double start_rss = double(VQ::Bench::PeakRss());
  int side = 120;
  for (auto _ : state) {
    side = side == 120 ? 90 : 120;
    g_stage->SlideTo(side);
  }
  std::string why;
  if (!g_stage->Check(count, side, &why)) return state.SkipWithError(why.c_str());
  Report(state, count, start_rss);
}
BENCHMARK(BM_ThumbnailSizeSlider)->Arg(0)->Arg(1)->Iterations(4)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto own = [](const char* argument) {
    if (std::strcmp(argument, "--small") != 0) return false;
    g_width = 400;
    g_height = 300;
    g_counts[0] = 5;
    g_counts[1] = 10;
    return true;
  };
  return VQ::Bench::GuiBenchmarkMain(argc, argv, "bench_sourceimages", own,
                                     [](const std::string& dir) {
    g_dir = dir;
    int status = 1;
    ImagePool::Instance()->SetSwapFolder(dir);
    if (WritePhotos(g_counts[1])) {
      Stage stage;
      g_stage = &stage;
      status = VQ::Bench::RunBenchmarksFailingOnErrors();
      g_stage = nullptr;
    } else {
      std::fprintf(stderr, "the photos could not be written or registered\n");
    }
    ImagePool::DestroyInstance();
    return status;
  });
}
