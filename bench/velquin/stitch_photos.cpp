// Stitches a set of photos into an equirectangular panorama with the real alignment job and
// the real render engine, and reports what each stage cost:
//
//   stitch_photos [--lens normal|wide|circular|drum|fullframe] [--width W] [--bits 8|16]
//                 [--mode N] [--cache-mb M] --out PANO.tif PHOTO...
//
// Photos get their lens as in align_photos. The render runs with the default colour
// correction, multi-band blending and the smart seams (seam mode 0: the graph-cut seam modes
// are not available in this build). The panorama is W x W/2 (default W 4000), written as a
// TIFF with its coverage as alpha, 8 or 16 bits per sample (default 8). --mode forces render
// mode N (0 CPU whole-image, 1 CPU strip-wise, 2 and 3 the GPU modes); without it the memory
// plan chooses. --cache-mb sets the cached-image memory budget to M MiB (default 256).
// The last line printed is
//   photos=M aligned=N pano=WxH time_s=T peak_rss_mb=R
// with T the wall time from the first photo read to the written panorama and R the peak
// resident memory (VmHWM). Exit status: 0 done, 1 alignment or render failed or a photo was
// left unaligned (the panorama is still written when the render succeeded), 2 bad arguments
// or photos, 77 no photo found.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <wx/init.h>
#include <wx/string.h>

#include "bench/velquin/photo_alignment.h"
#include "cached_file_image/cf_import.h"
#include "cached_file_image/cfimage_manager.h"
#include "datamodel/data_model.h"
#include "render/entries/pano_creation.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Options {
  int lens_type = 3;
  int width = 4000;
  int bits = 8;
  int mode = -1;      // automatic
  int cache_mb = 0;   // the cached-image store's default
  std::string out;
  std::vector<std::string> photos;
};

bool ParseInt(const char* s, int lo, int hi, int& v) {
  char* end = nullptr;
  const long x = std::strtol(s, &end, 10);
  if (!end || *end != '\0' || end == s || x < lo || x > hi) return false;
  v = static_cast<int>(x);
  return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lens" && i + 1 < argc) {
      if (!vqbench::ParseLens(argv[++i], o.lens_type)) return false;
    } else if (a == "--width" && i + 1 < argc) {
      // An equirectangular panorama needs an even width of at least a few pixels.
      if (!ParseInt(argv[++i], 16, 200000, o.width) || o.width % 2 != 0) return false;
    } else if (a == "--bits" && i + 1 < argc) {
      if (!ParseInt(argv[++i], 8, 16, o.bits) || (o.bits != 8 && o.bits != 16)) return false;
    } else if (a == "--mode" && i + 1 < argc) {
      if (!ParseInt(argv[++i], 0, 3, o.mode)) return false;
    } else if (a == "--cache-mb" && i + 1 < argc) {
      if (!ParseInt(argv[++i], 1, 1 << 20, o.cache_mb)) return false;
    } else if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      o.photos.push_back(a);
    }
  }
  return !o.photos.empty() && !o.out.empty();
}

// Sample conversions between the photo's depth and the render's: 8 -> 16 spreads 0..255 over
// 0..65535, 16 -> 8 rounds to the nearest step.
template <class To, class From>
To ConvertSample(From v) {
  if constexpr (sizeof(To) == sizeof(From)) {
    return static_cast<To>(v);
  } else if constexpr (sizeof(To) > sizeof(From)) {
    return static_cast<To>(v * 257u);
  } else {
    return static_cast<To>((static_cast<unsigned>(v) + 128u) / 257u);
  }
}

template <class From, class To>
void LoadAndConvert(const std::wstring& path, int orientation,
                    vigra::CachedFileImage<vigra::RGBValue<To>>& out) {
  vigra::CachedFileImage<vigra::RGBValue<From>> photo;
  ImportCachedImage<From>(path, orientation, photo);
  out.Resize(photo.width(), photo.height(), vigra::RGBValue<To>(To(0), To(0), To(0)));
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) {
      const vigra::RGBValue<From> p = photo.PixelRef(x, y);
      out.PixelRef(x, y) = vigra::RGBValue<To>(ConvertSample<To>(p.red()),
                                               ConvertSample<To>(p.green()),
                                               ConvertSample<To>(p.blue()));
    }
  }
}

// The render inputs: every photo at the render's depth, upright, without alpha (1 x 1).
template <class T>
bool LoadRenderImages(const std::vector<SourceImage>& images, std::vector<RenderImage<T>>& out) {
  for (const SourceImage& s : images) {
    RenderImage<T> r;
    r.alpha.Resize(1, 1, T(0));
    const std::wstring path = wxString::FromUTF8(s.FileName.c_str()).ToStdWstring();
    try {
      if (s.BitDepth == static_cast<int>(8 * sizeof(T)))
        ImportCachedImage<T>(path, s.Orientation, r.image);
      else if (s.BitDepth == 8)
        LoadAndConvert<vigra::UInt8>(path, s.Orientation, r.image);
      else if (s.BitDepth == 16)
        LoadAndConvert<vigra::UInt16>(path, s.Orientation, r.image);
      else
        throw std::runtime_error("unsupported bit depth " + std::to_string(s.BitDepth));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "error: %s: %s\n", s.FileName.c_str(), e.what());
      return false;
    }
    out.push_back(std::move(r));
  }
  return true;
}

// Notes when the render's preparation (working-scale projection, colour correction, seams)
// hands over to the executor: the director reports 20 at its end.
class StageClock : public zedadudazev::createPano::createPanoProgressListener {
 public:
  explicit StageClock(Clock::time_point start) : start_(start) {}
  void OnProgress(int percent) override {
    if (percent >= 20 && prepared_s < 0) prepared_s = SecondsSince(start_);
  }
  bool IsCancelled() override { return false; }
  double prepared_s = -1;

 private:
  Clock::time_point start_;
};

struct RenderTimes {
  double load_s = 0, prepare_s = -1, render_s = 0, write_s = 0;
};

template <class T>
bool Render(const std::vector<SourceImage>& images, OptimizerParams& params, const Options& opt,
            RenderTimes& times) {
  Clock::time_point t = Clock::now();
  std::vector<RenderImage<T>> photos;
  if (!LoadRenderImages<T>(images, photos)) return false;
  times.load_s = SecondsSince(t);

  RenderImage<T> pano;
  pano.image.Resize(1, 1, vigra::RGBValue<T>(T(0), T(0), T(0)));
  pano.alpha.Resize(1, 1, T(0));
  std::vector<RenderImage<T>> layers;
  const std::vector<int> mask_flags(photos.size(), 0);
  const int height = opt.width / 2;
  t = Clock::now();
  bool ok = false;
  try {
    if constexpr (sizeof(T) == 1) {
      StageClock clock(t);
      ok = RunPanoRender8(photos, params, pano, nullptr, nullptr, layers, false, opt.width, height,
                          0, mask_flags, nullptr, nullptr, &clock, nullptr, nullptr,
                          static_cast<uint32_t>(opt.mode));
      times.prepare_s = clock.prepared_s;
    } else {
      ok = RunPanoRender16(photos, params, pano, nullptr, nullptr, layers, false, opt.width,
                           height, 0, mask_flags, nullptr, static_cast<uint32_t>(opt.mode));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: render: %s\n", e.what());
    return false;
  }
  times.render_s = SecondsSince(t);
  if (!ok) {
    std::fprintf(stderr, "error: the render failed\n");
    return false;
  }
  photos.clear();

  t = Clock::now();
  try {
    vigra::ImageExportInfo info(opt.out.c_str());
    info.setFileType("TIFF");
    info.setPixelType(sizeof(T) == 1 ? "UINT8" : "UINT16");
    vigra::exportImageAlpha(vigra::srcImageRange(pano.image), vigra::srcImage(pano.alpha), info);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: cannot write %s: %s\n", opt.out.c_str(), e.what());
    return false;
  }
  times.write_s = SecondsSince(t);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!ParseArgs(argc, argv, opt)) {
    std::fprintf(stderr,
                 "usage: stitch_photos [--lens normal|wide|circular|drum|fullframe] [--width W] "
                 "[--bits 8|16] [--mode N] [--cache-mb M] --out PANO.tif PHOTO...\n"
                 "  W: even panorama width (default 4000; height W/2); bits default 8.\n"
                 "  N: forced render mode 0..3 (default: the memory plan chooses).\n"
                 "  M: cached-image memory budget in MiB (default 256).\n"
                 "  Renders with the default colour correction and the smart seams (seam mode 0;\n"
                 "  the graph-cut seam modes are not available).\n");
    return 2;
  }
  if (const int missing = vqbench::CheckPhotosExist(opt.photos)) return missing;
  // Before any cached image exists, or the store refuses the change.
  if (opt.cache_mb > 0 &&
      !CFImageManager::Instance().SetMemoryBudget(static_cast<std::int64_t>(opt.cache_mb) << 20)) {
    std::fprintf(stderr, "error: cannot set the cached-image budget to %d MiB\n", opt.cache_mb);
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
    std::printf("photos=%d aligned=%d pano=%dx%d time_s=%.3f peak_rss_mb=%.1f\n", count, aligned,
                w, h, SecondsSince(start), vqbench::PeakRssMb());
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
  const int aligned = vqbench::CountAligned(model, vqbench::HeldPhotos(params, count));
  if (aligned != count)
    std::fprintf(stderr, "error: %d of %d photos not aligned\n", count - aligned, count);

  params.seam_mode = 0;  // smart seams
  std::vector<SourceImage> images;
  model.GetEnabledImages(images);
  RenderTimes times;
  const bool rendered = opt.bits == 8 ? Render<vigra::UInt8>(images, params, opt, times)
                                      : Render<vigra::UInt16>(images, params, opt, times);
  std::printf("stage render photo load: %.3f s\n", times.load_s);
  if (times.prepare_s >= 0) {
    std::printf("stage render preparation (projection, colour, seams): %.3f s\n", times.prepare_s);
    std::printf("stage render blend: %.3f s\n", times.render_s - times.prepare_s);
  }
  std::printf("stage render total: %.3f s\n", times.render_s);
  std::printf("stage write: %.3f s\n", times.write_s);
  if (!rendered) {
    last_line(aligned, 0, 0);
    return 1;
  }
  last_line(aligned, opt.width, opt.width / 2);
  return aligned == count ? 0 : 1;
}
