/*
 * Maps item positions to cells in a scrolling grid and back again. The setters feed Recalc, which
 * derives the cell size; nearly all other geometry builds on that size plus the spacing, called
 * the pitch. Callers obtain the column count from PerRow and pass it to the methods that need it.
 * Virtual coordinates start at the top of the grid, so window points need the scroll offset added.
 */
#include "vqwidgets/model/thumbnail_layout.h"

#include <algorithm>

namespace VQ::Widgets {

void ThumbnailLayout::SetStyle(long style) {
  style_ = style;
  Recalc();
}

void ThumbnailLayout::SetThumbnailSize(IntSize size) {
  thumbnail_ = size;
  Recalc();
}

void ThumbnailLayout::SetTextHeight(int height) {
  text_height_ = height;
  Recalc();
}

void ThumbnailLayout::Recalc() {
  item_.width = thumbnail_.width + 2 + 2 * margin_;
  // With a 120x120 thumbnail, no margin and text height 16, the cell is 122 high without a
  // caption, 152 with a centred image and 136 with a caption below.
  if (!(style_ & vqTHUMB_SHOW_CAPTION)) {
    item_.height = thumbnail_.height + 3 * margin_ + 2;
  } else if (style_ & vqTHUMB_CENTRE_IMAGE) {
    item_.height = thumbnail_.height + 2 * (text_height_ + 2 * margin_);
  } else {
    item_.height = thumbnail_.height + 3 * margin_ + text_height_;
  }
}

int ThumbnailLayout::PerRow(int client_width) const {
  // The minimum of 1 also protects the divisions by the column count in CellRect and TotalHeight.
  // A 122-pixel cell with spacing 10 fits 3 times into 400.
  return std::max(1, client_width / (item_.width + spacing_));
}

int ThumbnailLayout::RowsPerPage(int client_height) const {
  return std::max(1, client_height / (item_.height + spacing_));
}

IntRect ThumbnailLayout::CellRect(int n, int per_row) const {
  const int column = n % per_row, row = n / per_row;
  return {(item_.width + spacing_) * column + spacing_, (item_.height + spacing_) * row + spacing_,
          item_.width, item_.height};
}

IntRect ThumbnailLayout::ImageBox(const IntRect& cell) const {
  IntRect box{cell.x + (item_.width - thumbnail_.width) / 2,
              cell.y + (item_.height - thumbnail_.height) / 2, thumbnail_.width,
              thumbnail_.height};
  // In a 136-pixel cell with a 120-pixel image and text height 16, centring gives offset 8; moving
  // up by 8 leaves all 16 pixels below for the caption.
  if (!(style_ & vqTHUMB_CENTRE_IMAGE)) box.y -= text_height_ / 2;
  return box;
}

int ThumbnailLayout::HitTest(IntPoint point, int scroll_y, int client_width, int count) const {
  const int per_row = PerRow(client_width);
  const int row = (scroll_y + point.y) / (item_.height + spacing_);
  const int column = point.x / (item_.width + spacing_);
  const int n = row * per_row + column;
  if (n < 0 || n >= count) return -1;
  // The divisions only name a candidate. With 3 columns of pitch 132, x = 398 gives column 3,
  // which is the next row's first cell; its rectangle does not contain the point, so the result is
  // -1.
  return CellRect(n, per_row).Offset(0, -scroll_y).Contains(point) ? n : -1;
}

// With spacing 10 and cell height 152, virtual rows 200 to 399 give first = 38 / 162 + 1 = 1 and
// last = 389 / 162 = 2. Negative distances are handled apart because truncation toward zero would
// pick a wrong row. The last row is not limited to the rows that have items.
void ThumbnailLayout::RowsOverlapping(int top, int bottom, int* first, int* last) const {
  const int pitch = item_.height + spacing_;
  // Row r spans spacing + r * pitch .. + item height.
  const int above = top - spacing_ - item_.height;
  *first = above < 0 ? 0 : above / pitch + 1;
  *last = bottom <= spacing_ ? -1 : (bottom - 1 - spacing_) / pitch;
}

int ThumbnailLayout::TotalHeight(int count, int per_row) const {
  if (count <= 0) return 0;
  // Rounds up to whole rows: 7 items in 3 columns need 3.
  const int rows = (count - 1) / per_row + 1;
  return (item_.height + spacing_) * rows + spacing_;
}

ThumbnailLayout::VerticalScroll ThumbnailLayout::ScrollFor(int count, int per_row,
                                                           int client_height,
                                                           int view_start) const {
  if (count <= 0) return {};
  const int total = TotalHeight(count, per_row);
  // A total of 496 in a 300-pixel client allows a top of 196, so a start unit of 30 is reduced to
  // 19.
  const int max_top = std::max(total - client_height, 0);
  return {total / kScrollUnit, std::min(view_start, max_top / kScrollUnit)};
}

int ThumbnailLayout::EnsureVisibleTop(int cell_y, int view_top, int client_height) const {
  // The bottom is tested first, and the new top leaves the spacing visible below the cell. A cell
  // at 172 of height 152 in a 300-pixel view at 0 gives top 34.
  if (cell_y + item_.height > view_top + client_height) {
    return cell_y + item_.height + spacing_ - client_height;
  }
  if (cell_y >= view_top) return -1;
  return cell_y;
}

int ThumbnailLayout::EnsureVisibleForKeyTop(ThumbnailKey key, int cell_y, int view_top,
                                            int client_height) const {
  switch (key) {
    case ThumbnailKey::kEnd:
    case ThumbnailKey::kRight:
    case ThumbnailKey::kDown:
    case ThumbnailKey::kPageDown:
      return EnsureVisibleTop(cell_y, view_top, client_height);
    case ThumbnailKey::kHome:
    case ThumbnailKey::kLeft:
    case ThumbnailKey::kUp:
    case ThumbnailKey::kPageUp:
      if (cell_y >= view_top) {
        if (cell_y + item_.height <= view_top + client_height) return -1;
        return cell_y + item_.height + spacing_ - client_height;
      }
      return cell_y;
  }
  return -1;
}

int ThumbnailLayout::NavigateTarget(ThumbnailKey key, int base, int count, int per_row,
                                    int rows_per_page) {
  int target = -1;
  switch (key) {
    case ThumbnailKey::kRight: target = base + 1; break;
    case ThumbnailKey::kLeft: target = base - 1; break;
    case ThumbnailKey::kUp: target = base - per_row; break;
    case ThumbnailKey::kDown: target = base + per_row; break;
    case ThumbnailKey::kPageUp: target = std::max(base - rows_per_page * per_row, 0); break;
    case ThumbnailKey::kPageDown:
      target = std::min(base + rows_per_page * per_row, count - 1);
      break;
    case ThumbnailKey::kHome: target = 0; break;
    case ThumbnailKey::kEnd: target = count - 1; break;
  }
  // Page keys were limited to the grid above, but arrows can leave it: with 10 items in 4 columns,
  // Down from 7 gives 11 and so -1, while Page Down stops at 9.
  return target >= 0 && target < count ? target : -1;
}

}  // namespace VQ::Widgets
