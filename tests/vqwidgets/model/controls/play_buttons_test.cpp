/*
 * Checks the packing of a button id and an action into one 64-bit report, and the table of play
 * buttons with its lookup by id.
 */
#include "vqwidgets/model/controls/play_buttons.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace W = VQ::Widgets;

TEST(PlayReport, HoldsTheIdLowAndTheActionHigh) {
  const std::int64_t report = W::MakePlayReport(6019, W::kPlayButtonDown);
  EXPECT_EQ(report, (std::int64_t{1001} << 32) | 6019);
  EXPECT_EQ(W::PlayReportId(report), 6019);
  EXPECT_EQ(W::PlayReportAction(report), 1001);
  // Generated window ids are negative; the low half keeps them whole.
  const std::int64_t generated = W::MakePlayReport(-31990, W::kPlayButtonUp);
  EXPECT_EQ(W::PlayReportId(generated), -31990);
  EXPECT_EQ(W::PlayReportAction(generated), 1002);
}

TEST(PlayButtons, EightAdjacentSquaresWithTheirOwnPictures) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < W::kPlayButtonCount; ++i) {
    const W::PlayButtonEntry& b = W::kPlayButtons[i];
    EXPECT_EQ(b.id, 6019 + static_cast<int>(i));
    EXPECT_EQ(b.x, static_cast<int>(i) * W::kPlayButtonSide);
    // Compares addresses: the lookup must return the table's own entry, not an equal one.
    EXPECT_EQ(W::FindPlayButton(b.id), &b);
    names.insert(b.normal);
    names.insert(b.hover);
    names.insert(b.pressed);
  }
  // The set drops duplicates, so the count is reached only if no picture name repeats.
  EXPECT_EQ(names.size(), 3 * W::kPlayButtonCount);
  EXPECT_EQ(W::FindPlayButton(6018), nullptr);
  EXPECT_EQ(W::FindPlayButton(6027), nullptr);
}

}  // namespace
