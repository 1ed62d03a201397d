/*
 * Turns typed texts and bar sizes into field values, rectangles and edge pieces, and draws nothing
 * itself. LayOutStandardBar works around the centre of the bar's picture and then adds the
 * picture's place in the preview, so its results share preview coordinates. Such rectangles suit
 * OutlineInside, which tells whether an outline fits whole, and VisibleOutline, which cuts one
 * that does not. No state is kept between calls, and only CustomBarPreviewPath touches the disk.
 */
#include "publishdialogs/model/loading_window_rules.h"

#include <wx/filename.h>
#include <wx/regex.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VQ::PublishDialogs {

wxString FilterLoadingNumber(const wxString& text, bool signed_field) {
  // Built per call, as the offset fields do: one keystroke at a time, any thread.
  const wxRegEx pattern(signed_field ? "^-?[0-9]{0,4}$" : "^[0-9]{0,4}$", wxRE_EXTENDED);
  // Characters go from the end only, so a bad one in the middle takes all after it along: "1a23"
  // becomes "1". Empty text matches both patterns.
  wxString out = text;
  while (!out.empty() && !pattern.Matches(out)) out.RemoveLast();
  return out;
}

wxString LoadingNumberOnLeave(const wxString& text) { return text.empty() ? wxString("0") : text; }

IntPoint CentredIn(const IntSize& area, const IntSize& picture) {
  return {(area.width - picture.width) / 2, (area.height - picture.height) / 2};
}

StandardBarLayout LayOutStandardBar(int x, int y, int w, int h, const IntSize& preview,
                                    int text_height) {
  StandardBarLayout out;
  if (w <= 0 || h <= 0) return out;
  out.visible = true;
  const double W = w, H = h, X = x, Y = y;
  // The offset counts on both sides so that the picture's centre can stay on the preview's centre:
  // W = 100 and X = -30 give (52 + 30) * 2 = 164.
  const int pw = static_cast<int>(std::trunc(((W + 4) / 2 + std::fabs(X)) * 2));
  const int ph = static_cast<int>(std::trunc(((H + 4) / 2 + std::fabs(Y)) * 2));
  const double cx = pw / 2.0, cy = ph / 2.0;
  const IntPoint at = CentredIn(preview, {pw, ph});
  out.picture = {at.x, at.y, pw, ph};

  // Intersects the picture with the preview; the sizes are held at zero because the far edge can
  // fall before the near one when the preview has no area.
  const int left = std::max(at.x, 0), top = std::max(at.y, 0);
  const int right = std::min(at.x + pw, preview.width);
  const int bottom = std::min(at.y + ph, preview.height);
  out.drawn = {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};

  // With W = 100 and X = -30, cx is 82 and the container starts at -30 + 82 - 51 = 1, one pixel
  // inside the picture's left edge.
  out.container = {at.x + X + cx - (W + 2) / 2, at.y + Y + cy - (H + 2) / 2, W + 2, H + 2};
  out.bar = {at.x + X + cx - W / 2, at.y + Y + cy - H / 2, W / 2, H + 1};
  // The marker's size is never negative, so for a negative offset it must start at the bar's
  // centre instead of the picture's: with cx = 82 and X = -30 it runs from 52 to 82.
  const int mx = static_cast<int>(std::trunc(x > 0 ? cx : cx + X));
  const int my = static_cast<int>(std::trunc(y > 0 ? cy : cy + Y));
  out.marker = {at.x + mx, at.y + my, std::abs(x), std::abs(y)};
  out.text = {static_cast<int>(std::trunc(out.container.x)),
              static_cast<int>(std::trunc(out.container.y - text_height))};
  return out;
}

bool OutlineInside(const DoubleRect& r, const IntRect& area) {
  return r.x - 1 >= area.x && r.y - 1 >= area.y && r.x + r.width + 1 <= area.x + area.width &&
         r.y + r.height + 1 <= area.y + area.height;
}

namespace {

// The part of [from, to] inside [low, high], its start kept on the dash pattern of `from`.
bool CutSpan(double from, double to, double low, double high, double period, double& a,
             double& b) {
  a = from;
  // Rounding down puts the start at or less than one period before `low`: from -100 with low -2
  // and period 6, 16 whole periods give -4.
  if (low > from) a = from + std::floor((low - from) / period) * period;
  b = std::min(to, high);
  return b > a;
}

}  // namespace

std::vector<OutlineSegment> VisibleOutline(const DoubleRect& r, const IntRect& area, double period,
                                           double margin) {
  std::vector<OutlineSegment> out;
  // CutSpan divides by the period, so zero must not reach it.
  if (period <= 0) period = 1;
  const double left = area.x - margin, top = area.y - margin;
  const double right = area.x + area.width + margin, bottom = area.y + area.height + margin;
  const double x1 = r.x + r.width, y1 = r.y + r.height;
  double a = 0, b = 0;
  for (double y : {r.y, y1}) {
    if (y < top || y > bottom || !CutSpan(r.x, x1, left, right, period, a, b)) continue;
    out.push_back({a, y, b, y});
  }
  for (double x : {r.x, x1}) {
    if (x < left || x > right || !CutSpan(r.y, y1, top, bottom, period, a, b)) continue;
    out.push_back({x, a, x, b});
  }
  return out;
}

wxString CustomBarPreviewPath(const wxString& swf_path, const wxString& loading_dir) {
  wxString folder, name;
  // SplitPath gives the name without its extension, so "bar.swf" leads to "bar.png" in the same
  // folder.
  wxFileName::SplitPath(swf_path, &folder, &name, nullptr);
  if (!name.empty()) {
    const wxString beside = wxFileName(folder, name + ".png").GetFullPath();
    if (wxFileName::FileExists(beside)) return beside;
  }
  return wxFileName(loading_dir, "flash.png").GetFullPath();
}

}  // namespace VQ::PublishDialogs
