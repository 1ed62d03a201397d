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
  wxString out = text;
  while (!out.empty() && !pattern.Matches(out)) out.RemoveLast();
  return out;
}

IntPoint CentredIn(const IntSize& area, const IntSize& picture) {
  return {(area.width - picture.width) / 2, (area.height - picture.height) / 2};
}

StandardBarLayout LayOutStandardBar(int x, int y, int w, int h, const IntSize& preview,
                                    int text_height) {
  StandardBarLayout out;
  if (w <= 0 || h <= 0) return out;
  out.visible = true;
  const double W = w, H = h, X = x, Y = y;
  const int pw = static_cast<int>(std::trunc(((W + 4) / 2 + std::fabs(X)) * 2));
  const int ph = static_cast<int>(std::trunc(((H + 4) / 2 + std::fabs(Y)) * 2));
  const double cx = pw / 2.0, cy = ph / 2.0;
  const IntPoint at = CentredIn(preview, {pw, ph});
  out.picture = {at.x, at.y, pw, ph};

  const int left = std::max(at.x, 0), top = std::max(at.y, 0);
  const int right = std::min(at.x + pw, preview.width);
  const int bottom = std::min(at.y + ph, preview.height);
  out.drawn = {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};

  out.container = {at.x + X + cx - (W + 2) / 2, at.y + Y + cy - (H + 2) / 2, W + 2, H + 2};
  out.bar = {at.x + X + cx - W / 2, at.y + Y + cy - H / 2, W / 2, H + 1};
  const int mx = static_cast<int>(std::trunc(x > 0 ? cx : cx + X));
  const int my = static_cast<int>(std::trunc(y > 0 ? cy : cy + Y));
  out.marker = {at.x + mx, at.y + my, std::abs(x), std::abs(y)};
  out.text = {static_cast<int>(std::trunc(out.container.x)),
              static_cast<int>(std::trunc(out.container.y - text_height))};
  return out;
}

wxString CustomBarPreviewPath(const wxString& swf_path, const wxString& loading_dir) {
  wxString folder, name;
  wxFileName::SplitPath(swf_path, &folder, &name, nullptr);
  if (!name.empty()) {
    const wxString beside = wxFileName(folder, name + ".png").GetFullPath();
    if (wxFileName::FileExists(beside)) return beside;
  }
  return wxFileName(loading_dir, "flash.png").GetFullPath();
}

}  // namespace VQ::PublishDialogs
