#pragma once
// The update dialog's busy animation, the program's own artwork: a 167 x 30 looping GIF made
// in memory, a row of dots over the dialog's face colour with one lit dot running along.
// GUI thread only (the GIF coder is the GUI library's).
#include <string>

namespace velquin {

inline constexpr int kBusyAnimationWidth = 167;
inline constexpr int kBusyAnimationHeight = 30;
inline constexpr int kBusyAnimationFrames = 8;

// The GIF's bytes; empty when the coder fails.
std::string BusyAnimationGif();

}  // namespace velquin
