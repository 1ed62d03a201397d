/*
 * Carries a dragged tab between rows as a few bytes and turns the token in them back into a row.
 * The source encodes with GetDataHere and the target decodes in SetData. A process-wide map then
 * gives the live row, or null once it has unregistered.
 */
#include "vqwidgets/notebook/tab_drag.h"

#include <unordered_map>

#include "vqwidgets/guard.h"
#include "vqwidgets/notebook/tab_container.h"

namespace VQ::Widgets {

namespace {

// Built at first use, so it does not depend on the order of static initialisation.
std::unordered_map<std::uint64_t, vqTabContainer*>& LiveRows() {
  static std::unordered_map<std::uint64_t, vqTabContainer*> rows;
  return rows;
}

}  // namespace

vqDragInfoDataObject::vqDragInfoDataObject() : wxDataObjectSimple(wxDataFormat(kTabDragFormat)) {}

vqDragInfoDataObject::vqDragInfoDataObject(const TabDragInfo& info) : vqDragInfoDataObject() {
  info_ = info;
}

bool vqDragInfoDataObject::GetDataHere(void* buffer) const {
  // An object without info still writes a full payload, made from a default TabDragInfo.
  const TabDragBytes bytes = EncodeTabDragInfo(info_.value_or(TabDragInfo{}));
  std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char*>(buffer));
  return true;
}

bool vqDragInfoDataObject::SetData(size_t size, const void* buffer) {
  // Data that does not decode also clears the info held before.
  info_ = DecodeTabDragInfo(buffer, size);
  return info_.has_value();
}

vqNotebookBarDropSource::vqNotebookBarDropSource(wxDataObject& data, vqTabContainer* row)
    : wxDropSource(data, row), row_(row) {}

bool vqNotebookBarDropSource::GiveFeedback(wxDragResult) {
  Guarded("tab drag feedback", [&] { row_->DragFeedback(); });
  return false;
}

void RegisterTabRow(std::uint64_t token, vqTabContainer* row) { LiveRows()[token] = row; }

void UnregisterTabRow(std::uint64_t token) { LiveRows().erase(token); }

vqTabContainer* FindTabRow(std::uint64_t token) {
  const auto it = LiveRows().find(token);
  return it == LiveRows().end() ? nullptr : it->second;
}

}  // namespace VQ::Widgets
