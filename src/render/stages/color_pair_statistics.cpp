// One photo pair's colour samples made ready for the next gain solve: scaled by the gains of
// the previous round, filtered, and summarised as a count and a mean colour per side.
#include "render/director/pano_director.h"

bool PanoDirectorBase::UpdatePairStatistics(int a, int b) {
  auto& slot = gainSolver.pairSamples[a][b];
  if (!slot) return false;
  std::vector<VQ::Render::ColorSample>& samples = *slot;
  for (VQ::Render::ColorSample& s : samples)
    for (int c = 0; c < 3; ++c) {
      s.colorA[c] *= gainSolver.stepGains[c][a];
      s.colorB[c] *= gainSolver.stepGains[c][b];
    }
  VQ::Render::FilterSamplesByLine(samples, static_cast<int>(bitsPerSample));
  if (samples.empty()) return false;

  const std::size_t n = imageCount;
  const std::size_t ab = a * n + b, ba = b * n + a;
  const float count = static_cast<float>(samples.size());
  gainSolver.pairCounts[ab] = gainSolver.pairCounts[ba] = count;
  for (int c = 0; c < 3; ++c) {
    float sumA = 0.0f, sumB = 0.0f;
    for (const VQ::Render::ColorSample& s : samples) {
      sumA += s.colorA[c];
      sumB += s.colorB[c];
    }
    gainSolver.meanColors[c][ab] = sumA / count;
    gainSolver.meanColors[c][ba] = sumB / count;
  }
  pairScratch[ab] = pairScratch[ba] = 1;
  return true;
}
