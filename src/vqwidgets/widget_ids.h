#pragma once
// Fixed ids and window names of the widgets' own child controls, for their owners and tests.
// Never renumber: owners bind by these ids.

namespace VQ::Widgets {

// Progress dialog.
constexpr int kProgressSkipId = 32000;  // the Cancel button has the standard wxID_CANCEL
inline constexpr const char kProgressDialogName[] = "dialog";
inline constexpr const char kProgressMessageName[] = "staticText";
inline constexpr const char kProgressGaugeName[] = "gauge";
inline constexpr const char kProgressPercentName[] = "percentText";
inline constexpr const char kProgressElapsedName[] = "elapsedTime";
inline constexpr const char kProgressEstimatedName[] = "estimatedTime";
inline constexpr const char kProgressRemainingName[] = "remainingTime";

// Fold panel bars: the bar, its inner panel, items and caption bars.
inline constexpr const char kFoldPanelName[] = "panel";

}  // namespace VQ::Widgets
