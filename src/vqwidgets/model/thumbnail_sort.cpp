/*
 * Turns each item's path, date text and stored numbers into a key, then orders items by comparing
 * keys. MakeSortKey does the file access up front and fills the number and date fields through
 * TrailingNumber and ParseDateText; SortPermutation then sorts positions, not items, asking
 * CompareThumbnails about pairs. The same order value has to reach MakeSortKey and
 * SortPermutation, because file times are read just for the orders that use them and a missing
 * time makes a pair equal.
 */
#include "vqwidgets/model/thumbnail_sort.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <numeric>

namespace VQ::Widgets {

namespace {

bool IsDateSeparator(wxUniChar c) {
  return c == '/' || c == '-' || c == ':' || c == '.' || c == ' ';
}

// A token of decimal digits only; anything else (or a value beyond the range) is 0.
long TokenValue(const wxString& token) {
  // Nine digits reach at most 999999999, which fits a 32-bit long, so the loop below cannot
  // overflow.
  if (token.empty() || token.length() > 9) return 0;
  long value = 0;
  for (wxUniChar c : token) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (static_cast<long>(c.GetValue()) - '0');
  }
  return value;
}

int Sign(int d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }
// Compares instead of subtracting, since the difference of two 64-bit values could overflow.
int Order(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareTimes(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
  if (!a || !b) return 0;
  return Order(*a, *b);
}

// Numbers of any length as digit strings without leading zeros.
int CompareNumbers(const std::string& a, const std::string& b) {
  // Without leading zeros the longer string is the larger number: "9" comes before "10", which a
  // plain text comparison would reverse.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return Sign(a.compare(b));
}

// Order 5: numbered items first, ascending; two items without a number are equal.
int CompareByNumber(const ThumbnailSortKey& a, const ThumbnailSortKey& b) {
  if (a.number && b.number) return CompareNumbers(*a.number, *b.number);
  if (a.number) return -1;
  if (b.number) return 1;
  return 0;
}

bool HasDay(const DateFields& d) { return d[0] != 0 && d[1] != 0 && d[2] != 0; }

int CompareByDate(const ThumbnailSortKey& a, const ThumbnailSortKey& b) {
  // MakeSortKey reads no creation time for an item that has a date text, so a pair with one text
  // and one empty text compares equal here.
  if (a.date_text.empty() || b.date_text.empty()) return CompareTimes(a.created_ms, b.created_ms);
  if (!HasDay(a.date) || !HasDay(b.date)) return 0;
  for (std::size_t i = 0; i < a.date.size(); ++i) {
    if (a.date[i] != b.date[i]) return a.date[i] < b.date[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace

DateFields ParseDateText(const wxString& text) {
  DateFields fields{};
  std::size_t field = 0;
  wxString token;
  for (wxUniChar c : text) {
    if (IsDateSeparator(c)) {
      if (field < fields.size()) fields[field] = TokenValue(token);
      // Counts on past the sixth field so that further tokens are dropped rather than written out
      // of bounds.
      ++field;
      token.clear();
    } else {
      token += c;
    }
  }
  // The last token has no separator after it. "2021-05-03 10:20" gives 2021, 5, 3, 10, 20 and 0
  // for the seconds.
  if (field < fields.size()) fields[field] = TokenValue(token);
  return fields;
}

std::optional<std::string> TrailingNumber(const wxString& path) {
  const wxString name = wxFileName(path).GetName();
  std::size_t start = name.length();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == name.length()) return std::nullopt;
  std::string digits = name.Mid(start).ToStdString();
  // For "img_0042.jpg" the digits are "0042", the first non-zero one is at 2 and the result is
  // "42".
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : digits.substr(first);
}

ThumbnailSortKey MakeSortKey(int order, const wxString& path, const wxString& date_text,
                             std::int64_t insertion_index, std::int64_t position_key) {
  ThumbnailSortKey key;
  const wxFileName file(path);
  key.name = file.GetFullName();
  key.extension = file.GetExt();
  key.number = TrailingNumber(path);
  key.date_text = date_text;
  key.date = ParseDateText(date_text);
  key.insertion_index = insertion_index;
  key.position_key = position_key;
  const bool by_modified = order == 3 || order == 4;
  const bool by_created = (order == 11 || order == 12) && date_text.empty();
  if (by_modified || by_created) {
    wxDateTime modified, created;
    // A file that has gone only leaves its pair unordered; no message for it.
    wxLogNull quiet;
    if (file.GetTimes(nullptr, &modified, &created)) {
      if (modified.IsValid()) key.modified_ms = modified.GetValue().GetValue();
      if (created.IsValid()) key.created_ms = created.GetValue().GetValue();
    }
  }
  return key;
}

int CompareThumbnails(int order, const ThumbnailSortKey& a, const ThumbnailSortKey& b) {
  switch (order) {
    case 1: return Sign(a.name.CmpNoCase(b.name));
    case 2: return Sign(b.name.CmpNoCase(a.name));
    case 3: return CompareTimes(a.modified_ms, b.modified_ms);
    case 4: return CompareTimes(b.modified_ms, a.modified_ms);
    case 5: return CompareByNumber(a, b);
    // Swapping the arguments reverses the whole order, so items without a number come first here.
    case 6: return CompareByNumber(b, a);
    case 7: return Sign(a.extension.CmpNoCase(b.extension));
    case 8: return Sign(b.extension.CmpNoCase(a.extension));
    case 9: return Order(a.insertion_index, b.insertion_index);
    case 10: return Order(b.insertion_index, a.insertion_index);
    case 11: return CompareByDate(a, b);
    case 12: return CompareByDate(b, a);
    case 13: return Order(a.position_key, b.position_key);
    case 14: return Order(b.position_key, a.position_key);
    default: return 0;
  }
}

std::vector<int> SortPermutation(int order, const std::vector<ThumbnailSortKey>& keys) {
  std::vector<int> permutation(keys.size());
  // Sorts old positions against keys that stay put: names "b", "a", "c" under order 1 give 1, 0,
  // 2.
  std::iota(permutation.begin(), permutation.end(), 0);
  // A merge sort: unlike an introspective sort it never runs past the ends when the
  // comparison is not a strict weak ordering.
  std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
    return CompareThumbnails(order, keys[a], keys[b]) < 0;
  });
  return permutation;
}

}  // namespace VQ::Widgets
