#pragma once
// The photo import: registers each photo of a list in the image pool and reads its pixels, one
// photo at a time. After announcing a photo (vqImageLoadedEvent, result +1 when it was
// registered now, -1 when the pool held it) its executer waits until the GUI has taken the
// photo and released it (Unblock), so the document and the thumbnail strip change in list
// order and the job never runs more than one photo ahead. One vqAddImageOverEvent ends the
// import: result 0 when every photo was handled or the job was cancelled, -1 with the error
// when it broke off (the photos handled before stay). A photo whose header registers but whose
// pixels cannot be read (truncated, greyscale) breaks off too, with the reading's error, which
// names the file; it is taken out of the pool again and never announced.
//
// Progress: "loading %s" (the file name) at (i + 1) x 100 / n per cent. Cancellation is seen
// before each photo and right after a release: a job cancelled while it waits ends at once
// with result 0, so closing a project never leaves an executer waiting.
//
// Threads: built on the GUI thread, run on an executer, every pool call under the image mutex;
// its events reach the handler on the GUI thread.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/event.h>

#include "threadpool/job.h"

namespace velquin {

class LoadImageJob : public VQ::ThreadPool::Job {
 public:
  // `paths`: full paths in the order to import (the caller sorts them); `handler`: the stitch
  // view that receives the job's events.
  LoadImageJob(const wxArrayString& paths, wxEvtHandler* handler);
  ~LoadImageJob() override;

  void execute() override;

  // The GUI side of the hand-shake: lets the job go on after it announced a photo. Exactly one
  // call per vqImageLoadedEvent.
  void Unblock();

  int32_t GetUserValue() const { return user_value_; }

 private:
  // Queues the photo's event and waits for the GUI to release the job.
  void AnnounceImage(int32_t result, const wxString& path);

  const wxArrayString paths_;
  const int32_t user_value_ = -1;
};

}  // namespace velquin
