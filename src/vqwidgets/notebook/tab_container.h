#pragma once
// vqTabContainer: the tab row inside a vqNotebookBar. It keeps the tab records, the selection,
// the scroll position and the mouse state (in its TabRowModel) and hands painting and tab
// measuring to the renderer of its bar's style. It paints into an off-screen bitmap, from
// which the renderer saves the backgrounds under the buttons: a button whose state changes is
// repainted into that bitmap and only its square is refreshed; any other paint redraws the
// whole row. Every style question is asked of the bar. GUI thread only.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dnd.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <cstdint>
#include <vector>

#include "vqwidgets/model/notebook/tab_row.h"
#include "vqwidgets/notebook/nb_renderer.h"

class vqNotebookBar;
class wxMenu;

namespace VQ::Widgets {

class vqDragInfoDataObject;

// Bitmaps indexed by a tab's image index; owned by the caller of SetImageList.
using vqNBImageList = std::vector<wxBitmap>;

// The row's colours; the renderers draw with them.
struct vqNBColours {
  wxColour gradient_start;
  wxColour disabled_text;
  wxColour gradient_end;
  wxColour hover;
  wxColour border;
  wxColour active_text;
  wxColour inactive_text;
  wxColour tab_area;
  wxColour active_fill;
};

class vqTabContainer : public wxPanel, private TabRowView {
 public:
  explicit vqTabContainer(vqNotebookBar* bar);
  ~vqTabContainer() override;

  vqNotebookBar* GetBar() const { return bar_; }
  TabRowModel& Model() { return model_; }
  const TabRowModel& Model() const { return model_; }

  void SetImageList(vqNBImageList* list) { image_list_ = list; }
  vqNBImageList* GetImageList() const { return image_list_; }

  // As the bar's: the first tab becomes the selection, the selected tab keeps it.
  bool AddPage(const wxString& caption, bool select = false, int image_index = -1);
  bool InsertPage(int index, const wxString& caption, bool select = false, int image_index = -1);
  // Selects through the bar (with notifications) and brings the tab into view.
  void SetSelection(int tab) { model_.SelectTab(tab); }
  int GetSelection() const { return model_.GetSelection(); }
  void SelectAdjacentPage(bool forward) { model_.SelectAdjacentPage(forward); }
  int GetPageCount() const { return model_.GetPageCount(); }
  wxString GetPageText(int tab) const { return model_.GetPageText(tab); }
  bool SetPageText(int tab, const wxString& text) { return model_.SetPageText(tab, text); }
  void SetPageImageIndex(int tab, int image) { model_.SetPageImageIndex(tab, image); }
  int GetPageImageIndex(int tab) const { return model_.GetPageImageIndex(tab); }
  void EnablePage(int tab, bool enabled) { model_.EnablePage(tab, enabled); }
  bool IsPageEnabled(int tab) const { return model_.IsPageEnabled(tab); }
  void SetHighlightedPages(std::vector<int> tabs) { model_.SetHighlightedPages(std::move(tabs)); }
  bool IsPageHighlighted(int tab) const { return model_.IsPageHighlighted(tab); }
  void DeletePage(int tab);
  void DeleteAllPages() { model_.DeleteAllPages(); }
  void RemovePageRecord(int tab) { model_.RemovePage(tab); }
  void ShowSelection(int tab) { model_.ShowSelection(tab); }
  void MovePage(int from, int to) { model_.MovePage(from, to); }

  bool HasSlantedTabs() const;
  wxColour GetTabLineColour() const;
  bool IsPageOnScreen(int tab) const { return model_.IsPageOnScreen(tab); }
  vqNBHit HitTestTabs(const wxPoint& point, vqTabRecord* record, int* tab) const;
  int GetLastDrawnTab() const { return model_.GetLastDrawnTab(); }
  bool CanScrollLeft() const { return model_.CanScrollLeft(); }
  int GetDrawnTabCount() const { return model_.GetDrawnTabCount(); }
  bool FitsFromFirstVisible(int tab) { return model_.FitsFromFirstVisible(tab); }
  // A tab of `source` dropped at (x, y) of this row.
  wxDragResult OnTabDropped(wxCoord x, wxCoord y, int tab, vqTabContainer* source);
  // Drag data arriving at this row or its bar: taken only from a live row of this process.
  wxDragResult OnDropData(wxCoord x, wxCoord y, const vqDragInfoDataObject& data);
  // The popup list of all tabs (ids are tab indices).
  wxMenu* CreateTabListMenu() const;

  // What the renderers read and write.
  long BarStyle() const override;
  bool HasStyle(long bits) const { return (BarStyle() & bits) != 0; }
  bool PageHasImage(int tab) const;
  int GetTabMargin() const;
  vqTabRecord& GetRecord(int tab) { return model_.Record(tab); }
  const vqTabRecord& GetRecord(int tab) const { return model_.Record(tab); }
  int GetFirstVisible() const { return model_.GetFirstVisible(); }
  void SetFirstVisible(int tab) { model_.SetFirstVisible(tab); }
  vqNBColours& Colours() { return colours_; }
  const vqNBColours& Colours() const { return colours_; }
  const wxFont& GetTabFont() const { return font_; }
  void SetTabFont(const wxFont& font) { font_ = font; }
  vqNBButtonState ButtonState(vqNBHit button) const { return model_.ButtonState(button); }
  int HoverFlag() const { return model_.HoverFlag(); }
  int HoveredTab() const { return model_.HoveredTab(); }
  // The renderer for the bar's current style.
  vqNBRendererPtr Renderer() const;

  // The drag token of this row.
  std::uint64_t Token() const { return token_; }
  // Whole-row paints so far (button-only refreshes do not count).
  int FullPaintCount() const { return full_paints_; }

 private:
  // TabRowView
  int ClientWidth() const override;
  int FittingTabCount(int first) override;
  bool Notify(TabNotification kind, int selection, int old_selection) override;
  void RepaintRow() override;
  void RepaintBar() override;
  void RepaintButton(vqNBHit button) override;
  void ShowRow() override;
  void ClearRow() override;
  void FreezeBar() override;
  void ThawBar() override;
  void SetNoEntryCursor(bool no_entry) override;
  void DragTab(int tab) override;
  void ShowTabListMenu() override;

  void RenderRow(wxEvent* paint_event);
  wxRect ButtonRect(vqNBHit button) const;
  void DragFeedback();
  friend class vqNotebookBarDropSource;

  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnMiddleDown(wxMouseEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnMouseLeave(wxMouseEvent& event);
  void OnMouseEnter(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnTabListMenu(wxCommandEvent& event);

  vqNotebookBar* bar_;
  TabRowModel model_;
  vqNBImageList* image_list_ = nullptr;
  vqNBColours colours_;
  wxFont font_;
  std::uint64_t token_;
  wxBitmap buffer_;
  bool full_repaint_ = true;   // the next paint redraws the whole row
  bool button_refresh_ = false;  // a button square waits to be copied to the screen
  bool no_entry_cursor_ = false;
  int full_paints_ = 0;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
