#pragma once
// The colour and exposure stage of the director: colour samples of the overlapping pairs, up
// to four rounds of per-channel gain compensation, and one exposure gain per photo fitted
// against a reference photo, written back into the photo records when asked. Included only by
// stages_impl.h.
#include <cstdio>
#include <exception>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <wx/log.h>

#include "platform/threads.h"
#include "render/director/pano_director.h"
#include "render/records/console_text.h"

template <class T>
void PanoDirector<T>::SetupGainSolver() {
  gainSolver.Allocate(static_cast<int>(imageCount));
}

template <class T>
bool PanoDirector<T>::SampleColorPair(int i, int j,
                                      std::vector<VQ::Render::ColorCorrespondence>& found,
                                      std::string& line) {
  VQ::Render::ColorPairSource<T> source;
  source.i = i;
  source.j = j;
  source.overlap = overlapRects[i][j];
  source.imageI = &zoomedImages[i];
  source.imageJ = &zoomedImages[j];
  source.maskI = &zoomedOverlapMasks[i];
  source.maskJ = &zoomedOverlapMasks[j];
  source.transformI = &zoomedTransforms[i];
  source.transformJ = &zoomedTransforms[j];
  source.zoomedWidth = zoomedWidth;
  source.zoomedHeight = zoomedHeight;
  source.srcWidthI = static_cast<int32_t>(imageParams[i].width);
  source.srcHeightI = static_cast<int32_t>(imageParams[i].height);
  source.srcWidthJ = static_cast<int32_t>(imageParams[j].width);
  source.srcHeightJ = static_cast<int32_t>(imageParams[j].height);
  return VQ::Render::SampleColorPair<T>(source, gainSolver, found, &line);
}

namespace color_stage_detail {

// A failure line in bright red (or the reference line in bright blue), then normal text.
inline void ColourLine(VQ::Render::ConsoleColour colour, const char* text) {
  VQ::Render::SetConsoleColour(colour);
  std::fputs(text, stdout);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
}

// The gains scaled so that their reciprocals average one.
inline void AverageExposureReference(std::vector<double>& gains, int n) {
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) sum = static_cast<float>(sum + 1.0 / gains[std::size_t(k)]);
  const float mean = sum / static_cast<float>(n);
  const float inverse = 1.0f / mean;
  for (int k = 0; k < n; ++k) gains[std::size_t(k)] = gains[std::size_t(k)] / inverse;
}

}  // namespace color_stage_detail

template <class T>
bool PanoDirector<T>::CorrectColorGains() {
  using VQ::Render::ConsoleColour;
  using color_stage_detail::AverageExposureReference;
  using color_stage_detail::ColourLine;
  const int n = static_cast<int>(imageCount);
  if (n == 1) return true;
  const std::size_t nn = std::size_t(n) * std::size_t(n);
  pairScratch.reset(new int[nn]());
  colorPairFlags.reset(new int[nn]());

  // The pairs are sampled side by side, each into its own list; then, in pair order, their
  // lines are printed and their correspondences kept up to a photo's first failed pair.
  struct Pair {
    Pair(int a, int b) : i(a), j(b) {}
    int i, j;
    bool sampled = false;
    std::vector<VQ::Render::ColorCorrespondence> found;
    std::string line;
    std::exception_ptr failure;  // thrown where the pair comes in order, if it does
  };
  std::vector<Pair> pairs;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      int t = 0;
      if (overlapFlags[std::size_t(i) * n + j] != 0 && CheckSeamPair(i, j, t))
        pairs.emplace_back(i, j);
    }
  VQ::Platform::ForEachSideBySide(static_cast<int>(pairs.size()), [&](int k) {
    Pair& p = pairs[std::size_t(k)];
    try {
      p.sampled = SampleColorPair(p.i, p.j, p.found, p.line);
    } catch (...) {
      p.failure = std::current_exception();
    }
  });
  bool ok = true;
  int failedPhoto = -1;
  for (Pair& p : pairs) {
    if (p.i == failedPhoto) {
      // Not sampled after its photo's failed pair: as if never looked at.
      gainSolver.pairSamples[p.i][p.j].reset();
      continue;
    }
    colorPairFlags[std::size_t(p.i) * n + p.j] = 1;
    if (p.failure) std::rethrow_exception(p.failure);
    std::fputs(p.line.c_str(), stdout);
    colorCorrespondences.insert(colorCorrespondences.end(), p.found.begin(), p.found.end());
    if (!p.sampled) {
      ok = false;
      failedPhoto = p.i;  // the next photo's pairs still add exposure correspondences
    }
  }

  const int bits = static_cast<int>(bitsPerSample);
  if (ok) {
    // Each pair's statistics are its own: the pairs, not the photos, are shared out, as the
    // first photos have the most pairs.
    std::vector<std::pair<int, int>> flagged;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (colorPairFlags[std::size_t(i) * n + j]) flagged.emplace_back(i, j);
    const int flaggedCount = static_cast<int>(flagged.size());
    for (unsigned int iteration = 0; iteration < maxGainIterations; ++iteration) {
      std::fill(pairScratch.get(), pairScratch.get() + nn, 0);
      std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 1)
      for (int k = 0; k < flaggedCount; ++k) {
        try {
          UpdatePairStatistics(flagged[std::size_t(k)].first, flagged[std::size_t(k)].second);
        } catch (...) {
#pragma omp critical(vq_color_stage_failure)
          if (!failure) failure = std::current_exception();
        }
      }
      if (failure) std::rethrow_exception(failure);
      if (!gainSolver.Solve(bits)) {
        ColourLine(ConsoleColour::kBrightRed,
                   "\t\t fail to do color correction due to bad value...\n");
        return false;
      }
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < n; ++k) gainSolver.gains[c][k] *= gainSolver.stepGains[c][k];

      double total = 0.0;
      for (int c = 0; c < 3; ++c) {
        double mean = 0.0;
        for (int k = 0; k < n; ++k) mean += gainSolver.stepGains[c][k];
        mean /= n;
        for (int k = 0; k < n; ++k) {
          const double d = gainSolver.stepGains[c][k] - mean;
          total += d * d;
        }
      }
      const float settled = static_cast<float>(3 * n) * 0.0001f * 0.0001f;
      if (settled >= total) break;
    }
  } else {
    ColourLine(ConsoleColour::kBrightRed,
               "\t\t ********  fail to gain compensation for insufficient color samples"
               "**********\n");
  }

  ImageRenderParams& first = (*renderParams)[0];
  int reference = first.expos_correct_ref_idx;
  if (reference < -1 || reference >= n) {
    // A stale index from an edited photo set: choose the reference as if none was given.
    wxLogWarning("Exposure reference photo %d does not exist; choosing one", reference);
    reference = -1;
  }
  if (reference == -1) {
    std::vector<long> uses(std::size_t(n), 0);
    for (const VQ::Render::ColorCorrespondence& c : colorCorrespondences) {
      ++uses[std::size_t(c.imageA)];
      ++uses[std::size_t(c.imageB)];
    }
    reference = 0;
    for (int k = 1; k < n; ++k)
      if (uses[std::size_t(k)] > uses[std::size_t(reference)]) reference = k;
  }

  exposureOptimizer.imageCount = n;
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightBlue);
  std::printf("\t\t[exposure correction] ref_img_id = %d\n", reference);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightWhite);
  exposureOptimizer.referenceImage = reference;
  exposureOptimizer.correspondences = colorCorrespondences;
  const bool recordsTakeGains = first.expos_correct && !first.expos_use_exif;
  if (fitBesideSeams && !recordsTakeGains) {
    // Only the executor uses these gains: the fit runs beside the seam stage.
    const bool averaged = first.expos_correct_avg_ref;
    exposureFit = std::async(std::launch::async, [this, n, averaged] {
      std::string lines;
      exposureOptimizer.transcript = &lines;
      struct Detach {
        VQ::Render::ExposureOptimizer& o;
        ~Detach() { o.transcript = nullptr; }
      } detach{exposureOptimizer};
      exposureOptimizer.Optimize();
      if (averaged) AverageExposureReference(exposureOptimizer.gains, n);
      return lines;
    });
    return true;
  }
  exposureOptimizer.Optimize();

  std::vector<double>& gains = exposureOptimizer.gains;
  if (first.expos_correct_avg_ref) AverageExposureReference(gains, n);

  if (recordsTakeGains) {
    std::printf(
        "\t\t[exposure correct]  no exif info, using exposure optimization result.\n");
    for (int k = 0; k < n; ++k) {
      const double g = gains[std::size_t(k)];
      ImageRenderParams& record = (*renderParams)[std::size_t(k)];
      record.gain_R = record.gain_G = record.gain_B = g;
      for (int c = 0; c < 3; ++c) gainSolver.gains[c][k] = static_cast<float>(g);
    }
  }
  return true;
}
