#pragma once
// The zenith and nadir logos an output job pastes through its creator: set on the GUI thread
// before the job is queued, read on the executer. An invalid image changes nothing; a valid
// one is kept as a deep copy (the document may change its own afterwards) with its size.
#include <cstdint>

#include <wx/image.h>

namespace velquin {

struct JobLogos {
  void SetTop(const wxImage& logo, int size);
  void SetBottom(const wxImage& logo, int size);

  wxImage top;
  wxImage bottom;
  int32_t topSize = 0;
  int32_t bottomSize = 0;
};

}  // namespace velquin
