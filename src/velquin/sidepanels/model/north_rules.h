#pragma once
// The rules of the north direction dialog and the GPS panel's compass button, apart from
// their windows. Angles are degrees; panorama types are the document's (0 spherical, 1 cubic,
// 2 cylindrical, 3 little planet). The north angle is the pan from the image centre that faces
// north, within ± hfov / 2. Any thread.

namespace velquin {

// The dialog opens only at a north angle within [-hfov / 2, +hfov / 2].
bool NorthPanAllowed(double pan, double hfov);
// The angle moved into that range.
double ClampNorthPan(double pan, double hfov);

// The vertical field the dialog's preview opens with: 75 for a sphere or cube strip; for a
// cylinder its full vertical field, 2 atan(h pi hfov / (w 360)).
double NorthDialogFov(int type, int width, int height, double hfov);

// The preview kind (1 cylinder, 2 sphere, 3 cube strip) for a panorama type; 0 for a type
// the dialog does not take.
int NorthPreviewKind(int type);

// The north angle of the view centre the preview reports. A cylinder's preview turns its
// pan by -(360 - hfov) / 2 so that it opens on the image (SetViewFromPanorama), and reports
// the turned pan; the turn is undone here. Spheres and cubes report the angle itself. The
// result lies in [-180, 180).
double NorthFromShownPan(int type, double shown_pan, double hfov);

// The field the compass dialog gets: a cylinder shows only its clip, a fraction
// clip_width / image_width of the whole field; other types the whole field.
double CompassFov(int type, int image_width, int clip_width, double hfov);

}  // namespace velquin
