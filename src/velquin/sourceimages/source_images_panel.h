#pragma once
// SourceImagesPanel: the stitch view's main area, the project's source photos in one of three
// workspaces: 0 every photo as a thumbnail with the photo commands (sort, enable or disable,
// shift or unshift, remove, rotate a quarter turn either way, add), 1 one photo in the crop
// and mask view (CropPanel), 2 a photo pair in the match-point panel (MatchPointsPanel). A
// row of workspace buttons and a tool row of the shown workspace's tools head it: the
// commands and the thumbnail-size slider, the zoom box (3 % to 800 %) and the auto match
// switch. Workspace changes and the photo to describe in the status bar are posted as
// vqWorkSpaceChangeEvent and vqUpdateImageStatusBarEvent.
//
// Photos are addressed by project index (thumbnails, change events, status bar) or by ordinal
// among the enabled photos (crop view, match-point panel); the panel's enabled list
// translates. It holds no document: it reads with query events sent to itself, and every
// command sends its change event synchronously; the document applies it and the stitch view
// then calls the matching refresh operation (AddImage, DeleteImages, RotateImages,
// EnableImages, SetShiftImages, SortImages), which refuses to run outside workspace 0. The
// operations they are built on are public too. GUI thread only.
#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/translation.h>

#include <vector>

#include "velquin/app/language_subject.h"
#include "velquin/sourceimages/model/enabled_list.h"

class CropPanel;
class MatchPointsPanel;
class vqCropPanelZoomEvent;
class wxBoxSizer;
class wxComboBox;
class wxImage;
class wxScrollEvent;
class wxSlider;
class wxStaticLine;
class wxUpdateUIEvent;
struct SourceImage;

namespace VQ::Widgets {
class vqThumbnailCtrl;
class vqThumbnailEvent;
class vqThumbnailItem;
class wxCustomButton;
}  // namespace VQ::Widgets

class SourceImagesPanel : public wxPanel, public Observer {
 public:
  SourceImagesPanel();
  explicit SourceImagesPanel(wxWindow* parent);
  ~SourceImagesPanel() override;

  bool Create(wxWindow* parent);

  // ---- What the stitch view calls ----
  // 0, 1 or 2 after the pressed workspace button; std::runtime_error "workspace error 1" when
  // none is pressed.
  int GetWorkspace() const;
  // Back to the thumbnails, told at once with vqWorkSpaceChangeEvent (0, 0, `refresh`).
  void ShowThumbnails(bool refresh);
  // Every view to the current workspace: the thumbnails reloaded in 0 and emptied otherwise,
  // the crop view and the match-point panel filled in their own workspace only; the status
  // bar told.
  void RefreshWorkspace();
  // Redraws the current workspace after the lens data changed.
  void RefreshCurrentView();
  // The status bar for the photo under view (-1 none).
  void UpdateImageStatus();
  // wxID_ZOOM_FIT, wxID_ZOOM_IN, wxID_ZOOM_OUT for the image view of workspace 1 or 2.
  void Zoom(int command);

  // The refresh operations after a change the panel sent. Each throws std::runtime_error with
  // its message outside workspace 0 and then changes nothing.
  void AddImage(const wxString& path);
  void DeleteImages(const std::vector<int32_t>& indices);
  void RotateImages(const std::vector<int32_t>& indices);
  void EnableImages(const std::vector<int32_t>& indices);
  void SetShiftImages(const std::vector<int32_t>& indices);
  void SortImages();

  // ---- What they are built on, without the workspace check ----
  // A photo loaded into the project: its thumbnail appended; the first photo of a project is
  // selected at once.
  void AddThumbnail(const wxString& path);
  void RemoveThumbnails(const std::vector<int32_t>& indices);
  // The photos' pictures and circles anew after a quarter turn.
  void RefreshThumbnails(const std::vector<int32_t>& indices);
  void UpdateEnableMarks(const std::vector<int32_t>& indices);
  void UpdateShiftMarks(const std::vector<int32_t>& indices);
  // The first enabled photo never keeps the shift mark: it is cleared with a change event.
  void SyncShiftImage();

  // The rotate commands (the buttons, and the stitch view's menu commands): the quarter turn
  // of the selection and, when it holds the first enabled photo, whose lens stands for all,
  // the exchange of the two fields of view.
  void RotateSelection(bool clockwise);

  void DynamicLang() override;

  // ---- State, for the view and the tests ----
  int GetCurrentImage() const { return current_image_; }
  const std::vector<int>& GetEnabledIndices() const { return enabled_.indices(); }
  VQ::Widgets::vqThumbnailCtrl* GetThumbnails() const { return thumbnails_; }
  CropPanel* GetCropPanel() const { return crop_; }
  MatchPointsPanel* GetMatchPointsPanel() const { return match_; }
  wxComboBox* GetZoomBox() const { return zoom_box_; }
  wxSlider* GetSizeSlider() const { return size_slider_; }

 private:
  void Init();
  void CreateControls();
  void SendToSelf(wxEvent& event);
  SourceImage ImageAt(int index);
  SourceImage ImageWithPath(const wxString& path);
  // 0, 1 or 2 for the controls; "workspace error 3" otherwise.
  void SetWorkspace(int workspace);
  void LoadThumbnails(bool reload);
  void RefreshThumbnailCircles();
  void OnThumbnailSelected();
  void PostImageStatus(int index);
  void SetViewOrdinals(int ordinal);
  void ApplyZoom(int percent);
  void ShowDisableLook();
  void ShowEnableLook();
  void ShowShiftLook();
  void ShowUnshiftLook();
  void UpdateShiftButton();
  void InsertImageIndex(int index, bool enabled) { enabled_.InsertImageIndex(index, enabled); }
  // The capture date the date sort goes by, as the photo's Exif entries give it.
  static wxString CaptureDate(const SourceImage& image);
  // The fisheye circle on the item's picture (none for lens types above 1 unless `any_type`).
  static void SetThumbnailCircle(VQ::Widgets::vqThumbnailItem& item, const SourceImage& record,
                                 const wxImage& picture, bool any_type);
  // Throws `message` unless workspace 0 is shown.
  void RequireThumbnails(const char* message) const;
  // The event comes from this one of the panel's own controls (their ids repeat in the two
  // views inside the panel).
  static bool From(const wxEvent& event, const wxWindow* control);

  void OnWorkspacePressed(wxCommandEvent& event);
  void OnUpdateWorkspaceButton(wxUpdateUIEvent& event);
  void OnZoomChoice(wxCommandEvent& event);
  void OnZoomEnter(wxCommandEvent& event);
  void OnThumbnailSelection(VQ::Widgets::vqThumbnailEvent& event);
  void OnThumbnailDoubleClick(VQ::Widgets::vqThumbnailEvent& event);
  void OnThumbnailsSorted(wxNotifyEvent& event);
  void OnSizeSlider(wxScrollEvent& event);
  void OnViewZoom(vqCropPanelZoomEvent& event);
  void OnCropImageSelected(wxCommandEvent& event);
  void OnMatchImageSelected(wxCommandEvent& event);
  void OnSort(wxCommandEvent& event);
  void OnSortMenu(wxCommandEvent& event);
  void OnEnable(wxCommandEvent& event);
  void OnShift(wxCommandEvent& event);
  void OnRemove(wxCommandEvent& event);
  void OnRotateCcw(wxCommandEvent& event);
  void OnRotateCw(wxCommandEvent& event);
  void OnAdd(wxCommandEvent& event);
  void OnAutoMatch(wxCommandEvent& event);

  VQ::Widgets::wxCustomButton* thumbnail_view_button_;
  VQ::Widgets::wxCustomButton* original_view_button_;
  VQ::Widgets::wxCustomButton* match_view_button_;
  VQ::Widgets::wxCustomButton* sort_button_;
  VQ::Widgets::wxCustomButton* enable_button_;
  VQ::Widgets::wxCustomButton* add_button_;
  VQ::Widgets::wxCustomButton* remove_button_;
  VQ::Widgets::wxCustomButton* auto_match_button_;
  wxStaticLine* divider_;
  VQ::Widgets::wxCustomButton* rotate_ccw_button_;
  VQ::Widgets::wxCustomButton* rotate_cw_button_;
  VQ::Widgets::wxCustomButton* shift_button_;
  // The text the Shift button's tip shows now, for a language change.
  const char* shift_tip_ = wxTRANSLATE("Shift image");
  wxSlider* size_slider_;
  wxComboBox* zoom_box_;
  VQ::Widgets::vqThumbnailCtrl* thumbnails_;
  CropPanel* crop_;
  MatchPointsPanel* match_;
  wxBoxSizer* workspace_row_;
  wxBoxSizer* tool_row_;
  wxBoxSizer* view_area_;
  int current_image_;
  velquin::EnabledList enabled_;
  wxBitmap shift_normal_, shift_disabled_, unshift_normal_, unshift_disabled_;

  wxDECLARE_DYNAMIC_CLASS(SourceImagesPanel);
  wxDECLARE_EVENT_TABLE();
};
