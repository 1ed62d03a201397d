/*
 * Builds the panorama project's windows inside the shared main frame and takes them out again. The
 * constructor fills the work area with the preview page and two side folds; the menu and the tools
 * are installed by a separate call and removed by its counterpart. The tables of menu texts and
 * tools drive installing and relabelling alike, so a language change reaches the same entries. The
 * side panels are refreshed from the document, depending on the preview's workspace. After the
 * windows are destroyed the pointers are null, while the menu and tools can still be removed.
 */
#include "velquin/velquindocview/pano/pano_view_windows.h"

#include <vector>

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "velquin/panoramaimagepanel/panorama_image_panel.h"
#include "velquin/sidepanels/ceiling_floor_panel.h"
#include "velquin/sidepanels/pano_exif_panel.h"
#include "velquin/velquindocview/common/doc_commands.h"
#include "velquin/velquindocview/common/view_windows.h"
#include "vqwidgets/images/named_images.h"

namespace velquin {
namespace {

namespace Cmd = PanoCommands;

constexpr int kMenuPosition = 1;
// The separator is inserted first, so the two tools then land at positions 3 and 4.
constexpr int kToolSeparatorPosition = 2;
constexpr int kFirstToolPosition = 3;
// The notebook's id, the stitch view's.
constexpr int kNotebookId = 7283;

// Functions, not constants: the translation has to be looked up at each call, so that Relabel gets
// the new language.
wxString PanoramaTitle() { return _("&Panorama"); }
wxString PageText() { return _("Panoramic Image"); }
// The folds' captions in the order of Fold.
const char* const kFoldTexts[] = {wxTRANSLATE("Ceiling/ Floor"), wxTRANSLATE("Pano EXIF")};

// InstallMenuAndTools picks these entries by index and puts a separator after the second, so a new
// or moved entry needs a change there too. wxTRANSLATE merely marks the texts for the catalogue.
const std::vector<ViewMenuText> kMenuTexts = {
    {Cmd::kSphereCube, wxTRANSLATE("Spherical/ Cubic &Conversion\tCtrl+F9"),
     wxTRANSLATE("Spherical to Cubic")},
    {Cmd::kSphereLittlePlanet, wxTRANSLATE("Convert between Spherical and Little Planet"),
     wxTRANSLATE("Convert between Spherical and Little Planet")},
    {Cmd::kPreview, wxTRANSLATE("P&review\tCtrl+R"), wxTRANSLATE("Preview")},
    // The outputs have no menu of their own; they sit here as in the stitch view's menu.
    {Cmd::kSavePanorama, wxTRANSLATE("Save Panoramic &Image..."),
     wxTRANSLATE("Save panoramic image")},
    {Cmd::kPublish, wxTRANSLATE("P&ublish Panorama..."), wxTRANSLATE("Publish panorama")},
    {Cmd::kShare, wxTRANSLATE("S&hare Panorama..."), wxTRANSLATE("Share panorama")},
};

const ViewTool kTools[] = {
    {Cmd::kSphereCube, VQ::Widgets::kImageSphereCubeTool,
     VQ::Widgets::kImageSphereCubeToolDisabled, wxTRANSLATE("Spherical to Cubic")},
    {Cmd::kSphereLittlePlanet, VQ::Widgets::kImageLittlePlanetTool,
     VQ::Widgets::kImageLittlePlanetToolDisabled,
     wxTRANSLATE("Convert between Spherical and Little Planet")},
};

void Append(wxMenu* menu, const ViewMenuText& t) {
  menu->Append(t.id, ViewText(t.label), ViewText(t.help));
}

}  // namespace

// Folds are added in the order of Fold, because the same value indexes kFoldTexts and tells
// AddSide which fold gets the panel.
PanoViewWindows::PanoViewWindows(wxFrame* frame) : frame_(frame) {
  area_ = std::make_unique<ViewWorkArea>(frame_, kNotebookId, frame_->GetClientSize(), false);
  preview_ = new PanoramaImagePanel(area_->Notebook(), 1);
  area_->Notebook()->AddPage(preview_, PageText(), false);
  area_->AddFold(ViewText(kFoldTexts[kFoldCeilFloor]), true);
  ceil_floor_ = area_->AddSide<CeilingFloorPanel>(kFoldCeilFloor);
  area_->AddFold(ViewText(kFoldTexts[kFoldExif]), true);
  exif_ = area_->AddSide<PanoExifPanel>(kFoldExif);
  area_->Split();
}

PanoViewWindows::~PanoViewWindows() = default;

void PanoViewWindows::InstallMenuAndTools() {
  if (wxMenuBar* bar = frame_->GetMenuBar()) {
    auto* menu = new wxMenu;
    Append(menu, kMenuTexts[0]);
    Append(menu, kMenuTexts[1]);
    menu->AppendSeparator();
    Append(menu, kMenuTexts[2]);
    Append(menu, kMenuTexts[3]);
    Append(menu, kMenuTexts[4]);
    Append(menu, kMenuTexts[5]);
    // The menu bar owns the menu from here on; menu_ just serves to recognise it later.
    bar->Insert(kMenuPosition, menu, PanoramaTitle());
    menu_ = menu;
  }
  if (wxToolBar* tools = frame_->GetToolBar()) {
    tools->InsertSeparator(kToolSeparatorPosition);
    size_t position = kFirstToolPosition;
    for (const ViewTool& tool : kTools) InsertViewTool(tools, position++, tool);
    // wxToolBar needs Realize after tools are added or removed for the change to show.
    tools->Realize();
    tools_installed_ = true;
  }
}

void PanoViewWindows::RemoveMenuAndTools() {
  wxMenuBar* bar = frame_->GetMenuBar();
  // The position alone proves nothing, as another menu may sit there by now, so the pointer is
  // compared first. Remove gives the menu back to the caller, hence the delete.
  if (bar && menu_ && bar->GetMenu(kMenuPosition) == menu_) delete bar->Remove(kMenuPosition);
  menu_ = nullptr;
  wxToolBar* tools = frame_->GetToolBar();
  if (tools && tools_installed_) {
    // The separator is removed by its position and the tools by id. This relies on nothing having
    // been inserted ahead of it since the install.
    tools->DeleteToolByPos(kToolSeparatorPosition);
    for (const ViewTool& tool : kTools) tools->DeleteTool(tool.id);
    tools->Realize();
  }
  tools_installed_ = false;
}

void PanoViewWindows::Relabel() {
  wxMenuBar* bar = frame_->GetMenuBar();
  if (bar && menu_ && bar->GetMenu(kMenuPosition) == menu_) {
    bar->SetMenuLabel(kMenuPosition, PanoramaTitle());
    RelabelViewMenu(menu_, kMenuTexts);
  }
  if (wxToolBar* tools = frame_->GetToolBar(); tools && tools_installed_) {
    for (const ViewTool& tool : kTools) RelabelViewTool(tools, tool);
  }
  // Once the windows are destroyed there is no notebook or fold left to relabel.
  if (!area_) return;
  area_->Notebook()->SetPageText(0, PageText());
  for (int fold : {kFoldCeilFloor, kFoldExif}) {
    area_->RelabelFold(fold, ViewText(kFoldTexts[fold]));
  }
  area_->FitSideLater();
}

void PanoViewWindows::UpdateSidePanels() {
  if (!area_ || !area_->FoldBar()) return;
  // In workspace 3 the Exif fold is switched off, the ceiling and floor fold is left as it stands,
  // and neither panel reads the document.
  if (preview_->GetWorkspace() == 3) {
    area_->SetFold(kFoldExif, false, false);
    return;
  }
  area_->SetFold(kFoldCeilFloor, true, true);
  ceil_floor_->RefreshFromDocument();
  area_->SetFold(kFoldExif, true, true);
  exif_->RefreshFromDocument();
}

bool PanoViewWindows::IsExpanded(Fold fold) const { return area_ && area_->IsExpanded(fold); }

bool PanoViewWindows::IsCeilFloorPanel(const wxObject* object) const {
  // The null test matters after DestroyWindows: ceil_floor_ is null then, and an event without a
  // sender would otherwise match it.
  return object && object == ceil_floor_;
}

// The panels are child windows of the area and go with it, so the borrowed pointers are cleared as
// well.
void PanoViewWindows::DestroyWindows() {
  if (area_) area_->Destroy();
  area_.reset();
  preview_ = nullptr;
  ceil_floor_ = nullptr;
  exif_ = nullptr;
}

}  // namespace velquin
