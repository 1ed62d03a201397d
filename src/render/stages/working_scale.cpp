// The choice between whole-photo and strip-wise projection at the working scale.
#include <algorithm>
#include <cstdint>

#include "render/director/pano_director.h"

bool PanoDirectorBase::UseWholeZoomMode(int width, int height, int bytesPerSample) {
  const uint64_t bytes = static_cast<uint64_t>(std::max(width, 0)) *
                         static_cast<uint64_t>(std::max(height, 0)) * 3u *
                         static_cast<uint64_t>(bytesPerSample);
  return bytes <= 629145600u;
}
