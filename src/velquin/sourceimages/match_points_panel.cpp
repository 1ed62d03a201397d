/*
 * Shows two photos side by side and lets the user edit the matching points between them, with a
 * point table and a report below. The points belong to the project: the panel queries and changes
 * them with events it sends to itself, then rebuilds or adjusts the table and both views. A table
 * row, a point's place in each view and the index in the events are one number, which holds only
 * while all are filled in the same order. Strip pages are ordinals among the enabled photos, and
 * ImageIndexAt turns them into the image indices that the edit events need.
 */
#include "velquin/sourceimages/match_points_panel.h"

#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <vector>

#include "velquin/events/vq_events.h"
#include "velquin/photoedit/image_descript_imp.h"
#include "velquin/sourceimages/model/match_rules.h"
#include "velquin/sourceimages/source_images_ids.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/imageview/scrolled_image_ctrl.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/notebook/notebook_bar.h"

// Posted by OnLeftPageChanged; GetInt gives the ordinal of the left photo in the strip, not its
// image index.
wxDEFINE_EVENT(vqEVT_MATCH_PANEL_CURRENT_IMAGE, wxCommandEvent);

namespace Ids = velquin::MatchPointsIds;
namespace W = VQ::Widgets;

namespace {

const wxColour kBigErrorColour(255, 0, 0);

// The parent window owns the button and destroys it, so the plain pointer returned needs no
// delete.
W::wxCustomButton* IconButton(wxWindow* parent, int id, const char* picture,
                              const char* grey_picture, const wxString& tooltip) {
  auto* button = new W::wxCustomButton(parent, id, W::NamedBitmap(picture), wxDefaultPosition,
                                       wxDefaultSize, W::vqCB_PUSH, tooltip);
  button->SetBitmapDisabled(W::NamedBitmap(grey_picture));
  button->LayoutContents();
  return button;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MatchPointsPanel, wxPanel);

wxBEGIN_EVENT_TABLE(MatchPointsPanel, wxPanel)
  EVT_VQ_NOTEBOOKBAR_PAGE_CHANGED(Ids::kLeftStrip, MatchPointsPanel::OnLeftPageChanged)
  EVT_VQ_NOTEBOOKBAR_PAGE_CHANGED(Ids::kRightStrip, MatchPointsPanel::OnRightPageChanged)
  EVT_VQ_SCROLLEDIMAGE_ZOOM(Ids::kLeftView, MatchPointsPanel::OnViewZoom)
  EVT_VQ_SCROLLEDIMAGE_ZOOM(Ids::kRightView, MatchPointsPanel::OnViewZoom)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kLeftOverview, MatchPointsPanel::OnToggleOverview)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kRightOverview, MatchPointsPanel::OnToggleOverview)
  // Point events carry id 0 whichever view sends them; the object tells.
  EVT_VQ_SCROLLEDIMAGE_POINT(wxID_ANY, MatchPointsPanel::OnPointEvent)
  // Since 3.2 the range selection is told twice, before (SELECTING, vetoable) and after
  // (SELECTED) the change; the table acts after, as it did on the single event before.
  EVT_GRID_CMD_RANGE_SELECTED(Ids::kPointTable, MatchPointsPanel::OnTableRangeSelect)
  EVT_GRID_CMD_CELL_CHANGED(Ids::kPointTable, MatchPointsPanel::OnTableCellChanged)
  EVT_VQ_CUSTOMBUTTON_CLICKED(Ids::kDeletePoints, MatchPointsPanel::OnDeletePoints)
  EVT_TEXT_URL(Ids::kReport, MatchPointsPanel::OnReportLink)
wxEND_EVENT_TABLE()

MatchPointsPanel::MatchPointsPanel() { Init(); }

MatchPointsPanel::MatchPointsPanel(wxWindow* parent) {
  Init();
  Create(parent);
}

MatchPointsPanel::~MatchPointsPanel() {
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

// Both constructors come through here, so a default-constructed panel holds null pointers until
// Create has run.
void MatchPointsPanel::Init() {
  table_ = nullptr;
  report_ = nullptr;
  delete_button_ = left_toggle_ = right_toggle_ = nullptr;
  left_view_ = right_view_ = nullptr;
  table_sizer_ = nullptr;
  table_label_ = report_label_ = nullptr;
  left_strip_ = right_strip_ = nullptr;
  // A flag is true while a point placed on that side waits for its partner; when both are true the
  // pair is complete and OnPointEvent stores it.
  left_picked_ = right_picked_ = false;
  auto_match_ = true;
  left_ordinal_ = 0;
}

bool MatchPointsPanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateControls();
  // From here on a language change can call DynamicLang, which uses the labels, table and sizer
  // unchecked, so the controls must exist first.
  LanguageSubject::Instance()->Attach(this);
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void MatchPointsPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* views = new wxBoxSizer(wxHORIZONTAL);
  top->Add(views, 1, wxEXPAND | wxALL, 5);
  // The last three parameters are references to the member pointers, so one lambda builds both
  // sides alike and fills the members as it goes.
  const auto column = [this](int strip_id, int toggle_id, int view_id, vqNotebookBar*& strip,
                             W::wxCustomButton*& toggle, W::ScrolledImageCtrl*& view) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(header, 0, wxEXPAND);
    strip = new vqNotebookBar(this, strip_id, wxDefaultPosition, wxDefaultSize, 0,
                              "Flat Notebook");
    header->Add(strip, 1, wxALIGN_CENTER_VERTICAL);
    toggle = IconButton(this, toggle_id, W::kImageOverviewBox, W::kImageOverviewBoxDisabled,
                        wxEmptyString);
    header->Add(toggle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    view = new W::ScrolledImageCtrl(this, view_id);
    sizer->Add(view, 1, wxEXPAND);
    return sizer;
  };
  views->Add(column(Ids::kLeftStrip, Ids::kLeftOverview, Ids::kLeftView, left_strip_,
                    left_toggle_, left_view_),
             1, wxEXPAND | wxRIGHT | wxTOP | wxBOTTOM, 5);
  // The spacer has no size of its own; its border of 5 on either side makes a gap of 10 pixels
  // between the columns.
  views->Add(0, 0, 0, wxALL, 5);
  views->Add(column(Ids::kRightStrip, Ids::kRightOverview, Ids::kRightView, right_strip_,
                    right_toggle_, right_view_),
             1, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 5);

  // The first row takes the two headings, the second the table and the report. Only column 1
  // grows, so extra width goes to the report.
  table_sizer_ = new wxFlexGridSizer(2, 2, 0, 0);
  table_sizer_->AddGrowableCol(1);
  top->Add(table_sizer_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* table_header = new wxBoxSizer(wxHORIZONTAL);
  table_label_ = new wxStaticText(this, wxID_STATIC, _("Matching Point Table:"));
  table_header->Add(table_label_, 0, wxALIGN_CENTER_VERTICAL);
  delete_button_ = IconButton(this, Ids::kDeletePoints, W::kImageDeletePoints,
                              W::kImageDeletePointsDisabled, _("Delete matching point"));
  table_header->Add(delete_button_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  table_sizer_->Add(table_header, 0, wxALIGN_CENTER_VERTICAL);
  report_label_ = new wxStaticText(this, wxID_STATIC, _("Information:"));
  table_sizer_->Add(report_label_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);

  table_ = new wxGrid(this, Ids::kPointTable, wxDefaultPosition, wxSize(400, 130));
  // The grid starts without rows, since AppendRow adds one per point pair. Selecting whole rows
  // fits this, as one row is one pair; OnDeletePoints relies on it when it tests only column 0.
  table_->CreateGrid(0, 3, wxGrid::wxGridSelectRows);
  table_->SetDefaultColSize(100);
  table_->SetDefaultRowSize(18);
  table_->SetColLabelSize(18);
  table_->SetRowLabelSize(30);
  wxFont label_font = table_->GetLabelFont();
  label_font.SetWeight(wxFONTWEIGHT_NORMAL);
  table_->SetLabelFont(label_font);
  wxFont cell_font = table_->GetDefaultCellFont();
  // A width of 0 leaves the glyph width to the font system; only the height of 12 pixels is fixed.
  cell_font.SetPixelSize(wxSize(0, 12));
  table_->SetDefaultCellFont(cell_font);
  table_->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
  LabelColumns();
  table_sizer_->Add(table_, 0, wxEXPAND);

  report_ = new wxRichTextCtrl(this, Ids::kReport, wxEmptyString, wxDefaultPosition,
                               wxDefaultSize, wxRE_MULTILINE | wxWANTS_CHARS);
  report_->SetEditable(false);
  report_->SetDefaultStyle(wxRichTextAttr());
  table_sizer_->Add(report_, 0, wxEXPAND | wxLEFT, 5);
}

void MatchPointsPanel::LabelColumns() {
  table_->SetColLabelValue(0, _("Point Left"));
  table_->SetColLabelValue(1, _("Point Right"));
  table_->SetColLabelValue(2, _("Distance"));
}

void MatchPointsPanel::DynamicLang() {
  table_label_->SetLabel(_("Matching Point Table:"));
  report_label_->SetLabel(_("Information:"));
  table_->Freeze();
  LabelColumns();
  table_->Thaw();
  // The report is refreshed before the layout, so that the sizer works with the new labels and
  // contents.
  RefreshReport();
  table_sizer_->Layout();
}

// The handlers run before this returns, so the query methods can read their answer straight from
// the local event.
void MatchPointsPanel::SendToSelf(wxEvent& event) {
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

SourceImage MatchPointsPanel::EnabledImage(int ordinal) {
  vqGetEnableImageEvent query(ordinal);
  SendToSelf(query);
  return query.Image;
}

int MatchPointsPanel::ImageIndexAt(int ordinal) {
  vqGetEnableImageEvent query(ordinal);
  SendToSelf(query);
  return query.Index;
}

// The photo comes from the strip's current selection, so the strip must stand on the right page
// first. `fit` is true when the list is rebuilt and false when the user turns a page.
void MatchPointsPanel::LoadImage(W::ScrolledImageCtrl* view, vqNotebookBar* strip, bool fit) {
  const velquin::vqImageDescriptImp agent(EnabledImage(strip->GetSelection()));
  view->SetImageAgent(&agent, fit);
}

// Drops a half-placed pair along with the selection. A point waiting on the old photo would
// otherwise be joined with one placed after the page change.
void MatchPointsPanel::ClearPointStates() {
  left_picked_ = right_picked_ = false;
  for (W::ScrolledImageCtrl* view : {left_view_, right_view_}) {
    if (!view->IsImageOk()) continue;
    view->Deselect();
    view->ResetPickState();
    view->Refresh();
  }
}

// Whether a view needs scrollbars depends on its zoom, so the zoom methods and OnViewZoom call
// this after they have changed it.
void MatchPointsPanel::UpdateOverviewToggles() {
  left_toggle_->Enable(left_view_->NeedsScrollbars());
  right_toggle_->Enable(right_view_->NeedsScrollbars());
}

void MatchPointsPanel::RefreshImageList(bool shown) {
  left_strip_->DeleteAllPages();
  right_strip_->DeleteAllPages();
  left_strip_->Refresh();
  right_strip_->Refresh();
  // This branch leaves left_ordinal_ alone, so the next call with `shown` true opens at the same
  // left photo if it is still in range.
  if (!shown) {
    // The views keep their points through ClearImage.
    for (W::ScrolledImageCtrl* view : {left_view_, right_view_}) {
      view->ClearImage();
      view->SetPoints({});
    }
    if (table_->GetNumberRows() > 0) table_->DeleteRows(0, table_->GetNumberRows());
    report_->Clear();
    return;
  }
  vqGetEnableCountEvent count;
  SendToSelf(count);
  // A pair needs two photos, so with fewer the panel is disabled and the strips stay empty.
  if (count.Count < 2) {
    Disable();
    return;
  }
  Enable();
  for (int ordinal = 0; ordinal < count.Count; ++ordinal) {
    // The caption is the image index counted from 1, not the ordinal: when ordinal 1 answers index
    // 2, the page reads 3.
    const wxString caption = wxString::Format("%d", ImageIndexAt(ordinal) + 1);
    left_strip_->AddPage(caption);
    right_strip_->AddPage(caption);
  }
  // A left ordinal from an earlier, larger project starts again at the first photo.
  if (left_ordinal_ < 0 || left_ordinal_ >= count.Count) left_ordinal_ = 0;
  vqGetAdjacencyEvent adjacency(left_ordinal_);
  SendToSelf(adjacency);
  const int right = velquin::RightOrdinalFor(adjacency.Images, left_ordinal_, count.Count);
  // Both strips must be on their pages before the calls below, because LoadImage and
  // RefreshPointTable take their ordinals from the strip selections.
  left_strip_->ChangeSelection(left_ordinal_);
  right_strip_->ChangeSelection(right);
  left_picked_ = right_picked_ = false;
  LoadImage(left_view_, left_strip_, true);
  LoadImage(right_view_, right_strip_, true);
  RefreshPointTable();
  RefreshReport();
}

void MatchPointsPanel::ResetZoom() {
  left_view_->ZoomToFit(false);
  right_view_->ZoomToFit(false);
  UpdateOverviewToggles();
}

void MatchPointsPanel::SetZoomPercent(int percent) {
  // The views take a factor instead of a percentage: 150 becomes 1.5.
  left_view_->SetZoom(percent / 100.0, false);
  right_view_->SetZoom(percent / 100.0, false);
  UpdateOverviewToggles();
}

// Only the left view is stepped; the right one follows through OnViewZoom when the left view
// reports its new zoom.
void MatchPointsPanel::ZoomIn() { left_view_->ZoomIn(); }
void MatchPointsPanel::ZoomOut() { left_view_->ZoomOut(); }

bool MatchPointsPanel::GetZoom(int& percent) const { return left_view_->GetZoomPercent(percent); }

void MatchPointsPanel::OnLeftPageChanged(W::vqNotebookBarEvent& event) {
  const int s = static_cast<int>(event.GetSelection());
  if (s < 0) return;
  // Remembered so that RefreshImageList can return to this photo after it has emptied the strips.
  left_ordinal_ = s;
  ClearPointStates();
  vqGetAdjacencyEvent adjacency(s);
  SendToSelf(adjacency);
  if (!adjacency.Images.empty()) right_strip_->SetHighlightedPages(adjacency.Images);
  const int right = velquin::RightOrdinalFor(adjacency.Images, s, left_strip_->GetPageCount());
  // The right photo is loaded again only if the new left photo calls for a different partner;
  // otherwise its view is left as it stands.
  if (right != right_strip_->GetSelection()) {
    right_strip_->ChangeSelection(right);
    LoadImage(left_view_, left_strip_, false);
    LoadImage(right_view_, right_strip_, false);
  } else {
    LoadImage(left_view_, left_strip_, false);
  }
  RefreshPointTable();
  wxCommandEvent current(vqEVT_MATCH_PANEL_CURRENT_IMAGE, GetId());
  current.SetEventObject(this);
  current.SetInt(s);
  // Posted rather than sent, so receivers run after this handler has finished and the table is
  // filled. wxPostEvent queues a clone, so the local event may go out of scope.
  wxPostEvent(GetEventHandler(), current);
}

// The left photo stays, and so do left_ordinal_ and the current image told to others. The left
// side's waiting point is dropped too, since it was meant for the previous right photo.
void MatchPointsPanel::OnRightPageChanged(W::vqNotebookBarEvent&) {
  ClearPointStates();
  LoadImage(right_view_, right_strip_, false);
  RefreshPointTable();
}

void MatchPointsPanel::OnViewZoom(W::vqScrollZoomEvent& event) {
  const double z = event.GetZoom();
  W::ScrolledImageCtrl* other = event.GetEventObject() == left_view_ ? right_view_ : left_view_;
  // The event gives percent, with zero or less meaning fit to window. For 33.3 the other view gets
  // the exact factor 0.333 while the event below announces 33, as the cast cuts the fraction; fit
  // is announced as -1.
  if (z <= 0) {
    other->ZoomToFit(false);
  } else {
    other->SetZoom(z / 100.0, false);
  }
  UpdateOverviewToggles();
  vqCropPanelZoomEvent zoom;
  zoom.Zoom = z <= 0 ? -1 : static_cast<int32_t>(z);
  SendToSelf(zoom);
}

void MatchPointsPanel::OnToggleOverview(wxCommandEvent& event) {
  W::ScrolledImageCtrl* view = event.GetEventObject() == left_toggle_ ? left_view_ : right_view_;
  view->ToggleOverview();
}

// The grid reports this selection to OnTableRangeSelect, which selects the same index in both
// views. The point must therefore be in the views before its row is selected. Rows out of range
// are ignored, so callers may pass 0 for an empty table.
void MatchPointsPanel::SelectRowAlone(int row) {
  if (row < 0 || row >= table_->GetNumberRows()) return;
  table_->SelectRow(row, false);
  table_->MakeCellVisible(row, 0);
}

int MatchPointsPanel::AppendRow(double left_x, double left_y, double right_x, double right_y,
                                const wxString& distance, bool red) {
  table_->AppendRows(1);
  const int row = table_->GetNumberRows() - 1;
  // The count already includes the new row, so row 0 is labelled P1.
  table_->SetRowLabelValue(row, wxString::Format("P%d", table_->GetNumberRows()));
  table_->SetCellValue(row, 0, velquin::PointCellText(left_x, left_y));
  table_->SetCellValue(row, 1, velquin::PointCellText(right_x, right_y));
  table_->SetCellValue(row, 2, distance);
  // The distance is a result, not an input; only the two point columns can be edited.
  table_->SetReadOnly(row, 2);
  const wxColour colour = red ? kBigErrorColour : *wxBLACK;
  for (int col = 0; col < 3; ++col) table_->SetCellTextColour(row, col, colour);
  return row;
}

void MatchPointsPanel::OnPointEvent(W::vqPointEvent& event) {
  auto* from = dynamic_cast<W::ScrolledImageCtrl*>(event.GetEventObject());
  // A sender that is not a ScrolledImageCtrl casts to null, which matches neither view once the
  // controls exist.
  if (from != left_view_ && from != right_view_) return;
  const bool from_left = from == left_view_;
  const int left_index = ImageIndexAt(left_strip_->GetSelection());
  const int right_index = ImageIndexAt(right_strip_->GetSelection());
  switch (event.GetAction()) {
    case W::vqPointEvent::kPlaced: {
      W::ScrolledImageCtrl* other = from_left ? right_view_ : left_view_;
      bool& picked = from_left ? left_picked_ : right_picked_;
      const bool other_picked = from_left ? right_picked_ : left_picked_;
      picked = true;
      if (other->GetSelectedIndex() >= 0) other->Deselect();
      // The first point of a pair, say on the left, only proposes its partner: the estimate goes
      // to the right view, but this branch sets no flag for that side. The pair is stored once a
      // placed event has come from there too. Placing again on the left before that simply
      // replaces the point and estimates anew.
      if (!other_picked && auto_match_) {
        // The index of the photo clicked in goes first and the target second, so X and Y belong to
        // the first and EstX and EstY to the second. For a click on the right, right_index leads.
        vqEstimatePointEvent estimate(from_left ? left_index : right_index,
                                      from_left ? right_index : left_index);
        estimate.X = event.GetPoint().x;
        estimate.Y = event.GetPoint().y;
        SendToSelf(estimate);
        other->SetCurrentPoint(wxRealPoint(estimate.EstX, estimate.EstY));
      }
      if (!(left_picked_ && right_picked_)) return;
      left_picked_ = right_picked_ = false;
      // The event knows only the side clicked last, so both positions are read from the views.
      const wxRealPoint l = left_view_->GetCurrentPoint(), r = right_view_->GetCurrentPoint();
      vqAddMatchPointEvent add(left_index, right_index);
      add.Left_X = l.x;
      add.Left_Y = l.y;
      add.Right_X = r.x;
      add.Right_Y = r.y;
      SendToSelf(add);
      // No measured distance is at hand for a new pair; the next RefreshPointTable puts the
      // project's value in this cell.
      const int row = AppendRow(l.x, l.y, r.x, r.y, velquin::DistanceCellText(0, true), false);
      // The pair goes to the end of both views as it did in the table, which keeps the indices
      // equal, and this happens before the row is selected.
      left_view_->AddCurrentPoint();
      right_view_->AddCurrentPoint();
      SelectRowAlone(row);
      RefreshReport();
      return;
    }
    case W::vqPointEvent::kSelected:
      // Picking an existing point gives up a half-placed pair. The row selected next then carries
      // the choice over to the other view.
      left_picked_ = right_picked_ = false;
      SelectRowAlone(event.GetIndex());
      return;
    case W::vqPointEvent::kMoved: {
      const int i = event.GetIndex();
      vqModMatchPointEvent mod(left_index, right_index);
      // Only the moved side is flagged and filled; the other coordinates in the event are not
      // meant to be applied.
      mod.PointIndex = i;
      (from_left ? mod.SetLeft : mod.SetRight) = true;
      (from_left ? mod.Left_X : mod.Right_X) = event.GetPoint().x;
      (from_left ? mod.Left_Y : mod.Right_Y) = event.GetPoint().y;
      SendToSelf(mod);
      if (i >= 0 && i < table_->GetNumberRows()) {
        table_->SetCellValue(i, from_left ? 0 : 1,
                             velquin::PointCellText(event.GetPoint().x, event.GetPoint().y));
      }
      RefreshReport();
      return;
    }
    case W::vqPointEvent::kDelete: {
      vqDelMatchPointEvent del(left_index, right_index);
      del.Points = {event.GetIndex()};
      SendToSelf(del);
      left_view_->Deselect();
      right_view_->Deselect();
      // The points behind a deleted one move up, so the rows are rebuilt instead of removing one:
      // with index 2 gone, the former P4 becomes P3.
      RefreshPointTable();
      return;
    }
    default:
      return;
  }
}

void MatchPointsPanel::OnTableRangeSelect(wxGridRangeSelectEvent& event) {
  // Deselections are told too; only a selection moves the views.
  if (!event.Selecting() || event.GetTopRow() < 0) return;
  // The views follow the first row of the range only: selecting rows 3 to 5 shows point 3.
  // Freezing the panel makes both views change in one repaint.
  const auto row = static_cast<unsigned>(event.GetTopRow());
  Freeze();
  left_view_->SelectPoint(row);
  right_view_->SelectPoint(row);
  Thaw();
}

void MatchPointsPanel::OnTableCellChanged(wxGridEvent& event) {
  const int row = event.GetRow();
  if (event.GetCol() > 1 || row < 0) return;
  // Both cells are read whichever was edited, because the event below sets both sides at once. If
  // either text cannot be read as a point, nothing is sent.
  const auto left = velquin::ReadPointCell(table_->GetCellValue(row, 0));
  const auto right = velquin::ReadPointCell(table_->GetCellValue(row, 1));
  if (!left || !right) return;
  vqModMatchPointEvent mod(ImageIndexAt(left_strip_->GetSelection()),
                           ImageIndexAt(right_strip_->GetSelection()));
  mod.PointIndex = row;
  mod.SetLeft = mod.SetRight = true;
  mod.Left_X = left->first;
  mod.Left_Y = left->second;
  mod.Right_X = right->first;
  mod.Right_Y = right->second;
  SendToSelf(mod);
  // These calls pass coordinates without an index, so they count on the edited row's point being
  // the one selected in the views.
  left_view_->SetSelectedPoint(left->first, left->second);
  right_view_->SetSelectedPoint(right->first, right->second);
}

void MatchPointsPanel::OnDeletePoints(wxCommandEvent&) {
  if (!table_->IsSelection()) return;
  vqDelMatchPointEvent del(ImageIndexAt(left_strip_->GetSelection()),
                           ImageIndexAt(right_strip_->GetSelection()));
  // The rows are collected first and sent in one event, so all indices refer to the numbering
  // before the deletion. Removing 1 and 3 one by one would turn 3 into 2 after the first step.
  for (int row = 0; row < table_->GetNumberRows(); ++row) {
    if (table_->IsInSelection(row, 0)) del.Points.push_back(row);
  }
  SendToSelf(del);
  RefreshPointTable();
}

void MatchPointsPanel::RefreshPointTable() {
  if (table_->GetNumberRows() > 0) table_->DeleteRows(0, table_->GetNumberRows());
  const SourceImage left = EnabledImage(left_strip_->GetSelection());
  const SourceImage right = EnabledImage(right_strip_->GetSelection());
  // Points are looked up by the two file names, whereas adding, changing and deleting go by image
  // index.
  vqGetMatchPointEvent query(wxString::FromUTF8(left.FileName),
                             wxString::FromUTF8(right.FileName));
  SendToSelf(query);
  std::vector<W::PickPoint> left_points, right_points;
  // The batch holds back repainting until all rows are in.
  table_->BeginBatch();
  for (const MatchPoint& p : query.Points) {
    AppendRow(p.Left_X, p.Left_Y, p.Right_X, p.Right_Y,
              velquin::DistanceCellText(p.Dist, false), velquin::IsBigErrorDistance(p.Dist));
    // Filled in the same pass as the table rows, which is what makes row i and point i of either
    // view the same pair.
    left_points.push_back({p.Left_X, p.Left_Y, p.SysOrUser});
    right_points.push_back({p.Right_X, p.Right_Y, p.SysOrUser});
  }
  table_->EndBatch();
  // The views get their points before row 0 is selected, since that selection is passed on to them
  // by index.
  left_view_->SetPoints(left_points);
  right_view_->SetPoints(right_points);
  SelectRowAlone(0);
  RefreshReport();
}
