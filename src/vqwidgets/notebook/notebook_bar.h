#pragma once
// vqNotebookBar: a row of tabs without pages. It keeps a list of captioned tabs, one of them
// selected, and reports selection changes (vetoable), closings (vetoable) and right clicks as
// vqNotebookBarEvent, processed at once through the bar's own handler (the id is the bar's,
// the object the bar). The owner shows whatever belongs to the selected tab. The bar is a
// panel holding one child, the tab row (vqTabContainer). Every bar is created with the
// Firefox2 tabs, no close button and no tab drag (style 0x90088); SetWindowStyleFlag changes
// that. Destroying a bar deletes the process-wide renderer registry, which the next paint of
// any row creates again. GUI thread only.
#include <wx/dnd.h>
#include <wx/event.h>
#include <wx/panel.h>

#include <cstdint>
#include <vector>

#include "vqwidgets/model/notebook/notebook_style.h"

class wxBoxSizer;

namespace VQ::Widgets {
class vqDragInfoDataObject;
class vqNotebookBarEvent;
class vqTabContainer;
}  // namespace VQ::Widgets

wxDECLARE_EVENT(vqEVT_NOTEBOOKBAR_PAGE_CHANGING, VQ::Widgets::vqNotebookBarEvent);
wxDECLARE_EVENT(vqEVT_NOTEBOOKBAR_PAGE_CHANGED, VQ::Widgets::vqNotebookBarEvent);
wxDECLARE_EVENT(vqEVT_NOTEBOOKBAR_PAGE_CLOSING, VQ::Widgets::vqNotebookBarEvent);
wxDECLARE_EVENT(vqEVT_NOTEBOOKBAR_PAGE_CLOSED, VQ::Widgets::vqNotebookBarEvent);
wxDECLARE_EVENT(vqEVT_NOTEBOOKBAR_CONTEXT_MENU, VQ::Widgets::vqNotebookBarEvent);

namespace VQ::Widgets {

class vqNotebookBarEvent : public wxNotifyEvent {
 public:
  explicit vqNotebookBarEvent(wxEventType type = wxEVT_NULL, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqNotebookBarEvent(const vqNotebookBarEvent& other) = default;
  wxEvent* Clone() const override { return new vqNotebookBarEvent(*this); }

  // The tab concerned (-1 when constructed).
  std::int64_t GetSelection() const { return selection_; }
  void SetSelection(int tab) { selection_ = tab; }
  std::int64_t GetOldSelection() const { return old_selection_; }
  void SetOldSelection(int tab) { old_selection_ = tab; }

 private:
  std::int64_t selection_ = -1;
  std::int64_t old_selection_ = -1;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqNotebookBarEvent);
};

}  // namespace VQ::Widgets

class vqNotebookBar : public wxPanel {
 public:
  // Two-step creation: Create follows.
  vqNotebookBar();
  vqNotebookBar(wxWindow* parent, wxWindowID id = wxID_ANY,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxPanelNameStr);
  ~vqNotebookBar() override;

  // Position, size and style are not used: every bar starts at the default place and size
  // with the style 0x90088.
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = 0, const wxString& name = wxPanelNameStr);
  virtual void Init();

  bool AddPage(const wxString& caption);
  // The index is clamped to the count; the first tab becomes the selection; a tab inserted at
  // or before the selected one does not take the selection. No notification.
  bool InsertPage(unsigned index, const wxString& caption, bool select = false,
                  int image_index = -1);
  void SetSelection(int tab);
  // SetSelection without notifications.
  void ChangeSelection(int tab);
  void DeletePage(int tab);
  // DeletePage without repainting the bar; true when the tab was removed.
  bool RemovePage(int tab);
  // False when there are no tabs. No notification.
  bool DeleteAllPages();
  int GetSelection() const;
  int GetPageCount() const;
  // Captions of these tabs are drawn in red (from the next repaint on).
  void SetHighlightedPages(const std::vector<int>& tabs);
  void ClearHighlightedPages();
  VQ::Widgets::vqTabContainer* GetTabContainer() const { return row_; }
  int GetTabMargin() const { return tab_margin_; }

  // The row's font only; no repaint.
  bool SetFont(const wxFont& font) override;
  // Re-applies the selection without notifications, so the row scrolls and repaints for it.
  void SetWindowStyleFlag(long style) override;

 private:
  void OnNavigationKey(wxNavigationKeyEvent& event);
  wxDragResult OnDropData(wxCoord x, wxCoord y, const VQ::Widgets::vqDragInfoDataObject& data);

  VQ::Widgets::vqTabContainer* row_ = nullptr;
  wxBoxSizer* sizer_ = nullptr;
  int first_visible_ = 0;
  int tab_margin_ = VQ::Widgets::kNotebookTabMargin;

  wxDECLARE_DYNAMIC_CLASS(vqNotebookBar);
  wxDECLARE_EVENT_TABLE();
};

typedef void (wxEvtHandler::*vqNotebookBarEventFunction)(VQ::Widgets::vqNotebookBarEvent&);
#define vqNotebookBarEventHandler(func) wxEVENT_HANDLER_CAST(vqNotebookBarEventFunction, func)
#define EVT_VQ_NOTEBOOKBAR_PAGE_CHANGING(id, func) \
  wx__DECLARE_EVT1(vqEVT_NOTEBOOKBAR_PAGE_CHANGING, id, vqNotebookBarEventHandler(func))
#define EVT_VQ_NOTEBOOKBAR_PAGE_CHANGED(id, func) \
  wx__DECLARE_EVT1(vqEVT_NOTEBOOKBAR_PAGE_CHANGED, id, vqNotebookBarEventHandler(func))
#define EVT_VQ_NOTEBOOKBAR_PAGE_CLOSING(id, func) \
  wx__DECLARE_EVT1(vqEVT_NOTEBOOKBAR_PAGE_CLOSING, id, vqNotebookBarEventHandler(func))
#define EVT_VQ_NOTEBOOKBAR_PAGE_CLOSED(id, func) \
  wx__DECLARE_EVT1(vqEVT_NOTEBOOKBAR_PAGE_CLOSED, id, vqNotebookBarEventHandler(func))
#define EVT_VQ_NOTEBOOKBAR_CONTEXT_MENU(id, func) \
  wx__DECLARE_EVT1(vqEVT_NOTEBOOKBAR_CONTEXT_MENU, id, vqNotebookBarEventHandler(func))
