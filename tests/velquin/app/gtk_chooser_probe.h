#pragma once
// A look into the toolkit's own file chooser while it is shown: the names its file list shows
// under each of its filters, and its answer. The build machine carries the toolkit's runtime
// but not its headers, so the few calls are declared in the .cpp. GUI thread.
#include <string>
#include <vector>

namespace VQ::Test {

struct ChooserFilter {
  std::string label;
  std::vector<std::string> names;  // sorted
};

// True when a file chooser window is on screen and its list shows `name` under the current
// filter (the folder has been read).
bool ChooserLists(const std::string& name);
// Every filter of the shown chooser in its order, each chosen in turn, with the names its list
// shows then; empty when no chooser is on screen. The chooser keeps the last filter.
std::vector<ChooserFilter> ChooserFilters();
// The name the shown save chooser proposes ("" when none is shown).
std::string ChooserCurrentName();
// Ends the shown chooser as its Cancel button would; false when none is on screen.
bool CancelChooser();

}  // namespace VQ::Test
