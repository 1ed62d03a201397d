#include "platform/recycled_blocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include <vigra/basicimage.hxx>

namespace {

using VQ::Platform::GiveRecycledBlock;
using VQ::Platform::RecycleScope;
using VQ::Platform::TakeRecycledBlock;
using VQ::Platform::WaitingRecycledBlocks;
using VQ::Platform::WaitingRecycledBytes;

constexpr std::size_t kMiB = std::size_t(1) << 20;

// Inside a scope a freed large block serves the next request it holds without wasting half of
// it; a request it would hold only with more waste, a larger one and a small block get new
// memory. Outside a scope and once it closes nothing waits.
TEST(RecycledBlocks, AFreedBlockServesTheNextRequestItFits) {
  {
    void* outside = TakeRecycledBlock(2 * kMiB);
    GiveRecycledBlock(outside, 2 * kMiB);
    EXPECT_EQ(WaitingRecycledBlocks(), 0u) << "no scope is open";
  }
  {
    RecycleScope scope(64 * kMiB);
    void* a = TakeRecycledBlock(2 * kMiB);
    GiveRecycledBlock(a, 2 * kMiB);
    EXPECT_EQ(WaitingRecycledBlocks(), 1u);
    EXPECT_EQ(WaitingRecycledBytes(), 2 * kMiB);

    void* tooSmallForIt = TakeRecycledBlock(kMiB + kMiB / 4);  // would waste more than half
    EXPECT_NE(tooSmallForIt, a);
    void* larger = TakeRecycledBlock(3 * kMiB);
    EXPECT_NE(larger, a);
    void* fits = TakeRecycledBlock(3 * kMiB / 2);
    EXPECT_EQ(fits, a) << "the waiting block, its pages kept";
    EXPECT_EQ(WaitingRecycledBlocks(), 0u);

    // Freed under the smaller size it served, it still waits with its whole capacity.
    GiveRecycledBlock(fits, 3 * kMiB / 2);
    EXPECT_EQ(WaitingRecycledBytes(), 2 * kMiB);
    EXPECT_EQ(TakeRecycledBlock(2 * kMiB), a);

    void* small = TakeRecycledBlock(64 * 1024);
    GiveRecycledBlock(small, 64 * 1024);
    EXPECT_EQ(WaitingRecycledBlocks(), 0u) << "small blocks go back to the heap";

    GiveRecycledBlock(a, 2 * kMiB);
    GiveRecycledBlock(tooSmallForIt, kMiB + kMiB / 4);
    GiveRecycledBlock(larger, 3 * kMiB);
    EXPECT_EQ(WaitingRecycledBlocks(), 3u);
  }
  EXPECT_EQ(WaitingRecycledBlocks(), 0u) << "the scope's blocks go when it closes";
  EXPECT_EQ(WaitingRecycledBytes(), 0u);
}

// The scope keeps at most its bytes: the blocks that waited longest make room for the newest;
// a block larger than the whole scope does not wait. A second scope open at once keeps
// nothing of its own, and a block taken in a scope and freed after it goes back at once.
TEST(RecycledBlocks, TheScopeKeepsItsBytesTheNewestFirst) {
  void* late = nullptr;
  {
    RecycleScope scope(5 * kMiB);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(TakeRecycledBlock(2 * kMiB));
    for (void* b : blocks) GiveRecycledBlock(b, 2 * kMiB);
    EXPECT_EQ(WaitingRecycledBlocks(), 2u);
    EXPECT_EQ(WaitingRecycledBytes(), 4 * kMiB);
    EXPECT_EQ(TakeRecycledBlock(2 * kMiB), blocks[1]) << "the first freed went first";
    EXPECT_EQ(TakeRecycledBlock(2 * kMiB), blocks[2]);
    GiveRecycledBlock(blocks[1], 2 * kMiB);
    GiveRecycledBlock(blocks[2], 2 * kMiB);

    void* huge = TakeRecycledBlock(6 * kMiB);
    GiveRecycledBlock(huge, 6 * kMiB);
    EXPECT_EQ(WaitingRecycledBytes(), 4 * kMiB) << "larger than the scope";
    {
      RecycleScope second(64 * kMiB);
      void* b = TakeRecycledBlock(4 * kMiB);
      GiveRecycledBlock(b, 4 * kMiB);
      // Within the first scope's 5 MiB the new block pushes both older ones out.
      EXPECT_EQ(WaitingRecycledBytes(), 4 * kMiB) << "the first scope's limit holds";
      EXPECT_EQ(WaitingRecycledBlocks(), 1u);
    }
    EXPECT_EQ(WaitingRecycledBlocks(), 1u) << "the second scope closed nothing";
    late = TakeRecycledBlock(8 * kMiB);
  }
  GiveRecycledBlock(late, 8 * kMiB);
  EXPECT_EQ(WaitingRecycledBlocks(), 0u);
}

// VIGRA images on the allocator: inside a scope the image made after one is dropped takes its
// memory, with the pixels it writes; the rows are its own.
TEST(RecycledBlocks, AnImageTakesTheMemoryOfTheOneDroppedBefore) {
  using Image = vigra::BasicImage<unsigned char, VQ::Platform::RecycledAllocator<unsigned char>>;
  RecycleScope scope(16 * kMiB);
  const unsigned char* before = nullptr;
  {
    Image first(2048, 1024, static_cast<unsigned char>(7));
    before = first.data();
  }
  Image next(1900, 1000, static_cast<unsigned char>(9));
  EXPECT_EQ(next.data(), before);
  long wrong = 0;
  for (int y = 0; y < next.height(); ++y)
    for (int x = 0; x < next.width(); ++x) wrong += next(x, y) != 9;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(next[1] - next[0], 1900);
}

}  // namespace
