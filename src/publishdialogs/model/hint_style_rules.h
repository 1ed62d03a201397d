#pragma once
// The hint style dialog's choices apart from its window: the point sizes it offers, and what
// its face and size choices show for a hint font and give back on OK. A size or face it does
// not offer shows no entry; no entry gives 8 points and an empty face name.
// Any thread.
#include <wx/string.h>

#include <vector>

namespace VQ::PublishDialogs {

// The point sizes offered, in order: "8" to "28", "32", "36", "42", "48", "56", "72".
const std::vector<wxString>& HintPointSizes();
inline constexpr int kHintFallbackPoints = 8;

// The size entry showing `points` ("%d" of it), or -1.
int HintSizeEntry(int points);
// The points of a size entry read as a base-10 integer; kHintFallbackPoints for -1 or an
// entry outside the list.
int HintPointsOfEntry(int entry);

// The entry equal to `text` (case counts), or -1: the face entry of a face name.
int HintEntryOf(const std::vector<wxString>& entries, const wxString& text);
// The face of an entry; "" for -1 or an entry outside the list.
wxString HintFaceOfEntry(const std::vector<wxString>& faces, int entry);

}  // namespace VQ::PublishDialogs
