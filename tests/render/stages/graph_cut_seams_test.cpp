// The director's graph-cut seam stage (seam modes 1 and 2): over the shared photo layouts the
// seam masks give every covered working pixel to one photo, in 8 and 16 bits, whatever the
// thread count; the wrap columns agree; colour gains reach only fully covered pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/director/pano_director.h"
#include "tests/render/support/render_fixtures.h"
#include "tests/render/support/seam_stage_support.h"

namespace {

using VQ::Render::FullValue;
using VQ::Test::MemoryFigures;
using VQ::Test::RenderCpu::SameImage;
using VQ::Test::Stages::CheckPartition;
using VQ::Test::Stages::CountLines;
using VQ::Test::Stages::InitializeQuietly;
using VQ::Test::Stages::IsFull;
using VQ::Test::Stages::kGiB;
using VQ::Test::Stages::kLayouts;
using VQ::Test::Stages::Layout;
using VQ::Test::Stages::LayoutNamed;
using VQ::Test::Stages::Partition;
using VQ::Test::Stages::Quiet;
using VQ::Test::Stages::Ring;
using VQ::Test::Stages::RunStage;
using VQ::Test::Stages::StageDirector;
using VQ::Test::Stages::StageJob;
using VQ::Test::Stages::StageRun;

// Runs the director's graph-cut stage on synthetic photo jobs and inspects the working seam masks,
// log text and colour gains it leaves behind. The case list pairs the shared layouts with a seam
// mode and option; CheckStage runs each case with one and with eight threads, checks the partition
// on the second run and then demands that the first be identical. The remaining tests build a
// StageJob by hand, initialise a StageDirector on it and read its 800 x 400 masks directly. A job
// has to be fully configured before its director is initialised, because initialisation runs the
// stage unless the director was built with false.
struct ModeCase {
  const Layout* layout;
  int mode;    // seamMode: 1 "C-Version GC", 2 "H-Version GC"
  int option;  // graphCutOption: 1 distance weights for the H-Version
};
// Gives three cases per layout: (mode 1, option 0), (2, 0) and (2, 1); option 1 is paired with
// mode 2 alone. Naming std::pair in the first element lets the compiler deduce the type of the
// braced list. The cases keep pointers into kLayouts, not copies.
std::vector<ModeCase> AllModeCases() {
  std::vector<ModeCase> cases;
  for (const Layout& l : kLayouts)
    for (auto [mode, option] : {std::pair{1, 0}, {2, 0}, {2, 1}})
      cases.push_back({&l, mode, option});
  return cases;
}
// The test framework needs a distinct name for each case, so mode and option both go into it: mode
// 2 with option 1 ends in "HVersionWeighted", mode 2 with option 0 in "HVersion".
std::string ModeCaseName(const ::testing::TestParamInfo<ModeCase>& i) {
  const ModeCase& c = i.param;
  return std::string(c.layout->name) + (c.mode == 1 ? "CVersion" : "HVersion") +
         (c.option == 1 ? "Weighted" : "");
}

// The stage's own lines of a run's output (the timings vary).
std::string StageLines(const std::string& out) {
  std::string lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    // A last line without a newline still counts: end becomes out.size(), and start then moves
    // past the end, which stops the loop.
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    for (const char* tag : {"[Mosaic_Mask calc]", "shift graph-cut", "BAD BLEND_MASK", "Fill",
                            "bad_pts_nums", "-Version GC"})
      if (line.find(tag) != std::string::npos) {
        lines += line + "\n";
        // Leaving the tag loop at the first hit keeps a line that contains two tags from being
        // added twice.
        break;
      }
    start = end + 1;
  }
  return lines;
}

// Column 0 and the last column have to agree exactly, photo by photo. An ASSERT in this helper
// returns from the helper only; the calling test carries on with its own checks.
template <class T>
void CheckWrapColumns(const StageRun<T>& run) {
  for (std::size_t k = 0; k < run.seams.size(); ++k)
    for (int y = 0; y < run.seams[k].height(); ++y)
      ASSERT_EQ(run.seams[k](0, y), run.seams[k](run.seams[k].width() - 1, y))
          << "photo " << k << " row " << y;
}

// The partition is checked on the eight-thread run alone. The one-thread run needs no check of its
// own, because its masks must then match pixel for pixel.
template <class T>
void CheckStage(const ModeCase& c) {
  const StageRun<T> one = RunStage<T>(*c.layout, 1, c.mode, 1, c.option);
  const StageRun<T> eight = RunStage<T>(*c.layout, 8, c.mode, 1, c.option);
  const Partition p = CheckPartition(eight, true);
  EXPECT_EQ(p.fault, "");
  // The lower bounds keep the check from passing on empty masks: 40000 is an eighth of the 320000
  // working pixels, and the shared count shows there was an overlap to divide.
  EXPECT_GT(p.covered, 40000);
  EXPECT_GT(p.shared, 1000);
  EXPECT_LT(p.allowed, 400) << "only one-line overlaps stay shared";
  CheckWrapColumns(eight);
  EXPECT_EQ(CountLines(eight.out, c.mode == 1 ? "\t * C-Version GC * " : "\t * H-Version GC * "),
            1);
  ASSERT_EQ(one.seams.size(), eight.seams.size());
  for (std::size_t k = 0; k < one.seams.size(); ++k)
    EXPECT_TRUE(SameImage(one.seams[k], eight.seams[k])) << "photo " << k;
  EXPECT_EQ(StageLines(one.out), StageLines(eight.out));
  // Gains are compared without a tolerance, so even a rounding difference caused by the order in
  // which threads add up would fail.
  EXPECT_EQ(one.gains, eight.gains);
}

class GraphCutStage : public ::testing::TestWithParam<ModeCase> {
 protected:
  MemoryFigures memory_{8 * kGiB};
};
TEST_P(GraphCutStage, PartitionsTheCoverageWhateverTheThreadCount8) {
  CheckStage<vigra::UInt8>(GetParam());
}
TEST_P(GraphCutStage, PartitionsTheCoverageWhateverTheThreadCount16) {
  CheckStage<vigra::UInt16>(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Layouts, GraphCutStage, ::testing::ValuesIn(AllModeCases()),
                         ModeCaseName);

TEST(GraphCutStageWrap, APairAcrossTheJoinIsCutShifted) {
  MemoryFigures memory(8 * kGiB);
  for (int mode : {1, 2}) {
    // Two tall photos at 160 and 200 degrees: their overlap lies on the join, and the first
    // photo is the one on its right.
    StageJob<vigra::UInt8> job;
    // Yaw 160 reaches 210 degrees and yaw 200 starts at 150, so the overlap spans about 60 degrees
    // around 180: roughly columns 733 to 799 and 0 to 67. The sample columns 740, 790, 10 and 60
    // further down therefore lie in it on both sides of the join.
    job.AddPhoto(160, 0, 100, 1.0, 240, 320);
    job.AddPhoto(200, 0, 100, 1.0, 240, 320);
    job.output.seamMode = mode;
    StageDirector<vigra::UInt8> d(job);
    std::string out;
    ASSERT_TRUE(InitializeQuietly(d, &out));
    EXPECT_NE(out.find("\t[Mosaic_Mask calc] Get smart-seam in [0, 1]\n"
                       "\t\t *** shift graph-cut correct in [0,1]***\n"),
              std::string::npos)
        << out;
    StageRun<vigra::UInt8> run;
    run.seams = d.zoomedSeamMasks;
    run.coverage = d.zoomedOverlapMasks;
    run.out = out;
    EXPECT_EQ(CheckPartition(run).fault, "") << "mode " << mode;
    CheckWrapColumns(run);
    // The cut on the turned copies crosses the overlap: both photos keep part of it.
    long kept[2] = {0, 0};
    for (int y = 150; y < 250; ++y)
      for (int x : {740, 790, 10, 60})
        for (int k = 0; k < 2; ++k) kept[k] += d.zoomedSeamMasks[k](x, y) != 0;
    EXPECT_GT(kept[0], 0);
    EXPECT_GT(kept[1], 0);
  }
}

// Mode 3 prints the H-Version line yet makes no cut. The expected owner is the covering photo with
// the highest index: where photos 1 and 2 overlap it is 2, and where 0 and 5 meet it is 5.
TEST(GraphCutStageModes, AModeWithoutCutGivesCommonPixelsToTheSecondPhoto) {
  MemoryFigures memory(8 * kGiB);
  StageJob<vigra::UInt8> job;
  Ring(job, 6, 0, 0, 90);
  job.output.seamMode = 3;
  StageDirector<vigra::UInt8> d(job);
  std::string out;
  ASSERT_TRUE(InitializeQuietly(d, &out));
  EXPECT_EQ(CountLines(out, "\t * H-Version GC * "), 1);
  long shared = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 1; x < 799; ++x) {  // the wrap columns are settled together
      int last = -1, coverers = 0;
      for (int k = 0; k < 6; ++k)
        if (IsFull(d.zoomedOverlapMasks[k](x, y))) {
          last = k;
          ++coverers;
        }
      if (last < 0) continue;
      shared += coverers > 1;
      for (int k = 0; k < 6; ++k)
        ASSERT_EQ(d.zoomedSeamMasks[k](x, y) != 0, k == last) << k << " at " << x << "," << y;
    }
  EXPECT_GT(shared, 1000);
}

TEST(GraphCutStageColours, GainsReachOnlyFullyCoveredPixels) {
  MemoryFigures memory(8 * kGiB);
  StageJob<vigra::UInt16> job;
  job.AddPhoto(-30, 0, 100);
  job.AddPhoto(30, 0, 100);
  job.output.seamMode = 1;
  StageDirector<vigra::UInt16> d(job, false);
  ASSERT_TRUE(InitializeQuietly(d));
  const auto before = d.zoomedImages[0];
  // A pixel of half coverage and a fully covered one, both inside photo 0.
  const int hx = 300, hy = 200, fx = 310, fy = 200;
  ASSERT_TRUE(IsFull(d.zoomedOverlapMasks[0](hx, hy)) && IsFull(d.zoomedOverlapMasks[0](fx, fy)));
  // Both pixels were full a moment ago, so the coverage value written here is what sets them apart
  // when the gains are applied.
  d.zoomedOverlapMasks[0](hx, hy) = 32767;
  // The first index of gains is the colour channel and the second the photo, so these lines set
  // the red, green and blue gains of photo 0.
  d.gainSolver.gains[0][0] = 2.5f;
  d.gainSolver.gains[1][0] = 0.5f;
  d.gainSolver.gains[2][0] = 1.0f;
  // The director was built with false, so the stage is started here, after the gains are in place.
  // The qualified name calls PanoDirector's own function, bypassing any override in StageDirector.
  Quiet([&] { d.PanoDirector<vigra::UInt16>::FindGraphCutSeams(); });
  EXPECT_EQ(d.zoomedImages[0](hx, hy), before(hx, hy)) << "no gain without full coverage";
  const auto& was = before(fx, fy);
  const auto& now = d.zoomedImages[0](fx, fy);
  // Results are rounded by adding 0.5 and cutting off, then limited to the sample range: 30000 *
  // 2.5 gives 75000 and ends at 65535, while 1001 * 0.5 gives 500.5 and ends at 501.
  EXPECT_EQ(now[0], std::min(65535, int(was[0] * 2.5f + 0.5f)));
  EXPECT_EQ(now[1], int(was[1] * 0.5f + 0.5f));
  EXPECT_EQ(now[2], was[2]);
  EXPECT_EQ(d.zoomedImages[0](5, 5), before(5, 5)) << "outside the photo";
}

TEST(GraphCutStageSkips, OnePhotoOrGivenMasksChangeNothing) {
  MemoryFigures memory(8 * kGiB);
  {
    StageJob<vigra::UInt8> job;
    job.AddPhoto(0, 0);
    job.output.seamMode = 2;
    StageDirector<vigra::UInt8> d(job);
    std::string out;
    ASSERT_TRUE(InitializeQuietly(d, &out));
    EXPECT_EQ(out.find("H-Version GC"), std::string::npos);
  }
  {
    StageJob<vigra::UInt8> job;
    Ring(job, 3, 0, 0, 130);
    // Each given mask holds its own value, 1, 2 or 3, none of which is the full value 255. A stage
    // that rewrote even one pixel would lower the count below 800 * 400.
    for (int k = 0; k < 3; ++k) job.masks.emplace_back(800, 400, vigra::UInt8(k + 1));
    job.params[0].expos_correct = true;  // the working stages still run, for the colours
    job.output.seamMode = 1;
    StageDirector<vigra::UInt8> d(job);
    std::string out;
    ASSERT_TRUE(InitializeQuietly(d, &out));
    EXPECT_FALSE(d.computeSeamMasks);
    EXPECT_EQ(out.find("C-Version GC"), std::string::npos);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(VQ::Test::RenderCpu::CountValue(d.zoomedSeamMasks[k], vigra::UInt8(k + 1)),
                800L * 400);
  }
}

}  // namespace
