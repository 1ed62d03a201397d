/*
 * Builds the report as a flat list of runs in a fixed order: verdict, orphans, groups, weak pairs,
 * big-error pairs. The section headings are written even when their lists are empty. Keeping the
 * runs as data leaves the styling of links to the panel, while ReportText just joins the texts.
 */
#include "velquin/sourceimages/model/connect_report.h"

#include <wx/translation.h>

namespace velquin {

// Big-error pairs do not count against the verdict, so the success text can stand above a filled
// big-error section.
bool IsConnectionEnough(const ConnectInfo& info) {
  return !info.groups.empty() && info.weak_pairs.empty() && info.orphans.empty();
}

std::vector<ReportRun> BuildConnectReport(const ConnectInfo& info,
                                          const std::function<int(int ordinal)>& image_number) {
  std::vector<ReportRun> runs;
  const auto plain = [&runs](const wxString& text) { runs.push_back({text, false}); };
  // The blank is a run of its own, which keeps it out of the link's address.
  const auto image = [&](int ordinal) {
    runs.push_back({wxString::Format("%d", image_number(ordinal)), true});
    plain(" ");
  };
  const auto pairs = [&](const std::vector<std::pair<int, int>>& list) {
    for (const auto& [first, second] : list) {
      runs.push_back(
          {wxString::Format("%d-%d", image_number(first), image_number(second)), true});
      plain(" ");
    }
  };

  if (IsConnectionEnough(info)) {
    plain(wxGetTranslation("Enough matching points!\n"));
  } else {
    plain(wxGetTranslation(
        "Calculation of stitching parameters fails! It may be caused by: a) existing orphaned "
        "images; b) matching points of image pairs with big error or with less than 3 pairs; "
        "c) the fov value of image was not appropriate. Please try another stitch after "
        "adjusting the points. \n"));
  }
  plain(wxGetTranslation("> Orphaned Images:"));
  for (int32_t orphan : info.orphans) image(orphan);
  plain(wxGetTranslation("\n> Linked Images:"));
  for (const std::vector<int32_t>& group : info.groups) {
    // A group of one joins nothing and is left out here, though it still makes the groups
    // non-empty for the verdict. A group with the numbers 1, 2 and 4 adds a new line reading "--1
    // 2 4 ".
    if (group.size() < 2) continue;
    plain("\n  --");
    for (int32_t member : group) image(member);
  }
  plain(wxGetTranslation("\n> Image pairs with less than 3 pairs of matching points:"));
  pairs(info.weak_pairs);
  plain(wxGetTranslation("\n> Image pairs with matching points in big error:"));
  pairs(info.big_error_pairs);
  return runs;
}

wxString ReportText(const std::vector<ReportRun>& runs) {
  wxString text;
  for (const ReportRun& run : runs) text += run.text;
  return text;
}

}  // namespace velquin
