/*
 * Packs a dragged tab's identity into a fixed block of bytes and back, and issues the token that
 * names its source row. Encoding and decoding must keep the same offsets.
 */
#include "vqwidgets/model/notebook/tab_drag_payload.h"

#include <wx/utils.h>

#include <cstring>
#include <random>
#include <unordered_set>

namespace VQ::Widgets {

TabDragBytes EncodeTabDragInfo(const TabDragInfo& info) {
  TabDragBytes bytes{};
  // Copying field by field fixes the layout regardless of struct padding, and needs no alignment
  // of the buffer when decoding.
  std::memcpy(bytes.data(), &info.token, 8);
  std::memcpy(bytes.data() + 8, &info.tab, 4);
  std::memcpy(bytes.data() + 12, &info.process, 4);
  return bytes;
}

std::optional<TabDragInfo> DecodeTabDragInfo(const void* data, std::size_t size) {
  if (data == nullptr || size != kTabDragInfoSize) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(data);
  TabDragInfo info;
  std::memcpy(&info.token, bytes, 8);
  std::memcpy(&info.tab, bytes + 8, 4);
  std::memcpy(&info.process, bytes + 12, 4);
  return info;
}

std::uint64_t NewTabRowToken() {
  static std::mt19937_64 engine = [] {
    std::random_device seed;
    return std::mt19937_64((std::uint64_t(seed()) << 32) ^ seed());
  }();
  // Tokens stay here for the life of the process, so none is reused after its row is gone.
  static std::unordered_set<std::uint64_t> issued;
  for (;;) {
    const std::uint64_t token = engine();
    // A repeated token makes insert() report false, and the loop draws again.
    if (token != 0 && issued.insert(token).second) return token;
  }
}

std::int32_t TabDragProcessId() { return static_cast<std::int32_t>(wxGetProcessId()); }

}  // namespace VQ::Widgets
