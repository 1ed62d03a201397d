#pragma once
// The per-level state of one exemplar-inpainting run: the fill status and confidence of every
// pixel, the pixels around which a whole known patch lay at the start, the bounding box of the
// hole and the fill front. The same for every pixel type.
//
// Status values: 0 known (from the start or filled), 255 hole, 254 hole pixel on the fill front;
// 128 or more means "not filled yet". The front list only grows: nodes are appended at the tail,
// never removed or reordered, and a node whose pixel became known stays with priority -1.0. A
// per-pixel index makes the look-up of a position O(1) without changing that order.
//
// Threads: a level belongs to one run on one thread; the pieces may read it from their
// parallel loops, and write it only where they say so.
#include <cstdint>
#include <vector>

// W x H values, row by row.
template <class T>
class InpaintGrid {
 public:
  InpaintGrid() = default;
  InpaintGrid(int width, int height, T fill = T())
      : width_(width), height_(height), values_(std::size_t(width) * height, fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  T operator()(int x, int y) const { return values_[std::size_t(y) * width_ + x]; }
  T& operator()(int x, int y) { return values_[std::size_t(y) * width_ + x]; }
  const T* Row(int y) const { return values_.data() + std::size_t(y) * width_; }
  T* Row(int y) { return values_.data() + std::size_t(y) * width_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<T> values_;
};

// 1 for a known or filled pixel, 0 for an unfilled hole pixel.
struct ConfidenceGrid : InpaintGrid<std::int32_t> {
  using InpaintGrid::InpaintGrid;
};

// 1 where the patch centred on the pixel lay inside the image and was wholly known when the
// level was built; never updated afterwards, so filled blocks never serve as sources.
struct SourceCandidateGrid : InpaintGrid<std::uint8_t> {
  using InpaintGrid::InpaintGrid;
};

// 1 where no photo covers the pixel (the black of a panorama's uncovered nadir), 0 elsewhere;
// such pixels are never copied from.
struct UncoveredGrid : InpaintGrid<std::uint8_t> {
  using InpaintGrid::InpaintGrid;
};

// The fill status. Writes go through Set (or Recount after a bulk write), so that the numbers
// of hole and unfilled pixels are always at hand.
class FillStatusGrid {
 public:
  static constexpr std::uint8_t kKnown = 0;
  static constexpr std::uint8_t kFront = 254;
  static constexpr std::uint8_t kHole = 255;

  FillStatusGrid() = default;
  FillStatusGrid(int width, int height) : grid_(width, height, kKnown) {}

  int width() const { return grid_.width(); }
  int height() const { return grid_.height(); }
  std::uint8_t operator()(int x, int y) const { return grid_(x, y); }
  bool Unfilled(int x, int y) const { return grid_(x, y) >= 128; }
  const std::uint8_t* Row(int y) const { return grid_.Row(y); }

  void Set(int x, int y, std::uint8_t v) {
    std::uint8_t& cell = grid_(x, y);
    holes_ += (v == kHole) - (cell == kHole);
    unfilled_ += (v >= 128) - (cell >= 128);
    cell = v;
  }
  // Rows for a bulk write; Recount afterwards.
  std::uint8_t* MutableRow(int y) { return grid_.Row(y); }
  void Recount();

  // Pixels with status 255, and with 254 or 255.
  std::int64_t HoleCount() const { return holes_; }
  std::int64_t UnfilledCount() const { return unfilled_; }

 private:
  InpaintGrid<std::uint8_t> grid_;
  std::int64_t holes_ = 0;
  std::int64_t unfilled_ = 0;
};

// Inclusive bounds; {W, H, 0, 0} until the level is built, never shrunk afterwards.
struct HoleBox {
  HoleBox() = default;
  HoleBox(int width, int height) : minX(width), minY(height), maxX(0), maxY(0) {}
  HoleBox(int minX, int minY, int maxX, int maxY) : minX(minX), minY(minY), maxX(maxX), maxY(maxY) {}
  int minX = 0;
  int minY = 0;
  int maxX = 0;
  int maxY = 0;
};

struct FrontPixel {
  int x;
  int y;
  double priority;
};

// The fill front in list order (the order of appending). Index 0 is the first node after the
// list's head.
class FillFrontList {
 public:
  static constexpr std::int32_t kNone = -1;

  FillFrontList() = default;
  FillFrontList(int width, int height) : width_(width), nodeAt_(std::size_t(width) * height, kNone) {}

  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  const FrontPixel& operator[](std::size_t i) const { return nodes_[i]; }
  FrontPixel& operator[](std::size_t i) { return nodes_[i]; }
  std::vector<FrontPixel>::const_iterator begin() const { return nodes_.begin(); }
  std::vector<FrontPixel>::const_iterator end() const { return nodes_.end(); }

  // The node of position (x, y), or kNone.
  std::int32_t NodeAt(int x, int y) const { return nodeAt_[std::size_t(y) * width_ + x]; }
  // Appends {x, y, 0.0} at the tail unless the position is in the list already; true when it
  // appended.
  bool AppendIfAbsent(int x, int y);

  // The first node with the strictly greatest priority above 0.0, or kNone (NaN never wins).
  std::int64_t SelectBest() const;

 private:
  int width_ = 0;
  std::vector<FrontPixel> nodes_;
  std::vector<std::int32_t> nodeAt_;
};

// Every grid of one resolution level, sized W x H and filled with 0; an empty front list and
// the box {W, H, 0, 0}.
struct InpaintLevel {
  InpaintLevel(int width, int height)
      : width(width), height(height), status(width, height), confidence(width, height, 0),
        candidates(width, height, 0), front(width, height), box(width, height) {}

  int width;
  int height;
  FillStatusGrid status;
  ConfidenceGrid confidence;
  SourceCandidateGrid candidates;
  FillFrontList front;
  HoleBox box;
  std::int64_t holeCount = 0;  // hole pixels when the level was built
};

// True when a pixel inside the box (inclusive) has status 254 or 255.
bool HasUnfilledPixels(const HoleBox& box, const FillStatusGrid& status);
