#pragma once
// The process-wide cache of source photos, keyed by path. For each registered photo it keeps
// what registration read from the file (size, bit depth, Exif entries), an 8-bit RGB working
// picture loaded on demand, a thumbnail fitted into 150 x 150, and optionally a mask file with
// an edited copy of the photo and its alpha. Working pictures count against a budget of
// 157,286,400 bytes; past it the least recently used ones are written once to a raw swap file
// and dropped, and are read back from it, whole or row by row.
//
// Files: swap and mask files live in the swap folder (the program's private temporary folder
// until start-up sets one), created exclusively with mode 0600 and named after the photo's
// path plus a number of their own, so two photos never share a file. Swap file: Height rows of
// Width RGB pixels. Mask file: that colour plane, then one mask byte per pixel in the same
// order (Width x Height x 4 bytes, created zero-filled). Every transfer moves all its bytes or
// raises.
//
// Paths are equal when they have the same length and are equal ignoring letter case.
//
// Threads: the pool takes no lock of its own. Callers hold the image mutex (image_mutex.h)
// around every call, as the source-image records do; pictures handed out stay valid after the
// mutex is released.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/image.h>

#include "datamodel/exif_list.h"
#include "datamodel/records.h"

class ImagePoolItem {
 public:
  // Registers the photo: reads its header (size, bit depth) and Exif entries, no pixels.
  // Throws std::runtime_error "bit error" for samples other than unsigned 8, 16 or 32 bits,
  // the image library's text when the header cannot be read, else "image key unknow error".
  ImagePoolItem(const std::string& path, const std::string& swap_folder);
  // Deletes the item's swap and mask files.
  ~ImagePoolItem();
  ImagePoolItem(const ImagePoolItem&) = delete;
  ImagePoolItem& operator=(const ImagePoolItem&) = delete;

  // The working picture (reloaded when not in memory); stamps the last use.
  wxImage GetImage();
  // Reloads the working picture: from the swap file once written, else from the photo file.
  // A photo that cannot be read leaves it empty (logged).
  void Reload();
  // The working picture in memory now (read as Reload reads it); stamps the last use. A photo
  // that cannot be read throws, the error naming the file, and leaves the picture empty.
  void ReadPixels();
  // Drops the working picture, writing the swap file first when none exists yet.
  void Flush();
  // A copy of the stored rectangle `r`; from the swap file row by row when swapped out, without
  // loading the photo. Stamps the last use. Empty for a rectangle outside the photo.
  wxImage GetSubImage(const ImageRect& r);
  // The thumbnail fitted into 150 x 150 (made on first use); with both requested values
  // positive, that thumbnail scaled to exactly the requested size.
  wxImage GetThumbnail(int width, int height);

  bool HasMask() const { return !mask_file_.empty(); }
  // The whole mask file as a picture with alpha; empty without mask file.
  wxImage GetImageWithMask();
  // Rectangle `r` of the mask file with alpha; empty without mask file.
  wxImage GetSubImageWithMask(const ImageRect& r);
  // Writes `picture` and its alpha (255 where it has none) at (x, y) into the mask file,
  // creating the file zero-filled on first use.
  void WriteSubImageWithMask(const wxImage& picture, int x, int y);
  // Deletes the mask file.
  void RemoveMask();

  // Bytes of the working picture in memory (3 per pixel), 0 when not loaded.
  std::int64_t GetMemorySize() const;

  const std::string& GetPath() const { return path_; }
  const std::string& GetSwapFolder() const { return swap_folder_; }
  const std::string& GetSwapFile() const { return swap_file_; }
  const std::string& GetMaskFile() const { return mask_file_; }
  std::int64_t GetLastUse() const { return last_use_; }
  std::uint64_t GetUseOrder() const { return use_order_; }
  const ExifList& GetExif() const { return exif_; }
  std::int32_t GetWidth() const { return width_; }
  std::int32_t GetHeight() const { return height_; }
  std::int32_t GetBitDepth() const { return bit_depth_; }
  bool InMemory() const { return work_image_.IsOk(); }

  // The path-derived stem of the item's file names ("/home/u/a.jpg" gives "_home_ua_jpg").
  static std::string FileStem(const std::string& path);

 private:
  void Touch();
  // Reload's two sources; both throw.
  void LoadFromSwapFile();
  void LoadFromPhoto();
  std::string MakeSwapFileName();
  std::string MakeMaskFileName();
  bool Inside(const ImageRect& r) const;

  std::string path_;
  std::string swap_folder_;
  std::string swap_file_;
  std::string mask_file_;
  std::int64_t last_use_ = 0;  // seconds since 1970
  std::uint64_t use_order_ = 0;  // breaks ties between uses within one second
  ExifList exif_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  wxImage work_image_;
  wxImage thumbnail_;
  std::int32_t bit_depth_ = 0;
  std::uint64_t number_;  // tells this item's files from those of other items
};

class ImagePool {
 public:
  static constexpr std::int64_t kDefaultBudget = 157286400;

  ImagePool();
  ~ImagePool();
  ImagePool(const ImagePool&) = delete;
  ImagePool& operator=(const ImagePool&) = delete;

  // The process-wide pool, made on first call.
  static ImagePool* Instance();
  // Deletes the process-wide pool (its items first); the next Instance makes a new one.
  static void DestroyInstance();

  // Sets the folder of later items' swap and mask files; returns the previous value. Empty:
  // the program's private temporary folder.
  std::string SetSwapFolder(const std::string& folder);
  const std::string& GetSwapFolder() const { return swap_folder_; }
  // Bytes of working pictures allowed in memory.
  void SetBudget(std::int64_t bytes) { budget_ = bytes; }
  std::int64_t GetBudget() const { return budget_; }

  // Index of the item, -1 when the path is unknown.
  std::int32_t FindImage(const std::string& path);
  bool Contains(const std::string& path) { return FindImage(path) >= 0; }
  // Registers the photo unless known, then enforces the budget. Any failure raises
  // "ImagePool LoadImage error: <file>: <reason>" (LoadImageErrorText).
  void LoadImage(const std::string& path);
  static std::string LoadImageErrorText(const std::string& path, const std::string& reason);
  // LoadImage in two steps, so that the file is read without the image mutex: the item of the
  // photo made apart from any pool (its header and Exif data read; no lock needed), then
  // registered unless its path is known by then, and the budget enforced. They raise what
  // LoadImage raises.
  static std::unique_ptr<ImagePoolItem> PrepareImage(const std::string& path,
                                                     const std::string& swap_folder);
  void AdoptImage(std::unique_ptr<ImagePoolItem> item);
  // The working picture (loaded when needed), then the budget enforced; empty when unknown.
  wxImage GetImage(const std::string& path);
  // What GetImage does, without handing out the picture: the import reads the pixels now.
  // Throws, the error naming the file, when they cannot be read (the item stays registered).
  void ReadPixels(const std::string& path);
  wxImage GetSubImage(const std::string& path, const ImageRect& r);
  wxImage GetThumbnail(const std::string& path, int width, int height);
  // -1 when unknown.
  std::int32_t GetWidth(const std::string& path);
  std::int32_t GetHeight(const std::string& path);
  std::int32_t GetBitDepth(const std::string& path);
  // Empty when unknown.
  ExifList GetExif(const std::string& path);
  bool HasMask(const std::string& path);
  wxImage GetImageWithMask(const std::string& path);
  wxImage GetSubImageWithMask(const std::string& path, const ImageRect& r);
  void SetMaskRect(const std::string& path, const wxImage& picture, int x, int y);
  void RemoveMask(const std::string& path);
  // Deletes the item with its files.
  void RemoveImage(const std::string& path);
  // Deletes every item with its files; takes the image mutex itself.
  void Clear();
  // Sorts the items oldest use first and flushes from the oldest until the working pictures
  // fit the budget; raises "ImagePool sort and flush error!" when even flushing all does not.
  void SortAndFlush();
  // True when a was used before b.
  static bool CompareLastUse(const ImagePoolItem* a, const ImagePoolItem* b);

  std::size_t GetCount() const { return items_.size(); }
  // The item at `index` in the order of the last sort.
  const ImagePoolItem* GetItem(std::size_t index) const { return items_.at(index).get(); }
  ImagePoolItem* FindItem(const std::string& path);
  // Bytes of all working pictures in memory.
  std::int64_t GetMemorySize() const;

 private:
  void WarnCollision(const ImagePoolItem& item, const std::string& asked);

  std::vector<std::unique_ptr<ImagePoolItem>> items_;
  std::string swap_folder_;
  std::int64_t budget_ = kDefaultBudget;
  std::set<std::string> warned_;
};
