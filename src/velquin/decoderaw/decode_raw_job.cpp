/*
 * Decodes a list of RAW files one after another and pauses after each until it is told to go on.
 * With a handler present, execute queues an event for the finished file and waits on the executer;
 * Unblock, called from another thread, resumes it. A closing event carries the overall result and
 * the files completed so far.
 */
#include "velquin/decoderaw/decode_raw_job.h"

#include <wx/filename.h>
#include <wx/translation.h>

#include "threadpool/jobexecuter.h"
#include "velquin/decoderaw/decode_raw.h"
#include "velquin/events/job_events.h"

namespace velquin {
namespace {

// The path as the decoder takes it; a path that does not convert becomes empty, which the
// decoder refuses.
std::string DecoderPath(const wxString& path) {
  const wxCharBuffer buffer = path.fn_str();
  return buffer.data() ? std::string(buffer.data()) : std::string();
}

}  // namespace

DecodeRawJob::DecodeRawJob(const wxArrayString& inputs, const wxString& output_folder,
                           wxEvtHandler* handler)
    : Job(handler), output_folder_(output_folder.Clone()) {
  // Deep copies keep the job's thread from sharing string buffers with the caller.
  for (const wxString& input : inputs) inputs_.Add(input.Clone());
}

DecodeRawJob::~DecodeRawJob() = default;

void DecodeRawJob::Unblock() {
  if (VQ::ThreadPool::JobExecuter* executer = GetExecuter()) executer->Resume();
}

void DecodeRawJob::execute() {
  vqRawDecodedOverEvent over;
  over.Result = 0;
  over.UserValue = user_value_;
  const size_t n = inputs_.size();
  // An empty list skips the loop and reports result 0 with no outputs.
  for (size_t i = 0; i < n; ++i) {
    const wxString name = wxFileName(inputs_[i]).GetFullName();
    // Cancelling is noticed only between files, so a decoding that has begun runs to its end.
    // Result 1 marks a cancel and -1 a failure.
    if (IsCancelled()) {
      over.Result = 1;
      break;
    }
    // Reports the share of files already finished: with three inputs 0, 33 and 66.
    ReportProgress(static_cast<int>(i * 100.0 / n), wxString::Format(_("Decoding %s"), name), -1);
    const wxString output = RawOutputPath(output_folder_, inputs_[i], i);
    if (DecodeRawFile(DecoderPath(inputs_[i]), DecoderPath(output)) != 0) {
      over.Result = -1;
      over.Message = wxTRANSLATE("Decoding image failed");
      break;
    }
    if (wxEvtHandler* handler = GetHandler()) {
      vqSingleRawDecodedEvent event;
      // The event carries the job itself, which gives its receiver the object to call Unblock on.
      event.Job = this;
      event.Result = 0;
      event.Name = name.Clone();
      wxQueueEvent(handler, event.Clone());
      if (VQ::ThreadPool::JobExecuter* executer = GetExecuter()) executer->WaitForResume();
    }
    // Reached only after a successful decoding and the wait, so a failed file is never listed.
    outputs_.Add(output.Clone());
  }
  if (wxEvtHandler* handler = GetHandler()) {
    over.Outputs = outputs_;
    wxQueueEvent(handler, over.Clone());
  }
}

}  // namespace velquin
