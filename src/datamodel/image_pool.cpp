/*
 * Keeps photos by path and limits the memory their pixels take. Loading a photo reads only its
 * header and Exif data; the pixels come with the first call that needs them. Pool calls that may
 * bring pixels in end with SortAndFlush, which orders the items by last use and moves the oldest
 * pictures to swap files until the sum fits the budget. Pixels then come back from the swap file,
 * not from the photo. Masks live in files of their own and do not count towards the budget. The
 * pool methods take no lock themselves, except Clear.
 */
#include "datamodel/image_pool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <wx/log.h>
#include <wx/translation.h>

#include "datamodel/image_mutex.h"
#include "datamodel/photo_file.h"
#include "platform/swapfile.h"
#include "platform/tempdir.h"

namespace {

constexpr int kThumbnailSide = 150;
constexpr int kMaskChunkRows = 512;
// Long paths would give names the file system refuses; the item number keeps cut names apart.
constexpr std::size_t kMaxStem = 200;

std::atomic<std::uint64_t> g_item_numbers{0};
// Orders uses that fall into the same second, which the time stamp in Touch cannot tell apart.
std::atomic<std::uint64_t> g_use_counter{0};

// Guards only the g_instance pointer, not the contents of the pool.
std::mutex g_instance_mutex;
ImagePool* g_instance = nullptr;

std::string SystemError() { return std::strerror(errno); }

// Builds its text from errno, so nothing that could change errno may run between the failed call
// and this one.
[[noreturn]] void FileError(const char* what, const std::string& name) {
  throw std::runtime_error(std::string("ImagePool ") + what + " " + name + ": " + SystemError());
}

// Cuts a UTF-8 text to at most `n` bytes without splitting a character.
std::string CutUtf8(const std::string& s, std::size_t n) {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  // s[n] is the first byte left out; while it is a continuation byte the cut moves back. For "aé"
  // (3 bytes) and n = 2, s[2] is the second byte of "é", so n becomes 1 and "a" is returned.
  return s.substr(0, n);
}

void RemoveFile(const std::string& name) {
  // An empty name stands for a file that was never made, and a file already gone counts as
  // deleted. Other failures are only logged, as the item's destructor calls this.
  if (!name.empty() && ::unlink(name.c_str()) != 0 && errno != ENOENT)
    wxLogError("cannot delete %s: %s", wxString::FromUTF8(name.c_str()),
               wxString::FromUTF8(SystemError().c_str()));
}

VQ::Platform::SwapFile OpenFile(const std::string& name) {
  VQ::Platform::SwapFile f;
  if (!f.OpenExisting(name)) FileError("cannot open", name);
  return f;
}

std::uint64_t Bytes(std::int64_t a, std::int64_t b, std::int64_t c) {
  // The parameters are 64 bits wide, so int sizes are widened before they are multiplied: 40000 x
  // 30000 x 3 is 3,600,000,000, too much for a 32-bit int.
  return static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b) *
         static_cast<std::uint64_t>(c);
}

}  // namespace

// ---- ImagePoolItem ----

std::string ImagePoolItem::FileStem(const std::string& path) {
  // Flattens the path into one file name: "/home/a/pic.jpg" gives folder "_home_a", name "pic" and
  // extension "jpg", joined to "_home_apic_jpg". Different paths can give the same stem, so
  // callers append a number.
  const std::size_t sep = path.find_last_of('/');
  std::string folder, file;
  if (sep == std::string::npos) {
    file = path;
  } else {
    folder = sep == 0 ? std::string("/") : path.substr(0, sep);
    file = path.substr(sep + 1);
  }
  std::replace(folder.begin(), folder.end(), '\\', '_');
  std::replace(folder.begin(), folder.end(), '/', '_');
  const std::size_t dot = file.find_last_of('.');
  std::string name = file, ext;
  // A dot in first place does not start an extension: ".hidden" stays whole and gives ".hidden_".
  if (dot != std::string::npos && dot > 0) {
    name = file.substr(0, dot);
    ext = file.substr(dot + 1);
  }
  // No volume on this platform.
  return CutUtf8(folder + name + "_" + ext, kMaxStem);
}

ImagePoolItem::ImagePoolItem(const std::string& path, const std::string& swap_folder)
    : path_(path), swap_folder_(swap_folder), number_(++g_item_numbers) {
  if (swap_folder_.empty()) swap_folder_ = VQ::Platform::ProgramTempDir();
  try {
    const PhotoHeader header = ReadPhotoHeader(path);
    // The size is fixed from here on. Rectangle checks and the offsets in the swap and mask files
    // are computed from it, so LoadFromPhoto refuses a picture of another size.
    width_ = header.width;
    height_ = header.height;
    bit_depth_ = header.bitsPerSample;
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  } catch (...) {
    throw std::runtime_error(wxTRANSLATE("image key unknow error"));
  }
  exif_ = ReadPhotoExif(path);
}

ImagePoolItem::~ImagePoolItem() {
  // The item owns both files, so removing it from the pool also discards its mask.
  RemoveFile(swap_file_);
  RemoveFile(mask_file_);
}

void ImagePoolItem::Touch() {
  last_use_ = static_cast<std::int64_t>(std::time(nullptr));
  use_order_ = ++g_use_counter;
}

bool ImagePoolItem::Inside(const ImageRect& r) const {
  // The sums are taken in 64 bits, so a large x plus a width cannot overflow and pass as inside.
  // Empty rectangles are refused as well.
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 &&
         std::int64_t{r.x} + r.width <= width_ && std::int64_t{r.y} + r.height <= height_;
}

std::int64_t ImagePoolItem::GetMemorySize() const {
  // Counts the full picture at 3 bytes a pixel, 36,000,000 for 4000 x 3000, and 0 once it is
  // flushed. The cached thumbnail is not included.
  return work_image_.IsOk()
             ? std::int64_t{work_image_.GetWidth()} * work_image_.GetHeight() * 3
             : 0;
}

wxImage ImagePoolItem::GetImage() {
  if (!work_image_.IsOk()) Reload();
  Touch();
  // Shares its pixels with work_image_ through wxImage's reference count. It is not Ok when the
  // photo could not be loaded.
  return work_image_;
}

void ImagePoolItem::LoadFromSwapFile() {
  wxImage image(width_, height_, false);
  const VQ::Platform::SwapFile f = OpenFile(swap_file_);
  if (!f.ReadAt(0, image.GetData(), Bytes(width_, height_, 3)))
    FileError("cannot read the swap file", swap_file_);
  // Assigned only after the whole read, so a failed read leaves the item without a picture rather
  // than with a half-filled one.
  work_image_ = image;
}

void ImagePoolItem::LoadFromPhoto() {
  work_image_ = wxImage();
  // The import's errors name the file already.
  wxImage image = ReadPhotoRGB8(path_);
  if (image.GetWidth() != width_ || image.GetHeight() != height_)
    throw std::runtime_error(path_ + " is now " + std::to_string(image.GetWidth()) + "x" +
                             std::to_string(image.GetHeight()) + ", it was registered as " +
                             std::to_string(width_) + "x" + std::to_string(height_));
  work_image_ = image;
}

void ImagePoolItem::Reload() {
  // The two sources fail differently: a swap file error is thrown, a photo error is only logged
  // and leaves work_image_ empty. Callers therefore test IsOk afterwards.
  if (!swap_file_.empty()) {
    LoadFromSwapFile();
    return;
  }
  try {
    LoadFromPhoto();
  } catch (const std::exception& e) {
    wxLogError("cannot load %s: %s", wxString::FromUTF8(path_.c_str()),
               wxString::FromUTF8(e.what()));
  }
}

void ImagePoolItem::ReadPixels() {
  if (!work_image_.IsOk()) {
    if (swap_file_.empty()) {
      // Called directly and not through Reload, so that an unreadable photo reaches the caller as
      // an exception.
      LoadFromPhoto();
    } else {
      LoadFromSwapFile();
    }
  }
  Touch();
}

std::string ImagePoolItem::MakeSwapFileName() {
  VQ::Platform::SwapFile f;
  std::string name;
  std::uint64_t n = number_;
  // Creates the file as well as its name, and fills it with the picture in memory, so work_image_
  // must be Ok. Up to 21 numbers are tried while the name is taken; any other error ends the loop
  // at once.
  for (int attempt = 0;; ++attempt) {
    name = swap_folder_ + "/" + FileStem(path_) + "_" + std::to_string(n);
    if (f.CreateNamed(name)) break;
    // A leftover of another run: take a number no item of this process has.
    if (errno != EEXIST || attempt == 20) FileError("cannot create the swap file", name);
    n = ++g_item_numbers;
  }
  if (!f.WriteAt(0, work_image_.GetData(), Bytes(width_, height_, 3))) {
    // Close and unlink may change errno, but FileError must report the reason the write failed.
    const int error = errno;
    f.Close();
    ::unlink(name.c_str());
    errno = error;
    FileError("cannot write the swap file", name);
  }
  return name;
}

void ImagePoolItem::Flush() {
  if (!work_image_.IsOk()) return;
  // The file is written on the first flush only; the pixels do not change after loading, so later
  // flushes just drop them. If writing throws, the picture stays in memory and swap_file_ stays
  // empty.
  if (swap_file_.empty()) swap_file_ = MakeSwapFileName();
  work_image_ = wxImage();
}

wxImage ImagePoolItem::GetSubImage(const ImageRect& r) {
  Touch();
  if (!Inside(r)) return wxImage();
  // A flushed picture is not loaded whole for a part of it: only the wanted rows are read, and
  // memory use stays as it was.
  if (!work_image_.IsOk() && !swap_file_.empty()) {
    wxImage out(r.width, r.height, false);
    const VQ::Platform::SwapFile f = OpenFile(swap_file_);
    const std::size_t row = static_cast<std::size_t>(r.width) * 3;
    for (int i = 0; i < r.height; ++i) {
      // Byte position of the row's first pixel at 3 bytes a pixel. In a picture 4000 wide, x = 10
      // and y = 2 give (2 * 4000 + 10) * 3 = 24030.
      const std::uint64_t at = (static_cast<std::uint64_t>(r.y + i) * width_ + r.x) * 3;
      if (!f.ReadAt(at, out.GetData() + row * i, row))
        FileError("cannot read the swap file", swap_file_);
    }
    return out;
  }
  if (!work_image_.IsOk()) Reload();
  if (!work_image_.IsOk()) return wxImage();
  return work_image_.GetSubImage(wxRect(r.x, r.y, r.width, r.height));
}

wxImage ImagePoolItem::GetThumbnail(int width, int height) {
  // Once made, the thumbnail outlives a flush, and serving it neither loads pixels nor counts as a
  // use.
  if (!thumbnail_.IsOk()) {
    // The picture in memory holds the same pixels a reload would give.
    if (!work_image_.IsOk()) Reload();
    Touch();
    if (!work_image_.IsOk()) return wxImage();
    // The smaller ratio makes both sides fit: 6000 x 4000 gives 0.025 and so 150 x 100. Smaller
    // photos are enlarged. The lower limit of 1 matters for very narrow ones: 20000 x 50 would
    // round to a height of 0.
    const double s = std::min(double(kThumbnailSide) / width_, double(kThumbnailSide) / height_);
    const int tw = std::max(1, static_cast<int>(width_ * s + 0.5));
    const int th = std::max(1, static_cast<int>(height_ * s + 0.5));
    thumbnail_ = work_image_.Scale(tw, th, wxIMAGE_QUALITY_BILINEAR);
  }
  // Other sizes are scaled from the cached thumbnail, so a larger request brings no more detail. A
  // width or height of 0 or less asks for the cached size.
  if (width > 0 && height > 0 &&
      (width != thumbnail_.GetWidth() || height != thumbnail_.GetHeight()))
    return thumbnail_.Scale(width, height, wxIMAGE_QUALITY_NORMAL);
  return thumbnail_.Copy();
}

std::string ImagePoolItem::MakeMaskFileName() {
  VQ::Platform::SwapFile f;
  std::string name;
  std::uint64_t n = number_;
  for (int attempt = 0;; ++attempt) {
    name = swap_folder_ + "/" + FileStem(path_) + "_" + std::to_string(n) + "_mask";
    if (f.CreateNamed(name)) break;
    if (errno != EEXIST || attempt == 20) FileError("cannot create the mask file", name);
    n = ++g_item_numbers;
  }
  // A new mask is all zeros, 3 colour bytes and 1 alpha byte for each pixel. The buffer fits the
  // largest chunk and is reused: a height of 1200 is written as 512, 512 and 176 rows.
  const std::vector<char> zeros(Bytes(width_, std::min(height_, kMaskChunkRows), 4), 0);
  std::uint64_t at = 0;
  for (int y = 0; y < height_; y += kMaskChunkRows) {
    const std::uint64_t n_bytes = Bytes(width_, std::min(kMaskChunkRows, height_ - y), 4);
    if (!f.WriteAt(at, zeros.data(), n_bytes)) {
      const int error = errno;
      f.Close();
      ::unlink(name.c_str());
      errno = error;
      FileError("cannot write the mask file", name);
    }
    at += n_bytes;
  }
  return name;
}

wxImage ImagePoolItem::GetImageWithMask() {
  if (mask_file_.empty()) return wxImage();
  return GetSubImageWithMask(ImageRect{0, 0, width_, height_});
}

wxImage ImagePoolItem::GetSubImageWithMask(const ImageRect& r) {
  if (mask_file_.empty() || !Inside(r)) return wxImage();
  wxImage out(r.width, r.height, false);
  out.SetAlpha();
  const VQ::Platform::SwapFile f = OpenFile(mask_file_);
  // The file holds all colour bytes first and all alpha bytes after them, so the alpha plane
  // starts at width * height * 3.
  const std::uint64_t plane = Bytes(width_, height_, 3);
  if (r.x == 0 && r.width == width_) {
    // Whole rows: one read per plane.
    const std::uint64_t first = static_cast<std::uint64_t>(r.y) * width_;
    if (!f.ReadAt(first * 3, out.GetData(), Bytes(r.width, r.height, 3)) ||
        !f.ReadAt(plane + first, out.GetAlpha(), Bytes(r.width, r.height, 1)))
      FileError("cannot read the mask file", mask_file_);
    return out;
  }
  const std::size_t w = static_cast<std::size_t>(r.width);
  for (int i = 0; i < r.height; ++i) {
    // One pixel index serves both planes. In a 4000 x 3000 photo, pixel (10, 2) has p = 8010: its
    // colour is at byte 24030, its alpha at 36,000,000 + 8010.
    const std::uint64_t p = static_cast<std::uint64_t>(r.y + i) * width_ + r.x;
    if (!f.ReadAt(p * 3, out.GetData() + w * 3 * i, w * 3) ||
        !f.ReadAt(plane + p, out.GetAlpha() + w * i, w))
      FileError("cannot read the mask file", mask_file_);
  }
  return out;
}

void ImagePoolItem::WriteSubImageWithMask(const wxImage& picture, int x, int y) {
  if (!picture.IsOk()) return;
  const ImageRect r{x, y, picture.GetWidth(), picture.GetHeight()};
  if (!Inside(r)) {
    wxLogError("mask picture %dx%d at (%d, %d) lies outside %s", r.width, r.height, x, y,
               wxString::FromUTF8(path_.c_str()));
    return;
  }
  // The mask file is made by the first write, after the rectangle was checked, so a refused
  // picture leaves no file behind. Pixels not written yet stay 0.
  if (mask_file_.empty()) mask_file_ = MakeMaskFileName();
  VQ::Platform::SwapFile f = OpenFile(mask_file_);
  const std::uint64_t plane = Bytes(width_, height_, 3);
  const std::size_t w = static_cast<std::size_t>(r.width);
  const unsigned char* alpha = picture.HasAlpha() ? picture.GetAlpha() : nullptr;
  // A picture without alpha is stored as fully opaque, with this one row reused for each line.
  const std::vector<unsigned char> opaque(alpha ? 0 : w, 255);
  for (int i = 0; i < r.height; ++i) {
    const std::uint64_t p = static_cast<std::uint64_t>(y + i) * width_ + x;
    const unsigned char* a = alpha ? alpha + w * i : opaque.data();
    if (!f.WriteAt(p * 3, picture.GetData() + w * 3 * i, w * 3) || !f.WriteAt(plane + p, a, w))
      FileError("cannot write the mask file", mask_file_);
  }
}

void ImagePoolItem::RemoveMask() {
  if (mask_file_.empty()) return;
  RemoveFile(mask_file_);
  // Without a name the item counts as having no mask: the next write starts from a fresh zeroed
  // file, and the destructor has nothing left to delete.
  mask_file_.clear();
}

// ---- ImagePool ----

ImagePool::ImagePool() = default;

ImagePool::~ImagePool() { Clear(); }

ImagePool* ImagePool::Instance() {
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  if (!g_instance) g_instance = new ImagePool;
  return g_instance;
}

void ImagePool::DestroyInstance() {
  ImagePool* pool = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    pool = g_instance;
    g_instance = nullptr;
  }
  // Deleted outside the block, as the destructor waits for the image mutex in Clear and
  // g_instance_mutex should not be held meanwhile. A later Instance call builds a new pool.
  delete pool;
}

std::string ImagePool::SetSwapFolder(const std::string& folder) {
  std::string previous = swap_folder_;
  // Affects only photos loaded from now on; each item keeps the folder it was made with.
  swap_folder_ = folder;
  return previous;
}

bool ImagePool::CompareLastUse(const ImagePoolItem* a, const ImagePoolItem* b) {
  // The least recently used item comes first, which is the order SortAndFlush drops pictures in.
  if (a->GetLastUse() != b->GetLastUse()) return a->GetLastUse() < b->GetLastUse();
  return a->GetUseOrder() < b->GetUseOrder();
}

void ImagePool::WarnCollision(const ImagePoolItem& item, const std::string& asked) {
  if (item.GetPath() == asked) return;
  // Remembered before the files are compared, so each pair of names is examined once at most,
  // whatever the outcome.
  if (!warned_.insert(item.GetPath() + '\n' + asked).second) return;
  struct stat a {}, b {};
  if (::stat(item.GetPath().c_str(), &a) != 0 || ::stat(asked.c_str(), &b) != 0) return;
  // Same device and inode: both names lead to one file, so treating them as one photo is right.
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return;
  wxLogWarning("%s and %s are two files, but their names differ only in letter case, so they "
               "count as one photo",
               wxString::FromUTF8(item.GetPath().c_str()), wxString::FromUTF8(asked.c_str()));
}

std::int32_t ImagePool::FindImage(const std::string& path) {
  // The index holds only until the next SortAndFlush or RemoveImage, since both change the order
  // or the positions of the items.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (SameFileName(items_[i]->GetPath(), path)) {
      WarnCollision(*items_[i], path);
      return static_cast<std::int32_t>(i);
    }
  }
  return -1;
}

ImagePoolItem* ImagePool::FindItem(const std::string& path) {
  const std::int32_t i = FindImage(path);
  return i < 0 ? nullptr : items_[static_cast<std::size_t>(i)].get();
}

namespace {

// The exception being handled, logged and raised again in LoadImage's words.
[[noreturn]] void RethrowAsLoadError(const std::string& path) {
  try {
    // Raises the exception in progress again so that it can be sorted by type here. This works
    // only when called from inside a catch block.
    throw;
  } catch (const std::exception& e) {
    wxLogMessage("ImagePool: %s: %s", wxString::FromUTF8(path.c_str()),
                 wxString::FromUTF8(e.what()));
    throw std::runtime_error(ImagePool::LoadImageErrorText(path, e.what()));
  } catch (...) {
    throw std::runtime_error(ImagePool::LoadImageErrorText(path, "image key unknow error"));
  }
}

}  // namespace

void ImagePool::LoadImage(const std::string& path) {
  if (FindImage(path) >= 0) return;
  AdoptImage(PrepareImage(path, swap_folder_));
}

std::unique_ptr<ImagePoolItem> ImagePool::PrepareImage(const std::string& path,
                                                       const std::string& swap_folder) {
  try {
    // Touches nothing of the pool, which is why the swap folder is passed in. The item counts as
    // loaded only after AdoptImage.
    return std::make_unique<ImagePoolItem>(path, swap_folder);
  } catch (...) {
    RethrowAsLoadError(path);
  }
}

void ImagePool::AdoptImage(std::unique_ptr<ImagePoolItem> item) {
  // Copied first, because the item is moved away below and the catch block still needs the path.
  const std::string path = item->GetPath();
  // The photo may have been added since the item was prepared; the new item is then discarded and
  // the existing one kept.
  if (FindImage(path) >= 0) return;
  try {
    items_.push_back(std::move(item));
    SortAndFlush();
  } catch (...) {
    RethrowAsLoadError(path);
  }
}

std::string ImagePool::LoadImageErrorText(const std::string& path, const std::string& reason) {
  std::string text = "ImagePool LoadImage error: ";
  // The photo readers' texts start with the file already ("<file>: <reason>").
  if (reason.compare(0, path.size() + 2, path + ": ") == 0) return text + reason;
  return text + path + ": " + reason;
}

wxImage ImagePool::GetImage(const std::string& path) {
  ImagePoolItem* item = FindItem(path);
  if (!item) return wxImage();
  wxImage image = item->GetImage();
  // Sorting moves the owning pointers, not the items, so `item` stays valid. The flush may drop
  // this very picture, but `image` still holds a reference to its pixels.
  SortAndFlush();
  // The reference count of a picture is not thread-safe: a picture the pool keeps is handed
  // out as a copy, one it has just dropped as it is.
  return (image.IsOk() && item->InMemory()) ? image.Copy() : image;
}

void ImagePool::ReadPixels(const std::string& path) {
  ImagePoolItem* item = FindItem(path);
  if (!item) return;
  item->ReadPixels();
  // May flush the picture just read if it alone exceeds the budget; its pixels are then in the
  // swap file and no longer depend on the photo.
  SortAndFlush();
}

wxImage ImagePool::GetSubImage(const std::string& path, const ImageRect& r) {
  ImagePoolItem* item = FindItem(path);
  if (!item) return wxImage();
  wxImage image = item->GetSubImage(r);
  SortAndFlush();
  return image;
}

wxImage ImagePool::GetThumbnail(const std::string& path, int width, int height) {
  ImagePoolItem* item = FindItem(path);
  if (!item) return wxImage();
  wxImage image = item->GetThumbnail(width, height);
  SortAndFlush();
  return image;
}

std::int32_t ImagePool::GetWidth(const std::string& path) {
  const ImagePoolItem* item = FindItem(path);
  return item ? item->GetWidth() : -1;
}

std::int32_t ImagePool::GetHeight(const std::string& path) {
  const ImagePoolItem* item = FindItem(path);
  return item ? item->GetHeight() : -1;
}

std::int32_t ImagePool::GetBitDepth(const std::string& path) {
  const ImagePoolItem* item = FindItem(path);
  return item ? item->GetBitDepth() : -1;
}

ExifList ImagePool::GetExif(const std::string& path) {
  const ImagePoolItem* item = FindItem(path);
  return item ? item->GetExif() : ExifList();
}

bool ImagePool::HasMask(const std::string& path) {
  const ImagePoolItem* item = FindItem(path);
  return item && item->HasMask();
}

wxImage ImagePool::GetImageWithMask(const std::string& path) {
  ImagePoolItem* item = FindItem(path);
  // The mask calls leave out SortAndFlush, as they work on the mask file and add nothing to the
  // counted memory.
  return item ? item->GetImageWithMask() : wxImage();
}

wxImage ImagePool::GetSubImageWithMask(const std::string& path, const ImageRect& r) {
  ImagePoolItem* item = FindItem(path);
  return item ? item->GetSubImageWithMask(r) : wxImage();
}

void ImagePool::SetMaskRect(const std::string& path, const wxImage& picture, int x, int y) {
  if (ImagePoolItem* item = FindItem(path)) item->WriteSubImageWithMask(picture, x, y);
}

void ImagePool::RemoveMask(const std::string& path) {
  if (ImagePoolItem* item = FindItem(path)) item->RemoveMask();
}

void ImagePool::RemoveImage(const std::string& path) {
  const std::int32_t i = FindImage(path);
  if (i >= 0) items_.erase(items_.begin() + i);
}

void ImagePool::Clear() {
  // Locking does nothing until the mutex exists, so it is created first to make the lock below
  // take effect.
  EnsureImageMutex();
  ScopedImageLock lock;
  items_.clear();
}

std::int64_t ImagePool::GetMemorySize() const {
  std::int64_t sum = 0;
  for (const auto& item : items_) sum += item->GetMemorySize();
  return sum;
}

void ImagePool::SortAndFlush() {
  std::sort(items_.begin(), items_.end(),
            [](const std::unique_ptr<ImagePoolItem>& a, const std::unique_ptr<ImagePoolItem>& b) {
              return CompareLastUse(a.get(), b.get());
            });
  std::int64_t sum = GetMemorySize();
  // Within the budget only the order changes. With a budget of 100 MB and three pictures of 40 MB,
  // the sum of 120 exceeds it; flushing the oldest gives 80 and the loop stops.
  if (sum <= budget_) return;
  for (const auto& item : items_) {
    if (!item->InMemory()) continue;
    // Taken before Flush, after which the item reports 0.
    const std::int64_t size = item->GetMemorySize();
    item->Flush();
    sum -= size;
    if (sum <= budget_) return;
  }
  // With all pictures dropped the sum is 0, so this point is reached only with a budget below
  // zero. Errors from writing a swap file leave through Flush instead.
  throw std::runtime_error(wxTRANSLATE("ImagePool sort and flush error!"));
}
