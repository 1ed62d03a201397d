// The connectivity report's text and links.
#include "velquin/sourceimages/model/connect_report.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velquin::ConnectInfo;
using velquin::ReportRun;

// Four photos with the second disabled: ordinals 0, 1, 2 are the images numbered 1, 3, 4.
int Number(int ordinal) {
  // The jump from 1 to 3 makes an ordinal printed in place of an image number show up in the
  // expected texts. Ordinals outside the list give 0.
  const int numbers[] = {1, 3, 4};
  return ordinal >= 0 && ordinal < 3 ? numbers[ordinal] : 0;
}

// Keeps the order of the runs, so the comparisons check the order of the links as well as their
// texts.
std::vector<wxString> Links(const std::vector<ReportRun>& runs) {
  std::vector<wxString> links;
  for (const ReportRun& r : runs) {
    if (r.link) links.push_back(r.text);
  }
  return links;
}

// Compared character by character, including the blank before the line break.
const char kFails[] =
    "Calculation of stitching parameters fails! It may be caused by: a) existing orphaned "
    "images; b) matching points of image pairs with big error or with less than 3 pairs; c) "
    "the fov value of image was not appropriate. Please try another stitch after adjusting "
    "the points. \n";

// Group {2} has one member, so it gets neither a line nor a link, yet it does not make the report
// fail.
TEST(ConnectReport, AllLinkedIsEnoughAndListsTheGroupsOfTwoOrMore) {
  ConnectInfo info;
  info.groups = {{0, 1}, {2}};
  const auto runs = velquin::BuildConnectReport(info, Number);
  EXPECT_EQ(velquin::ReportText(runs),
            "Enough matching points!\n"
            "> Orphaned Images:"
            "\n> Linked Images:\n  --1 3 "
            "\n> Image pairs with less than 3 pairs of matching points:"
            "\n> Image pairs with matching points in big error:");
  EXPECT_EQ(Links(runs), (std::vector<wxString>{"1", "3"}));
}

TEST(ConnectReport, AnOrphanFailsAndIsLinkedByItsNumber) {
  ConnectInfo info;
  info.groups = {{0, 1}};
  info.orphans = {2};
  const auto runs = velquin::BuildConnectReport(info, Number);
  const wxString text = velquin::ReportText(runs);
  EXPECT_TRUE(text.StartsWith(kFails)) << text;
  EXPECT_TRUE(text.Contains("> Orphaned Images:4 \n> Linked Images:")) << text;
  // Links follow the text from top to bottom, so the orphan 4 comes before the linked 1 and 3.
  EXPECT_EQ(Links(runs), (std::vector<wxString>{"4", "1", "3"}));
}

TEST(ConnectReport, PairsAreLinkedByBothNumbers) {
  ConnectInfo info;
  info.groups = {{0, 1, 2}};
  // Ordinals 0 and 2 are the images 1 and 4, and the pair becomes the single link "1-4", not two
  // links.
  info.weak_pairs = {{0, 2}};
  // Pairs are listed in the order given, not sorted: "3-4" stands before "1-3".
  info.big_error_pairs = {{1, 2}, {0, 1}};
  const auto runs = velquin::BuildConnectReport(info, Number);
  const wxString text = velquin::ReportText(runs);
  EXPECT_TRUE(text.StartsWith(kFails)) << "a weak pair fails";
  EXPECT_TRUE(text.EndsWith(
      "\n> Image pairs with less than 3 pairs of matching points:1-4 "
      "\n> Image pairs with matching points in big error:3-4 1-3 "))
      << text;
  EXPECT_EQ(Links(runs), (std::vector<wxString>{"1", "3", "4", "1-4", "3-4", "1-3"}));
}

TEST(ConnectReport, WithoutGroupsItFailsAndKeepsEveryHeading) {
  // There is no orphan and no bad pair here, so the missing groups alone bring the failure text.
  const auto runs = velquin::BuildConnectReport(ConnectInfo(), Number);
  EXPECT_EQ(velquin::ReportText(runs),
            wxString(kFails) + "> Orphaned Images:\n> Linked Images:"
                               "\n> Image pairs with less than 3 pairs of matching points:"
                               "\n> Image pairs with matching points in big error:");
  EXPECT_TRUE(Links(runs).empty());
}

}  // namespace
