/*
 * Stores logos with Copy because plain wxImage assignment would share the reference-counted pixels
 * with the caller's image.
 */
#include "velquin/savejob/job_logos.h"

namespace velquin {

void JobLogos::SetTop(const wxImage& logo, int size) {
  if (!logo.IsOk()) return;
  top = logo.Copy();
  topSize = size;
}

void JobLogos::SetBottom(const wxImage& logo, int size) {
  if (!logo.IsOk()) return;
  bottom = logo.Copy();
  bottomSize = size;
}

}  // namespace velquin
