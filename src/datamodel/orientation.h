#pragma once
// Orientation codes of the photo records: how the shown picture is made from the stored
// pixels. 1 unchanged, 2 mirrored left to right, 3 half turn, 4 mirrored top to bottom,
// 5 quarter turn clockwise then mirrored left to right, 6 quarter turn counter-clockwise,
// 7 quarter turn counter-clockwise then mirrored left to right, 8 quarter turn clockwise.
// (The Exif tag's 6 and 8 are the other way round; the photo import exchanges them.)
// Pure functions; any thread.
#include <wx/image.h>

#include "datamodel/records.h"

// The shown picture of stored pixels; colour and alpha move together. Codes outside 1..8 give
// the picture unchanged (shared).
wxImage ToShownOrientation(const wxImage& stored, int code);

// The stored pixels of a shown picture (the inverse turn).
wxImage ToStoredOrientation(const wxImage& shown, int code);

// The rectangle of stored pixels behind the shown rectangle `r` of a photo shown at
// shown_width x shown_height.
ImageRect StoredRect(const ImageRect& r, int code, int shown_width, int shown_height);

// The code after a quarter turn of the shown picture.
int OrientationAfterTurn(int code, bool clockwise);
