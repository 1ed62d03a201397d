#pragma once
// The table the artwork generator writes at build time (named_images_data.cpp in the build
// folder). Only named_images.cpp reads it.
#include <cstddef>

namespace VQ::Widgets::detail {

struct NamedImageData {
  const char* name;
  const unsigned char* png;
  std::size_t size;
  bool teal_mask;
};

extern const NamedImageData kNamedImageData[];
extern const std::size_t kNamedImageDataCount;

}  // namespace VQ::Widgets::detail
