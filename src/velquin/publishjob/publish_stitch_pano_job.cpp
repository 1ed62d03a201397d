/*
 * Runs one publish on a worker thread and reports its end as an event. The constructor takes
 * private copies of the inputs; execute checks the tour name, then connects the progress control,
 * the scene writer and the publishing engine, which are locals living only for that call. Success,
 * cancel and error all lead to the single event posted at the end.
 */
#include "velquin/publishjob/publish_stitch_pano_job.h"

#include <wx/event.h>
#include <wx/intl.h>

#include <exception>
#include <stdexcept>

#include "publishdatamodel/process/publish_process.h"
#include "scubicsphere/progress_listener.h"
#include "velquin/events/job_events.h"
#include "velquin/publishjob/publish_progress_control.h"
#include "velquin/publishjob/scene_image_writer.h"

namespace velquin {

PublishStitchPanoJob::PublishStitchPanoJob(wxEvtHandler* handler, const PanoCreator& creator,
                                           const PanoOutputSpec& spec,
                                           const wxString& workFolder, float resolution)
    : Job(handler),
      creator_(creator.Clone()),
      spec_(spec),
      workFolder_(workFolder.Clone()),
      resolution_(resolution) {}

PublishStitchPanoJob::~PublishStitchPanoJob() = default;

void PublishStitchPanoJob::execute() {
  vqPublishStitchPanoOverEvent done;
  done.PublishTag = publishTag_;
  ProgressControlImp progress(this);
  // The clone points at a local from here on; every exception is caught below, so the reset at the
  // end is always reached.
  creator_->progress = &progress;
  try {
    // The engine joins the name to its folders as well: checked before anything is made.
    if (settings_.Format.FileName.empty())
      throw std::runtime_error(wxTRANSLATE("The tour needs a name."));
    if (!IsTourName(settings_.Format.FileName)) {
      throw std::runtime_error(wxTRANSLATE(
          "The tour name must not hold a path separator, \"..\" or a control character, nor "
          "begin with a dot."));
    }
    CreateSceneImageImp scenes(&settings_, creator_.get(), spec_, workFolder_, resolution_,
                               logos_);
    PublishProcess process(settings_, &scenes, &progress);
    // A return of 1 is the engine's way of reporting a cancel; a cancel during a render can arrive
    // as CancelException instead, and both end alike.
    if (process.ExcutePublish() == 1) {
      done.Result = -1;
      done.Message = wxTRANSLATE("Canceled");
    } else if (settings_.Format.OpenFileAfterPub) {
      done.OpenPath = process.GetBaseFolder();
    }
  } catch (const zedadudazev::handler::CancelException&) {
    done.Result = -1;
    done.Message = wxTRANSLATE("Canceled");
  } catch (const std::exception& e) {
    done.Result = -1;
    done.Message = wxString::FromUTF8(e.what());
  } catch (...) {
    done.Result = -1;
    done.Message = wxTRANSLATE("Unknown Error!");
  }
  creator_->progress = nullptr;
  // The queue takes ownership of the heap clone, since `done` dies with this call. Without a
  // handler the result is dropped.
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, done.Clone());
}

}  // namespace velquin
