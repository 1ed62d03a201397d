#pragma once
// The navigation button strip (PlayCtrl) apart from its windows: its eight buttons (ids,
// places, tooltip keys, pictures) and the 64-bit report a button sends: the window id in the
// low 32 bits, the action code in the high 32 bits. GUI thread only.
#include <cstddef>
#include <cstdint>

namespace VQ::Widgets {

// Action codes of a report.
constexpr int kPlayButtonDown = 1001;
constexpr int kPlayButtonUp = 1002;

// Window ids of the strip's buttons, left to right.
constexpr int kPlayLeftId = 6019;
constexpr int kPlayRightId = 6020;
constexpr int kPlayUpId = 6021;
constexpr int kPlayDownId = 6022;
constexpr int kPlayZoomInId = 6023;
constexpr int kPlayZoomOutId = 6024;
constexpr int kPlayStopId = 6025;
constexpr int kPlayResetId = 6026;

// Side of each square button; the strip needs 8 x 18 by 18 pixels.
constexpr int kPlayButtonSide = 18;
constexpr std::size_t kPlayButtonCount = 8;

struct PlayButtonEntry {
  int id;
  int x;                    // y is 0
  const char* tooltip_key;  // message catalogue key
  const char* normal;       // built-in picture names
  const char* hover;
  const char* pressed;
};

extern const PlayButtonEntry kPlayButtons[kPlayButtonCount];

// The entry of a strip button id, or none for another id.
const PlayButtonEntry* FindPlayButton(int id);

// 1 x 18 background tiled under the strip.
inline constexpr const char kImagePlayBackground[] = "play_background";

std::int64_t MakePlayReport(int id, int action);
int PlayReportId(std::int64_t report);
int PlayReportAction(std::int64_t report);

}  // namespace VQ::Widgets
