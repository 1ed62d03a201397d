#include "velquin/velquindocview/common/view_windows.h"

#include <algorithm>

#include <wx/aui/auibook.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "velquin/app/velquin_app.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/sash/sash_splitter.h"

namespace velquin {
namespace {

constexpr int kMinPane = 240;
constexpr int kNotebookMinWidth = 410;
// What a fold takes beside its panel: the spacings left and right of its windows.
constexpr int kFoldSpacings = 15;

// The fold bar's width for its widest panel, at least the least pane width.
int SideWidth(const std::vector<wxWindow*>& sides) {
  int width = kMinPane;
  for (wxWindow* panel : sides) {
    if (panel) width = std::max(width, panel->GetBestSize().x + kFoldSpacings);
  }
  return width;
}

// Moves the sash of a split work area so that the fold bar on the right is `side` wide at least.
void WidenSide(wxSplitterWindow* splitter, int side) {
  if (!splitter->IsSplit()) return;
  const int room = splitter->GetClientSize().GetWidth() - splitter->GetSashSize();
  if (room - splitter->GetSashPosition() < side) splitter->SetSashPosition(room - side);
}

}  // namespace

wxString ViewText(const char* text) { return *text ? wxGetTranslation(text) : wxString(); }

void RelabelViewMenu(wxMenu* menu, const std::vector<ViewMenuText>& texts) {
  if (!menu) return;
  for (const ViewMenuText& t : texts) {
    if (wxMenuItem* item = menu->FindItem(t.id)) {
      item->SetItemLabel(ViewText(t.label));
      if (*t.help) item->SetHelp(ViewText(t.help));
    }
  }
}

void InsertViewTool(wxToolBar* tools, size_t position, const ViewTool& tool) {
  tools->InsertTool(position, tool.id, wxString(), VQ::Widgets::NamedBitmap(tool.picture),
                    VQ::Widgets::NamedBitmap(tool.disabled_picture), wxITEM_NORMAL,
                    ViewText(tool.help), ViewText(tool.help));
}

void RelabelViewTool(wxToolBar* tools, const ViewTool& tool) {
  tools->SetToolShortHelp(tool.id, ViewText(tool.help));
  tools->SetToolLongHelp(tool.id, ViewText(tool.help));
}

void ShowViewTitle(wxView& view) {
  wxWindow* frame = view.GetFrame();
  if (!frame) return;
  wxDocument* doc = view.GetDocument();
  frame->SetLabel(doc ? VelquinApp::GetAppTitle() + " - " + doc->GetUserReadableName()
                      : VelquinApp::GetAppTitle());
}

ViewWorkArea::ViewWorkArea(wxFrame* frame, int notebook_id, const wxSize& size,
                           bool auto_collapse)
    : frame_(frame) {
  splitter_ = new VQ::Widgets::wxSashSplitterWindow(frame_, wxID_ANY, wxDefaultPosition, size,
                                                    wxSP_3D, "sashsplitter");
  splitter_->SetSashGravity(1.0);
  splitter_->SetMinimumPaneSize(kMinPane);
  notebook_ = new wxAuiNotebook(splitter_, notebook_id, wxDefaultPosition, wxDefaultSize,
                                wxAUI_NB_TOP | wxFULL_REPAINT_ON_RESIZE);
  notebook_->SetMinSize(wxSize(kNotebookMinWidth, -1));
  fold_bar_ = new VQ::Widgets::vqFoldPanelBar(splitter_);
  fold_bar_->EnableAutoCollapse(auto_collapse);
}

int ViewWorkArea::AddFold(const wxString& caption, bool collapsed) {
  folds_.push_back(fold_bar_->AddFoldPanel(caption, collapsed));
  sides_.push_back(nullptr);
  return static_cast<int>(folds_.size()) - 1;
}

void ViewWorkArea::RelabelFold(int fold, const wxString& caption) {
  if (fold < 0 || static_cast<size_t>(fold) >= folds_.size()) return;
  folds_[fold].Item()->GetCaptionBar()->SetCaptionText(caption);
}

void ViewWorkArea::PutSide(int fold, wxWindow* panel) {
  fold_bar_->AddFoldPanelWindow(folds_[fold], panel);
  sides_[fold] = panel;
}

void ViewWorkArea::Split() {
  // The frame gives its one window its whole client area; given now, the split keeps the
  // fold bar's width instead of the least pane width.
  splitter_->SetSize(frame_->GetClientSize());
  splitter_->SplitVertically(
      notebook_, fold_bar_,
      frame_->GetClientSize().GetWidth() - splitter_->GetSashSize() - SideWidth(sides_));
}

void ViewWorkArea::FitSideLater() {
  if (!splitter_) return;
  // The panels live inside the splitter, which drops the call when it goes first.
  wxSplitterWindow* splitter = splitter_;
  splitter->CallAfter([splitter, sides = sides_] { WidenSide(splitter, SideWidth(sides)); });
}

void ViewWorkArea::SetFold(int fold, bool expand, bool enable) {
  if (!fold_bar_ || fold < 0 || static_cast<size_t>(fold) >= folds_.size()) return;
  if (expand) {
    fold_bar_->Expand(folds_[fold]);
  } else {
    fold_bar_->Collapse(folds_[fold]);
  }
  if (wxWindow* panel = sides_[fold]) panel->Enable(enable);
}

bool ViewWorkArea::IsExpanded(int fold) const {
  if (!fold_bar_ || fold < 0 || static_cast<size_t>(fold) >= folds_.size()) return false;
  return !folds_[fold].Item()->IsCollapsed();
}

void ViewWorkArea::Destroy() {
  if (splitter_) splitter_->Destroy();
  splitter_ = nullptr;
  notebook_ = nullptr;
  fold_bar_ = nullptr;
  folds_.clear();
  sides_.clear();
}

}  // namespace velquin
