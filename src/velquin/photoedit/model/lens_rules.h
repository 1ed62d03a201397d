#pragma once
// The camera lens panel's rules apart from its windows: the default fields of view of a lens
// type on a photo, which types search the image circle, and the vertical field of view that
// goes with a typed horizontal one. Sizes are the shown size of the first enabled photo (after
// its orientation). Any thread.
#include <wx/string.h>

namespace velquin {

// Lens types, as ImageInfo's Type and the panel's choice items.
enum LensType { kCircularFisheye = 0, kDrumFisheye = 1, kFullFrameFisheye = 2, kNormalLens = 3 };

struct LensDefaults {
  int type = kCircularFisheye;
  double hfov = 180;
  double vfov = 180;
  bool search_circle = true;  // the circle is found in the photo (fisheyes with a circle)
};

// The record a choice of item `item` starts from on a photo shown w x h: circular 180 x 180;
// drum 180 along the longer side and 110 along the other (a square counts as portrait);
// full-frame 88 and normal 50 along the shorter side with the longer side in proportion. An
// item other than 1, 2 and 3 counts as circular.
LensDefaults DefaultLens(int item, int width, int height);

// The number a text begins with (digits, optionally a point and more digits); 0 when it does
// not begin with a digit.
double LeadingNumber(const wxString& text);

// The vertical field of view sent with a typed horizontal one `hfov` for choice item `item` on
// a photo shown w x h whose image circle has radius `radius`: circular the same value; drum
// the longer side taken as the circle's diameter; full-frame and normal in the photo's
// proportion. 0 for an empty photo.
double TypedVFov(int item, double hfov, int width, int height, int radius);

}  // namespace velquin
