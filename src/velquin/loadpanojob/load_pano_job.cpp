#include "velquin/loadpanojob/load_pano_job.h"

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <vigra/impex.hxx>
#include <wx/log.h>
#include <wx/translation.h>

#include <exiv2/image.hpp>

#include "velquin/loadpanojob/pano_type.h"
#include "cached_file_image/cachedfileimage.h"
#include "cached_file_image/cf_convert.h"
#include "datamodel/image_pool.h"
#include "platform/swapfile.h"
#include "scubicsphere/image_blocks.h"
#include "scubicsphere/raw_cache.h"
#include "velquin/loadpanojob/pano_rows.h"
#include "velquin/events/job_events.h"

namespace velquin {
namespace {

template <class T>
using RgbImage = vigra::CachedFileImage<vigra::RGBValue<T>>;

std::atomic<unsigned long> g_cache_numbers{0};

// The 8-bit preview image as it is exported.
void ToEightBits(const RgbImage<unsigned char>& preview, RgbImage<unsigned char>& out) {
  out = preview;
}
void ToEightBits(const RgbImage<unsigned short>& preview, RgbImage<unsigned char>& out) {
  ConvertCFImage16To8(preview, out);
}
void ToEightBits(const RgbImage<unsigned int>& preview, RgbImage<unsigned char>& out) {
  ConvertCFImage32To8(preview, out);
}

// The raw cache file written row by row into the file CreatePanoCacheFile made. It is not
// synced: the cache lives in the run's private folder and never outlives the run, and a failed
// import removes it.
class RawRows {
 public:
  RawRows(const wxString& path, std::size_t row_bytes)
      : fd_(::open(path.utf8_string().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC)),
        row_bytes_(row_bytes) {
    if (fd_ < 0) throw std::runtime_error(wxTRANSLATE("open file error"));
    // Some rows at a time: few calls, little memory.
    buffer_.reserve(std::max<std::size_t>(1, (8u << 20) / row_bytes) * row_bytes);
  }
  ~RawRows() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawRows(const RawRows&) = delete;
  RawRows& operator=(const RawRows&) = delete;

  void Put(const void* row) {
    if (buffer_.size() + row_bytes_ > buffer_.capacity()) Flush();
    const char* p = static_cast<const char*>(row);
    buffer_.insert(buffer_.end(), p, p + row_bytes_);
  }
  void Finish() {
    Flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw std::runtime_error(wxTRANSLATE("write file error"));
  }

 private:
  void Flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
      const ssize_t put = ::write(fd_, p, left);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw std::runtime_error(wxTRANSLATE("write file error"));
      p += put;
      left -= static_cast<std::size_t>(put);
    }
    buffer_.clear();
  }

  int fd_;
  const std::size_t row_bytes_;
  std::vector<char> buffer_;
};

// The preview made from the rows as they stream past, pixel for pixel what MakePreviewImage
// makes of the whole image: preview row i samples source rows iy = int(i * H / h) and iy + 1,
// so it is filled once row iy + 1 (or the last row) has arrived. The two rows sit in a small
// cached image that SampleBilinear reads through a region shifted to their place.
template <class T>
class PreviewRows {
 public:
  typedef vigra::RGBValue<T> Pixel;
  PreviewRows(int width, int height)
      : W_(width), H_(height), previous_(static_cast<std::size_t>(width)), pair_(width, 2) {
    const wxSize size = PreviewImageSize(width, height);
    image_.Resize(size.x, size.y, Pixel(0, 0, 0));
  }

  void Put(int y, const Pixel* row) {
    const int w = image_.width(), h = image_.height();
    int base = -1;  // the source row in the small image's first row
    for (; next_ < h; ++next_) {
      const double sy = double(next_) * H_ / h;
      const int iy = static_cast<int>(sy);
      const bool pair = iy == y - 1, last = iy == y && y == H_ - 1;
      if (!pair && !last) break;
      if (base < 0) {
        base = pair ? y - 1 : y;
        SetPairRow(0, pair ? previous_.data() : row);
        if (pair) SetPairRow(1, row);
      }
      // Row r of the region is source row r + base; SampleBilinear clamps at H - 1 as before.
      const VQ::SCubicSphere::CachedImageRegion<Pixel> region{0, -base, &pair_, W_, H_ - base};
      for (int j = 0; j < w; ++j)
        image_.PixelRef(j, next_) = SampleBilinear(region, double(j) * W_ / w, sy);
    }
    std::copy(row, row + W_, previous_.begin());
  }
  const RgbImage<T>& image() const { return image_; }

 private:
  void SetPairRow(int at, const Pixel* row) {
    VQ::SCubicSphere::detail::ForEachTileRun(
        pair_, at, 0, W_, [&](Pixel* p, int x, int n) { std::copy(row + x, row + x + n, p); });
  }

  const int W_, H_;
  int next_ = 0;
  std::vector<Pixel> previous_;
  RgbImage<T> pair_;
  RgbImage<T> image_;
};

}  // namespace

wxString CreatePanoCacheFile(const wxString& folder, const wxString& pano_path) {
  const std::string stem = folder.utf8_string() + "/" +
                           ImagePoolItem::FileStem(pano_path.utf8_string()) + "_";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = stem + std::to_string(++g_cache_numbers);
    VQ::Platform::SwapFile file;
    if (file.CreateNamed(name)) return wxString::FromUTF8(name);
    if (errno != EEXIST) break;
  }
  throw std::runtime_error(wxTRANSLATE("open file error"));
}

template <class T>
void Decode(const wxString& pano_path, const wxString& cache_path, const wxString& preview_path) {
  const std::string path = pano_path.utf8_string();
  const vigra::ImageImportInfo info(path.c_str());
  const int bands = info.numBands();
  if (bands != 1 && bands != 3 && bands != 4)
    throw std::runtime_error(wxTRANSLATE("bands num error"));
  RawRows raw(cache_path, static_cast<std::size_t>(info.width()) * sizeof(vigra::RGBValue<T>));
  PreviewRows<T> preview(info.width(), info.height());
  wxLogMessage("import begin");
  ReadPanoRows<T>(path, info, [&](int y, const vigra::RGBValue<T>* row) {
    raw.Put(row);
    preview.Put(y, row);
  });
  raw.Finish();
  wxLogMessage("import end");
  RgbImage<unsigned char> eight;
  ToEightBits(preview.image(), eight);
  vigra::ImageExportInfo out(preview_path.utf8_string().c_str());
  out.setPixelType("UINT8");
  vigra::exportImage(vigra::srcImageRange(eight), out);
}

template void Decode<unsigned char>(const wxString&, const wxString&, const wxString&);
template void Decode<unsigned short>(const wxString&, const wxString&, const wxString&);
template void Decode<unsigned int>(const wxString&, const wxString&, const wxString&);

LoadPanoJob::LoadPanoJob(const wxString& pano_path, const wxString& cache_folder,
                         const wxString& preview_path, wxEvtHandler* handler,
                         const wxString& gpu_folder, int32_t user_value)
    : Job(handler),
      pano_path_(pano_path.Clone()),
      cache_folder_(cache_folder.Clone()),
      preview_path_(preview_path.Clone()),
      gpu_folder_(gpu_folder.Clone()),
      user_value_(user_value) {}

LoadPanoJob::~LoadPanoJob() = default;

void LoadPanoJob::execute() {
  vqLoadPanoOverEvent over;
  over.Result = 0;
  over.UserValue = user_value_;
  over.SourcePath = pano_path_.Clone();
  over.PreviewPath = preview_path_.Clone();
  try {
    const vigra::ImageImportInfo info(pano_path_.utf8_string().c_str());
    const std::string type = info.getPixelType();
    if (type == "UINT8") over.BitDepth = 8;
    else if (type == "UINT16") over.BitDepth = 16;
    else if (type == "UINT32") over.BitDepth = 32;
    else throw std::runtime_error(wxTRANSLATE("bit error"));
    over.CachePath = CreatePanoCacheFile(cache_folder_, pano_path_);
    try {
      if (over.BitDepth == 8) Decode<unsigned char>(pano_path_, over.CachePath, preview_path_);
      else if (over.BitDepth == 16) Decode<unsigned short>(pano_path_, over.CachePath, preview_path_);
      else Decode<unsigned int>(pano_path_, over.CachePath, preview_path_);
    } catch (...) {
      // The file this job made goes with its failure.
      ::unlink(over.CachePath.utf8_string().c_str());
      throw;
    }
    over.Width = info.width();
    over.Height = info.height();
    over.Exif = ReadFileExif(pano_path_);
  } catch (const std::exception& e) {
    over.Result = -1;
    over.Message = wxString::FromUTF8(e.what());
  } catch (...) {
    over.Result = -1;
    over.Message = wxTRANSLATE("Unknown Error!");
  }
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, over.Clone());
}

}  // namespace velquin
