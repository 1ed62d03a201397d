#pragma once
// The decoding of a RAW selection: each input, in list order, becomes a 16-bit TIFF in the
// output folder (RawOutputPath). After each decoded file the job queues a
// vqSingleRawDecodedEvent and its executer waits until the GUI releases it (Unblock), so the
// job never runs more than one file ahead. One vqRawDecodedOverEvent ends it: result 0 every
// file decoded, 1 cancelled (seen between files only), -1 a file failed ("Decoding image
// failed"); its outputs are the files written, also when the job stopped early.
//
// Progress: "Decoding %s" (the file name) at i x 100 / n per cent before file i.
//
// Threads: built on the GUI thread, run on an executer; its events reach the handler on the GUI
// thread.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/event.h>

#include "threadpool/job.h"

namespace velquin {

class DecodeRawJob : public VQ::ThreadPool::Job {
 public:
  // `inputs`: full paths in the order to decode (the caller sorts them); `output_folder`: the
  // new sub-folder, ending with "/"; `handler`: the stitch view that receives the events.
  DecodeRawJob(const wxArrayString& inputs, const wxString& output_folder, wxEvtHandler* handler);
  ~DecodeRawJob() override;

  void execute() override;

  // The GUI side of the hand-shake: lets the job go on after it announced a file. Exactly one
  // call per vqSingleRawDecodedEvent.
  void Unblock();

  int32_t GetUserValue() const { return user_value_; }

 private:
  wxArrayString inputs_;
  wxArrayString outputs_;
  const wxString output_folder_;
  const int32_t user_value_ = -1;
};

}  // namespace velquin
