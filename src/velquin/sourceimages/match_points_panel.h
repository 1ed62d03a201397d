#pragma once
// MatchPointsPanel: the source images panel's workspace 2, the editor of one photo pair's
// match points. Two point views side by side, each under a tab strip of the enabled photos
// (a tab's position is the photo's ordinal, its caption the photo's number, index + 1), a
// point table of the shown pair and the connectivity report with links to images and pairs.
// The user picks a point in one view and then its match in the other (with auto match the
// second view is first placed at the document's estimate), selects, drags, nudges and deletes
// points in the views, types coordinates into the table and deletes the rows selected there.
//
// It holds no document: it reads with query events sent to itself (the enabled photos, the
// pair's points, the photos linked to one, the estimate, the connectivity) and changes the
// points with vqAddMatchPointEvent, vqModMatchPointEvent and vqDelMatchPointEvent, which name
// the photos by project index. The two views' zoom follows each other; zoom changes are told
// with vqCropPanelZoomEvent, and a new left image is posted as vqEVT_MATCH_PANEL_CURRENT_IMAGE
// (the command's integer: its ordinal), both for the source images panel. GUI thread only.
#include <wx/panel.h>

#include "velquin/app/language_subject.h"

class wxFlexGridSizer;
class wxGrid;
class wxGridEvent;
class wxGridRangeSelectEvent;
class wxRichTextCtrl;
class wxStaticText;
class wxTextUrlEvent;
class vqNotebookBar;
struct SourceImage;

namespace VQ::Widgets {
class ScrolledImageCtrl;
class vqNotebookBarEvent;
class vqPointEvent;
class vqScrollZoomEvent;
class wxCustomButton;
}  // namespace VQ::Widgets

// The match-point panel's new left image, posted to itself; the integer is its ordinal.
wxDECLARE_EVENT(vqEVT_MATCH_PANEL_CURRENT_IMAGE, wxCommandEvent);

class MatchPointsPanel : public wxPanel, public Observer {
 public:
  MatchPointsPanel();
  explicit MatchPointsPanel(wxWindow* parent);
  ~MatchPointsPanel() override;

  bool Create(wxWindow* parent);

  // True when the workspace is shown: the strips get every enabled photo (the panel is
  // disabled with fewer than two), the left tab the left ordinal, the right tab its first
  // linked photo (else the next one), both photos fitted, the table and the report filled.
  // False: strips, views, table and report are emptied.
  void RefreshImageList(bool shown);
  // Both views to fit / to `percent`, without zoom notification.
  void ResetZoom();
  void SetZoomPercent(int percent);
  // The left view one zoom level up or down, notified; the right view follows.
  void ZoomIn();
  void ZoomOut();
  // True when the left view is in fit mode (`percent` untouched); else its zoom in whole
  // percent and false.
  bool GetZoom(int& percent) const;
  // Rebuilds the table and both views' points from the document, then the report.
  void RefreshPointTable();
  // Rebuilds the report and the right strip's marks of the photos linked to the left one.
  void RefreshReport();

  // Estimate the match of a picked point in the other photo.
  void SetAutoMatch(bool on) { auto_match_ = on; }
  bool GetAutoMatch() const { return auto_match_; }
  // The left photo's ordinal, also set by the source images panel.
  void SetLeftOrdinal(int ordinal) { left_ordinal_ = ordinal; }
  int GetLeftOrdinal() const { return left_ordinal_; }
  // The project index of the enabled photo with that ordinal (-1 none).
  int ImageIndexAt(int ordinal);

  void DynamicLang() override;

  VQ::Widgets::ScrolledImageCtrl* GetLeftView() const { return left_view_; }
  VQ::Widgets::ScrolledImageCtrl* GetRightView() const { return right_view_; }
  vqNotebookBar* GetLeftStrip() const { return left_strip_; }
  vqNotebookBar* GetRightStrip() const { return right_strip_; }
  wxGrid* GetPointTable() const { return table_; }
  wxRichTextCtrl* GetReport() const { return report_; }

 private:
  void Init();
  void CreateControls();
  void SendToSelf(wxEvent& event);
  SourceImage EnabledImage(int ordinal);
  void LoadImage(VQ::Widgets::ScrolledImageCtrl* view, vqNotebookBar* strip, bool fit);
  void ClearPointStates();
  void UpdateOverviewToggles();
  void SelectRowAlone(int row);
  // Appends a table row for a point pair and returns its number.
  int AppendRow(double left_x, double left_y, double right_x, double right_y,
                const wxString& distance, bool red);
  void LabelColumns();
  // Selects the tab of the enabled photo with that project index: the tab's ordinal, -1 none.
  int TabOfImage(int index);

  void OnLeftPageChanged(VQ::Widgets::vqNotebookBarEvent& event);
  void OnRightPageChanged(VQ::Widgets::vqNotebookBarEvent& event);
  void OnViewZoom(VQ::Widgets::vqScrollZoomEvent& event);
  void OnToggleOverview(wxCommandEvent& event);
  void OnPointEvent(VQ::Widgets::vqPointEvent& event);
  void OnTableRangeSelect(wxGridRangeSelectEvent& event);
  void OnTableCellChanged(wxGridEvent& event);
  void OnDeletePoints(wxCommandEvent& event);
  void OnReportLink(wxTextUrlEvent& event);

  wxGrid* table_;
  wxRichTextCtrl* report_;
  VQ::Widgets::wxCustomButton* delete_button_;
  VQ::Widgets::wxCustomButton* left_toggle_;
  VQ::Widgets::wxCustomButton* right_toggle_;
  VQ::Widgets::ScrolledImageCtrl* left_view_;
  VQ::Widgets::ScrolledImageCtrl* right_view_;
  wxFlexGridSizer* table_sizer_;
  wxStaticText* table_label_;
  wxStaticText* report_label_;
  vqNotebookBar* left_strip_;
  vqNotebookBar* right_strip_;
  bool left_picked_;
  bool right_picked_;
  bool auto_match_;
  int left_ordinal_;

  wxDECLARE_DYNAMIC_CLASS(MatchPointsPanel);
  wxDECLARE_EVENT_TABLE();
};
