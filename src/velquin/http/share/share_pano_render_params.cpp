/*
 * Renders the panorama into a temporary file fit for upload and hands back its path.
 * WriteShareJpeg and WriteSharePng follow one course: work out a render size from panoInfo,
 * reserve a unique file, let RenderPanorama fill it, then judge the result by the file's size. The
 * setters must have run first, since the renders read the creator, logos and folder they store. A
 * returned path belongs to the caller, while a file that fails is removed here.
 */
#include "velquin/http/share/share_pano_render_params.h"

#include <wx/intl.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"
#include "velquin/app/velquin_app.h"
#include "velquin/production/creators/pano_creator.h"

namespace {

// The file's size; 0 when it is empty or cannot be examined.
long long FileSize(const wxString& path) {
  // The error_code overload does not throw, but its return value on failure is a huge number,
  // hence the test.
  std::error_code error;
  const auto size = std::filesystem::file_size(std::filesystem::u8path(path.utf8_string()), error);
  return error ? 0 : static_cast<long long>(size);
}

void RemoveFile(const wxString& path) {
  std::error_code error;
  std::filesystem::remove(std::filesystem::u8path(path.utf8_string()), error);
}

}  // namespace

SharePanoRenderParams::SharePanoRenderParams() = default;

SharePanoRenderParams::~SharePanoRenderParams() = default;

void SharePanoRenderParams::SetPanoInfo(const velquin::PanoOutputSpec& info) {
  panoInfo = info;
}

void SharePanoRenderParams::SetLogoImages(bool logo, const wxImage& ceiling, const wxImage& floor,
                                          int ceilingDeg, int floorDeg) {
  logoFlag = logo;
  // Copy makes an image with its own pixel data, so the caller's later changes do not reach a
  // render on the image thread.
  if (ceiling.IsOk()) ceilingImage = ceiling.Copy();
  if (floor.IsOk()) floorImage = floor.Copy();
  ceilingDegree = ceilingDeg;
  floorDegree = floorDeg;
}

wxString SharePanoRenderParams::GetTempFolder() const {
  return tempFolder.empty() ? VelquinApp::GetTempDir() : tempFolder;
}

void SharePanoRenderParams::GetOutputSize(int& width, int& height) const {
  width = panoInfo.width;
  height = panoInfo.height;
}

bool SharePanoRenderParams::JpegRenderSize(int width, int height, int& renderWidth,
                                           int& renderHeight) {
  if (width <= 0 || height <= 0 || width != 2 * height) return false;
  // A 6000 x 3000 output is kept; 10000 x 5000 becomes 8192 x 4096, still 2:1.
  renderWidth = width <= kMaxJpegWidth ? width : kMaxJpegWidth;
  renderHeight = width <= kMaxJpegWidth ? height : kMaxJpegWidth / 2;
  return true;
}

bool SharePanoRenderParams::PngRenderSize(int width, int height, int& renderWidth,
                                          int& renderHeight) {
  if (width <= 0 || height <= 0) return false;
  renderWidth = width;
  renderHeight = height;
  // The product is taken in 64 bits, as two ints could overflow. For 10000 x 5000 the ratio is 2,
  // the height is sqrt(17000000) cut to 4123 and the width 8246, together 33998258 pixels; cutting
  // downwards keeps the size within the limit.
  if (static_cast<long long>(width) * height > kMaxPngPixels) {
    const double ratio = static_cast<double>(width) / height;
    renderHeight = static_cast<int>(std::sqrt(static_cast<double>(kMaxPngPixels) / ratio));
    renderWidth = static_cast<int>(ratio * renderHeight);
  }
  return true;
}

wxString SharePanoRenderParams::WriteShareJpeg() {
  int w = 0, h = 0, rw = 0, rh = 0;
  GetOutputSize(w, h);
  if (!JpegRenderSize(w, h, rw, rh)) return wxString();
  const wxString path = wxString::FromUTF8(VQ::Platform::MakeUniqueFile(
      GetTempFolder().utf8_string(), std::string(kImageName) + "-", ".jpg"));
  if (path.empty()) return wxString();
  // The file exists from here on, so an exception from the creator must not leave it behind.
  try {
    RenderPanorama(rw, rh, path);
  } catch (...) {
    RemoveFile(path);
    throw;
  }
  // RenderPanorama's result is not needed: without a creator the file stays empty and is dropped
  // as size 0.
  const long long size = FileSize(path);
  if (size == 0) {
    RemoveFile(path);
    return wxString();
  }
  if (size > kMaxJpegBytes) {
    RemoveFile(path);
    throw std::runtime_error(
        _("The file size is too big , please choose a little one , which is less than 100M")
            .utf8_string());
  }
  return path;
}

wxString SharePanoRenderParams::WriteSharePng() {
  int w = 0, h = 0, rw = 0, rh = 0;
  GetOutputSize(w, h);
  if (!PngRenderSize(w, h, rw, rh)) return wxString();
  const std::string folder = GetTempFolder().utf8_string();
  const wxString path = wxString::FromUTF8(
      VQ::Platform::MakeUniqueFile(folder, std::string(kImageName) + "-", ".png"));
  if (path.empty()) return wxString();
  try {
    RenderPanorama(rw, rh, path);
  } catch (...) {
    RemoveFile(path);
    throw;
  }
  const long long size = FileSize(path);
  if (size == 0) {
    RemoveFile(path);
    return wxString();
  }
  if (size <= kMaxPngBytes) return path;

  // The PNG is over the limit, so the same pixels are saved again as a JPEG. The PNG is deleted as
  // soon as loading has been tried, so no later exit has to remove it.
  wxImage image;
  const bool loaded = image.LoadFile(path, wxBITMAP_TYPE_PNG);
  RemoveFile(path);
  if (!loaded) return wxString();
  const wxString jpeg = wxString::FromUTF8(
      VQ::Platform::MakeUniqueFile(folder, std::string(kImageName) + "-", ".jpg"));
  if (jpeg.empty()) return wxString();
  image.SaveFile(jpeg, wxBITMAP_TYPE_JPEG);
  const long long jpegSize = FileSize(jpeg);
  if (jpegSize == 0) {
    RemoveFile(jpeg);
    throw std::runtime_error(_("Get file failed").utf8_string());
  }
  if (jpegSize > kMaxPngBytes) {
    RemoveFile(jpeg);
    throw std::runtime_error(
        _("The file size is too big , please choose a little one , which is less than 20M")
            .utf8_string());
  }
  return jpeg;
}

bool SharePanoRenderParams::RenderPanorama(int width, int height, const wxString& path) {
  if (!panoCreator) return false;
  // A copy, so panoInfo keeps the output size from which the next render size is worked out. The
  // crop is set to the whole image.
  velquin::PanoOutputSpec spec = panoInfo;
  spec.width = width;
  spec.height = height;
  spec.cropX = 0;
  spec.cropY = 0;
  spec.cropWidth = width;
  spec.cropHeight = height;
  // The render fills the crop edges; the share image does not use them.
  int32_t cropEdges[2] = {0, 0};
  const wxImage none;
  panoCreator->CreatePano(path, "100", spec, cropEdges, 8, 300.0f,
                          logoFlag ? ceilingImage : none, logoFlag ? floorImage : none,
                          ceilingDegree, floorDegree);
  return true;
}
