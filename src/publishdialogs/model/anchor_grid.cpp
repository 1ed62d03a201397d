/*
 * Maps points to cells and keeps the selection apart from the enabled flags. Click finds its cell
 * through CellAt, so a disabled cell cannot be picked with the pointer, though SetSelection can
 * still store it.
 */
#include "publishdialogs/model/anchor_grid.h"

namespace VQ::PublishDialogs {

namespace {

bool IsCell(int cell) { return cell >= 0 && cell < AnchorGrid::kCells; }

}  // namespace

AnchorGrid::Rect AnchorGrid::CellRect(int cell) {
  // Cell 5 is column 2, row 1, which gives x 16 and y 8.
  return {(cell % 3) * kCellStep, (cell / 3) * kCellStep, kCellSize, kCellSize};
}

AnchorGrid::AnchorGrid() { enabled_.fill(true); }

bool AnchorGrid::IsCellEnabled(int cell) const { return IsCell(cell) && enabled_[cell]; }

bool AnchorGrid::DisableCell(int cell) {
  if (!IsCell(cell)) return false;
  // selected_ is left alone, so a cell that is already selected stays selected.
  enabled_[cell] = false;
  return true;
}

int AnchorGrid::CellAt(int x, int y) const {
  for (int cell = 0; cell < kCells; ++cell) {
    if (!enabled_[cell]) continue;
    const Rect r = CellRect(cell);
    if (x >= r.x && x <= r.x + r.width - 1 && y >= r.y && y <= r.y + r.height - 1) return cell;
  }
  return -1;
}

int AnchorGrid::Click(int x, int y) {
  const int cell = CellAt(x, y);
  if (cell >= 0) selected_ = cell;
  return cell;
}

int AnchorGrid::FilledCell(bool control_enabled) const {
  return control_enabled && IsCell(selected_) ? selected_ : -1;
}

}  // namespace VQ::PublishDialogs
