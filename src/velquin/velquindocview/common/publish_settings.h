#pragma once
// The publish commands' settings, shared by both documents: the last publish settings with
// the run-time block filled for one panorama, and what OK or "Save" writes back.
// GUI thread only (they read and write Configuration).
#include <functional>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "publishdatamodel/publish_param.h"

class wxWindow;

namespace velquin {

struct PublishSource {
  int type = 0;         // 0 sphere, 1 cube, 2 cylinder, 3 little planet
  int croppedHfov = 0;  // whole degrees
  int width = 0;        // the published size: the crop rectangle's
  int height = 0;
  double longitude = 0;
  double latitude = 0;
};

// Configuration's last publish settings with the version text, the size, the field of view,
// the map position and by type the scene kind and viewer parameters: 0 → 2 with the sphere
// list, 1 → 3 with the sphere list, 2 → 1 with the cylinder list, others → 5 keeping the
// copied list.
PublishParam PublishSettingsFor(const PublishSource& source);

// The settings become Configuration's last ones; their viewer parameters its list for the
// type (sphere for 0 and 1, cylinder for 2, none otherwise).
void StorePublishSettings(const PublishParam& settings, int type);

// The publish dialog: shown on the settings, the preview image and the panorama's rectangle
// in it; returns wxID_OK, PublishDlgIds::kSave or another id, and after the first two the
// settings hold the user's. Tests script it; none: the real PublishPanoramaDlg.
using PublishDialog = std::function<int(wxWindow* parent, const wxString& caption,
                                        const wxImage& preview, const wxRect& panorama,
                                        PublishParam& settings)>;
void SetPublishDialog(PublishDialog dialog);
int ShowPublishDialog(wxWindow* parent, const wxString& caption, const wxImage& preview,
                      const wxRect& panorama, PublishParam& settings);

}  // namespace velquin
