#pragma once
// Steps both project documents take the same way: a new project's start, the save question,
// Save As through the prompts, and the ceiling/floor patches pasted into or projected for the
// panorama preview. GUI thread.
#include <wx/image.h>
#include <wx/string.h>

#include <string>

class wxDocument;
class wxWindow;
class vqGetCeilFloorEvent;

namespace velquin {

// Asks for a project path (the template's filter, the file name or title proposed), adds the
// template's extension when none is given, saves, renames the document and records the file
// in the history. False when cancelled or the save failed.
bool SaveDocumentAs(wxDocument& doc, wxWindow* parent);

// The first tour name "pano<n>" (n = 1, 2, ...) that names no entry of `folder`; "Pano1" when
// the folder does not exist or cannot be read.
wxString MakeUniquePublishName(const wxString& folder);

// A new project: its views updated, `first_command` queued to its first view (the import that
// fills it), and a tour name not yet used in the last publish folder.
void StartNewProject(wxDocument& doc, int first_command);

// Asks whether the modified project is saved first: Yes saves, No drops the changes, Cancel
// keeps the project open (false). A save that fails has said why; the question comes back, and
// Yes then asks where to save. True at once when nothing changed.
bool AskToSaveModified(wxDocument& doc, wxWindow* parent);

// Tells the user that the project `path` was not saved: its folder and `reason` (in the user's
// language); the log has it too.
void ShowSaveFailure(wxWindow* parent, const wxString& path, const std::string& reason);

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
