#pragma once
// What the publish commands of both documents share: the settings prepared from the last ones,
// the publish dialog (scripted by tests), the settings written back, and the publish job with
// its progress dialog and the ceiling and floor patches. GUI thread only.
#include <functional>
#include <memory>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "publishdatamodel/publish_param.h"
#include "velquin/production/core/pano_output_spec.h"

class wxEvtHandler;
class wxView;
class wxWindow;

namespace velquin {

class DocumentJobs;
class PanoCreator;
class PublishStitchPanoJob;

// The last publish settings with the run-time block: the cropped field of view, the version
// text, the scene kind and viewer parameters by type (0 sphere list and kind 2, 1 sphere list
// and kind 3, 2 cylinder list and kind 1, any other kind 5 with the parameters as stored), the
// map position and the output size (the crop's).
PublishParam PublishParamsFor(const PanoOutputSpec& spec, int cropped_hfov, double longitude,
                              double latitude);

// The publish dialog: shown on the settings, the preview image and the panorama's rectangle
// in it; returns wxID_OK, PublishDlgIds::kSave or another id, and after the first two the
// settings hold the user's. Tests script it; none: the real PublishPanoramaDlg.
using PublishDialog = std::function<int(wxWindow* parent, const wxString& caption,
                                        const wxImage& preview, const wxRect& panorama,
                                        PublishParam& settings)>;
void SetPublishDialog(PublishDialog dialog);
int ShowPublishDialog(wxWindow* parent, const wxString& caption, const wxImage& preview,
                      const wxRect& panorama, PublishParam& settings);

// The last publish settings and the type's viewer list (sphere for 0 and 1, cylinder for 2).
void StorePublishParams(const PublishParam& settings, int type);

struct PublishJobRequest {
  PanoOutputSpec spec;
  PublishParam settings;
  wxImage ceiling, floor;  // each only when it holds data
  int ceil_degree = 0, floor_degree = 0;
};

// Shows the "Publish Pano" progress on `view`, then makes the job that reports to `handler`
// (a Clone of `creator`, the run's private folder, 300 dpi; tracked by `jobs` unless null).
std::unique_ptr<PublishStitchPanoJob> MakePublishJob(DocumentJobs* jobs, wxEvtHandler* handler,
                                                     wxView* view, const PanoCreator& creator,
                                                     const PublishJobRequest& request);

}  // namespace velquin
