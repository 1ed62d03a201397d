/*
 * Carries a project through its start, its save questions and its Save As, and applies the ceiling
 * and floor patches to panorama images. User interaction goes through UiPrompts, and the functions
 * keep no state of their own: they change the document, the event or the configuration they work
 * on. The patch functions treat an image that is not Ok as no patch.
 */
#include "velquin/velquindocview/common/document_steps.h"

#include <dirent.h>

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <set>
#include <string>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/doc_events.h"
#include "velquin/inpaint/ceilfloor_patch.h"
#include "velquin/inpaint/wx_image_conv.h"

namespace velquin {

bool SaveDocumentAs(wxDocument& doc, wxWindow* parent) {
  wxDocTemplate* templ = doc.GetDocumentTemplate();
  if (!templ) return false;
  // Description D with the filter *.x gives "D (*.x)|*.x": the text the user sees, then the
  // pattern that selects the files.
  const wxString filter =
      templ->GetDescription() + " (" + templ->GetFileFilter() + ")|" + templ->GetFileFilter();
  wxString name = doc.GetFilename();
  if (name.empty()) name = doc.GetTitle();
  wxString path = UiPrompts::Get().SelectSaveFile(parent, _("Save As"), name, filter);
  if (path.empty()) return false;
  // Only a name without any extension is completed: "tour" gets the default one, while "tour.v2"
  // already counts as having "v2" and stays.
  if (wxFileName(path).GetExt().empty()) path += "." + templ->GetDefaultExtension();
  if (!doc.OnSaveDocument(path)) return false;
  // Title and file name change only after the save has succeeded, so a cancelled or failed Save As
  // leaves the document under its former name.
  doc.SetTitle(wxFileName(path).GetFullName());
  doc.SetFilename(path, true);
  if (templ->FileMatchesTemplate(path) && doc.GetDocumentManager()) {
    doc.GetDocumentManager()->AddFileToHistory(path);
  }
  return true;
}

wxString MakeUniquePublishName(const wxString& folder) {
  DIR* dir = folder.empty() ? nullptr : opendir(folder.utf8_string().c_str());
  if (!dir) return "Pano1";
  std::set<std::string> names;
  while (dirent* entry = readdir(dir)) names.insert(entry->d_name);
  closedir(dir);
  // The comparison is case-sensitive and the first gap wins: with "pano1" and "pano3" in the
  // folder the result is "pano2". Files count as well as sub-folders, since readdir lists both.
  for (int n = 1;; ++n) {
    const std::string candidate = "pano" + std::to_string(n);
    if (!names.count(candidate)) return wxString::FromUTF8(candidate.c_str());
  }
}

void StartNewProject(wxDocument& doc, int first_command) {
  doc.UpdateAllViews();
  // QueueEvent takes ownership of the event and returns at once. The command runs later from the
  // event loop, when the publish name below has already been set.
  if (wxView* view = doc.GetFirstView()) {
    view->QueueEvent(new wxCommandEvent(wxEVT_MENU, first_command));
  }
  // A reference, so the new name goes straight into the shared configuration.
  PublishFormatSettings& format = Configuration::Instance()->LastPublishParam.Format;
  format.FileName = MakeUniquePublishName(format.FilePath);
}

bool AskToSaveModified(wxDocument& doc, wxWindow* parent) {
  if (!doc.IsModified()) return true;
  // `failed` is false in the first round only. Each later round follows a save that did not
  // succeed, and Cancel or No still ends the loop.
  for (bool failed = false;; failed = true) {
    const wxString text = wxString::Format(_("Do you want to save changes to project \"%s\"?"),
                                           doc.GetUserReadableName());
    const int answer = UiPrompts::Get().ShowMessage(parent, text, VelquinApp::GetAppTitle(),
                                                    wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxNO) {
      // Clearing the flag makes the document count as unchanged, so a later check does not ask
      // again.
      doc.Modify(false);
      return true;
    }
    if (answer != wxYES) return answer != wxCANCEL;
    // After a failed save the same place would fail again: the user chooses another.
    if (failed ? doc.SaveAs() : doc.Save()) return true;
  }
}

void ShowSaveFailure(wxWindow* parent, const wxString& path, const std::string& reason) {
  const wxString text =
      wxString::Format(_("The project could not be saved in the folder \"%s\": %s."),
                       wxFileName(path).GetPath(), wxString::FromUTF8(reason));
  wxLogMessage("%s", text);
  UiPrompts::Get().ShowMessage(parent, text, VelquinApp::GetAppTitle(), wxOK | wxICON_ERROR);
}

wxImage WithCeilFloorPatches(const wxImage& pano, const CeilFloorPatches& patches,
                             bool withCeiling, bool withFloor) {
  const bool ceiling = withCeiling && patches.Ceiling.IsOk();
  const bool floor = withFloor && patches.Floor.IsOk();
  // The returned wxImage shares its pixel data with `pano`; no pixels are copied on this path.
  if (!pano.IsOk() || !(ceiling || floor)) return pano;
  CeilFloorPatchTask::RGBImage rgbPano;
  WxImageToVigraRGB(pano, rgbPano);
  // Pastes into `rgbPano` in place, so ceiling and floor add up in one buffer that is converted
  // back once.
  auto paste = [&](const wxImage& patch, int degree, bool top) {
    CeilFloorPatchTask::RGBImage rgb;
    CeilFloorPatchTask::AlphaImage alpha;
    WxImageToVigraRGBA(patch, rgb, alpha);
    PasteCeilFloorPatch(rgb, alpha, degree, top, patches.Type, rgbPano);
  };
  if (ceiling) paste(patches.Ceiling, patches.CeilDegree, true);
  if (floor) paste(patches.Floor, patches.FloorDegree, false);
  wxImage out;
  VigraRGBToWxImage(rgbPano, out);
  return out;
}

void AnswerCeilFloor(vqGetCeilFloorEvent& event, const CeilFloorPatches& patches,
                     int previewWidth, int previewHeight) {
  if (!event.Projected) {
    event.CeilingImage = patches.Ceiling;
    event.FloorImage = patches.Floor;
  } else {
    // A missing patch, or a type other than 0 and 1, leaves the event's image and position as they
    // were. The strip needs both preview sizes, the cube face only the width.
    auto project = [&](const wxImage& patch, int degree, bool top, wxImage& out, wxPoint& pos) {
      if (!patch.IsOk()) return;
      if (patches.Type == 0) {
        out = CeilFloorPatchToSphereStrip(previewWidth, previewHeight, degree, patch, top, pos);
      } else if (patches.Type == 1) {
        out = CeilFloorPatchToCubeFace(previewWidth, degree, patch, top, pos);
      }
    };
    project(patches.Ceiling, patches.CeilDegree, true, event.CeilingImage, event.CeilingPos);
    project(patches.Floor, patches.FloorDegree, false, event.FloorImage, event.FloorPos);
  }
  event.CeilDegree = patches.CeilDegree;
  event.FloorDegree = patches.FloorDegree;
}

}  // namespace velquin
