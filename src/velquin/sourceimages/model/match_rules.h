#pragma once
// The match-point panel's rules apart from its windows: the texts of the point table's cells,
// how a typed cell reads, which image the right strip shows when nothing is linked to the
// left one, and what a link of the connectivity report names. Any thread.
#include <optional>
#include <utility>
#include <vector>

#include <wx/string.h>

namespace velquin {

// "%.0f, %.0f": a point's cell.
wxString PointCellText(double x, double y);
// The distance cell: "%.5f" as the document stores it, "%.2f" for a pair just added.
wxString DistanceCellText(double distance, bool just_added);
// Rows of pairs whose distance is above 10 are drawn red.
bool IsBigErrorDistance(float distance);

// A typed point cell: the text split at "," into pieces, each read as a base-10 integer
// (leading blanks allowed; a piece that does not read completely counts its leading digits,
// 0 without any). A point only when there are exactly two pieces.
std::optional<std::pair<int, int>> ReadPointCell(const wxString& text);

// The right image for a left image at `left_ordinal` of `count`: the first linked image, else
// the next ordinal, wrapping to 0.
int RightOrdinalFor(const std::vector<int>& adjacent, int left_ordinal, int count);

// A report link's address: one image number ("4") or a pair ("1-4"). Each number n stands for
// the image index n - 1 (n itself when it is not above 0).
struct ReportLink {
  bool pair = false;
  int first = -1;   // image index
  int second = -1;  // image index, pairs only
};
// Nothing for an address that is not of that form.
std::optional<ReportLink> ReadReportLink(const wxString& address);

}  // namespace velquin
