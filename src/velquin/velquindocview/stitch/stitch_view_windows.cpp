/*
 * Creates and drives the real windows behind StitchViewParts. The constructor builds the whole
 * working area at once, InstallMenuAndTool adds the menu and the tool, and later calls are passed
 * on to the panel concerned. The panel pointers are set together in Build and cleared together in
 * DestroyWindows; several forwarding calls use them unchecked and so belong between the two.
 * Queries with a null check keep answering afterwards with neutral values. The menu and the tool
 * sit in the frame's own bars, so RemoveMenuAndTool is a separate step from DestroyWindows.
 */
#include "velquin/velquindocview/stitch/stitch_view_windows.h"

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "velquin/app/language_subject.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/photoedit/camera_lens_param_panel.h"
#include "velquin/photoedit/crop_circle_panel.h"
#include "velquin/photoedit/crop_panel.h"
#include "velquin/sidepanels/ceiling_floor_panel.h"
#include "velquin/sidepanels/pano_exif_panel.h"
#include "velquin/sourceimages/source_images_panel.h"
#include "velquin/stitchsettings/pano_type_panel.h"
#include "velquin/velquindocview/common/view_windows.h"
#include "velquin/velquindocview/stitch/stitch_view.h"
#include "velquin/velquindocview/stitch/stitch_view_ids.h"
#include "velquin/verodedi/vero_dedi_snapshot.h"
#include "velquin/yprrotator/gl_texture_image.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/progress/progress_dialog.h"

namespace velquin {
namespace {

namespace Ids = StitchViewIds;

// The menu's texts, looked up anew on every relabelling.
wxString PanoramaTitle() { return _("&Panorama"); }

// InstallMenuAndTool picks these rows by position (0 to 7), so a row inserted or moved here must
// be matched there. The texts stay plain literals and pass through Tr when used, because this
// table is initialised before the program has chosen a language.
const std::vector<ViewMenuText> kMenuTexts = {
    {Ids::kStitch, "S&titch\tRAWCTRL+F5", "Stitch"},
    {Ids::kStitchWithPreset, "Stitch with Saved &Parameters", ""},
    {Ids::kSaveStitchParams, "S&ave Stitching Parameters\tCtrl+W", "Save stitching parameters"},
    {Ids::kManageStitchParams, "&Manage Stitching Parameters", "Manage stitching parameters"},
    {Ids::kPreview, "P&review\tCtrl+R", "Preview"},
    {Ids::kSavePanorama, "Save Panoramic &Image...", "Save panoramic image"},
    {Ids::kPublishPanorama, "P&ublish Panorama...", "Publish panorama"},
    {Ids::kSharePanorama, "S&hare Panorama...", "Share panorama"},
};

// Carries the same id as the menu's first item, so the tool and the menu item send one and the
// same command.
const ViewTool kStitchTool = {Ids::kStitch, VQ::Widgets::kImageStitchTool,
                              VQ::Widgets::kImageStitchToolDisabled, "Stitch"};

wxString Tr(const char* text) { return ViewText(text); }

// Owns the working area and the progress dialog; the frame, the menu and the panels are only
// pointed at.
class StitchViewWindows : public StitchViewParts {
 public:
  explicit StitchViewWindows(wxFrame* frame) : frame_(frame) { Build(); }
  // progress_ is a plain owning pointer, so a dialog still open has to be deleted here.
  ~StitchViewWindows() override { CloseProgress(); }

  void InstallMenuAndTool() override {
    if (wxMenuBar* bar = frame_->GetMenuBar()) {
      auto* menu = new wxMenu;
      menu->Append(Ids::kStitch, Tr(kMenuTexts[0].label), Tr(kMenuTexts[0].help));
      // AppendSubMenu gives its item no fixed id; setting it afterwards lets the item be found by
      // kStitchWithPreset. The sub-menu starts empty.
      menu->AppendSubMenu(new wxMenu, Tr(kMenuTexts[1].label))->SetId(Ids::kStitchWithPreset);
      menu->AppendSeparator();
      menu->Append(Ids::kSaveStitchParams, Tr(kMenuTexts[2].label), Tr(kMenuTexts[2].help));
      menu->Append(Ids::kManageStitchParams, Tr(kMenuTexts[3].label), Tr(kMenuTexts[3].help));
      menu->AppendSeparator();
      menu->Append(Ids::kPreview, Tr(kMenuTexts[4].label), Tr(kMenuTexts[4].help));
      menu->Append(Ids::kSavePanorama, Tr(kMenuTexts[5].label), Tr(kMenuTexts[5].help));
      menu->Append(Ids::kPublishPanorama, Tr(kMenuTexts[6].label), Tr(kMenuTexts[6].help));
      menu->Append(Ids::kSharePanorama, Tr(kMenuTexts[7].label), Tr(kMenuTexts[7].help));
      // The menu bar owns the menu from here on. menu_ is kept to recognise it later, not to
      // delete it while it is in the bar.
      bar->Insert(Ids::kMenuPosition, menu, PanoramaTitle());
      menu_ = menu;
    }
    if (wxToolBar* tools = frame_->GetToolBar()) {
      // The separator goes in first at position 2, which makes position 3 the place directly
      // behind it. Realize must follow each change of the tools for the bar to show it.
      tools->InsertSeparator(Ids::kToolSeparatorPosition);
      InsertViewTool(tools, Ids::kToolPosition, kStitchTool);
      tools->Realize();
      tools->Show();
      tool_installed_ = true;
    }
  }

  // Undoes only what InstallMenuAndTool really did: menu_ and tool_installed_ stay unset when the
  // frame had no such bar. Both are reset at the end, so a second call removes nothing.
  void RemoveMenuAndTool() override {
    wxMenuBar* bar = frame_->GetMenuBar();
    // Position 1 is compared with menu_ first, since another menu may stand there by now. Remove
    // hands ownership back, hence the delete, which takes the preset sub-menu along.
    if (bar && menu_ && bar->GetMenu(Ids::kMenuPosition) == menu_) {
      delete bar->Remove(Ids::kMenuPosition);
    }
    menu_ = nullptr;
    wxToolBar* tools = frame_->GetToolBar();
    if (tools && tool_installed_) {
      // A separator has no id of its own and must go by position; the tool then moves up to
      // position 2, but is found by its id.
      tools->DeleteToolByPos(Ids::kToolSeparatorPosition);
      tools->DeleteTool(Ids::kStitch);
      tools->Realize();
    }
    tool_installed_ = false;
  }

  // Applies the same position check as the removal, so a foreign menu at position 1 never receives
  // these labels.
  void Relabel() override {
    wxMenuBar* bar = frame_->GetMenuBar();
    if (bar && menu_ && bar->GetMenu(Ids::kMenuPosition) == menu_) {
      bar->SetMenuLabel(Ids::kMenuPosition, PanoramaTitle());
      RelabelViewMenu(menu_, kMenuTexts);
    }
    if (wxToolBar* tools = frame_->GetToolBar(); tools && tool_installed_) {
      RelabelViewTool(tools, kStitchTool);
    }
  }

  void EnableFrame(bool enable) override { frame_->Enable(enable); }

  void ShowMessage(const wxString& text) override {
    UiPrompts::Get().ShowMessage(nullptr, text, VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
  }

  // The dialog goes first, then the area, then the pointers into it. Clearing them is what makes
  // the guarded queries fall back: page 0, crop selection -1, active tool -1, an invalid image, an
  // empty edit list. A repeated call finds area_ null and does no harm.
  void DestroyWindows() override {
    CloseProgress();
    if (area_) area_->Destroy();
    area_.reset();
    notebook_ = nullptr;
    source_ = nullptr;
    preview_ = nullptr;
    lens_ = nullptr;
    crop_circle_ = nullptr;
    pano_type_ = nullptr;
    ceil_floor_ = nullptr;
    exif_ = nullptr;
  }

  // There is one dialog at a time: a new job's dialog replaces the one still open. The maximum is
  // 100, so UpdateProgress takes percentages from 0 to 100.
  void ShowProgress(const wxString& title, const wxString& message, int style) override {
    CloseProgress();
    progress_ = new VQ::Widgets::vqProgressDialog(title, message, 100, frame_, style);
    progress_->Centre(wxBOTH);
  }
  bool HasProgress() const override { return progress_ != nullptr; }
  // Without a dialog the answer is true, as false would read as a cancel by the user when progress
  // arrives after the dialog was closed.
  bool UpdateProgress(int percent, const wxString& message) override {
    return progress_ ? progress_->Update(percent, message) : true;
  }
  bool PulseProgress() override { return progress_ ? progress_->Pulse(wxString()) : true; }
  void CloseProgress() override {
    // Deleted at once: a dialog replacing it must not have its windows re-enabled later.
    delete progress_;
    progress_ = nullptr;
  }

  int GetPage() const override { return notebook_ ? notebook_->GetSelection() : 0; }
  void SelectPage(int page) override {
    if (notebook_) notebook_->SetSelection(page);
  }

  int SourceWorkspace() const override { return source_ ? source_->GetWorkspace() : 0; }
  // From here the source panel is used without a null check, so these calls need the windows to
  // exist.
  void ShowThumbnails(bool refresh) override { source_->ShowThumbnails(refresh); }
  void RefreshWorkspace() override { source_->RefreshWorkspace(); }
  void RefreshCurrentView() override { source_->RefreshCurrentView(); }
  void UpdateImageStatus() override { source_->UpdateImageStatus(); }
  void ZoomSource(int command) override { source_->Zoom(command); }
  void AddImage(const wxString& path) override { source_->AddImage(path); }
  void DeleteImages(const std::vector<int32_t>& indices) override {
    source_->DeleteImages(indices);
  }
  void RotateImages(const std::vector<int32_t>& indices) override {
    source_->RotateImages(indices);
  }
  void EnableImages(const std::vector<int32_t>& indices) override {
    source_->EnableImages(indices);
  }
  void SetShiftImages(const std::vector<int32_t>& indices) override {
    source_->SetShiftImages(indices);
  }
  void SortImages() override { source_->SortImages(); }
  void RotateSelection(bool clockwise) override { source_->RotateSelection(clockwise); }

  void SetCropDragMode(int mode) override { source_->GetCropPanel()->SetDragMode(mode); }
  void SetCropBrush(int size, int type) override {
    source_->GetCropPanel()->SetBrush(size, type);
  }
  // Values other than 0, 1 and 2 do nothing.
  void CropMaskAction(int action) override {
    CropPanel* crop = source_->GetCropPanel();
    // 0 removes the photo's mask: the crop view's own "Unmask".
    if (action == 0) crop->Unmask();
    if (action == 1) crop->ExportMask();
    if (action == 2) crop->ImportMask();
  }
  void SetCropCircle(int x, int y, int radius) override {
    source_->GetCropPanel()->SetCircle(wxPoint(x, y), radius);
  }
  int CropSelection() const override {
    return source_ ? source_->GetCropPanel()->GetCurrentIndex() : -1;
  }

  int PreviewWorkspace() const override { return preview_->GetWorkspace(); }
  void SwitchPreview(int workspace, bool refresh) override {
    preview_->SwitchWorkspace(workspace, refresh);
  }
  void RefreshPreview() override {
    preview_->UpdateLayout();
    preview_->LoadPanorama();
    preview_->RefreshFlatView();
    preview_->UpdateCeilFloorPatches();
    preview_->UpdateStatusBar();
  }
  void UpdatePreviewStatus() override { preview_->UpdateStatusBar(); }
  void ZoomPreview(int command) override { preview_->DoZoom(command); }
  // The texture object is local and released right after the hand-over, so this class keeps no
  // panorama between calls.
  void SetPanorama(const wxImage& image) override {
    bn_panostitch::common_gui::GLTextureImage texture;
    texture.FromWxImage(image);
    preview_->SetOrigImage(texture);
    texture.Release();
  }
  bool LoadEdits(const wxString& path) override { return preview_->LoadVeroDediFile(path); }
  bool SaveEdits(const wxString& path) override {
    return preview_ && preview_->SaveVeroDediFile(path);
  }
  wxImage UneditedPanorama() const override {
    return preview_ ? preview_->GetUneditedImage().ToWxImage() : wxImage();
  }
  wxImage DisplayedPanorama() const override {
    return preview_ ? preview_->GetEditedImage().ToWxImage() : wxImage();
  }
  VeroDediSnapshot EditOperations() const override {
    return preview_ ? preview_->GetEditOperations() : VeroDediSnapshot();
  }
  int ActiveTool() const override { return preview_ ? preview_->GetActiveTool() : -1; }
  // The preview's button numbers run 8 ahead of the index that ActiveTool returns: index 0 is
  // button 8, index 3 is button 11. The caller must rule out -1 first, as it would address button
  // 7.
  void CloseTool(int index) override { preview_->ToggleToolButton(index + 8, true); }

  void RefreshLensPanel() override { lens_->RefreshFromDocument(); }
  void RefreshCropCirclePanel() override { crop_circle_->RefreshFromDocument(); }
  void SetCropCirclePanel(int x, int y, int radius) override {
    crop_circle_->SetCenterRadius(wxPoint(x, y), radius);
  }
  bool CropCircleAppliesToAll() const override {
    return crop_circle_ && crop_circle_->IsApplyToAll();
  }
  void RefreshPanoTypePanel() override { pano_type_->RefreshFromDocument(); }
  // The fold's state is set before its panel reloads from the document. Without the working area
  // the call is ignored.
  void SetFold(Fold fold, bool expand, bool enable, bool refresh) override {
    if (!area_) return;
    area_->SetFold(fold, expand, enable);
    if (refresh) RefreshSide(fold);
  }

  bool IsSender(Sender sender, const wxObject* object) const override {
    // A null object must be refused before the comparisons: after DestroyWindows the panel
    // pointers are null too and would match it.
    if (!object) return false;
    switch (sender) {
      case kSourceImages: return object == source_;
      case kLensPanel: return object == lens_;
      case kCropCircle: return object == crop_circle_;
      case kCropView: return source_ && object == source_->GetCropPanel();
      case kCeilFloor: return object == ceil_floor_;
      case kPreview: return object == preview_;
    }
    return false;
  }

 private:
  // Runs in the constructor body, after the members' null initialisers, which would otherwise wipe
  // the pointers set here. The area comes first because its notebook is the parent of both pages.
  // The page order fixes the numbers used by GetPage and SelectPage: 0 for the source photos, 1
  // for the panorama. Each fold is added before its side panel, whose place is given by the Fold
  // value, so a new fold needs its enumerator at the same position.
  void Build() {
    area_ = std::make_unique<ViewWorkArea>(frame_, Ids::kNotebook, wxDefaultSize, true);
    notebook_ = area_->Notebook();
    source_ = new SourceImagesPanel(notebook_);
    preview_ = new PanoramaImagePanel(notebook_, 0);
    notebook_->AddPage(source_, _("Source Images"), false);
    notebook_->AddPage(preview_, _("Panoramic Image"), false);

    // The folds in the order of Fold.
    area_->AddFold(_("Image Type"), false);
    lens_ = area_->AddSide<CameraLensParamPanel>(kFoldLens);
    area_->AddFold(_("Edit Image"), true);
    crop_circle_ = area_->AddSide<CropCirclePanel>(kFoldCropCircle);
    area_->AddFold(_("Panorama Type"), false);
    pano_type_ = area_->AddSide<PanoTypePanel>(kFoldPanoType);
    area_->AddFold(_("Ceiling/ Floor"), true);
    ceil_floor_ = area_->AddSide<CeilingFloorPanel>(kFoldCeilFloor);
    area_->AddFold(_("Pano EXIF"), true);
    exif_ = area_->AddSide<PanoExifPanel>(kFoldExif);
    area_->Split();
  }

  // Needs no null checks: SetFold has tested area_, and the panels are set and cleared along with
  // it.
  void RefreshSide(Fold fold) {
    switch (fold) {
      case kFoldLens: lens_->RefreshFromDocument(); break;
      case kFoldCropCircle: crop_circle_->RefreshFromDocument(); break;
      case kFoldPanoType: pano_type_->RefreshFromDocument(); break;
      case kFoldCeilFloor: ceil_floor_->RefreshFromDocument(); break;
      case kFoldExif: exif_->RefreshFromDocument(); break;
    }
  }

  wxFrame* const frame_;
  std::unique_ptr<ViewWorkArea> area_;
  wxAuiNotebook* notebook_ = nullptr;
  SourceImagesPanel* source_ = nullptr;
  PanoramaImagePanel* preview_ = nullptr;
  CameraLensParamPanel* lens_ = nullptr;
  CropCirclePanel* crop_circle_ = nullptr;
  PanoTypePanel* pano_type_ = nullptr;
  CeilingFloorPanel* ceil_floor_ = nullptr;
  PanoExifPanel* exif_ = nullptr;
  // Null while no menu is installed, including when the frame has no menu bar.
  wxMenu* menu_ = nullptr;
  bool tool_installed_ = false;
  // Owned here and deleted by CloseProgress; null means that no dialog is open.
  VQ::Widgets::vqProgressDialog* progress_ = nullptr;
};

}  // namespace

// The view goes unused, since these windows need only the frame; the parameter keeps the signature
// that StitchView::PartsFactory asks for.
std::unique_ptr<StitchViewParts> MakeStitchViewWindows(StitchView&, wxFrame* frame) {
  return std::make_unique<StitchViewWindows>(frame);
}

}  // namespace velquin
