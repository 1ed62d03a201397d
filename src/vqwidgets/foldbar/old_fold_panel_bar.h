#pragma once
// wxFoldPanelBar: the older fold panel bar, kept beside vqFoldPanelBar for the dialogs that use
// it. It stacks its panels vertically or (style wxHORIZONTAL) horizontally, and with extra
// style kFoldBarCollapsedToEnd keeps collapsed panels at the far end of the bar. There is no
// link text, no list of expanded panels and no auto-collapse. GUI thread only.
#include "vqwidgets/foldbar/old_caption_bar.h"

class wxFoldPanelBar;

class wxFoldPanelItem : public VQ::Widgets::FoldPanelItemBase {
 public:
  // A null parent creates nothing.
  wxFoldPanelItem(wxWindow* parent, const wxString& caption, wxImageList* icons,
                  const VQ::Widgets::CaptionBarStyle& style);

  wxCaptionBar* GetCaptionBar() const { return static_cast<wxCaptionBar*>(caption_); }
  // True unless the item lies in a wxFoldPanelBar without the vertical style bit.
  bool IsVertical() const override;
  void AppendWindow(wxWindow* window);

 private:
  wxFoldPanelItem() = default;
  void OnCaptionClick(wxCaptionBarEvent& event);

  wxDECLARE_DYNAMIC_CLASS(wxFoldPanelItem);
  wxDECLARE_EVENT_TABLE();
};

class wxFoldPanel {
 public:
  explicit wxFoldPanel(wxFoldPanelItem* item = nullptr) : item_(item) {}
  bool IsValid() const { return item_ != nullptr; }
  wxFoldPanelItem* Item() const { return item_; }

 private:
  wxFoldPanelItem* item_;
};

// Extra style of wxFoldPanelBar: collapsed panels sit at the far end of the bar.
constexpr long kFoldBarCollapsedToEnd = 0x2;

class wxFoldPanelBar : public VQ::Widgets::FoldPanelBarBase {
 public:
  wxFoldPanelBar() = default;
  explicit wxFoldPanelBar(wxWindow* parent);

  // A style without wxHORIZONTAL gets wxVERTICAL.
  virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                      const wxSize& size, long style, long extra_style);

  // Panels always start expanded.
  wxFoldPanel AddFoldPanel(const wxString& caption,
                           const VQ::Widgets::CaptionBarStyle& style = VQ::Widgets::CaptionBarStyle());
  // Places the window 5 pixels after the last one; -1 for an empty handle, else 0.
  int AddFoldPanelWindow(const wxFoldPanel& panel, wxWindow* window);
  void Collapse(const wxFoldPanel& panel);
  void Expand(const wxFoldPanel& panel);

  void Restack(wxFoldPanelItem* item);
  void Restack(int index);
  // Returns the area between the expanded panels and the bar's end when the collapsed ones
  // could be put at the end, else an empty rectangle.
  wxRect MoveCollapsedToEnd();
  // Total length of all panels, with the totals of the collapsed and the expanded ones.
  int StackTotals(int& collapsed, int& expanded) const;

  bool IsVerticalBar() const override { return HasFlag(wxVERTICAL); }
  wxFoldPanelItem* GetItem(std::size_t index) const {
    return static_cast<wxFoldPanelItem*>(GetItemBase(index));
  }
  // The double chevron picture: loaded and kept, not drawn.
  const wxBitmap& GetChevron() const { return chevron_; }

 private:
  bool CollapsedToEnd() const { return (bar_extra_style_ & kFoldBarCollapsedToEnd) != 0; }
  void OnSize(wxSizeEvent& event);
  void OnCaptionClick(wxCaptionBarEvent& event);

  wxBitmap chevron_;

  wxDECLARE_DYNAMIC_CLASS(wxFoldPanelBar);
  wxDECLARE_EVENT_TABLE();
};
