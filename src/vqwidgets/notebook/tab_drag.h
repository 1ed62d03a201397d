#pragma once
// Dragging tabs between notebook bars: the "vqNB" data object, the drop source that shows the
// renderer's drag hint, and the drop target of a bar and of its row. The payload names the
// source row by a random per-process token (see tab_drag_payload.h); only rows registered here
// while they live can be found by it. GUI thread only.
#include <wx/dataobj.h>
#include <wx/dnd.h>

#include <cstdint>
#include <optional>

#include "vqwidgets/model/notebook/tab_drag_payload.h"

namespace VQ::Widgets {

class vqTabContainer;

inline constexpr const char kTabDragFormat[] = "vqNB";

class vqDragInfoDataObject : public wxDataObjectSimple {
 public:
  vqDragInfoDataObject();
  explicit vqDragInfoDataObject(const TabDragInfo& info);

  void SetDragInfo(const TabDragInfo& info) { info_ = info; }
  // Empty until data of exactly 16 bytes arrived.
  const std::optional<TabDragInfo>& GetDragInfo() const { return info_; }

  size_t GetDataSize() const override { return kTabDragInfoSize; }
  bool GetDataHere(void* buffer) const override;
  bool SetData(size_t size, const void* buffer) override;

 private:
  std::optional<TabDragInfo> info_;
};

class vqNotebookBarDropSource : public wxDropSource {
 public:
  vqNotebookBarDropSource(wxDataObject& data, vqTabContainer* row);
  // Hit-tests the pointer in the source row and shows the renderer's hint; the default cursors
  // stay.
  bool GiveFeedback(wxDragResult effect) override;

 private:
  vqTabContainer* row_;
};

// Drop target of a bar or a row: the received drag info goes to the owner's handler.
template <class Owner>
class vqDropTarget : public wxDropTarget {
 public:
  using Handler = wxDragResult (Owner::*)(wxCoord, wxCoord, const vqDragInfoDataObject&);
  vqDropTarget(Owner* owner, Handler handler)
      : wxDropTarget(new vqDragInfoDataObject), owner_(owner), handler_(handler) {}

  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override {
    if (!GetData()) return wxDragNone;
    return (owner_->*handler_)(x, y, *static_cast<vqDragInfoDataObject*>(GetDataObject()));
  }

 private:
  Owner* owner_;
  Handler handler_;
};

// The registry of live tab rows by token.
void RegisterTabRow(std::uint64_t token, vqTabContainer* row);
void UnregisterTabRow(std::uint64_t token);
vqTabContainer* FindTabRow(std::uint64_t token);

}  // namespace VQ::Widgets
