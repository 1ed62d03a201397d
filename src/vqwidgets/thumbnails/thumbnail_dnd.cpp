/*
 * Carries a thumbnail drag's text as UTF-8 bytes under one private format, replacing the text
 * formats of the base class, so plain-text targets are not offered it.
 */
#include "vqwidgets/thumbnails/thumbnail_dnd.h"

#include <cstring>
#include <string>

namespace VQ::Widgets {

vqThumbnailDropDataObject::vqThumbnailDropDataObject(const wxString& text)
    : wxTextDataObject(text), format_(kThumbnailDragFormat) {}

wxDataFormat vqThumbnailDropDataObject::GetPreferredFormat(Direction) const { return format_; }

size_t vqThumbnailDropDataObject::GetFormatCount(Direction) const { return 1; }

void vqThumbnailDropDataObject::GetAllFormats(wxDataFormat* formats, Direction) const {
  formats[0] = format_;
}

size_t vqThumbnailDropDataObject::GetDataSize(const wxDataFormat& format) const {
  if (format != format_) return 0;
  // Counts bytes, not characters, with no terminator: "é" gives 2. It must match what GetDataHere
  // writes, since callers size the buffer by it.
  return GetText().utf8_string().size();
}

bool vqThumbnailDropDataObject::GetDataHere(const wxDataFormat& format, void* buffer) const {
  if (format != format_ || buffer == nullptr) return false;
  const std::string utf8 = GetText().utf8_string();
  std::memcpy(buffer, utf8.data(), utf8.size());
  return true;
}

bool vqThumbnailDropDataObject::SetData(const wxDataFormat& format, size_t length,
                                        const void* buffer) {
  if (format != format_) return false;
  // The length bounds the read because no terminator is sent; a null buffer clears the text and
  // still succeeds.
  SetText(buffer ? wxString::FromUTF8(static_cast<const char*>(buffer), length) : wxString());
  return true;
}

}  // namespace VQ::Widgets
