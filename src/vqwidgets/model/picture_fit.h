#pragma once
// How the photo strips fit pictures into boxes: thumbnails and navigator cells only ever shrink
// an image, the static picture scales up or down. Any thread.
#include "vqwidgets/model/int_geometry.h"

namespace VQ::Widgets {

struct ShrinkFit {
  double scale = 1.0;  // from image pixels to the stored picture
  IntSize size;        // of the stored picture
  bool scaled = false; // false: the image is kept as it is
};

// An image wider or taller than the box is scaled by the smaller of the two ratios, each side
// truncated (but kept at least one pixel, so a sliver of a picture still has a bitmap); an
// image that fits is never enlarged. `image` must not be empty.
ShrinkFit ShrinkToFit(IntSize image, IntSize box);

// The picture scaled by the smaller ratio of client to picture (up or down), sides truncated,
// centred where it is smaller than the client. Empty when either size has no area.
IntRect FitPicture(IntSize picture, IntSize client);

}  // namespace VQ::Widgets
