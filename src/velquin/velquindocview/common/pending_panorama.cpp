/*
 * Defines the static string behind the hand-over; it starts empty.
 */
#include "velquin/velquindocview/common/pending_panorama.h"

namespace velquin {

wxString PendingPanorama::Path;

}  // namespace velquin
