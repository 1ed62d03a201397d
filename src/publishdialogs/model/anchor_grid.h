#pragma once
// The state of the 3 x 3 anchor selector apart from its window: nine 6 x 6 cells with 2-pixel
// gaps in a 30 x 30 control, numbered row by row from the top left, each enabled or not, and
// the selected cell. The selection may hold any number (a settings record may store one out of
// range); only 0 to 8 is ever drawn filled.
// One thread at a time.
#include <array>

namespace VQ::PublishDialogs {

class AnchorGrid {
 public:
  static constexpr int kCells = 9;
  static constexpr int kCellSize = 6;
  static constexpr int kCellStep = 8;     // a cell and its gap
  static constexpr int kControlSize = 30;  // the control's width and height
  static constexpr int kCentreCell = 4;

  struct Rect {
    int x, y, width, height;
  };
  // The cell's rectangle inside the control (0 to 8).
  static Rect CellRect(int cell);

  // All cells enabled, the centre selected.
  AnchorGrid();

  int Selection() const { return selected_; }
  // Stores any value.
  void SetSelection(int cell) { selected_ = cell; }
  bool IsCellEnabled(int cell) const;
  // Makes a cell 0 to 8 unselectable; false (nothing changed) for any other value.
  bool DisableCell(int cell);

  // The first enabled cell whose rectangle holds the point, or -1 (a gap, a disabled cell,
  // outside the grid).
  int CellAt(int x, int y) const;
  // A click at the point: the cell found is selected (even when it already was) and returned;
  // -1 changes nothing.
  int Click(int x, int y);
  // The cell drawn filled: the selection when the control is enabled and it is 0 to 8, else -1.
  int FilledCell(bool control_enabled) const;

 private:
  std::array<bool, kCells> enabled_;
  int selected_ = kCentreCell;
};

}  // namespace VQ::PublishDialogs
