/*
 * Sizes, copies, frees and converts the preview record's pixel buffer. BufferSize is the gate for
 * Copy and ToWxImage: when it gives 0, the copy has no buffer and the wxImage is invalid. wxImage
 * keeps colours and alpha in two separate planes, so the RGBA conversions split and rejoin them
 * pixel by pixel.
 */
#include "velquin/yprrotator/gl_texture_image.h"

#include <wx/image.h>

#include <cstring>

namespace bn_panostitch::common_gui {

std::size_t GLTextureImage::BufferSize() const {
  if (width <= 0 || height <= 0 || type != kGLTypeUnsignedByte) return 0;
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  if (format == kGLFormatRGBA) return pixels * 4;
  if (format == kGLFormatRGB) return pixels * 3;
  return 0;
}

GLTextureImage GLTextureImage::Copy() const {
  GLTextureImage out = *this;
  // The member-wise copy above shares this record's buffer; clearing the pointer keeps the two
  // records from owning the same memory when no pixels are copied.
  out.data = nullptr;
  const std::size_t bytes = BufferSize();
  if (data && bytes > 0) {
    out.data = new std::uint8_t[bytes];
    std::memcpy(out.data, data, bytes);
  }
  return out;
}

void GLTextureImage::Release() {
  delete[] data;
  *this = GLTextureImage();
}

wxImage GLTextureImage::ToWxImage() const {
  if (!IsValid() || BufferSize() == 0) return wxImage();
  wxImage image(width, height, false);
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  unsigned char* rgb = image.GetData();
  if (format == kGLFormatRGB) {
    std::memcpy(rgb, data, pixels * 3);
    return image;
  }
  // A wxImage starts without an alpha plane; SetAlpha allocates it, otherwise GetAlpha would
  // return null.
  image.SetAlpha();
  unsigned char* alpha = image.GetAlpha();
  for (std::size_t p = 0; p < pixels; ++p) {
    rgb[3 * p] = data[4 * p];
    rgb[3 * p + 1] = data[4 * p + 1];
    rgb[3 * p + 2] = data[4 * p + 2];
    alpha[p] = data[4 * p + 3];
  }
  return image;
}

void GLTextureImage::FromWxImage(const wxImage& image) {
  if (!image.IsOk()) return;
  const int w = image.GetWidth(), h = image.GetHeight();
  if (!data || w != width || h != height || !IsRGBA8()) {
    // Release also puts format and type back to RGBA of unsigned bytes, so only buffer and size
    // remain to be set.
    Release();
    data = new std::uint8_t[std::size_t(w) * std::size_t(h) * 4];
    width = w;
    height = h;
  }
  const std::size_t pixels = std::size_t(w) * std::size_t(h);
  const unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  for (std::size_t p = 0; p < pixels; ++p) {
    data[4 * p] = rgb[3 * p];
    data[4 * p + 1] = rgb[3 * p + 1];
    data[4 * p + 2] = rgb[3 * p + 2];
    data[4 * p + 3] = alpha ? alpha[p] : 255;
  }
}

}  // namespace bn_panostitch::common_gui
