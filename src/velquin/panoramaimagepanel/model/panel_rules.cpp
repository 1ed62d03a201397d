/*
 * Turns the panel's state into button flags and converts zoom percentages to and from the zoom
 * box's texts. Percent builds the text for all the zoom functions, so an entry, a typed value and
 * a reported zoom match as strings.
 */
#include "velquin/panoramaimagepanel/model/panel_rules.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace velquin {

ToolBarLook ToolBarRules(bool hasImage, int type, bool immersivePressed, bool toolActive) {
  ToolBarLook look;
  look.panelEnabled = hasImage;
  // Without a picture every flag keeps its false default.
  if (!look.panelEnabled) return look;
  look.immersiveEnabled = type != 3 && !toolActive;
  look.toolsEnabled = hasImage && type == 0 && !immersivePressed;
  look.toolsShown = type != 3;
  look.settingsEnabled = hasImage;
  look.settingsShown = type != 3;
  look.tripodShown = type != 3;
  look.tripodEnabled = !immersivePressed;
  return look;
}

namespace {

std::string Percent(long value) { return std::to_string(value) + "%"; }

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::vector<std::string> ZoomEntries(const std::vector<int>& presets) {
  std::vector<std::string> out;
  for (int p : presets) out.push_back(Percent(p));
  return out;
}

std::optional<std::string> ZoomEntryText(const std::string& text, int low, int high) {
  std::string rest = text;
  const auto percent = rest.find('%');
  if (percent != std::string::npos) rest.erase(percent, 1);
  // all_of accepts an empty range, so a lone "%" needs the separate empty test; "50%%" and "-5"
  // fail on the character left over.
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(),
                                   [](unsigned char c) { return std::isdigit(c) != 0; })) {
    return std::nullopt;
  }
  // strtoull sets errno on overflow but does not clear it on success.
  errno = 0;
  unsigned long long value = std::strtoull(rest.c_str(), nullptr, 10);
  if (errno == ERANGE) value = static_cast<unsigned long long>(high);
  // The limits become unsigned here, so they must be non-negative with low <= high; "500%" within
  // 10 to 400 gives "400%".
  const long limited =
      static_cast<long>(std::clamp<unsigned long long>(value, low, high));
  return Percent(limited);
}

std::optional<int> ZoomSelectionFor(int percent, const std::vector<std::string>& entries) {
  if (percent < 1) return 0;
  const std::string wanted = Lower(Percent(percent));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Lower(entries[i]) == wanted) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace velquin
