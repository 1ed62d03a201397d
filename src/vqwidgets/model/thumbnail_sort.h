#pragma once
// The fourteen sort orders of the thumbnail grid apart from its window. Each item's keys are
// read once before sorting (file times from the file system), then compared per order:
//   1, 2   file name with extension, case-insensitive (ascending, descending)
//   3, 4   last modification time
//   5, 6   number formed by the trailing digits of the name without extension; 5 puts
//          numbered items first in ascending order, 6 reverses the roles
//   7, 8   extension, case-insensitive
//   9, 10  insertion index
//   11, 12 date text (year to second), or the files' creation times when a text is empty
//   13, 14 position key
// Any other order makes all items equal. A key that cannot be read (a file time, a date text
// without year, month and day) makes the pair equal. This platform keeps no creation time: the
// creation orders use the status-change time the file system reports. GUI thread only.
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VQ::Widgets {

// Year, month, day, hour, minute and second read from a date text split at "/", "-", ":",
// "." and space; a missing or unreadable token is 0.
using DateFields = std::array<long, 6>;
DateFields ParseDateText(const wxString& text);

// The decimal digits at the end of the file name without its extension, without leading
// zeros ("0" for a run of zeros); none when the name does not end in a digit.
std::optional<std::string> TrailingNumber(const wxString& path);

struct ThumbnailSortKey {
  wxString name;       // file name with extension
  wxString extension;  // without the dot
  std::optional<std::int64_t> modified_ms;
  std::optional<std::int64_t> created_ms;
  std::optional<std::string> number;
  wxString date_text;
  DateFields date{};
  std::int64_t insertion_index = 0;
  std::int64_t position_key = 0;
};

// Reads what `order` compares (file times only for the orders that need them).
ThumbnailSortKey MakeSortKey(int order, const wxString& path, const wxString& date_text,
                             std::int64_t insertion_index, std::int64_t position_key);

// Negative when a goes before b, positive when after, 0 when equal.
int CompareThumbnails(int order, const ThumbnailSortKey& a, const ThumbnailSortKey& b);

// The new order as old positions: entry k is the old position of the item that goes to k.
// Equal items keep their relative order; the comparison need not be a consistent ordering
// (items equal to all others), so the sort only relies on each comparison's own answer.
std::vector<int> SortPermutation(int order, const std::vector<ThumbnailSortKey>& keys);

}  // namespace VQ::Widgets
