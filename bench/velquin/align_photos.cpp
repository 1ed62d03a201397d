// Aligns a set of photos with the real alignment job on the real job pool and reports the
// result and what it cost:
//
//   align_photos [--lens normal|wide|circular|drum|fullframe] [--out RESULT.tsv] [--busy K]
//                [--threads N] PHOTO...
//
// Each photo gets its lens as an added photo does: the Exif estimate with the camera database
// (path in VQ_LENS_DB, default "lens.xml"), or, when that fails, the --lens answer (default
// normal) turned into fields of view; fisheye photos get their image circle searched.
// RESULT.tsv holds one row per aligned photo: file, yaw, pitch, roll, hfov (degrees).
// --busy K runs K spinning processes alongside for the length of the run (default 0).
// --threads N makes every parallel region of the run use N threads (default: the machine's
// cores, or OMP_NUM_THREADS); a line "threads: N" names the count in use.
// The last line printed is
//   aligned=N/M cp_count=K cp_rms_px=X time_s=T peak_rss_mb=R busy=K
// A photo too small for features, or one no control point links, is named as unlinked.
// Exit status: 0 aligned, 1 the alignment failed or left a photo unlinked, 2 bad arguments,
// output path or photos (found before any work), 77 no photo found.
// VQ_ALIGN_VERBOSE=1 keeps the pipeline's log records; VQ_ALIGN_PAIRS=1 adds the mean error of
// every photo pair.
#include <omp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/init.h>

#include "bench/velquin/busy_load.h"
#include "bench/velquin/photo_alignment.h"
#include "bench/velquin/program_io.h"
#include "datamodel/data_model.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/threads.h"

namespace {

const char* kUsage =
    "usage: align_photos [--lens normal|wide|circular|drum|fullframe] [--out RESULT.tsv] "
    "[--busy K] [--threads N] PHOTO...\n";

}  // namespace

int main(int argc, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  VQ::Platform::ReturnLargeBlocksAtOnce();
  vqbench::ProgramOptions opt;
  std::string error;
  if (!vqbench::ParseProgramOptions(argc, argv, false, opt, error)) {
    std::fprintf(stderr, "error: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (!opt.out.empty() && !vqbench::CheckOutputPath(opt.out, 0, error)) {
    std::fprintf(stderr, "error: --out %s: %s\n", opt.out.c_str(), error.c_str());
    return 2;
  }
  if (const int missing = vqbench::CheckPhotosExist(opt.photos)) return missing;
  const vqbench::BusyLoad load(opt.busy);
  VQ::Platform::SetProcessThreadCount(opt.threads);
  std::printf("threads: %d\n", omp_get_max_threads());

  wxInitializer init;
  if (!vqbench::CheckLibrary(init)) return 2;
  vqbench::WorkFolder work;

  DataModel model;
  if (!vqbench::LoadPhotos(model, work, opt.photos, opt.lens_type)) return 2;

  vqbench::AlignmentRun run;
  if (!vqbench::RunAlignment(model, run)) return 2;
  const double total = run.seconds;
  vqbench::PrintAlignmentStages(run.times);

  const int32_t count = model.GetEnabledCount();
  if (run.result != 0) {
    std::fprintf(stderr, "error: alignment failed (result %d)%s%s\n", run.result,
                 run.message.empty() ? "" : ": ", run.message.c_str());
    std::printf("aligned=0/%d cp_count=0 cp_rms_px=0 time_s=%.3f peak_rss_mb=%.1f busy=%d\n",
                count, total, vqbench::PeakRssMb(), load.count());
    return 1;
  }

  // A photo counts as aligned when a control point of the final set still holds it.
  const OptimizerParams& P = model.GetOptimizerParams();
  const std::vector<SourceImage> placed = vqbench::PlacedPhotos(model);
  const std::vector<char> held = vqbench::HeldPhotos(P, placed.size());
  double sum2 = 0;
  std::vector<float> sorted;
  for (size_t k = 0; k < P.control_points.size() && k < P.cp_errors.size(); ++k) {
    const float e = P.cp_errors[k];
    if (e < 0) continue;
    sum2 += static_cast<double>(e) * e;
    sorted.push_back(e);
  }
  const size_t accepted = sorted.size();
  const double rms = accepted ? std::sqrt(sum2 / static_cast<double>(accepted)) : 0.0;
  std::sort(sorted.begin(), sorted.end());
  auto pct = [&](double q) {
    return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * (sorted.size() - 1))];
  };
  if (std::getenv("VQ_ALIGN_PAIRS")) {
    // Mean error per photo pair, for finding what limits the fit.
    std::vector<double> sum(static_cast<size_t>(count) * count, 0.0);
    std::vector<int> num(static_cast<size_t>(count) * count, 0);
    for (size_t k = 0; k < P.control_points.size() && k < P.cp_errors.size(); ++k) {
      const ImageMatch& m = P.control_points[k];
      if (P.cp_errors[k] < 0 || m.image1 < 0 || m.image2 < 0 || m.image1 >= count ||
          m.image2 >= count)
        continue;
      const size_t at = static_cast<size_t>(std::min(m.image1, m.image2)) * count +
                        static_cast<size_t>(std::max(m.image1, m.image2));
      sum[at] += P.cp_errors[k];
      ++num[at];
    }
    for (size_t at = 0; at < sum.size(); ++at) {
      if (num[at] > 0)
        std::printf("pair %zu-%zu: %d points, mean error %.3f px\n", at / count, at % count,
                    num[at], sum[at] / num[at]);
    }
  }
  std::printf("control-point error px: median %.3f p90 %.3f p99 %.3f max %.3f, mean %.3f std %.3f\n",
              pct(0.5), pct(0.9), pct(0.99), pct(1.0), P.all_mean_error, P.all_std_error);

  // The table appears whole or not at all: a failed run keeps the old one.
  std::unique_ptr<VQ::Platform::ReplacingFile> file;
  std::string table = "file\tyaw\tpitch\troll\thfov\n";
  if (!opt.out.empty()) {
    file = std::make_unique<VQ::Platform::ReplacingFile>(opt.out);
    if (!file->IsOpen()) {
      std::fprintf(stderr, "error: cannot write %s: %s\n", opt.out.c_str(), std::strerror(errno));
      return 2;
    }
  }
  int aligned = 0;
  for (size_t i = 0; i < placed.size(); ++i) {
    ImageParam ip;
    if (!held[i] || model.GetImageParam(placed[i].FileName, ip) != 1) continue;
    ++aligned;
    char line[64];
    std::snprintf(line, sizeof line, "\t%.6f\t%.6f\t%.6f\t%.6f\n", ip.Yaw, ip.Pitch, ip.Roll,
                  ip.Hfov);
    table += placed[i].FileName + line;
  }
  if (file && !(file->Write(table.data(), table.size()) && file->Commit())) {
    std::fprintf(stderr, "error: cannot write %s: %s\n", opt.out.c_str(), std::strerror(errno));
    return 2;
  }
  std::printf("aligned=%d/%d cp_count=%zu cp_rms_px=%.3f time_s=%.3f peak_rss_mb=%.1f busy=%d\n",
              aligned, count, accepted, rms, total, vqbench::PeakRssMb(), load.count());
  if (aligned != count) {
    vqbench::ReportUnaligned(model, placed, held);
    std::fprintf(stderr, "error: %d of %d photos not aligned\n", count - aligned, count);
    return 1;
  }
  return 0;
}
