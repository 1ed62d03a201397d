/*
 * Checks the 16-byte record for a dragged tab: EncodeTabDragInfo packs the token, tab and process
 * id, and DecodeTabDragInfo gives them back or returns nothing.
 */
#include "vqwidgets/model/notebook/tab_drag_payload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using namespace VQ::Widgets;

TEST(TabDragPayload, SixteenBytesInNativeOrder) {
  const TabDragInfo info{0x0123456789ABCDEFull, 7, 4242};
  const TabDragBytes bytes = EncodeTabDragInfo(info);
  std::uint64_t token;
  std::int32_t tab, process;
  // The token lies at byte 0, the tab at 8 and the process id at 12, with no padding. Copying
  // avoids any assumption about the alignment of the byte array.
  std::memcpy(&token, bytes.data(), 8);
  std::memcpy(&tab, bytes.data() + 8, 4);
  std::memcpy(&process, bytes.data() + 12, 4);
  EXPECT_EQ(token, info.token);
  EXPECT_EQ(tab, 7);
  EXPECT_EQ(process, 4242);
  const auto back = DecodeTabDragInfo(bytes.data(), bytes.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, info);
}

TEST(TabDragPayload, OnlyExactlySixteenBytesDecode) {
  const TabDragBytes bytes = EncodeTabDragInfo({1, 2, 3});
  EXPECT_FALSE(DecodeTabDragInfo(bytes.data(), 15).has_value());
  EXPECT_FALSE(DecodeTabDragInfo(bytes.data(), 17).has_value());
  // A matching length is not enough: a null pointer has to be refused before any copy.
  EXPECT_FALSE(DecodeTabDragInfo(nullptr, 16).has_value());
}

TEST(TabDragPayload, TokensAreNonZeroAndDistinct) {
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t token = NewTabRowToken();
    EXPECT_NE(token, 0u);
    EXPECT_TRUE(seen.insert(token).second);
  }
  EXPECT_NE(TabDragProcessId(), 0);
}

}  // namespace
