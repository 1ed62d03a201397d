/*
 * Converts between hint font values and positions in the choice lists. Both size functions use the
 * list from HintPointSizes, so an offered size survives the round trip: 36 gives entry 22, which
 * reads back as 36. A size not offered, such as 30, gives -1 and reads back as 8.
 */
#include "publishdialogs/model/hint_style_rules.h"

namespace VQ::PublishDialogs {

namespace {

bool InList(const std::vector<wxString>& list, int entry) {
  return entry >= 0 && static_cast<size_t>(entry) < list.size();
}

}  // namespace

const std::vector<wxString>& HintPointSizes() {
  // Built once, on first use; the returned reference stays valid across calls.
  static const std::vector<wxString> sizes = [] {
    std::vector<wxString> out;
    for (int points = 8; points <= 28; ++points) out.push_back(wxString::Format("%d", points));
    for (const char* points : {"32", "36", "42", "48", "56", "72"}) out.emplace_back(points);
    return out;
  }();
  return sizes;
}

int HintSizeEntry(int points) {
  return HintEntryOf(HintPointSizes(), wxString::Format("%d", points));
}

int HintPointsOfEntry(int entry) {
  const std::vector<wxString>& sizes = HintPointSizes();
  long points = 0;
  // The range test has to come first, since it keeps -1 from indexing the list.
  if (!InList(sizes, entry) || !sizes[entry].ToLong(&points, 10)) return kHintFallbackPoints;
  return static_cast<int>(points);
}

int HintEntryOf(const std::vector<wxString>& entries, const wxString& text) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == text) return static_cast<int>(i);
  }
  return -1;
}

wxString HintFaceOfEntry(const std::vector<wxString>& faces, int entry) {
  return InList(faces, entry) ? faces[entry] : wxString();
}

}  // namespace VQ::PublishDialogs
