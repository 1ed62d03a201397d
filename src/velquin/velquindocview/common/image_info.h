#pragma once
// The lens of a photo that joins a stitch project: type and fields of view from its Exif data
// and the camera database, or from the user's answer to the lens-type dialog; the image circle
// of a fisheye found in the picture. GUI thread (the dialog is modal).
#include <wx/string.h>

#include "datamodel/records.h"

class wxWindow;

namespace velquin {

// The photo's lens description (orientation: the document layer's code, applied to the
// picture the estimate looks at). The dialog asks only when the estimate finds nothing, and
// its note says why. Throws std::runtime_error "bit error" for samples other
// than unsigned 8, 16 or 32 bits; failures of reading the photo pass through.
ImageInfo EstimateImageInfo(const wxString& path, const wxString& lens_database, wxWindow* parent,
                            int orientation);

// Asks for the lens type with the dialog and sets `info`'s Type and, when the dialog ended
// with OK, its fields of view by the fixed rules for a width x height picture. Without OK the
// type is 3 and the fields of view stay. `note` says why the dialog asks (empty: the Exif
// data was not found).
void AskImageType(wxWindow* parent, int width, int height, ImageInfo& info,
                  const wxString& note = wxString());

// Corrects implausible fields of view (either above 220 degrees) of a fisheye estimate on a
// width x height picture, in single precision: the larger one becomes the smaller one, or,
// when that is below 160, what the image circle gives for it.
void CorrectFieldOfView(int width, int height, ImageInfo& info);

}  // namespace velquin
