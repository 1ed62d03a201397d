#pragma once
// Progress of a job, queued by the job's thread to its handler and handled on the GUI thread.
// The event behaves as a notify event (propagates like a command event, allow/veto flag that
// starts allowed) but derives from wxEvent so the pool stays free of the GUI library.
#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>

namespace VQ::ThreadPool {
class JobExecuter;
}

class vqProgressEvent;
wxDECLARE_EVENT(vqEVT_PROGRESS, vqProgressEvent);

class vqProgressEvent : public wxEvent {
 public:
  // The type is always vqEVT_PROGRESS, whatever is passed.
  explicit vqProgressEvent(wxEventType type = vqEVT_PROGRESS, int id = 0);
  vqProgressEvent(const vqProgressEvent& other);

  wxEvent* Clone() const override { return new vqProgressEvent(*this); }
  wxEventCategory GetEventCategory() const override { return wxEVT_CATEGORY_USER_INPUT; }

  void Veto() { allow_ = false; }
  void Allow() { allow_ = true; }
  bool IsAllowed() const { return allow_; }

  int GetPercent() const { return percent_; }
  void SetPercent(int percent) { percent_ = percent; }
  VQ::ThreadPool::JobExecuter* GetExecuter() const { return executer_; }
  void SetExecuter(VQ::ThreadPool::JobExecuter* executer) { executer_ = executer; }
  const wxString& GetMessage() const { return message_; }
  void SetMessage(const wxString& message) { message_ = message.Clone(); }
  // Meaning defined by the sending job; -1 from Job::SetProgress.
  int GetValue() const { return value_; }
  void SetValue(int value) { value_ = value; }
  // Sequence id of the job that sent the event (0: none).
  std::uint64_t GetJobSequenceId() const { return job_sequence_id_; }
  void SetJobSequenceId(std::uint64_t id) { job_sequence_id_ = id; }

  // Cancels the sending job if its executer still runs it; a later job of the same executer is
  // left alone. GUI thread.
  void CancelJob();

 private:
  bool allow_ = true;
  int percent_ = 0;
  VQ::ThreadPool::JobExecuter* executer_ = nullptr;
  wxString message_;
  int value_ = 0;
  std::uint64_t job_sequence_id_ = 0;
};

typedef void (wxEvtHandler::*vqProgressEventFunction)(vqProgressEvent&);
#define vqProgressEventHandler(func) wxEVENT_HANDLER_CAST(vqProgressEventFunction, func)
#define EVT_VQ_PROGRESS(id, func) wx__DECLARE_EVT1(vqEVT_PROGRESS, id, vqProgressEventHandler(func))
