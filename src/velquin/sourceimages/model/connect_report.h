#pragma once
// The connectivity report of the match-point panel, as text apart from its control: the
// verdict and four sections whose image numbers and image pairs are links. A link's address
// is exactly its text: "%d" with an image number or "%d-%d" with two. The document's answer
// names images by ordinal; `image_number` turns an ordinal into the number its tab shows (its
// project index plus 1). Texts are translated through the catalogue of the current language;
// the separators and blanks between links are not. Any thread.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <wx/string.h>

namespace velquin {

// The document's answer (ordinals).
struct ConnectInfo {
  std::vector<std::vector<int32_t>> groups;      // images joined by match points
  std::vector<std::pair<int, int>> weak_pairs;   // pairs with fewer than 3 usable points
  std::vector<int32_t> orphans;                  // images linked to no other
  std::vector<std::pair<int, int>> big_error_pairs;
};

// One piece of the report: plain text, or a link whose address is its text.
struct ReportRun {
  wxString text;
  bool link = false;
  bool operator==(const ReportRun& o) const { return text == o.text && link == o.link; }
};

// Enough matching points: at least one linked group, no weak pair and no orphan.
bool IsConnectionEnough(const ConnectInfo& info);
std::vector<ReportRun> BuildConnectReport(const ConnectInfo& info,
                                          const std::function<int(int ordinal)>& image_number);
// The runs' texts one after the other (what the control shows).
wxString ReportText(const std::vector<ReportRun>& runs);

}  // namespace velquin
