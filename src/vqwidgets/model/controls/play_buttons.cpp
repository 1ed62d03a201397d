/*
 * Holds the table of the strip's buttons, looks entries up by id, and packs an id and an action
 * into one 64-bit value that the two readers take apart again.
 */
#include "vqwidgets/model/controls/play_buttons.h"

#include <wx/translation.h>

namespace VQ::Widgets {

// Each x is 18, the button side, beyond the one before. wxTRANSLATE only marks the keys for the
// catalogue, so the table holds them untranslated.
const PlayButtonEntry kPlayButtons[kPlayButtonCount] = {
    {kPlayLeftId, 0, wxTRANSLATE("Pre_Left"), "play_left", "play_left_hover", "play_left_pressed"},
    {kPlayRightId, 18, wxTRANSLATE("Pre_Right"),
     "play_right", "play_right_hover", "play_right_pressed"},
    {kPlayUpId, 36, wxTRANSLATE("Pre_Up"), "play_up", "play_up_hover", "play_up_pressed"},
    {kPlayDownId, 54, wxTRANSLATE("Pre_Down"), "play_down", "play_down_hover", "play_down_pressed"},
    {kPlayZoomInId, 72, wxTRANSLATE("Pre_Zoomin"),
     "play_zoomin", "play_zoomin_hover", "play_zoomin_pressed"},
    {kPlayZoomOutId, 90, wxTRANSLATE("Pre_Zoomout"), "play_zoomout", "play_zoomout_hover",
     "play_zoomout_pressed"},
    {kPlayStopId, 108, wxTRANSLATE("Pre_Stop"),
     "play_stop", "play_stop_hover", "play_stop_pressed"},
    {kPlayResetId, 126, wxTRANSLATE("Pre_Reset"),
     "play_reset", "play_reset_hover", "play_reset_pressed"},
};

const PlayButtonEntry* FindPlayButton(int id) {
  for (const PlayButtonEntry& b : kPlayButtons) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

std::int64_t MakePlayReport(int id, int action) {
  // Going through uint32_t keeps a negative id from spreading its sign into the action half.
  const auto low = static_cast<std::uint64_t>(static_cast<std::uint32_t>(id));
  const auto high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(action)) << 32;
  return static_cast<std::int64_t>(high | low);
}

int PlayReportId(std::int64_t report) {
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(report) & 0xFFFFFFFFu);
}

int PlayReportAction(std::int64_t report) {
  // The unsigned shift brings in zeros; the narrowing to 32 bits then restores a negative action.
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(report) >> 32);
}

}  // namespace VQ::Widgets
