#pragma once
// The hint image of a control button: the text on the background colour inside a one-pixel
// border, (w + 2) x (h + 2) pixels for text that measures w x h in the font, saved as JPEG.
//
// Drawn on an image surface of its own (the graphics context of a wxImage, cairo on this
// system), never through a device context of the display, so it may run on the publish job's
// thread while the GUI thread draws.
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

// Nothing for an empty text. Throws std::runtime_error "create hint %s failed" with the safe
// name of the file when the image cannot be drawn or saved.
void CreateHintImage(const wxString& text, const wxFont& font, const wxColour& text_colour,
                     const wxColour& border_colour, const wxColour& background_colour,
                     const wxString& file);
