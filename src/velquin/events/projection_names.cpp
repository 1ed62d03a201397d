/*
 * Maps panorama type numbers to metadata names and back; 2 and unknown numbers share
 * "cylindrical", which reads back as 2.
 */
#include "velquin/events/projection_names.h"

wxString ProjectionTypeName(int type) {
  switch (type) {
    case 0: return "equirectangular";
    case 1: return "cubic";
    case 3: return "littleplanet";
    default: return "cylindrical";
  }
}

int ProjectionTypeFromName(const wxString& name) {
  if (name == "equirectangular") return 0;
  if (name == "cubic") return 1;
  if (name == "littleplanet") return 3;
  return 2;
}
