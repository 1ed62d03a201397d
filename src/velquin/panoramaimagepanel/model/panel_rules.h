#pragma once
// The preview panel's rules that need no window: which tool-bar buttons are enabled and shown,
// and the zoom box's texts.
//
// Pure functions: any thread.
#include <optional>
#include <string>
#include <vector>

namespace velquin {

// The panel's tool bar for the current state.
struct ToolBarLook {
  bool panelEnabled = false;  // false: nothing else applies (the panel is disabled)
  bool immersiveEnabled = false;
  bool toolsEnabled = false;  // the four tool buttons
  bool toolsShown = false;
  bool settingsEnabled = false;  // the panorama-settings button (panorama projects)
  bool settingsShown = false;
  bool tripodEnabled = false;
  bool tripodShown = false;
};

// hasImage: the edited preview is valid; type: the panorama type (0 spherical, 1 cube strip,
// 2 cylindrical, 3 little planet); the editing tools need a spherical panorama in the flat
// view, and a little planet hides them and forbids the immersive view.
ToolBarLook ToolBarRules(bool hasImage, int type, bool immersivePressed, bool toolActive);

// The zoom box's entries after "Best Fit": the flat view's presets as "%d%%".
std::vector<std::string> ZoomEntries(const std::vector<int>& presets);
// Enter in the zoom box: the text without its first "%", when the rest is an unsigned decimal
// number, limited to [low, high] and written back as "%d%%"; nothing otherwise.
std::optional<std::string> ZoomEntryText(const std::string& text, int low, int high);
// The zoom box's selection for a zoom the flat view reports (percent, -1 after a best fit):
// 0 ("Best Fit") below 1, else the entry that reads "%d%%" (letter case aside), or nothing
// when the list has none. `entries` are the box's items, "Best Fit" first.
std::optional<int> ZoomSelectionFor(int percent, const std::vector<std::string>& entries);
}  // namespace velquin
