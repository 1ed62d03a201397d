#pragma once
// The multi-resolution tile pyramid of a cube strip (six F x F faces side by side, held in a
// cached image): for every face and level l = 1 ... GetLevelCount(F) a square grid of
// TilesPerSide(l) x TilesPerSide(l) tiles of 512 x 512 pixels, written as JPEG files
// "<folder>/<l - 1>_<face>_<row>_<column>.jpg", and one "preview.jpg" of 1536 x 256 pixels
// with each face's level-1 tile reduced to 256 x 256 at x = 256 face.
//
// A face is tiled in one of two ways with the same files as result. Whole: the face is copied
// into memory, the deepest level of the chain 1, 2, 4, 6, 7, 8 ... and levels 3 and 5 are
// resampled from it, every other level of the chain merged from its four children below. With
// more than one thread the subtrees below a split level and the level-3 and -5 tiles are tiles
// of their own for the threads, and the levels above the split are merged level by level; the
// split is the shallowest level whose subtrees give each thread two shares of the face, held at
// most 8 x 8 in memory. Block-wise (faces over 12800 px, and every face after a failed whole run): the face stays
// in the cached strip, the deepest level is resampled block by block into a ring of two
// in-memory blocks, and levels 3 and 5 come from one resize of the face to 2560 or 1536 px.
//
// 16-bit tiles reach the JPEG encoder as v x 255 / 65535 (the rule of ConvertCFImage16To8),
// never through the encoder's own stretch of each tile's range.
//
// Usage: construct on the stack, Run once, drop. Threads: Run on one thread; the cached strip
// is read by one thread at a time (the block ring loads under its lock), the OpenMP workers
// fill in-memory tiles and write their own files.
#include <atomic>
#include <string>
#include <vector>
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "scubicsphere/progress_listener.h"

// Levels of the pyramid of a face of F pixels: 1 up to 575, 2 up to 1150, 3 up to 1700, 4 up
// to 2250, 5 up to 3000, then int(ln(F / 512) / ln 2 + 3.5).
int GetLevelCount(int faceSize);
// Tiles per side of a level: 0 below 1, the level itself up to 5, then 2^(level - 3).
int TilesPerSide(int level);

namespace VQ::SCubicSphere {

// The deepest level of the chain of a pyramid of `levels` levels (3 and 5 are never in it).
int DeepestChainLevel(int levels);
// The level whose tiles are merged into a tile of `level`.
int ChildLevel(int level);
// Pixels per block side of the block-wise mode for a deepest level of n tiles per side: n x 512
// halved once, then while above 6400.
int MultiResBlockSize(int tilesPerSide);
// "<folder>/<level - 1>_<face>_<row>_<column>.jpg" and "<folder>/preview.jpg".
std::string TilePath(const std::string& folder, int level, int face, int row, int col);
std::string PreviewPath(const std::string& folder);
// Makes sure the folder exists (creating one level, mode 0755 less the umask); false, with
// the reason printed, when the text is empty or the folder cannot be made.
bool PrepareTileFolder(const std::string& folder);

// A rectangle of a cached image: one face of the strip.
template <class Pixel>
struct CachedFaceRange {
  const vigra::CachedFileImage<Pixel>* image = nullptr;
  vigra::Rect2D rect;
};

template <class Pixel>
class BlockRing;

}  // namespace VQ::SCubicSphere

template <class Pixel>
class Cubic2MultiResTiled {
 public:
  typedef vigra::CachedFileImage<Pixel> Image;
  typedef vigra::BasicImage<Pixel> Tile;
  typedef VQ::SCubicSphere::CachedFaceRange<Pixel> FaceRange;
  struct Sizes {
    int W, H, F;
  };

  // A 6:1 strip gives six faces, a square image one; any other shape throws
  // std::invalid_argument. The strip and the listener are borrowed.
  Cubic2MultiResTiled(const Image& strip, const std::string& folder,
                      const std::string& compression,
                      zedadudazev::handler::IProgressListener* progress);
  ~Cubic2MultiResTiled();
  Cubic2MultiResTiled(const Cubic2MultiResTiled&) = delete;
  Cubic2MultiResTiled& operator=(const Cubic2MultiResTiled&) = delete;

  // The whole folder; false when the folder, the strip, a mode, a tile or the preview failed
  // (every tile that could be written is written).
  bool Run();

  // One face held in memory: its tiles, and its slot of the preview (made 1536 x 256).
  bool TileFaceEntire(const Tile& face, int faceIndex, const Sizes& sizes,
                      const std::string& folder, const std::string& compression, Tile& preview);
  // The same with the threads side by side: every subtree below a split level and every
  // level-3 and level-5 tile is a task of its own, then each level above the split is merged
  // from the one below; the same files as the walk from the top. The level-1 tile comes back
  // in `levelOne`.
  void TileFaceSideBySide(const Tile& face, int faceIndex, int F, int L,
                          const std::string& folder, const std::string& compression,
                          Tile& levelOne);
  // One face left in the cached strip.
  bool TileFaceBlockWise(const FaceRange& face, int faceIndex, const Sizes& sizes,
                         const std::string& folder, const std::string& compression,
                         Tile& preview);

  // Tile (row, col) of `level` into `tile`, written, after its children when it has any.
  void tileLevel(Tile& tile, int row, int col, int level, const std::string& folder,
                 const std::string& compression, int maxLevel, const Tile& face, int F,
                 int faceIndex);
  // The same over the block ring of the face being tiled block-wise; the write's result.
  bool tileLevelBlock(Tile& tile, int row, int col, int level, const std::string& folder,
                      const std::string& compression, int maxLevel, int F, int faceIndex);
  // The 512 x 512 tile by bicubic samples of the face, corner-aligned.
  static void ResampleTile(const Tile& face, int row, int col, int level, Tile& tile, int F);
  // The four children reduced into the parent's quadrants (smoothed for the level-1 parent).
  static void MergeChildTiles(Tile& parent, const Tile& topLeft, const Tile& topRight,
                              const Tile& bottomLeft, const Tile& bottomRight, int parentLevel);
  // False, with the path printed, when the file cannot be written.
  bool WriteTile(const Tile& tile, const std::string& folder, int level, int faceIndex, int row,
                 int col, const std::string& compression);
  bool WritePreview(const Tile& preview, const std::string& folder,
                    const std::string& compression);

  const std::vector<FaceRange>& faceRanges() const { return faceRanges_; }

 private:
  bool RunEntire();
  bool RunBlockWise();
  void ReportFace(int faceIndex);
  void FillPreviewSlot(const Tile& levelOne, int faceIndex, Tile& preview);
  // Levels 3 and 5 of the block-wise mode.
  void WriteResizedLevels(const FaceRange& face, int levels, int faceIndex,
                          const std::string& folder, const std::string& compression);
  Tile& Scratch();

  std::vector<FaceRange> faceRanges_;
  int W_, H_, F_;
  std::string folder_;
  std::string compression_;
  zedadudazev::handler::IProgressListener* progress_;
  std::vector<Tile> scratch_;  // one per OpenMP thread number of the level-3 and -5 loops
  VQ::SCubicSphere::BlockRing<Pixel>* ring_ = nullptr;  // while a face is tiled block-wise
  std::atomic<bool> writeFailed_{false};
};

extern template class Cubic2MultiResTiled<vigra::RGBValue<unsigned char>>;
extern template class Cubic2MultiResTiled<vigra::RGBValue<unsigned short>>;
