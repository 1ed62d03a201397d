#pragma once
// Window identifiers of the floating tool panels; never renumbered (the owners bind and the
// tests find the controls by them). Each panel's controls live on its own content panel, so
// the numbers repeat from panel to panel.
namespace velquin {

namespace ToolPanelIds {
// The collapse button in the title row of every tool panel. A button event of this id from a
// panel's control would collapse the panel too.
inline constexpr int kCollapse = 6000;
}  // namespace ToolPanelIds

namespace SeamToolIds {
inline constexpr int kRangeSlider = 6000;
inline constexpr int kRangeBox = 6001;
inline constexpr int kApply = 6002;
}  // namespace SeamToolIds

namespace YPRToolIds {
inline constexpr int kDragHint = 6000;
inline constexpr int kReset = 6001;
}  // namespace YPRToolIds

namespace ContrastToolIds {
inline constexpr int kExposureBox = 6000;
inline constexpr int kExposureSlider = 6001;
inline constexpr int kContrastBox = 6002;
inline constexpr int kContrastSlider = 6003;
inline constexpr int kExposureRadio = 6004;
inline constexpr int kContrastRadio = 6005;
}  // namespace ContrastToolIds

namespace DefogToolIds {
inline constexpr int kDegreeSlider = 6000;
inline constexpr int kDegreeBox = 6001;
}  // namespace DefogToolIds

}  // namespace velquin
