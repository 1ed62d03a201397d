// Stitches a set of photos into an equirectangular panorama with the real alignment job and
// the real render engine, and reports what each stage cost:
//
//   stitch_photos [--lens normal|wide|circular|drum|fullframe] [--width W] [--bits 8|16]
//                 [--seam-mode 0|1|2] [--mode N] [--cache-mb M] [--mem-limit-mb L]
//                 [--blend multiband|feather] [--layers] [--gpu] [--compression TEXT]
//                 [--faces] [--tiles DIR] [--busy K]
//                 --out PANO.tif|PANO.psd PHOTO...
//
// Photos get their lens as in align_photos. The render runs with the default colour
// correction and the parameter set's blending (multi-band; --blend feather: feathering over the
// parameter set's feather width, 50 by default), and with the seams of the parameter set (seam mode 2,
// "H-Version GC") unless --seam-mode names the smart seams (0) or the "C-Version GC" (1).
// The panorama is W x W/2 (default W 4000; W from 40, with --faces from 80), rendered and written by the stitch job's entry
// (velquin::ProjectPano::MakePanoWithAlpha: the photos upright, fisheyes cut to their circle,
// edited masks and shift images applied) as a TIFF with its coverage as alpha, 8 or 16 bits per
// sample (default 8), its strips compressed side by side with --compression (NONE, LZW,
// DEFLATE or PACKBITS; default LZW). --mode forces render mode N (0 CPU whole-image, 1 CPU
// strip-wise, 2 and 3 the GPU modes, which need --gpu); without it the memory plan chooses.
// --cache-mb pins the cached-image memory budget to M MiB (default: the application's, three
// quarters of the physical memory). --mem-limit-mb makes L MiB the memory the run plans from
// (the render planner's figure, where the machine has more available, and that of the photo
// searches), with a cached-image budget of L / 4 unless --cache-mb sets one below L. --layers
// renders every photo alone into a panorama-sized layer and blends the layers with the layered
// render (multi-band over mosaic masks computed from the layers, so it takes neither --blend nor
// --seam-mode); --mode then applies to the single-photo renders, and a line names the layer
// executor that blended.
// --faces writes, instead of the sphere, a cube of faces W/4 through the entry of the cube
// faces (velquin::ProjectPano::MakeCubeFaces) as six TIFFs beside --out, named after it with
// the save job's suffixes: NAME_front, _right, _back, _left, _top, _bottom. --tiles DIR also
// writes the multi-resolution tile folder of the stitched sphere
// (velquin::ProjectPano::MakeMultiResolution: the sphere rendered once more, turned into a
// cube strip and cut into 512 x 512 JPEG tiles and "preview.jpg"); its time is the stage
// "tiles". Neither goes with --layers.
// --out NAME.psd saves the stitched sphere as a layered 8-bit PSD, one layer per photo, through
// the stitch creator's layered output (velquin::PanoCreatorStitchImp::CreateLayers, the road the
// save job takes for "psd"); it goes with none of --faces, --tiles, --layers, --bits 16,
// --mode and --compression, and W is at most 30000.
// --busy K runs K spinning processes alongside for the length of the run (default 0).
// The last line printed is
//   photos=M aligned=N pano=WxH time_s=T peak_rss_mb=R busy=K
// with T the wall time from the first photo read to the written panorama and R the peak
// resident memory (VmHWM). A photo too small for features, or one no control point links, is
// named as unlinked and left out of the panorama. The panorama file appears whole or not at
// all. Exit status: 0 done, 1 alignment or render failed or a photo was left unaligned (the
// panorama is still written when the render succeeded), 2 bad arguments, output path or
// photos (found before any work), 77 no photo found.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/string.h>

#include "bench/velquin/busy_load.h"
#include "bench/velquin/photo_alignment.h"
#include "bench/velquin/program_io.h"
#include "datamodel/data_model.h"
#include "oclgpubaseitem/gpu_startup.h"
#include "platform/memory.h"
#include "platform/threads.h"
#include "render/entries/pano_creation.h"
#include "render/layered/layers_render.h"
#include "velquin/production/run/cache_file_init.h"
#include "velquin/production/export/pano_export.h"
#include "velquin/production/run/progress_control.h"
#include "velquin/production/export/project_pano.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/production/inputs/render_inputs.h"
#include "velquin/stitchsettings/model/output_rules.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

const char* kUsage =
    "usage: stitch_photos [--lens normal|wide|circular|drum|fullframe] [--width W] "
    "[--bits 8|16] [--seam-mode 0|1|2] [--mode N] [--cache-mb M] [--mem-limit-mb L]\n"
    "  [--blend multiband|feather] [--layers] [--gpu] [--compression TEXT] [--faces]\n"
    "  [--tiles DIR] [--busy K]\n"
    "  --out PANO.tif|PANO.psd PHOTO...\n"
    "  W: even panorama width from 40 (default 4000; height W/2; with --faces from 80);\n"
    "  bits default 8.\n"
    "  N: forced render mode 0..3 (default: the memory plan chooses); 2 and 3 need --gpu.\n"
    "  M: cached-image memory budget in MiB (default: 3/4 of the physical memory; with L, L/4).\n"
    "  L: the memory in MiB the run plans from (default: what the machine has available).\n"
    "  TEXT: TIFF compression NONE, LZW, DEFLATE or PACKBITS (default LZW).\n"
    "  Blend: multi-band pyramids or feathering; default the parameter set's own.\n"
    "  --layers: one layer per photo, blended by the layered render (multi-band over its\n"
    "  mosaic masks: no --blend, no --seam-mode).\n"
    "  --gpu: render on the first usable OpenCL device (modes 2 and 3; the render falls back\n"
    "  to the CPU modes where the device cannot).\n"
    "  --faces: six cube faces of W/4 as PANO_front.tif ... PANO_bottom.tif instead of the\n"
    "  sphere. --tiles DIR: also the sphere's multi-resolution tile folder.\n"
    "  PANO.psd: the sphere as a layered 8-bit PSD, one layer per photo (W <= 30000; none of\n"
    "  --faces, --tiles, --layers, --bits 16, --mode, --compression).\n"
    "  K: spinning processes run alongside (default 0).\n"
    "  Seam mode: 0 smart seams, 1 \"C-Version GC\", 2 \"H-Version GC\"; default the\n"
    "  parameter set's own.\n";

// The bytes of the written panorama: RGB and coverage, uncompressed.
std::uint64_t PanoramaBytes(const vqbench::ProgramOptions& o) {
  return static_cast<std::uint64_t>(o.width) * static_cast<std::uint64_t>(o.width / 2) * 4u *
         static_cast<std::uint64_t>(o.bits / 8);
}

// What the render entry reports, with times: the photos are read before the engine's first
// report; the director reports 20 when its preparation (working-scale projection, colour
// correction, seams) hands over to the executor; the core reports 90 once the panorama is
// rendered, and the file is written after that.
class StageClock : public velquin::PanoCreatorProgressControl {
 public:
  explicit StageClock(Clock::time_point start) : start_(start) {}
  bool IsCancelled() override { return false; }
  void SetPercent(int percent) override {
    const double t = SecondsSince(start_);
    if (loaded_s < 0) loaded_s = t;
    if (percent >= 20 && percent < 90 && prepared_s < 0) {
      prepared_s = t;
      prepared_cpu = std::clock();
    }
    if (percent >= 90) {
      rendered_s = t;
      rendered_cpu = std::clock();
    }
  }
  void SetRange(int start, int end) override {
    start_percent_ = start;
    end_percent_ = end;
  }
  void GetRange(int* start, int* end) override {
    *start = start_percent_;
    *end = end_percent_;
  }
  double loaded_s = -1, prepared_s = -1, rendered_s = -1;
  // The process's processor time at those two reports.
  std::clock_t prepared_cpu = 0, rendered_cpu = 0;

 private:
  Clock::time_point start_;
  int start_percent_ = 0, end_percent_ = 100;
};

struct RenderTimes {
  double load_s = 0, prepare_s = -1, render_s = 0, write_s = 0;
  double tiles_s = -1;  // --tiles
  double blend_cpu_s = 0;  // processor time of all threads from the preparation's end
  double layers_s = -1;  // --layers: the single-photo renders; the rest of render_s blends them
};

const char* LayerExecutorName(VigraPanoRender::LayerExecutorKind kind) {
  switch (kind) {
    case VigraPanoRender::LayerExecutorKind::kGpuWhole:
      return "the GPU whole-image layer executor";
    case VigraPanoRender::LayerExecutorKind::kCpuWhole:
      return "the CPU whole-image layer executor";
    case VigraPanoRender::LayerExecutorKind::kCpuStrips:
      break;
  }
  return "the CPU strip-wise layer executor";
}

// The project's records of the placed photos, as the document hands them to the stitch job.
struct StitchInputs {
  std::vector<ImageParam> params;
  std::vector<ShiftParam> shifts;
  CommParam comm;
};

StitchInputs ModelInputs(const DataModel& model, const std::vector<SourceImage>& images) {
  StitchInputs in;
  for (const SourceImage& s : images) {
    ImageParam ip;
    model.GetImageParam(s.FileName, ip);
    in.params.push_back(ip);
    ShiftParam sp;
    model.GetShiftParam(s.FileName, sp);
    in.shifts.push_back(sp);
  }
  in.comm = model.GetCommParam();
  return in;
}

// One layer per photo, then the layered blend of the layers into the panorama, written as the
// entry writes its files.
template <class T>
bool RenderLayered(const std::vector<SourceImage>& images, const StitchInputs& in,
                   OptimizerParams& params, const vqbench::ProgramOptions& opt,
                   GpuDeviceInfo* gpu, RenderTimes& times) {
  Clock::time_point t = Clock::now();
  const velquin::CacheFileInit pool;
  std::vector<RenderImage<T>> photos;
  if constexpr (sizeof(T) == 1)
    photos = velquin::BuildRenderImages8(images, in.shifts, nullptr);
  else
    photos = velquin::BuildRenderImages16(images, in.shifts, nullptr);
  times.load_s = SecondsSince(t);
  t = Clock::now();
  RenderImage<T> pano;
  pano.image.Resize(1, 1, vigra::RGBValue<T>(T(0), T(0), T(0)));
  pano.alpha.Resize(1, 1, T(0));
  std::vector<RenderImage<T>> layers;
  const std::vector<int> mask_flags(photos.size(), 0);
  const int height = opt.width / 2;
  bool ok = false;
  if constexpr (sizeof(T) == 1)
    ok = RunPanoRender8(photos, params, pano, nullptr, nullptr, layers, true, opt.width, height, 0,
                        mask_flags, gpu, nullptr, nullptr, nullptr, nullptr,
                        static_cast<uint32_t>(opt.mode));
  else
    ok = RunPanoRender16(photos, params, pano, nullptr, nullptr, layers, true, opt.width, height,
                         0, mask_flags, gpu, static_cast<uint32_t>(opt.mode));
  times.layers_s = SecondsSince(t);
  if (!ok) return false;
  photos.clear();
  {
    // The engine of the layered render entries, here so that its executor can be named.
    LayersPanoRenderEngine<T> engine(&layers, &pano, nullptr, nullptr, gpu);
    struct Release {
      LayersPanoRenderEngine<T>& engine;
      ~Release() { ReleaseLayersPanoRenderEngine(engine); }
    } release{engine};
    ok = engine.Initialize() && engine.RenderWithFallback();
    if (const auto by = engine.BlendedBy())
      std::printf("layers blended by: %s\n", LayerExecutorName(*by));
  }
  layers.clear();
  times.render_s = SecondsSince(t);
  if (!ok) return false;
  t = Clock::now();
  velquin::PanoExportSettings settings;
  settings.path = opt.out;
  settings.compression = opt.compression;
  settings.resolution = 300.0f;
  velquin::ExportPanorama(pano.image, &pano.alpha, settings);
  times.write_s = SecondsSince(t);
  return true;
}

// A layered PSD is asked for by the exact extension "psd", as the save job tells it.
bool IsPsdPath(const std::string& path) {
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".psd") == 0;
}

// The options a layered PSD would not use; "" when none is given.
std::string PsdConflict(const vqbench::ProgramOptions& opt) {
  if (opt.faces) return "--faces";
  if (!opt.tiles.empty()) return "--tiles";
  if (opt.layers) return "--layers";
  if (opt.bits != 8) return "--bits 16";
  if (opt.mode >= 0) return "--mode";
  if (opt.compression != "LZW") return "--compression";
  if (opt.width > 30000) return "--width above 30000";
  return "";
}

// The sphere W x W/2, or with --faces the cube strip of faces W/4.
velquin::PanoOutputSpec OutputSpec(const vqbench::ProgramOptions& opt) {
  velquin::PanoOutputSpec spec;
  spec.type = opt.faces ? 1 : 0;
  spec.width = opt.faces ? 6 * (opt.width / 4) : opt.width;
  spec.height = opt.faces ? opt.width / 4 : opt.width / 2;
  spec.cropWidth = spec.width;
  spec.cropHeight = spec.height;
  return spec;
}

// The six face files beside --out, with the save job's suffixes.
wxArrayString FacePaths(const std::string& out) {
  wxFileName name(wxString::FromUTF8(out));
  name.MakeAbsolute();
  wxArrayString paths;
  for (const wxString& p : velquin::CubeFacePaths(name.GetPath(), name.GetName(), name.GetExt()))
    paths.Add(p);
  return paths;
}

// The render entry of the stitch job's layered road: the photos through the production
// inputs, the render and the file with its coverage as the fourth band.
bool Render(const std::vector<SourceImage>& images, const DataModel& model,
            OptimizerParams& params, const vqbench::ProgramOptions& opt,
            const std::vector<GpuDeviceInfo>& devices, RenderTimes& times) {
  StitchInputs in = ModelInputs(model, images);
  const Clock::time_point t = Clock::now();
  try {
    if (opt.layers) {
      GpuDeviceInfo gpu;
      if (!devices.empty()) gpu = devices.front();
      const bool ok =
          opt.bits == 8
              ? RenderLayered<vigra::UInt8>(images, in, params, opt, devices.empty() ? nullptr : &gpu, times)
              : RenderLayered<vigra::UInt16>(images, in, params, opt, devices.empty() ? nullptr : &gpu, times);
      if (!ok) std::fprintf(stderr, "error: the render failed\n");
      return ok;
    }
    StageClock clock(t);
    const wxString compression = wxString::FromUTF8(opt.compression);
    if (IsPsdPath(opt.out)) {
      velquin::PanoCreatorStitchImp creator(images, in.params, in.shifts, devices, in.comm, {},
                                            &params);
      creator.progress = &clock;
      int32_t cropEdges[2] = {0, 0};
      creator.CreateLayers(wxString::FromUTF8(opt.out), OutputSpec(opt), cropEdges, 8,
                           wxNullImage, wxNullImage, 0, 0);
    } else if (opt.faces) {
      velquin::ProjectPano::MakeCubeFaces(images, in.params, in.shifts, {}, devices, in.comm,
                                          OutputSpec(opt), params, FacePaths(opt.out),
                                          compression, opt.bits, 300.0f, wxNullImage,
                                          wxNullImage, 0, 0, &clock);
    } else {
      velquin::ProjectPano::MakePanoWithAlpha(images, in.params, in.shifts, {}, devices, in.comm,
                                              OutputSpec(opt), params,
                                              wxString::FromUTF8(opt.out), compression,
                                              opt.bits, 300.0f, &clock, opt.mode);
    }
    const double end = SecondsSince(t);
    times.load_s = clock.loaded_s >= 0 ? clock.loaded_s : 0;
    if (clock.prepared_s >= 0) times.prepare_s = clock.prepared_s - times.load_s;
    const double rendered = clock.rendered_s >= 0 ? clock.rendered_s : end;
    times.render_s = rendered - times.load_s;
    times.write_s = end - rendered;
    if (clock.prepared_s >= 0)
      times.blend_cpu_s =
          static_cast<double>((clock.rendered_s >= 0 ? clock.rendered_cpu : std::clock()) -
                              clock.prepared_cpu) /
          CLOCKS_PER_SEC;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: render: %s\n", e.what());
    return false;
  }
  if (opt.tiles.empty()) return true;
  const Clock::time_point tilesStart = Clock::now();
  try {
    velquin::PanoOutputSpec sphere = OutputSpec(opt);
    sphere.type = 0;
    sphere.width = opt.width;
    sphere.height = opt.width / 2;
    sphere.cropWidth = sphere.width;
    sphere.cropHeight = sphere.height;
    velquin::ProjectPano::MakeMultiResolution(images, in.params, in.shifts, {}, devices, in.comm,
                                              sphere, params, wxString::FromUTF8(opt.tiles),
                                              "JPEG QUALITY=90", opt.bits, wxNullImage,
                                              wxNullImage, 0, 0, nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: tiles: %s\n", e.what());
    return false;
  }
  times.tiles_s = SecondsSince(tilesStart);
  return true;
}

// The tile folder is made (one level) when absent: an existing one must be a folder, a new
// one needs its parent.
bool TilesFolderUsable(const std::string& folder, std::string& error) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) error = "not a folder";
    return S_ISDIR(st.st_mode);
  }
  const std::size_t slash = folder.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "its parent folder does not exist";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  VQ::Platform::ReturnLargeBlocksAtOnce();
  vqbench::ProgramOptions opt;
  std::string error;
  if (!vqbench::ParseProgramOptions(argc, argv, true, opt, error)) {
    std::fprintf(stderr, "error: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (!vqbench::CheckOutputPath(opt.out, PanoramaBytes(opt), error)) {
    std::fprintf(stderr, "error: --out %s: %s\n", opt.out.c_str(), error.c_str());
    return 2;
  }
  if (IsPsdPath(opt.out)) {
    const std::string conflict = PsdConflict(opt);
    if (!conflict.empty()) {
      std::fprintf(stderr, "error: --out %s: a layered PSD does not go with %s\n",
                   opt.out.c_str(), conflict.c_str());
      return 2;
    }
  } else if (!velquin::IsTiffPath(opt.out)) {
    // The format follows the name, and only TIFF keeps the coverage beside the colour.
    std::fprintf(stderr, "error: --out %s: not a .tif or .tiff file\n", opt.out.c_str());
    return 2;
  }
  if (!opt.tiles.empty() && !TilesFolderUsable(opt.tiles, error)) {
    std::fprintf(stderr, "error: --tiles %s: %s\n", opt.tiles.c_str(), error.c_str());
    return 2;
  }
  if (const int missing = vqbench::CheckPhotosExist(opt.photos)) return missing;
  const vqbench::BusyLoad load(opt.busy);
  if (opt.mem_limit_mb > 0) {
    VQ::Platform::SetMemoryLimit(static_cast<std::uint64_t>(opt.mem_limit_mb) << 20);
    if (opt.cache_mb == 0) opt.cache_mb = std::max(1, opt.mem_limit_mb / 4);
  }
  // Before any cached image exists, or the store refuses the change.
  if (opt.cache_mb > 0 &&
      !velquin::CacheFileInit::PinBudget(static_cast<std::int64_t>(opt.cache_mb) << 20)) {
    std::fprintf(stderr, "error: --cache-mb %d: the cached-image store refuses that budget\n",
                 opt.cache_mb);
    return 2;
  }

  wxInitializer init;
  if (!vqbench::CheckLibrary(init)) return 2;
  vqbench::WorkFolder work;

  const Clock::time_point start = Clock::now();
  DataModel model;
  if (!vqbench::LoadPhotos(model, work, opt.photos, opt.lens_type)) return 2;
  const double describe_s = SecondsSince(start);

  const int count = model.GetEnabledCount();
  auto last_line = [&](int aligned, int w, int h) {
    std::printf("photos=%d aligned=%d pano=%dx%d time_s=%.3f peak_rss_mb=%.1f busy=%d\n", count,
                aligned, w, h, SecondsSince(start), vqbench::PeakRssMb(), load.count());
  };

  vqbench::AlignmentRun run;
  if (!vqbench::RunAlignment(model, run)) return 2;
  std::printf("stage photo description: %.3f s\n", describe_s);
  vqbench::PrintAlignmentStages(run.times);
  std::printf("stage alignment total: %.3f s\n", run.seconds);
  if (run.result != 0) {
    std::fprintf(stderr, "error: alignment failed (result %d)%s%s\n", run.result,
                 run.message.empty() ? "" : ": ", run.message.c_str());
    last_line(0, 0, 0);
    return 1;
  }
  OptimizerParams params = model.GetOptimizerParams();
  // The render takes the photos the alignment placed, in the optimiser's order.
  const std::vector<SourceImage> images = vqbench::PlacedPhotos(model);
  const std::vector<char> held = vqbench::HeldPhotos(params, images.size());
  int aligned = 0;
  for (char h : held) aligned += h ? 1 : 0;
  if (aligned != count) {
    vqbench::ReportUnaligned(model, images, held);
    std::fprintf(stderr, "error: %d of %d photos not aligned\n", count - aligned, count);
  }
  if (images.size() < 2 || params.image_count != static_cast<int32_t>(images.size())) {
    std::fprintf(stderr, "error: fewer than two photos aligned, nothing to stitch\n");
    last_line(aligned, 0, 0);
    return 1;
  }

  if (opt.seam_mode >= 0) params.seam_mode = opt.seam_mode;
  if (opt.blend_mode >= 0) params.blend_mode = opt.blend_mode;
  // The layered blend has neither.
  if (!opt.layers) {
    std::printf("seam mode: %d\n", params.seam_mode);
    std::printf("blend mode: %s\n", params.blend_mode == 1 ? "feather" : "multiband");
  }
  // The device list as the application builds it at start-up, its kernel cache in the work
  // folder; the first device is used.
  std::vector<GpuDeviceInfo> devices;
  if (opt.gpu) {
    VQ::Ocl::InitGpuDeviceList(devices, work.path(), VQ_STITCH_KERNEL_APP_DIR);
    if (devices.empty()) {
      std::fprintf(stderr, "error: --gpu: no usable OpenCL device\n");
      return 2;
    }
    std::printf("render device: %s\n", devices.front().deviceName.c_str());
  }
  RenderTimes times;
  const bool rendered = Render(images, model, params, opt, devices, times);
  std::printf("stage render photo load: %.3f s\n", times.load_s);
  if (times.prepare_s >= 0) {
    std::printf("stage render preparation (projection, colour, seams): %.3f s\n", times.prepare_s);
    const double blend_s = times.render_s - times.prepare_s;
    std::printf("stage render blend: %.3f s (cpu %.0f %%)\n", blend_s,
                blend_s > 0 ? 100.0 * times.blend_cpu_s / blend_s : 0.0);
  }
  if (times.layers_s >= 0) {
    std::printf("stage render layers (one photo each): %.3f s\n", times.layers_s);
    std::printf("stage render layered blend: %.3f s\n", times.render_s - times.layers_s);
  }
  std::printf("stage render total: %.3f s\n", times.render_s);
  std::printf("stage write: %.3f s\n", times.write_s);
  if (times.tiles_s >= 0) std::printf("stage tiles: %.3f s\n", times.tiles_s);
  if (!rendered) {
    last_line(aligned, 0, 0);
    return 1;
  }
  const velquin::PanoOutputSpec written = OutputSpec(opt);
  last_line(aligned, written.width, written.height);
  return aligned == count ? 0 : 1;
}
