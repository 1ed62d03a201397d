// The column spans of the photo boxes.
#include "render/pyramid/box_pyramid.h"

#include <algorithm>
#include <cstddef>

#include "render/pyramid/box_pyramid_impl.h"

namespace VQ::Render {

std::vector<int> ColumnSpan::Columns() const {
  std::vector<int> out(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = Column(i);
  return out;
}

ColumnSpan SpanOfMarkedColumns(const std::vector<char>& marked, bool wrap) {
  const int n = static_cast<int>(marked.size());
  ColumnSpan s{0, 0, n, wrap};
  int first = -1, last = -1;
  for (int c = 0; c < n; ++c) {
    if (!marked[static_cast<std::size_t>(c)]) continue;
    if (first < 0) first = c;
    last = c;
  }
  if (first < 0) return s;
  s.first = first;
  s.count = last - first + 1;
  if (!wrap) return s;
  // Around the circle the span may do better by leaving out the longest run of unmarked
  // columns inside [first, last] instead of the one over the wrap.
  int gapStart = -1, gapLength = n - s.count;  // the run over the wrap
  for (int c = first; c <= last;) {
    if (marked[static_cast<std::size_t>(c)]) {
      ++c;
      continue;
    }
    const int start = c;
    while (c <= last && !marked[static_cast<std::size_t>(c)]) ++c;
    if (c - start > gapLength) {
      gapLength = c - start;
      gapStart = start;
    }
  }
  if (gapStart >= 0) {
    s.first = gapStart + gapLength;
    s.count = n - gapLength;
  }
  return s;
}

BoxExtent ReducedExtent(const BoxExtent& fine, int coarseWidth, int coarseHeight, bool wrap) {
  if (fine.columns.count <= 0 || fine.rows <= 0)
    return BoxExtent{ColumnSpan{0, 0, coarseWidth, wrap}, 0, 0};
  ColumnSpan span = box_detail::ReduceSpan(fine.columns, coarseWidth, wrap);
  span.wraps = wrap;
  const int y0 = std::max(0, (fine.firstRow - 1) / 2);
  const int y1 = std::min(coarseHeight - 1, (fine.firstRow + fine.rows - 1 + 2) / 2);
  return BoxExtent{span, y0, y1 - y0 + 1};
}

}  // namespace VQ::Render
