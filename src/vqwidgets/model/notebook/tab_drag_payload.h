#pragma once
// The "vqNB" drag payload of a tab: 16 bytes in native byte order. Bytes 0 to 7 carry the
// random token of the source row (never an address: any program on the display can offer this
// format), bytes 8 to 11 the tab index and bytes 12 to 15 the id of the process that started
// the drag. A drop is taken only from this process and only from a row whose token is live.
// Any thread (plain data), though rows use it on the GUI thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace VQ::Widgets {

struct TabDragInfo {
  std::uint64_t token = 0;
  std::int32_t tab = -1;
  std::int32_t process = 0;
  bool operator==(const TabDragInfo& o) const {
    return token == o.token && tab == o.tab && process == o.process;
  }
};

constexpr std::size_t kTabDragInfoSize = 16;
using TabDragBytes = std::array<unsigned char, kTabDragInfoSize>;

TabDragBytes EncodeTabDragInfo(const TabDragInfo& info);
// Nothing unless exactly 16 bytes are given.
std::optional<TabDragInfo> DecodeTabDragInfo(const void* data, std::size_t size);

// A fresh random non-zero token, unlike every token this call has handed out before.
std::uint64_t NewTabRowToken();
// This process's id as the payload carries it.
std::int32_t TabDragProcessId();

}  // namespace VQ::Widgets
