#pragma once
// What the project views share in the main frame: the working area (a splitter with a notebook
// on the left and a bar of side panels in folds on the right), their menu's texts and their
// tools, and the frame's title. GUI thread only.
#include <vector>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/string.h>

#include "vqwidgets/foldbar/fold_panel_bar.h"

class wxAuiNotebook;
class wxFrame;
class wxMenu;
class wxToolBar;
class wxView;
class wxWindow;

namespace VQ::Widgets {
class wxSashSplitterWindow;
}

namespace velquin {

// The menu or tool text in the current language ("" stays empty).
wxString ViewText(const char* text);

// One item of a view's menu: its id, label (with the accelerator after a tab) and help text.
struct ViewMenuText {
  int id;
  const char* label;
  const char* help;
};
// Sets the items' labels and help texts (an empty help is left alone) in the current language.
void RelabelViewMenu(wxMenu* menu, const std::vector<ViewMenuText>& texts);

// One tool of a view in the frame's tool bar: an empty label, the named pictures, the same
// short and long help.
struct ViewTool {
  int id;
  const char* picture;
  const char* disabled_picture;
  const char* help;
};
void InsertViewTool(wxToolBar* tools, size_t position, const ViewTool& tool);
void RelabelViewTool(wxToolBar* tools, const ViewTool& tool);

// The frame's title with the document's name, or the application's alone without a document.
void ShowViewTitle(wxView& view);

// The splitter filling the frame's client area: the notebook (id `notebook_id`) on the left,
// the fold bar on the right, 240 pixels wide at the start and keeping its width when the frame
// grows.
class ViewWorkArea {
 public:
  ViewWorkArea(wxFrame* frame, int notebook_id, const wxSize& size, bool auto_collapse);
  ViewWorkArea(const ViewWorkArea&) = delete;
  ViewWorkArea& operator=(const ViewWorkArea&) = delete;

  wxAuiNotebook* Notebook() const { return notebook_; }
  VQ::Widgets::vqFoldPanelBar* FoldBar() const { return fold_bar_; }

  // Adds the next fold; its index.
  int AddFold(const wxString& caption, bool collapsed);
  // Shows another caption on fold `fold` (a language change).
  void RelabelFold(int fold, const wxString& caption);
  // Makes the side panel of fold `fold` and puts it there.
  template <class Panel>
  Panel* AddSide(int fold) {
    auto* panel = new Panel(folds_[fold].Item());
    if (wxSizer* sizer = panel->GetSizer()) sizer->SetSizeHints(panel);
    PutSide(fold, panel);
    return panel;
  }
  // Splits the area, the notebook left and the fold bar right, as wide as its widest panel
  // needs.
  void Split();
  // Widens the fold bar to its widest panel once the current event is handled (its panels
  // relabel themselves in a language change after the view).
  void FitSideLater();

  // Expands or collapses fold `fold` and enables or disables its side panel.
  void SetFold(int fold, bool expand, bool enable);
  bool IsExpanded(int fold) const;
  // Destroys the splitter with everything in it.
  void Destroy();

 private:
  void PutSide(int fold, wxWindow* panel);

  wxFrame* const frame_;
  VQ::Widgets::wxSashSplitterWindow* splitter_ = nullptr;
  wxAuiNotebook* notebook_ = nullptr;
  VQ::Widgets::vqFoldPanelBar* fold_bar_ = nullptr;
  std::vector<VQ::Widgets::vqFoldPanel> folds_;
  std::vector<wxWindow*> sides_;
};

}  // namespace velquin
