#pragma once
// The preview image record: 8-bit pixels in the layout OpenGL textures take as they are, in
// which the panorama preview travels between the preview panel, its edit list, the rotators,
// the flat preview and the drag rotation. A plain structure: copying the record copies the
// pointer, Copy copies the pixels. Whoever holds the record owns its buffer (new[]/delete[]);
// the users say when they take or only look at it.
//
// Threads: a record is used by one thread at a time.
#include <cstddef>
#include <cstdint>

class wxImage;

namespace bn_panostitch::common_gui {

// The OpenGL codes of the record's format and type (GL_RGB, GL_RGBA, GL_UNSIGNED_BYTE).
inline constexpr std::int32_t kGLFormatRGB = 6407;
inline constexpr std::int32_t kGLFormatRGBA = 6408;
inline constexpr std::int32_t kGLTypeUnsignedByte = 5121;

struct GLTextureImage {
  std::int32_t width = 0;   // pixels per row
  std::int32_t height = 0;  // rows
  std::uint8_t* data = nullptr;  // rows top to bottom, channels R, G, B (and A) interleaved
  std::int32_t format = kGLFormatRGBA;
  std::int32_t type = kGLTypeUnsignedByte;

  // Width and height positive and a buffer present.
  bool IsValid() const { return width > 0 && height > 0 && data != nullptr; }
  // RGBA with unsigned bytes, the form the rotators take.
  bool IsRGBA8() const { return format == kGLFormatRGBA && type == kGLTypeUnsignedByte; }
  // w x h x 4 for RGBA, x 3 for RGB, both with unsigned bytes; 0 for any other combination or
  // a size that is not positive.
  std::size_t BufferSize() const;

  // A deep copy: a new buffer of BufferSize() bytes holding these pixels (none when this
  // record has no buffer or its size is 0).
  GLTextureImage Copy() const;
  // Frees the buffer and returns the record to empty.
  void Release();

  // A valid RGB or RGBA record of unsigned bytes as an image of its size (RGBA split into the
  // image's colours and alpha channel); an invalid image for any other record.
  wxImage ToWxImage() const;
  // The image's pixels as RGBA, A from the image's alpha channel or 255 without one. The buffer
  // is kept when the record is already RGBA of unsigned bytes and of the image's size;
  // otherwise it is freed and a new one allocated. An invalid image leaves the record as it is.
  void FromWxImage(const wxImage& image);
};

}  // namespace bn_panostitch::common_gui
