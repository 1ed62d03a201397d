#pragma once
// The loading-window dialog's rules apart from its window: what its four number fields let
// through, the layout of the standard progress bar's preview picture, and the picture that
// stands for a custom bar (an SWF cannot be drawn).
// Any thread; CustomBarPreviewPath reads the file system.
#include <wx/string.h>

#include <vector>

#include "vqwidgets/model/int_geometry.h"

namespace VQ::PublishDialogs {

using Widgets::IntPoint;
using Widgets::IntRect;
using Widgets::IntSize;

// The bar's offset fields X and Y take up to four digits after an optional minus sign, its size
// fields W and H up to four digits. While the text does not pass, its last character is
// dropped ("12a" -> "12", "12345" -> "1234", "-" stays in X and goes from W).
wxString FilterLoadingNumber(const wxString& text, bool signed_field);
// What a number field holds once it loses the focus: "0" for an empty field, else its text.
wxString LoadingNumberOnLeave(const wxString& text);

struct DoubleRect {
  double x = 0, y = 0, width = 0, height = 0;
};

// The standard bar of width W and height H, its centre offset by (X, Y) from the preview's
// centre: a dashed container of (W + 2) x (H + 2) filled with the container colour, the bar
// half done (W / 2 x (H + 1)) in the bar colour, and a red dashed marker from the preview's
// centre to the bar's centre.
//
// The bar's picture is (W + 4 + 2|X|) x (H + 4 + 2|Y|) pixels with its centre on the preview's
// centre. Four-digit values make that picture far larger than the preview, so only its part
// inside the preview is drawn: `drawn` is that part in preview coordinates (the whole picture
// for ordinary values), and the shapes are given in preview coordinates too.
struct StandardBarLayout {
  bool visible = false;  // W > 0 and H > 0
  IntRect picture;       // the whole picture, in preview coordinates
  IntRect drawn;         // picture inside the preview: the bitmap to make (may be empty)
  DoubleRect container;
  DoubleRect bar;
  IntRect marker;        // may be a line or a dot (zero width or height)
  IntPoint text;         // top-left of the progress text: on the container's top edge
};
StandardBarLayout LayOutStandardBar(int x, int y, int w, int h, const IntSize& preview,
                                    int text_height);

// One straight piece of an outline, in preview coordinates.
struct OutlineSegment {
  double x0, y0, x1, y1;
};
// Whether the rectangle lies inside `area` (its outline fits, one pixel of pen included).
bool OutlineInside(const DoubleRect& r, const IntRect& area);
// The edges of `r` that cross `area`, each cut to it (give or take `margin` pixels), for
// drawing a dashed outline far larger than what is shown: a cut edge's start moves by whole
// multiples of the dash `period`, so the dashes fall where the whole edge puts them. Drawing
// the whole outline instead would cost one path piece per dash along edges up to 30,000 pixels
// long.
std::vector<OutlineSegment> VisibleOutline(const DoubleRect& r, const IntRect& area, double period,
                                           double margin = 2);

// A picture of `picture` pixels centred in an area of `area` pixels (halves truncated towards
// zero).
IntPoint CentredIn(const IntSize& area, const IntSize& picture);

// The picture beside a custom bar SWF with the same name and ".png", or, when there is none,
// "flash.png" in the loading-resource folder.
wxString CustomBarPreviewPath(const wxString& swf_path, const wxString& loading_dir);

}  // namespace VQ::PublishDialogs
