#pragma once
// Steps both project documents take the same way: Save As through the prompts, and the
// ceiling/floor patches pasted into or projected for the panorama preview. GUI thread.
#include <wx/image.h>

class wxDocument;
class wxWindow;
class vqGetCeilFloorEvent;

namespace velquin {

// Asks for a project path (the template's filter, the file name or title proposed), adds the
// template's extension when none is given, saves, renames the document and records the file
// in the history. False when cancelled or the save failed.
bool SaveDocumentAs(wxDocument& doc, wxWindow* parent);

// The ceiling and floor patches of a document and the panorama type they apply to.
struct CeilFloorPatches {
  int Type = 0;
  wxImage Ceiling;
  int CeilDegree = 0;
  wxImage Floor;
  int FloorDegree = 0;
};

// `pano` with the wanted patches pasted in; unchanged when it is empty or none is wanted.
wxImage WithCeilFloorPatches(const wxImage& pano, const CeilFloorPatches& patches,
                             bool withCeiling, bool withFloor);

// Answers a ceiling/floor query: the patches themselves, or (Projected) each projected onto
// the preview of the given size with its position; sphere strips and cube strips only.
void AnswerCeilFloor(vqGetCeilFloorEvent& event, const CeilFloorPatches& patches,
                     int previewWidth, int previewHeight);

}  // namespace velquin
