#pragma once
// vqFoldPanelBar: a vertical stack of collapsible panels (vqFoldPanelItem), each a caption bar
// over the windows its owner put into it. A caption click folds or unfolds its panel and the
// panels below move so that the stack stays gapless; with auto-collapse, expanding a panel by
// a click collapses the panels expanded longest ago until the stack fits its parent's height.
// The bar does not scroll: panels below its bottom edge are clipped. GUI thread only.
#include "vqwidgets/foldbar/caption_bar.h"

namespace VQ::Widgets {

class vqFoldPanelItem : public FoldPanelItemBase {
 public:
  // A null parent creates nothing.
  vqFoldPanelItem(wxWindow* parent, const wxString& caption, const wxString& link_text,
                  wxImageList* icons, bool collapsed, const CaptionBarStyle& style);

  vqCaptionBar* GetCaptionBar() const { return static_cast<vqCaptionBar*>(caption_); }
  // Appends `window` (a child of this item) 8 pixels below the last one, 5 in from the left.
  void AppendWindow(wxWindow* window);

 private:
  vqFoldPanelItem() = default;
  void OnCaptionClick(vqCaptionBarEvent& event);

  wxDECLARE_DYNAMIC_CLASS(vqFoldPanelItem);
  wxDECLARE_EVENT_TABLE();
};

// A copyable handle of one panel; the item is also the parent of the panel's windows.
class vqFoldPanel {
 public:
  explicit vqFoldPanel(vqFoldPanelItem* item = nullptr) : item_(item) {}
  bool IsValid() const { return item_ != nullptr; }
  vqFoldPanelItem* Item() const { return item_; }

 private:
  vqFoldPanelItem* item_;
};

class vqFoldPanelBar : public FoldPanelBarBase {
 public:
  // Creation is left to a later Create.
  vqFoldPanelBar() = default;
  explicit vqFoldPanelBar(wxWindow* parent);

  virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                      const wxSize& size, long style, long extra_style);

  // A new panel at the bottom of the stack. It keeps its default width until a window is
  // added or the bar is resized; fill a panel before adding the next one, since adding a
  // window does not move the panels below.
  vqFoldPanel AddFoldPanel(const wxString& caption, bool collapsed = false,
                           const wxString& link_text = wxEmptyString,
                           const CaptionBarStyle& style = CaptionBarStyle());
  // -1 for an empty handle, else 0.
  int AddFoldPanelWindow(const vqFoldPanel& panel, wxWindow* window);

  // From code: never starts auto-collapse.
  void Collapse(const vqFoldPanel& panel);
  void Expand(const vqFoldPanel& panel);
  void RepositionFrom(vqFoldPanelItem* item);
  void RestackFromIndex(int index);
  void EnableAutoCollapse(bool enable = true) { auto_collapse_ = enable; }
  bool IsAutoCollapse() const { return auto_collapse_; }

  vqFoldPanelItem* GetItem(std::size_t index) const {
    return static_cast<vqFoldPanelItem*>(GetItemBase(index));
  }
  // Expanded panels, the one expanded longest ago first (a panel may be listed twice).
  std::vector<vqFoldPanelItem*> GetExpandedPanels() const;

 private:
  void OnSize(wxSizeEvent& event);
  void OnCaptionClick(vqCaptionBarEvent& event);

  bool auto_collapse_ = false;

  wxDECLARE_DYNAMIC_CLASS(vqFoldPanelBar);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
