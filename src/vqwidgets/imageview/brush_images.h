#pragma once
// The mask brush's pictures: the cursor shown while painting and the stamp whose colour and
// alpha a stroke leaves in the mask (type 1 white, 2 blue, 3 a transparent eraser, any other
// red). GUI thread only.
#include <wx/image.h>

namespace VQ::Widgets {

// size x size: a disc (circular) or a square in the type colour inside a transparent outline
// and corners; alpha 126 where the colour is not black. Hot spot in the middle.
wxImage MakeBrushCursorImage(int size, int type, bool circular);
// size x size in the type colour, alpha 126 everywhere (0 for type 3). Hot spot in the middle.
wxImage MakeBrushStampImage(int size, int type);

}  // namespace VQ::Widgets
