// The match-point panel's connectivity report: the text with its links under "Information:",
// the right strip's marks of the photos linked to the left one, and the links' clicks.
#include <wx/richtext/richtextctrl.h>

#include "velquin/events/vq_events.h"
#include "velquin/sourceimages/match_points_panel.h"
#include "velquin/sourceimages/model/connect_report.h"
#include "velquin/sourceimages/model/match_rules.h"
#include "vqwidgets/notebook/notebook_bar.h"

namespace {

const wxColour kLinkColour(0, 0, 255);

}  // namespace

// The left tab decides everything here: with none selected, neither the strip's marks nor the old
// report text change. The marks come from a query about the left photo, the text from a second
// query that names no photo.
void MatchPointsPanel::RefreshReport() {
  const int left = left_strip_->GetSelection();
  if (left < 0) return;
  vqGetAdjacencyEvent adjacency(left);
  SendToSelf(adjacency);
  if (adjacency.Images.empty()) {
    right_strip_->ClearHighlightedPages();
  } else {
    right_strip_->SetHighlightedPages(adjacency.Images);
  }
  right_strip_->Refresh();

  vqGetConnectInfoEvent connect;
  SendToSelf(connect);
  velquin::ConnectInfo info;
  info.groups = connect.Groups;
  info.weak_pairs = connect.WeakPairs;
  info.orphans = connect.Orphans;
  info.big_error_pairs = connect.BigErrorPairs;
  // The answer holds ordinals but the links show project numbers: ordinal 2 standing for project
  // index 4 is printed as 5, and a click on it is turned back into index 4.
  const std::vector<velquin::ReportRun> runs = velquin::BuildConnectReport(
      info, [this](int ordinal) { return ImageIndexAt(ordinal) + 1; });

  // Painting is held back until Thaw, so the control does not flicker while it is cleared and
  // rewritten run by run.
  report_->Freeze();
  report_->Clear();
  report_->SetDefaultStyle(wxRichTextAttr());
  report_->BeginAlignment(wxTEXT_ALIGNMENT_LEFT);
  wxRichTextAttr link_style;
  link_style.SetTextColour(kLinkColour);
  link_style.SetFontUnderlined(true);
  for (const velquin::ReportRun& run : runs) {
    if (!run.link) {
      report_->WriteText(run.text);
      continue;
    }
    // Style and URL are opened and closed for each link, so the plain blank that follows is
    // neither underlined nor clickable.
    report_->BeginStyle(link_style);
    report_->BeginURL(run.text);
    report_->WriteText(run.text);
    report_->EndURL();
    report_->EndStyle();
  }
  report_->EndAlignment();
  report_->Thaw();
}

// Asks for one ordinal after another until the project index matches. Nothing is selected here;
// the caller does that with the result.
int MatchPointsPanel::TabOfImage(int index) {
  vqGetEnableCountEvent count;
  SendToSelf(count);
  for (int ordinal = 0; ordinal < count.Count; ++ordinal) {
    if (ImageIndexAt(ordinal) == index) return ordinal;
  }
  return -1;
}

void MatchPointsPanel::OnReportLink(wxTextUrlEvent& event) {
  const std::optional<velquin::ReportLink> link = velquin::ReadReportLink(event.GetString());
  if (!link) return;
  if (!link->pair) {
    const int tab = TabOfImage(link->first);
    // With notification: the left image's whole road (right image, table, report, the source
    // images panel told).
    if (tab >= 0) left_strip_->SetSelection(tab);
    return;
  }
  const int left = TabOfImage(link->first);
  const int right = TabOfImage(link->second);
  // A pair sets both strips and then loads both views and the table itself. A photo that is no
  // longer enabled gives -1, and its strip keeps the tab it had.
  if (left >= 0) left_strip_->ChangeSelection(left);
  if (right >= 0) right_strip_->ChangeSelection(right);
  // Picks made in the photos shown before must not carry over to the new pair.
  left_picked_ = right_picked_ = false;
  LoadImage(left_view_, left_strip_, false);
  LoadImage(right_view_, right_strip_, false);
  RefreshPointTable();
}
