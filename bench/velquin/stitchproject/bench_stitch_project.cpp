// Opening and saving a stitch project of 100 photos. Opening registers the photos' headers in
// the image pool and decodes no pixels (counted: the goal is 0 decodes and under 2 s); saving
// writes the enciphered file and the data folder (goal under 1 s).
#include <benchmark/benchmark.h>

#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

#include "datamodel/image_pool.h"
#include "platform/files.h"
#include "velquin/stitchproject/project_file.h"

namespace {

// Times opening and saving against one shared project that is built on first use, inside whichever
// benchmark runs first. The open benchmark saves the project itself before it reads, so neither
// benchmark needs the other to have run. Both go through the same save helper and report errors
// through one flag, which main turns into the exit code.
constexpr int kPhotos = 100;

// Set with every error, so that the run exits non-zero.
bool g_failed = false;
// SkipWithError does not leave the benchmark function, so a caller with work left must return
// after this.
void Fail(benchmark::State& state, const char* why) {
  g_failed = true;
  state.SkipWithError(why);
}

struct Project {
  std::string folder, path, swap;
  StitchProjectData data;

  Project() {
    // Saving the photos below needs the PNG handler; the check avoids registering the handlers a
    // second time.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    folder = VQ::Platform::MakePrivateDir("/tmp", "vqbench-project-");
    swap = VQ::Platform::MakePrivateDir("/tmp", "vqbench-swap-");
    // Set before the first photo is registered, so that the pool works in this run's own folder.
    ImagePool::Instance()->SetSwapFolder(swap);
    path = folder + "/hundred.vq";
    for (int i = 0; i < kPhotos; ++i) {
      const std::string photo = folder + "/photo" + std::to_string(i) + ".png";
      wxImage(64, 48).SaveFile(wxString::FromUTF8(photo.c_str()), wxBITMAP_TYPE_PNG);
      SourceImage image(photo);
      data.Model.AppendImage(image);
      ImageParam param;
      // 100 photos at 3.6 degrees run from 0 to 356.4, a full circle without a repeated yaw.
      param.Yaw = 3.6 * i;
      param.Width = 64;
      param.Height = 48;
      data.Model.SetImageParam(photo, param);
      data.CurrentImages.push_back(image);
      data.CurrentParams.push_back(param);
      // Photo 0 has no left neighbour, so 99 pairs get 20 points each, 1980 in all.
      if (i > 0) {
        MatchPoint m;
        m.Left_X = 10;
        m.Right_X = 50;
        data.Model.SetMatchPoints(folder + "/photo" + std::to_string(i - 1) + ".png", photo,
                                  std::vector<MatchPoint>(20, m));
      }
    }
    data.Preview = wxImage(2048, 1024);
  }
  ~Project() {
    // The pool is emptied while its swap folder still exists.
    ImagePool::Instance()->Clear();
    VQ::Platform::RemoveTree(folder);
    VQ::Platform::RemoveTree(swap);
  }
};

Project& Shared() {
  static Project project;
  return project;
}

bool Save(const Project& p) {
  std::string error;
  return velquin::SaveStitchProject(p.data, p.path, "Velquin", "10.03", "5436", {}, error);
}

// Working pictures in memory: each one is a photo whose pixels were decoded.
int DecodedPhotos() {
  ImagePool* pool = ImagePool::Instance();
  int decoded = 0;
  for (std::size_t i = 0; i < pool->GetCount(); ++i) decoded += pool->GetItem(i)->InMemory() ? 1 : 0;
  return decoded;
}

void BM_OpenProject(benchmark::State& state) {
  Project& p = Shared();
  if (!Save(p)) {
    Fail(state, "the project could not be saved");
    return;
  }
  int decoded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, pictures left from the previous iteration would be counted as decoded by this
    // one. The pause keeps the clearing out of the measured time.
    ImagePool::Instance()->Clear();
    state.ResumeTiming();
    StitchProjectData read;
    velquin::ReadStitchProject(p.path, "Velquin", "10.03", read, nullptr);
    // The read's own result is not used; the image count decides whether it worked.
    if (read.Model.GetImageCount() != kPhotos) {
      Fail(state, "the project did not read back");
      return;
    }
    decoded = DecodedPhotos();
  }
  state.counters["pixel_decodes"] = decoded;
  if (decoded != 0) Fail(state, "opening decoded photo pixels");
}
// Wall-clock time, so that waiting for the disk counts too.
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveProject(benchmark::State& state) {
  Project& p = Shared();
  for (auto _ : state) {
    if (!Save(p)) {
      Fail(state, "the save failed");
      return;
    }
  }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Exits with 2 if wxWidgets does not start, and 1 for an unknown argument or a failed benchmark.
int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_failed ? 1 : 0;
}
