#pragma once
// Panorama types and their names in photo-sphere metadata ("ProjectionType").
#include <wx/string.h>

// 0 "equirectangular", 1 "cubic", 3 "littleplanet", any other value "cylindrical".
wxString ProjectionTypeName(int type);
// The exact name, letter case included: "equirectangular" 0, "cubic" 1, "littleplanet" 3,
// anything else 2.
int ProjectionTypeFromName(const wxString& name);
