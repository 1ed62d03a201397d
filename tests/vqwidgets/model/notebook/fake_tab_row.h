#pragma once
// A tab row without a window for the model tests: every tab is `tab_width` wide, the fitting
// rule is the base renderer's, and a paint writes the tab positions the way the renderer does.
// Notifications are recorded as text; a handler may veto them.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "vqwidgets/model/notebook/tab_row.h"

namespace VQ::Widgets::Testing {

class FakeTabRow : public TabRowView {
 public:
  explicit FakeTabRow(long bar_style = vqNB_CREATE_STYLE, int width = 400)
      : style(bar_style), client_width(width) {}

  long BarStyle() const override { return style; }
  int ClientWidth() const override { return client_width; }
  int FittingTabCount(int first) override { return static_cast<int>(Fit(first).size()); }
  bool Notify(TabNotification kind, int selection, int old_selection) override {
    static const char* const kNames[] = {"changing", "changed", "closing", "closed", "menu"};
    std::ostringstream s;
    s << kNames[static_cast<int>(kind)] << '(' << selection << ',' << old_selection << ')';
    if (!events.empty()) events += ' ';
    events += s.str();
    return !veto || !veto(kind, selection);
  }
  void RepaintRow() override {
    ++row_repaints;
    dirty = true;
  }
  void RepaintBar() override {
    ++bar_repaints;
    dirty = true;
  }
  void RepaintButton(vqNBHit button) override { buttons.push_back(button); }
  void ShowRow() override { shown = true; }
  void ClearRow() override { ++clears; }
  void FreezeBar() override { ++freezes; }
  void ThawBar() override { ++thaws; }
  void SetNoEntryCursor(bool no_entry) override { no_entry_cursor = no_entry; }
  void DragTab(int tab) override {
    drags.push_back(tab);
    if (on_drag) on_drag(tab);
  }
  void ShowTabListMenu() override { ++menus; }

  std::vector<TabRect> Fit(int first) const {
    const int from = first < 0 ? model->GetFirstVisible() : first;
    return FitTabs(model->GetPageCount(), from, kNotebookTabMargin, client_width,
                   ButtonAreaWidth(style), 27, false, [this](int) { return tab_width; });
  }
  // What the renderer's paint writes into the records.
  void Paint() {
    const std::vector<TabRect> fit = Fit(-1);
    for (int i = 0; i < model->GetPageCount(); ++i) {
      vqTabRecord& r = model->Record(i);
      const int k = i - model->GetFirstVisible();
      if (k >= 0 && k < static_cast<int>(fit.size())) {
        r.position = {fit[k].x, 4};
        r.size = {fit[k].width, fit[k].height};
      } else {
        r.position = {-1, -1};
      }
    }
    dirty = false;
  }
  // Paints when something asked for it, as the event loop would.
  void Settle() {
    if (dirty) Paint();
  }
  std::string TakeEvents() {
    std::string out;
    out.swap(events);
    return out;
  }

  TabRowModel* model = nullptr;
  long style;
  int client_width;
  int tab_width = 50;
  std::function<bool(TabNotification, int)> veto;
  std::function<void(int)> on_drag;
  std::string events;
  std::vector<vqNBHit> buttons;
  std::vector<int> drags;
  int row_repaints = 0, bar_repaints = 0, clears = 0, freezes = 0, thaws = 0, menus = 0;
  bool dirty = false, shown = false, no_entry_cursor = false;
};

// A fake row with its model, filled with tabs named A, B, C ...
struct TabRowFixture {
  explicit TabRowFixture(int tabs = 0, long style = vqNB_CREATE_STYLE, int width = 400)
      : view(style, width), model(view) {
    view.model = &model;
    for (int i = 0; i < tabs; ++i) model.AddPage(wxString(wxUniChar('A' + i)));
    view.Settle();
    view.TakeEvents();
  }
  std::string Captions() const {
    std::string out;
    for (int i = 0; i < model.GetPageCount(); ++i) out += model.GetPageText(i).utf8_string();
    return out;
  }
  FakeTabRow view;
  TabRowModel model;
};

}  // namespace VQ::Widgets::Testing
