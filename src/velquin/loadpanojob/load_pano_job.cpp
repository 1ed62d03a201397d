#include "velquin/loadpanojob/load_pano_job.h"

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <wx/log.h>

#include <exiv2/image.hpp>

#include "cached_file_image/cachedfileimage.h"
#include "cached_file_image/cf_convert.h"
#include "datamodel/image_pool.h"
#include "platform/swapfile.h"
#include "scubicsphere/raw_cache.h"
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

template <class T>
void ImportRgb(const vigra::ImageImportInfo& info, RgbImage<T>& image) {
  const int bands = info.numBands();
  if (bands == 3) {
    vigra::importImage(info, vigra::destImage(image));
  } else if (bands == 4) {
    // The colours as stored; the alpha band is not composited, only dropped.
    vigra::CachedFileImage<T> alpha(info.width(), info.height());
    vigra::importImageAlpha(info, vigra::destImage(image), vigra::destImage(alpha));
  } else {
    vigra::CachedFileImage<T> grey(info.width(), info.height());
    vigra::importImage(info, vigra::destImage(grey));
    for (int y = 0; y < info.height(); ++y)
      for (int x = 0; x < info.width(); ++x) {
        const T v = grey.PixelRef(x, y);
        image.PixelRef(x, y) = vigra::RGBValue<T>(v, v, v);
      }
  }
}

Exiv2::ExifData ReadFileExif(const wxString& path) {
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.utf8_string());
    if (!image.get()) return Exiv2::ExifData();
    image->readMetadata();
    return image->exifData();
  } catch (...) {
    // Metadata never fails an import.
    return Exiv2::ExifData();
  }
}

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
  throw std::runtime_error("open file error");
}

template <class T>
void Decode(const wxString& pano_path, const wxString& cache_path, const wxString& preview_path) {
  const vigra::ImageImportInfo info(pano_path.utf8_string().c_str());
  const int bands = info.numBands();
  if (bands != 1 && bands != 3 && bands != 4) throw std::runtime_error("bands num error");
  RgbImage<T> image(info.width(), info.height());
  wxLogMessage("import begin");
  ImportRgb(info, image);
  wxLogMessage("import end");
  {
    RgbImage<T> preview;
    MakePreviewImage(image, preview);
    RgbImage<unsigned char> eight;
    ToEightBits(preview, eight);
    vigra::ImageExportInfo out(preview_path.utf8_string().c_str());
    out.setPixelType("UINT8");
    vigra::exportImage(vigra::srcImageRange(eight), out);
  }
  wxLogMessage("write begin");
  WriteRawImageFile(image, cache_path);
  wxLogMessage("write end");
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
    else throw std::runtime_error("bit error");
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
    over.Message = "Unknown Error!";
  }
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, over.Clone());
}

}  // namespace velquin
