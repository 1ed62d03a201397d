#pragma once
// Small drawing helpers shared by the tab row and its renderers. GUI thread only.
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include "vqwidgets/model/caption_geometry.h"

namespace VQ::Widgets::NotebookDrawing {

inline Rgb ToRgb(const wxColour& c) { return {c.Red(), c.Green(), c.Blue()}; }
inline wxColour ToColour(const Rgb& c) {
  return wxColour(static_cast<unsigned char>(c.red), static_cast<unsigned char>(c.green),
                  static_cast<unsigned char>(c.blue), 255);
}
inline wxPen SolidPen(const wxColour& colour) { return wxPen(colour, 1, wxPENSTYLE_SOLID); }
inline wxColour ButtonShadow() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW); }
inline wxColour ButtonFace() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE); }

// The extent of "Tp" in a fresh memory DC's default font: the row is its height + 10 high.
wxSize MeasureTpExtent();

}  // namespace VQ::Widgets::NotebookDrawing
