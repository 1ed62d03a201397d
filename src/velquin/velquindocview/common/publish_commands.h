#pragma once
// What the publish commands of both documents share: the settings prepared from the last ones,
// the publish dialog (scripted by tests), the settings written back, and the publish job with
// its progress dialog and the ceiling and floor patches. GUI thread only.
#include <functional>
#include <memory>

#include <wx/gdicmn.h>
#include <wx/image.h>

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

// The publish dialog on `settings` with the preview and the unscaled crop: wxID_OK,
// PublishDlgIds::kSave or anything else; on the first two `settings` holds the dialog's.
using PublishDialog = std::function<int(wxWindow* parent, PublishParam& settings,
                                        const wxImage& preview, const wxRect& clip)>;
void SetPublishDialog(PublishDialog dialog);
int ShowPublishDialog(wxWindow* parent, PublishParam& settings, const wxImage& preview,
                      const wxRect& clip);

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
