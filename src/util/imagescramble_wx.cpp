// The wxImage side of the row scrambler; the only part that needs the GUI library.
#include <wx/image.h>

#include "util/imagescramble.h"

namespace VQ::Util {

bool ScrambleImageRows(wxImage& image, bool scramble, const ScrambleKey& key) {
  if (!image.IsOk()) return false;
  const int w = image.GetWidth();
  const int h = image.GetHeight();
  if (w < 0 || h < 0) return false;
  unsigned char* rgb = image.GetData();
  unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  const int sizeClass =
      ScrambleSizeClass(static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h));
  const int f = (sizeClass + 1) / 2;
  const int mode = scramble ? kScramble : kUnscramble;
  ScrambleRoundKeys keys;
  ScrambleKeySchedule(key, keys);

  // Only the middle third takes part, and of it the first 16f rows of every 16f^2.
  const int c = h / 3;
  const int d = c > 0 ? 2 * c : h;
  const int band = 16 * f;
  const int period = 16 * f * f;
  for (int j = 0; j < h; ++j) {
    if (j % period >= band || j + band > h || j < c || j >= d) continue;
    unsigned char* row = rgb + static_cast<std::size_t>(j) * 3 * static_cast<std::size_t>(w);
    for (int channel = 0; channel < 3; ++channel) {
      if (ScrambleStridedRun(row + channel, w, 3, keys, mode, sizeClass) < 0) return false;
    }
    if (alpha) {
      unsigned char* a = alpha + static_cast<std::size_t>(j) * static_cast<std::size_t>(w);
      if (ScrambleStridedRun(a, w, 1, keys, mode, sizeClass) < 0) return false;
    }
  }
  return true;
}

}  // namespace VQ::Util
