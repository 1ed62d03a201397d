// The tool bar's rules by panorama type and state, and the zoom box's texts.
#include "velquin/panoramaimagepanel/model/panel_rules.h"

#include <gtest/gtest.h>

namespace {

using velquin::ToolBarLook;

TEST(ToolBarRules, ByTypeAndState) {
  struct Case {
    const char* name;
    bool hasImage;
    int type;
    bool immersive, toolActive;
    // The rows fill this by position, so the order of the fields matters. With a tool open, only
    // the immersive button differs from the flat sphere; in immersive mode the tools and the
    // tripod stay shown but disabled; the little planet hides both.
    ToolBarLook want;  // panel, immersive, tools en/shown, settings en/shown, tripod en/shown
  } cases[] = {
      {"no image", false, 0, false, false, {false, false, false, false, false, false, false, false}},
      {"sphere flat", true, 0, false, false, {true, true, true, true, true, true, true, true}},
      {"sphere, a tool open", true, 0, false, true, {true, false, true, true, true, true, true, true}},
      {"sphere immersive", true, 0, true, false, {true, true, false, true, true, true, false, true}},
      {"cube strip", true, 1, false, false, {true, true, false, true, true, true, true, true}},
      {"cylinder", true, 2, false, false, {true, true, false, true, true, true, true, true}},
      {"little planet", true, 3, false, false, {true, false, false, false, true, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolBarLook got = velquin::ToolBarRules(c.hasImage, c.type, c.immersive, c.toolActive);
    // Compared field by field, so a failure names the flag as well as the row.
    EXPECT_EQ(got.panelEnabled, c.want.panelEnabled);
    EXPECT_EQ(got.immersiveEnabled, c.want.immersiveEnabled);
    EXPECT_EQ(got.toolsEnabled, c.want.toolsEnabled);
    EXPECT_EQ(got.toolsShown, c.want.toolsShown);
    EXPECT_EQ(got.settingsEnabled, c.want.settingsEnabled);
    EXPECT_EQ(got.settingsShown, c.want.settingsShown);
    EXPECT_EQ(got.tripodEnabled, c.want.tripodEnabled);
    EXPECT_EQ(got.tripodShown, c.want.tripodShown);
  }
}

TEST(ZoomBox, EntriesAndEnter) {
  EXPECT_EQ(velquin::ZoomEntries({3, 150}), (std::vector<std::string>{"3%", "150%"}));
  struct Case {
    const char* text;
    // Empty means that the typed text is rejected.
    std::optional<std::string> want;
  } cases[] = {
      {"37", "37%"},     {"75%", "75%"},  {"2", "3%"},     {"1000%", "150%"},
      {"%50", "50%"},    {"150%%", {}},   {"Best Fit", {}}, {"", {}},
      {"-10", {}},       {"1e3", {}},     {"99999999999999999999999", "150%"},
  };
  // Numbers outside 3 to 150 are moved to the nearer limit: "2" gives 3%, and the 23 digits, too
  // large for an integer, give 150%. One percent sign may stand on either side, but two, a minus
  // or an exponent reject the text.
  for (const Case& c : cases) EXPECT_EQ(velquin::ZoomEntryText(c.text, 3, 150), c.want) << c.text;
}

TEST(ZoomBox, SelectionForAReportedZoom) {
  const std::vector<std::string> entries = {"Best Fit", "3%", "25%", "100%"};
  // Both -1 and 0 select the first entry, "Best Fit".
  EXPECT_EQ(velquin::ZoomSelectionFor(-1, entries), 0);
  EXPECT_EQ(velquin::ZoomSelectionFor(0, entries), 0);
  EXPECT_EQ(velquin::ZoomSelectionFor(25, entries), 2);
  // No entry reads 37%, and the nearest one is not taken instead.
  EXPECT_EQ(velquin::ZoomSelectionFor(37, entries), std::nullopt) << "the box stays as it is";
  // The result is a position in the list passed in: 100% is at 1 here but at 3 in the longer list.
  EXPECT_EQ(velquin::ZoomSelectionFor(100, {"Best Fit", "100%"}), 1);
}

}  // namespace
