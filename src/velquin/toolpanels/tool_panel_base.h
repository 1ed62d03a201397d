#pragma once
// ToolPanelBase: the small floating window of a tool of the panorama image panel. It opens
// under the tool button that owns it (right edges in line, offsetY below the button's top),
// follows that button and the application's top window while it is shown, draws its own title
// tab and body, and carries a collapse button (id 6000) that hides it and then queues
// vqEVT_TOOLPANEL_COLLAPSED (id: the owner's id) to the owner's parent. The derived tool fills
// the content panel in CreateControls; its values travel only by the events it posts to the
// owner's parent. Top-level, borderless; control events stop at the panel. The toolkit here
// reports no moves of child windows, so the panel also follows the owner after a size change
// of the owner's parent, which lays the owner out again.
// GUI thread only.
#include <wx/dialog.h>
#include <wx/weakref.h>

#include "velquin/toolpanels/model/tool_panel_geometry.h"

class wxBitmapButton;
class wxDC;
class wxPanel;
class wxWindowDestroyEvent;

class ToolPanelBase : public wxDialog {
 public:
  // Owner and its parent unknown, title empty: the derived constructor calls Create.
  ToolPanelBase();
  ~ToolPanelBase() override;

  // Builds the window as a child of the owner's parent (the owner itself when it has none),
  // offsetY the owner's height, the title measured, the layout with CreateControls, and the
  // bindings to the owner's move and destruction and to the top window's move.
  void Create(wxWindow* owner, const wxString& title);

  // Moves to GetShowPosition first when showing (the size is kept), then shows or hides.
  // Opening transfers the bound values into the controls (the toolkit's init-dialog step)
  // while IsOpen() is still false.
  bool Show(bool show = true) override;
  // Screen position: the owner's right edge and top + offsetY; (0, 0) without an owner.
  wxPoint GetShowPosition() const;

  void SetOffsetY(int offset) { offset_y_ = offset; }
  int GetOffsetY() const { return offset_y_; }
  // Replaces and re-measures the title and repaints when shown; the layout is kept.
  void SetPanelTitle(const wxString& title);
  void MeasureTitle();
  const wxString& GetPanelTitle() const { return title_; }
  int GetTitleBarHeight() const { return velquin::TitleBarHeight(title_extents_); }
  int GetTitleTabWidth() const { return velquin::TitleTabWidth(title_extents_); }
  const velquin::TitleExtents& GetTitleExtents() const { return title_extents_; }

  wxWindow* GetOwner() const { return owner_; }
  // The receiver of the panel's events: the owner's parent, or the owner.
  wxWindow* GetParentWindow() const { return parent_window_; }
  wxPanel* GetContent() const { return content_; }
  wxBitmapButton* GetCollapseButton() const { return collapse_button_; }
  // Shown to the user: false while hidden and during the opening's value transfer.
  bool IsOpen() const { return IsShown() && !opening_; }

  // Paints the title band, the tab with the title and the body at the panel's size, as the
  // background is erased.
  void PaintBackground(wxDC& dc) const;

  // Fills the content panel: its controls, its sizer and size hints.
  virtual void CreateControls(wxPanel* content) = 0;

 protected:
  // Queues the event to the owner's parent, from the panel.
  void PostToParentWindow(wxEvent& event);

 private:
  void BuildLayout();
  // Position only, the size kept.
  void MoveTo(const wxPoint& at);
  void OnEraseBackground(wxEraseEvent& event);
  void OnCollapse(wxCommandEvent& event);
  void OnOwnerMove(wxMoveEvent& event);
  void OnParentWindowSize(wxSizeEvent& event);
  void OnOwnerDestroy(wxWindowDestroyEvent& event);

  // Forgotten when the owner is destroyed (its destroy event, or at the latest its end).
  wxWeakRef<wxWindow> owner_;
  wxWindow* parent_window_ = nullptr;
  wxString title_;
  int offset_y_ = 0;
  velquin::TitleExtents title_extents_;
  wxBitmapButton* collapse_button_ = nullptr;
  wxPanel* content_ = nullptr;
  int owner_id_ = wxID_ANY;
  wxWeakRef<wxWindow> top_window_;
  bool opening_ = false;
  bool parent_size_bound_ = false;

  wxDECLARE_EVENT_TABLE();
};
