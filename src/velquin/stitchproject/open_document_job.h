#pragma once
// Reads a stitch project in the background: the project file and its data folder into one
// vqOpenDocumentOverEvent, queued to the handler (the project's first view) at the end, with
// result 0, or -1 and the reason. Progress 1, 10, 20, 30, 40, 50, 60, 80, 99 per cent. The job
// never tests its cancel flag: an open runs to its end.
//
// Threads: built on the GUI thread; execute on an executer, touching no document or window.
#include <wx/event.h>
#include <wx/string.h>

#include "threadpool/job.h"

namespace velquin {

class OpenDocumentJob : public VQ::ThreadPool::Job {
 public:
  // `handler` may be null: then nothing is sent.
  OpenDocumentJob(wxEvtHandler* handler, const wxString& path, const wxString& product,
                  const wxString& version);

  void execute() override;

 private:
  wxEvtHandler* handler_;
  const wxString path_;
  const wxString product_;
  const wxString version_;
};

}  // namespace velquin
