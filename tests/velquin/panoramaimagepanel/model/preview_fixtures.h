#pragma once
// Preview pictures for the edit-state tests: RGBA records of a known pattern, their checksums,
// and comparisons.
#include <cstdint>
#include <string>
#include <vector>

#include "velquin/yprrotator/gl_texture_image.h"

namespace VQ::Test {

using Preview = bn_panostitch::common_gui::GLTextureImage;

// A w x h RGBA record (its own buffer) of a smooth colour pattern with a seed; alpha 255.
Preview PatternPreview(int width, int height, unsigned seed = 1);
// The record's bytes as a vector (empty for an empty record).
std::vector<std::uint8_t> Bytes(const Preview& image);
// The colour bytes (alpha left out).
std::vector<std::uint8_t> ColourBytes(const Preview& image);
// The first colour byte where two records differ, for failure messages ("" when they do not).
std::string FirstColourDifference(const Preview& a, const Preview& b);

}  // namespace VQ::Test
