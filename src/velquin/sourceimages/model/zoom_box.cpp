/*
 * Maps between the zoom box's item numbers, its percentages and typed text; item n is stored at
 * array position n - 1, because item 0, the fit entry, has no percentage in the array.
 */
#include "velquin/sourceimages/model/zoom_box.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace velquin {

wxString ZoomPercentText(int percent) { return wxString::Format("%d%%", percent); }

int ZoomItemPercent(int item) {
  if (item == 0) return 0;
  if (item < 1 || item >= kZoomBoxItemCount) return -1;
  return kZoomBoxPercents[item - 1];
}

std::optional<int> ReadTypedZoom(const wxString& text) {
  wxString rest = text;
  const int percent_sign = rest.Find('%');
  // Just one sign is removed: "150%" reads as 150, while "150%%" keeps a sign that fails the end
  // check below.
  if (percent_sign != wxNOT_FOUND) rest.erase(static_cast<std::size_t>(percent_sign), 1);
  const std::string digits = rest.ToStdString();
  if (digits.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  if (end == digits.c_str() || *end != '\0') return std::nullopt;
  // Out of the long range still clamps to the nearer end.
  if (errno == ERANGE) return value < 0 ? kMinZoomPercent : kMaxZoomPercent;
  // Clamping as long before the cast keeps large values from wrapping: 1 becomes 3 and 5000
  // becomes 800.
  return static_cast<int>(std::clamp<long>(value, kMinZoomPercent, kMaxZoomPercent));
}

int ZoomItemForPercent(int percent) {
  if (percent < 1) return 0;
  // 75 sits at position 4 and gives item 5; 80 matches nothing and gives -1.
  for (int item = 1; item < kZoomBoxItemCount; ++item) {
    if (kZoomBoxPercents[item - 1] == percent) return item;
  }
  return -1;
}

}  // namespace velquin
