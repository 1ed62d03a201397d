// The covered column runs of a mask band, against a column-by-column reference.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include <vigra/basicimage.hxx>

#include "render/pixels/band_copy.h"

namespace {

using Runs = std::vector<std::pair<int, int>>;

template <class M>
Runs ReferenceRuns(const vigra::BasicImage<M>& mask, int c0, int c1, int rows, int gap) {
  Runs runs;
  for (int x = c0; x <= c1; ++x) {
    bool used = false;
    for (int r = 0; r < rows; ++r) used = used || mask(x, r) != 0;
    if (!used) continue;
    if (!runs.empty() && x - runs.back().second <= gap) runs.back().second = x;
    else runs.emplace_back(x, x);
  }
  return runs;
}

template <class M>
Runs ScannedRuns(const vigra::BasicImage<M>& mask, int c0, int c1, int rows, int gap) {
  Runs runs;
  VQ::Render::ForEachCoveredRun(mask, c0, c1, rows, gap,
                                [&](int a, int b) { runs.emplace_back(a, b); });
  return runs;
}

struct RunCase {
  const char* name;
  int width, height;  // the band; the scan reads `rows` of its rows
  int c0, c1, rows, gap;
  int points;  // non-zero samples scattered over the band
};
// The wide case is a megasample and more, so its blocks are scanned side by side.
const RunCase kRunCases[] = {
    {"NarrowBandOneBlock", 300, 20, 0, 299, 20, 4, 12},
    {"PartialColumnsAndRows", 1300, 40, 37, 1201, 25, 16, 30},
    {"CornerSamplesOnly", 700, 10, 0, 699, 10, 64, 0},
    {"WideBandSideBySide", 4100, 300, 5, 4090, 290, 64, 200},
};

template <class M>
void CheckRuns(const RunCase& c, M high) {
  std::mt19937 rng(17);
  vigra::BasicImage<M> mask(c.width, c.height, M(0));
  std::uniform_int_distribution<int> x(0, c.width - 1), y(0, c.height - 1);
  for (int i = 0; i < c.points; ++i) mask(x(rng), y(rng)) = i % 2 ? high : M(1);
  // Samples outside the scanned columns and rows must not count.
  mask(c.width - 1, 0) = M(1);
  mask(0, c.height - 1) = high;
  EXPECT_EQ(ScannedRuns(mask, c.c0, c.c1, c.rows, c.gap),
            ReferenceRuns(mask, c.c0, c.c1, c.rows, c.gap));
}

class CoveredRuns : public ::testing::TestWithParam<RunCase> {};
// 16-bit samples of 256 have a zero low byte: they still cover their column.
TEST_P(CoveredRuns, EightBit) { CheckRuns<vigra::UInt8>(GetParam(), vigra::UInt8(255)); }
TEST_P(CoveredRuns, SixteenBit) { CheckRuns<vigra::UInt16>(GetParam(), vigra::UInt16(256)); }
INSTANTIATE_TEST_SUITE_P(All, CoveredRuns, ::testing::ValuesIn(kRunCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
