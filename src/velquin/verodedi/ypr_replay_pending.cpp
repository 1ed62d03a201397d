// Stands in for the yaw/pitch/roll step while the full-size rotation is not part of the build.
#include <stdexcept>

#include "velquin/verodedi/apply_vero_dedis.h"

void RotatePanoYpr(vigra::CachedFileImage<vigra::RGBValue<unsigned char>>&, const float[9]) {
  throw std::runtime_error("the yaw/pitch/roll edit cannot be applied in this build");
}

void RotatePanoYpr(vigra::CachedFileImage<vigra::RGBValue<unsigned short>>&, const float[9]) {
  throw std::runtime_error("the yaw/pitch/roll edit cannot be applied in this build");
}
