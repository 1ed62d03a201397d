#pragma once
// The publish job: the current panorama published as the tours the settings ask for. The
// publishing engine (PublishProcess) writes the tour folders, pages and viewer files; the job
// hands it a scene writer (CreateSceneImageImp) that renders the scene images through the
// job's own Clone of the document's creator, once for all tours.
//
// The job ends by posting vqPublishStitchPanoOverEvent: 0 success (with the settings'
// OpenFileAfterPub the tour's base folder FilePath/FileName as OpenPath); -1 with a message:
// a tour name that is not one path component (refused before anything is written), the
// engine's or the creator's text, "Canceled" (a cancel seen by the engine or the render) or
// "Unknown Error!".
//
// Numbers in the tour files are written in the C form by the engine itself; the job never
// touches the locale.
//
// Threads: built on the GUI thread (every input copied, the logos deep-copied); execute runs
// on an executer.
#include <cstdint>
#include <memory>

#include <wx/image.h>
#include <wx/string.h>

#include "publishdatamodel/publish_param.h"
#include "threadpool/job.h"
#include "velquin/production/core/pano_output_spec.h"
#include "velquin/production/creators/pano_creator.h"
#include "velquin/savejob/job_logos.h"

class wxEvtHandler;

namespace velquin {

class PublishStitchPanoJob : public VQ::ThreadPool::Job {
 public:
  // `creator` is cloned (the document keeps its own). `workFolder` takes the rendered scene
  // files ("PPano.jpg", "PPanoD"); the documents pass the run's private folder and 300 dpi.
  PublishStitchPanoJob(wxEvtHandler* handler, const PanoCreator& creator,
                       const PanoOutputSpec& spec, const wxString& workFolder, float resolution);
  ~PublishStitchPanoJob() override;

  // See JobLogos.
  void SetTopLogo(const wxImage& logo, int size) { logos_.SetTop(logo, size); }
  void SetBottomLogo(const wxImage& logo, int size) { logos_.SetBottom(logo, size); }
  // The publish dialog's settings, copied.
  void SetPublishParam(const PublishParam& settings) { settings_ = settings; }

  void execute() override;

 private:
  std::unique_ptr<PanoCreator> creator_;
  PanoOutputSpec spec_;
  JobLogos logos_;
  wxString workFolder_;
  float resolution_;
  int32_t publishTag_ = -1;
  PublishParam settings_;
};

}  // namespace velquin
