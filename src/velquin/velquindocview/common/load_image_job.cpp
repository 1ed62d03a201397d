/*
 * Imports photos on an executer thread in step with the GUI. For each path the job registers the
 * photo under the image mutex, lets the mutex go, queues an event and sleeps until Unblock resumes
 * its executer. Errors end the loop, and the closing event carries their text.
 */
#include "velquin/velquindocview/common/load_image_job.h"

#include <exception>

#include <wx/filename.h>
#include <wx/intl.h>

#include "datamodel/image_mutex.h"
#include "datamodel/image_pool.h"
#include "threadpool/jobexecuter.h"
#include "velquin/events/job_events.h"

namespace velquin {

LoadImageJob::LoadImageJob(const wxArrayString& paths, wxEvtHandler* handler)
    : Job(handler), paths_(paths) {}

LoadImageJob::~LoadImageJob() = default;

void LoadImageJob::Unblock() {
  if (VQ::ThreadPool::JobExecuter* executer = GetExecuter()) executer->Resume();
}

void LoadImageJob::AnnounceImage(int32_t result, const wxString& path) {
  wxEvtHandler* handler = GetHandler();
  // Without a handler nobody would call Unblock, so the job must not wait.
  if (!handler) return;
  vqImageLoadedEvent event;
  event.Job = this;
  // Clone gives the event string data of its own, because it is read on another thread.
  event.Path = path.Clone();
  event.Result = result;
  event.LensEstimated = false;
  wxQueueEvent(handler, event.Clone());
  if (VQ::ThreadPool::JobExecuter* executer = GetExecuter()) executer->WaitForResume();
}

void LoadImageJob::execute() {
  vqAddImageOverEvent over;
  over.Result = 0;
  over.UserValue = user_value_;
  // The pool's other users lock the same mutex; it must exist before the first of them.
  EnsureImageMutex();
  const size_t n = paths_.size();
  try {
    for (size_t i = 0; i < n; ++i) {
      const wxString path = paths_[i].Clone();
      if (IsCancelled()) break;
      // Three photos report 33, 66 and 100.
      const int percent = static_cast<int>((i + 1) * 100 / n);
      ReportProgress(percent,
                     wxString::Format(wxGetTranslation("loading %s"),
                                      wxFileName(path).GetFullName()),
                     -1);
      const std::string utf8 = path.utf8_string();
      bool registered = false;
      {
        // The lock ends with this block, before the announcement. Held during the wait, it would
        // block a GUI that needs the pool before it can release the job.
        ScopedImageLock lock;
        ImagePool* pool = ImagePool::Instance();
        // A path listed twice is found here the second time and announced with -1.
        if (pool->FindImage(utf8) == -1) {
          pool->LoadImage(utf8);
          try {
            pool->ReadPixels(utf8);  // now, not while the GUI waits for them
          } catch (...) {
            // A header that reads but pixels that do not: the photo is not taken.
            pool->RemoveImage(utf8);
            // Passes the error to the outer handlers, which end the whole import.
            throw;
          }
          registered = true;
        }
      }
      AnnounceImage(registered ? 1 : -1, path);
      if (i == 0) over.FirstPath = path.Clone();
      if (IsCancelled()) break;
    }
  } catch (const std::exception& e) {
    over.Result = -1;
    over.Message = wxString::FromUTF8(e.what());
  } catch (...) {
    over.Result = -1;
    // wxTRANSLATE only marks the text for the catalogue; the event carries it untranslated.
    over.Message = wxTRANSLATE("Unknown Error!");
  }
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, over.Clone());
}

}  // namespace velquin
