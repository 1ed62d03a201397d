/*
 * Pictures here come from integer ramps and a sine, so the same size and seed give the same bytes
 * on each run. The comparison helpers leave alpha out, and the difference finder turns a byte
 * offset back into pixel and channel.
 */
#include "preview_fixtures.h"

#include <cmath>
#include <cstring>

namespace VQ::Test {

Preview PatternPreview(int width, int height, unsigned seed) {
  Preview p;
  p.width = width;
  p.height = height;
  p.data = new std::uint8_t[p.BufferSize()];
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = p.data + (static_cast<std::size_t>(y) * width + x) * 4;
      // With width 128 and seed 4, x = 64 gives 40 + (80 + 52) % 180 = 172. The remainder keeps
      // this channel at 219 or less, so the cast loses nothing.
      px[0] = static_cast<std::uint8_t>(40 + (x * 160 / width + seed * 13) % 180);
      px[1] = static_cast<std::uint8_t>(30 + (y * 190 / height + seed * 7) % 200);
      // The sine term stays within 0 to 120, so no negative value reaches the unsigned cast.
      px[2] = static_cast<std::uint8_t>(60 + 60 * std::sin((x + y + seed) * 0.2));
      px[3] = 255;
    }
  }
  return p;
}

std::vector<std::uint8_t> Bytes(const Preview& image) {
  if (!image.data) return {};
  return std::vector<std::uint8_t>(image.data, image.data + image.BufferSize());
}

std::vector<std::uint8_t> ColourBytes(const Preview& image) {
  std::vector<std::uint8_t> out;
  if (!image.data) return out;
  for (std::size_t i = 0; i < image.BufferSize(); ++i)
    if (i % 4 != 3) out.push_back(image.data[i]);
  return out;
}

std::string FirstColourDifference(const Preview& a, const Preview& b) {
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  for (std::size_t i = 0; i < a.BufferSize(); ++i) {
    if (i % 4 == 3 || a.data[i] == b.data[i]) continue;
    const std::size_t pixel = i / 4;
    return "pixel (" + std::to_string(pixel % a.width) + ", " + std::to_string(pixel / a.width) +
           ") channel " + std::to_string(i % 4) + ": " + std::to_string(a.data[i]) + " vs " +
           std::to_string(b.data[i]);
  }
  return "";
}

}  // namespace VQ::Test
