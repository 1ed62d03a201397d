/*
 * Carries values between the panel and the document through PanoTypeView: user actions read the
 * view and send an event, a refresh queries the document and writes the fields. The one value kept
 * between calls is the remembered height, set by Refresh and put back by HeightFocusLost. Refresh
 * writes the height without a text event, so showing the document's answer does not send it back.
 */
#include "velquin/stitchsettings/model/pano_type_presenter.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <stdexcept>

namespace velquin {

void PanoTypePresenter::TypeChosen() {
  const int type = view_.SelectedType();
  if (type < 0 || type > 3) throw std::runtime_error("pano type error");
  // The second argument is 1 only for a little planet without the nadir selected; other types send
  // 0 whatever the centre buttons show.
  view_.SendPanoType(type, type == 3 && !view_.NadirSelected() ? 1 : 0);
}

void PanoTypePresenter::PresetChosen(int kind) { view_.SendPanoHeight(kind, 0); }

void PanoTypePresenter::HeightEdited() {
  const uint32_t height = LeadingNumber(view_.HeightText());
  if (height == 0) {
    view_.SetWidthText("0");
    return;
  }
  // The event carries a signed height; a larger number asks for the largest one.
  view_.SendPanoHeight(kCustomHeight, static_cast<int>(std::min<uint32_t>(height, INT_MAX)));
}

void PanoTypePresenter::HeightFocusLost() {
  if (LeadingNumber(view_.HeightText()) != 0) return;
  // The raised event runs HeightEdited before this returns, which sends the height; a remembered 0
  // only sets the width to "0".
  view_.SetHeightText(wxString::Format("%u", remembered_height_), true);
}

void PanoTypePresenter::Refresh() {
  const PanoInfo info = view_.QueryPanoInfo();
  view_.SelectType(info.type >= 1 && info.type <= 3 ? info.type : 0);
  view_.SelectCentre(info.is_minus90);
  // A stitched result, here or in the opened project, has its output size.
  const bool sized = info.stitched_here || info.pano_ready;
  view_.EnableRecommended(sized);
  if (sized) {
    // Width and height fall back to the default size separately, each when its own value is 0.
    const int width = info.width != 0 ? info.width : info.max_width;
    const int height = info.height != 0 ? info.height : info.max_height;
    // Without the lower bound a negative height would wrap to a huge unsigned number.
    remembered_height_ = static_cast<uint32_t>(std::max(height, 0));
    view_.SetWidthText(wxString::Format("%d", width));
    view_.SetHeightText(wxString::Format("%u", remembered_height_), false);
    view_.EnableSizeFields(false, true);
    // Tests the document's own height, not the fallback, so a default size is never shown as
    // custom.
    view_.ShowCustomSize(info.height != 0 && !IsRecommendedHeight(info, info.height));
  } else {
    view_.SetWidthText(wxString());
    view_.SetHeightText(wxString(), false);
    view_.EnableSizeFields(false, false);
    view_.ShowCustomSize(false);
  }
  view_.SetPreviewText(PreviewText(info.max_width, info.max_height));
}

void PanoTypePresenter::RefreshPreview() {
  const PanoInfo info = view_.QueryPanoInfo();
  view_.SetPreviewText(PreviewText(info.max_width, info.max_height));
}

bool PanoTypePresenter::IsRecommendedHeight(const PanoInfo& info, int height) {
  // The menu's heights as the stitch document sets them: sphere and little planet twice as
  // high as the others.
  const bool wide = info.type == 0 || info.type == 3;
  const int presets[3] = {wide ? 1024 : 512, wide ? 2048 : 1024, wide ? 4096 : 2048};
  if (std::find(std::begin(presets), std::end(presets), height) != std::end(presets)) return true;
  return info.best_height > 0 && height == info.best_height;
}

uint32_t PanoTypePresenter::LeadingNumber(const wxString& text) {
  uint64_t value = 0;
  for (const wxUniChar c : text) {
    if (c < '0' || c > '9') break;
    // Capping at every digit keeps the product within 64 bits. "12a3" gives 12; a leading blank
    // gives 0.
    value = std::min<uint64_t>(value * 10 + (c.GetValue() - '0'), UINT32_MAX);
  }
  return static_cast<uint32_t>(value);
}

wxString PanoTypePresenter::PreviewText(int width, int height) {
  return _("Preview Size") +
         wxString::Format(": %d %s %d", width, wxString(wxUniChar(0x00D7)), height);
}

}  // namespace velquin
