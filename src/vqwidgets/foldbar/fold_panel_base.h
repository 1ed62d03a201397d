#pragma once
// What the fold panel bar (vqFoldPanelBar) and the older fold panel bar (wxFoldPanelBar) share:
// the caption bar's state and fills, the caption event's payload, the item's window entries
// and layout along the bar, and the bar's items, inner panel, fold icons and stacking.
// Lengths and positions run along the bar: heights and y in a vertical bar, widths and x in a
// horizontal one. GUI thread only.
#include <wx/event.h>
#include <wx/panel.h>
#include <wx/window.h>

#include <memory>
#include <vector>

#include "vqwidgets/foldbar/caption_bar_style.h"
#include "vqwidgets/foldbar/fold_window_entry.h"
#include "vqwidgets/model/caption_geometry.h"
#include "vqwidgets/model/fold_stack.h"

class wxDC;
class wxImageList;

namespace VQ::Widgets {

class FoldPanelItemBase;

class CaptionBarBase : public wxWindow {
 public:
  bool IsFolded() const { return collapsed_; }
  void MarkCollapsed();
  void MarkExpanded();
  virtual void RedrawIconArea() = 0;
  // Paints the caption (the paint handler's path; tests paint into a memory DC).
  virtual void Render(wxDC& dc) = 0;

  const CaptionBarStyle& GetCaptionStyle() const { return style_; }
  const wxString& GetCaptionText() const { return caption_; }
  // Shows another caption text (a language change), at once.
  void SetCaptionText(const wxString& caption);
  wxSize GetIconSize() const { return {icon_width_, icon_height_}; }
  int GetIconIndent() const { return icon_indent_; }

 protected:
  CaptionBarBase() = default;
  // The window at (0, 0) of its item; icon size taken from image 0 of `icons` when it has one.
  bool CreateCaption(wxWindow* parent, const wxString& caption, wxImageList* icons);
  CaptionColours Colours() const;
  static void PaintFills(wxDC& dc, const Fills& fills);
  // Draws fold icon 1 (collapsed) or 0 (expanded) when the list holds both; false when it
  // holds fewer than two pictures.
  bool DrawFoldIcon(wxDC& dc, int x, int y) const;
  void OnPaint(wxPaintEvent& event);
  void OnChar(wxKeyEvent& event) { event.Skip(); }

  wxString caption_;
  wxImageList* icons_ = nullptr;  // not owned
  wxSize previous_size_{0, 0};
  int icon_indent_ = 2;
  int icon_width_ = 16;
  int icon_height_ = 16;
  bool collapsed_ = false;
  CaptionBarStyle style_;

  wxDECLARE_EVENT_TABLE();
};

// The payload of a caption click: the caption, and the item that owns it (filled in by the
// item while the event climbs to the bar). A copy keeps the caption and starts with the fold
// flag false and no item.
class CaptionBarEventBase : public wxCommandEvent {
 public:
  CaptionBarEventBase(wxEventType type, int id) : wxCommandEvent(type, id) {}
  CaptionBarEventBase(const CaptionBarEventBase& other)
      : wxCommandEvent(other), bar_(other.bar_) {}

  bool GetFoldStatus() const { return fold_; }
  void SetFoldStatus(bool fold) { fold_ = fold; }
  // True when the caption is present and expanded.
  bool CaptionExpanded() const { return bar_ != nullptr && !bar_->IsFolded(); }
  CaptionBarBase* GetCaptionBarBase() const { return bar_; }
  FoldPanelItemBase* GetTagBase() const { return tag_; }

 protected:
  void SetBar(CaptionBarBase* bar) { bar_ = bar; }
  void SetTagBase(FoldPanelItemBase* tag) { tag_ = tag; }

 private:
  bool fold_ = false;
  CaptionBarBase* bar_ = nullptr;
  FoldPanelItemBase* tag_ = nullptr;
};

class FoldPanelItemBase : public wxPanel {
 public:
  CaptionBarBase* GetCaptionBarBase() const { return caption_; }
  bool IsCollapsed() const { return caption_ && caption_->IsFolded(); }

  // Moves the item along the bar (inside a freeze of it), stores the position and returns
  // StackLength.
  int MoveTo(int position);
  // Collapsed: the caption's length; expanded: the smallest length holding every visible
  // child. Caption and item take the parent's width across the bar; entries are fitted.
  void ResizePanel();
  void ShowCollapsed();
  void ShowExpanded();
  int StackPosition() const { return item_position_; }
  // The caption's length while collapsed, else the panel length.
  int StackLength() const;
  int CaptionLength() const;
  int PanelLength() const { return panel_length_; }
  const std::vector<std::unique_ptr<FoldWindowEntry>>& GetEntries() const { return entries_; }
  virtual bool IsVertical() const { return true; }
  // Paints the separator lines (the paint handler's path).
  void Render(wxDC& dc);

 protected:
  FoldPanelItemBase() = default;
  bool CreateItem(wxWindow* parent);
  // Takes the caption (created at (0, 0) of this item) and its initial state.
  void AttachCaption(CaptionBarBase* caption, bool collapsed);
  // Places the window `vertical` pixels after the next window position (`left` pixels in
  // across), advances that position and lays the item out.
  void AppendEntry(wxWindow* window, int flags, int left, int right, int vertical);
  void OnPaint(wxPaintEvent& event);

  CaptionBarBase* caption_ = nullptr;
  int panel_length_ = 0;
  int next_window_position_ = 0;
  int item_position_ = 0;
  std::vector<std::unique_ptr<FoldWindowEntry>> entries_;

 private:
  int BestLength() const;

  wxDECLARE_EVENT_TABLE();
};

class FoldPanelBarBase : public wxPanel, protected FoldStackView {
 public:
  ~FoldPanelBarBase() override;

  std::size_t GetCount() const { return items_.size(); }
  FoldPanelItemBase* GetItemBase(std::size_t index) const { return items_.at(index); }
  wxPanel* GetInnerPanel() const { return inner_; }
  wxImageList* GetFoldIcons() const { return icons_; }
  // Index of `item`, or -1 when it is not in this bar.
  int IndexOf(const FoldPanelItemBase* item) const;
  // Lays every item out again.
  void RelayoutAll();

 protected:
  FoldPanelBarBase() = default;
  // The bar window, the inner panel (same geometry) and the two fold icons.
  bool CreateBar(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                 long style, long extra_style);
  // Puts a new item at the bottom of the stack.
  void AddItem(FoldPanelItemBase* item, bool collapsed);
  // Once created, the inner panel fills the bar; before that the event is passed on.
  bool FitInnerPanel(wxSizeEvent& event);
  virtual bool IsVerticalBar() const { return true; }

  // FoldStackView over the items
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  bool IsItemCollapsed(int index) const override;
  void SetItemCollapsed(int index, bool collapsed) override;
  int ItemStackLength(int index) const override;
  int ItemStackPosition(int index) const override;
  int ItemExtent(int index) const override;
  void MoveItem(int index, int position) override;
  int AvailableLength() const override;
  int BarLength() const override;
  void FreezeBar() override { Freeze(); }
  void ThawBar() override { Thaw(); }

  wxImageList* icons_ = nullptr;  // owned
  std::vector<FoldPanelItemBase*> items_;
  wxPanel* inner_ = nullptr;
  bool control_created_ = false;
  long bar_extra_style_ = 0;  // the bar's own flags, not the window's extra style
  FoldStack stack_{*this};
};

}  // namespace VQ::Widgets
