#pragma once
// The zoom box of the source images panel (workspaces 1 and 2): item 0 is "Best Fit", items 1
// to 12 the fixed percentages; a typed value is clamped to 3..800 percent. Any thread.
#include <optional>

#include <wx/string.h>

namespace velquin {

inline constexpr int kZoomBoxPercents[12] = {3, 6, 12, 25, 50, 75, 100, 150, 200, 300, 400, 800};
inline constexpr int kZoomBoxItemCount = 13;
inline constexpr int kMinZoomPercent = 3;
inline constexpr int kMaxZoomPercent = 800;

// "%d%%".
wxString ZoomPercentText(int percent);
// The percentage of item 1..12; 0 for item 0 (fit); -1 for any other item.
int ZoomItemPercent(int item);
// What Enter in the box applies: the text without its first "%" read as a decimal integer and
// clamped to 3..800; nothing when it does not read (letters, a second "%", nothing at all).
std::optional<int> ReadTypedZoom(const wxString& text);
// The item a view's zoom notification selects: 0 below 1 percent (fit mode), else the item
// captioned "%d%%" with it; -1 when there is none (the box is left as it is).
int ZoomItemForPercent(int percent);

}  // namespace velquin
