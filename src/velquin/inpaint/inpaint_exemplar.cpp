// The run figures of InpaintExemplar, one set per thread.
#include "velquin/inpaint/inpaint_exemplar.h"

namespace VQ::Inpaint {
namespace detail {
InpaintRunStats& ThisThreadStats() {
  thread_local InpaintRunStats stats;
  return stats;
}
}  // namespace detail

InpaintRunStats LastRunStats() { return detail::ThisThreadStats(); }
}  // namespace VQ::Inpaint
