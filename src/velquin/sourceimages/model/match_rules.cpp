/*
 * Converts between numbers and the texts of the point table and the report links, and picks the
 * right strip's photo. Two integer readers set how strict the parsing is: table cells tolerate
 * leftovers after the digits, while link addresses must read completely or give nothing. Neither
 * reader lets a value beyond the int range wrap around.
 */
#include "velquin/sourceimages/model/match_rules.h"

#include <wx/arrstr.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace velquin {

wxString PointCellText(double x, double y) { return wxString::Format("%.0f, %.0f", x, y); }

wxString DistanceCellText(double distance, bool just_added) {
  return wxString::Format(just_added ? "%.2f" : "%.5f", distance);
}

// The bound itself does not count: 10.0 is still normal, 10.5 is big.
bool IsBigErrorDistance(float distance) { return distance > 10.0f; }

namespace {

// strtol's reading: leading blanks, an optional sign, then the digits there are; kept within
// the int range.
int LeadingInteger(const wxString& piece) {
  const std::string text = piece.ToStdString();
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // Where long is wider than int, the cast alone could change the value; where it is not, strtol
  // has already stopped at the same limits.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A whole base-10 number (leading blanks allowed) or nothing.
std::optional<int> WholeInteger(const wxString& text) {
  const std::string s = text.ToStdString();
  if (s.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(s.c_str(), &end, 10);
  // Without the ERANGE test an overflowing number would pass as INT_MAX where long has 32 bits.
  if (end == s.c_str() || *end != '\0' || errno == ERANGE || value > INT_MAX || value < INT_MIN) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

int ImageIndexOfNumber(int n) { return n > 0 ? n - 1 : n; }

}  // namespace

std::optional<std::pair<int, int>> ReadPointCell(const wxString& text) {
  // The '\0' switches off wxSplit's default backslash escape, so a comma always separates. "12,
  // 7px" gives (12, 7), while "1,2,3" has three pieces and gives nothing.
  const wxArrayString pieces = wxSplit(text, ',', '\0');
  if (pieces.size() != 2) return std::nullopt;
  return std::make_pair(LeadingInteger(pieces[0]), LeadingInteger(pieces[1]));
}

int RightOrdinalFor(const std::vector<int>& adjacent, int left_ordinal, int count) {
  if (!adjacent.empty()) return adjacent.front();
  // Left ordinal 2 of 3 gives 3, which wraps to 0; with a count of 1 the result is the left photo
  // itself.
  const int next = left_ordinal + 1;
  return next >= count ? 0 : next;
}

std::optional<ReportLink> ReadReportLink(const wxString& address) {
  const int dash = address.Find('-');
  ReportLink link;
  if (dash == wxNOT_FOUND) {
    const std::optional<int> n = WholeInteger(address);
    if (!n) return std::nullopt;
    link.first = ImageIndexOfNumber(*n);
    return link;
  }
  // The split is at the first dash. "1-4" gives first 0 and second 3; "1-" gives nothing because
  // its second half is empty.
  const std::optional<int> a = WholeInteger(address.Left(static_cast<std::size_t>(dash)));
  const std::optional<int> b = WholeInteger(address.Mid(static_cast<std::size_t>(dash) + 1));
  if (!a || !b) return std::nullopt;
  link.pair = true;
  link.first = ImageIndexOfNumber(*a);
  link.second = ImageIndexOfNumber(*b);
  return link;
}

}  // namespace velquin
