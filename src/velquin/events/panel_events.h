#pragma once
// Events that stay between a panel or dialog and the window that owns it; none of them reaches
// a document. Classes without fields here get theirs with the panels and dialogs that send
// them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "velquin/events/event_base.h"

namespace velquin {
class IndieCancelToken;
}

class vqNullFilenameEvent;
wxDECLARE_EVENT(vqEVT_NULL_FILENAME, vqNullFilenameEvent);
// The output dialog's file-name text changed; can be created by class name.
class vqNullFilenameEvent : public wxNotifyEvent {
 public:
  explicit vqNullFilenameEvent(wxEventType type = vqEVT_NULL_FILENAME, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqNullFilenameEvent(*this); }

  bool Empty = false;  // the file-name text is empty

 private:
  wxDECLARE_DYNAMIC_CLASS(vqNullFilenameEvent);
};

// The crop and mask view asks whether a dragged circle's centre goes to every photo; the
// stitch view answers from the crop circle panel's "Apply Center To All".
class vqGetCenterApplyEvent;
wxDECLARE_EVENT(vqEVT_GET_CENTER_APPLY, vqGetCenterApplyEvent);
class vqGetCenterApplyEvent : public wxCommandEvent {
 public:
  explicit vqGetCenterApplyEvent(wxEventType type = vqEVT_GET_CENTER_APPLY, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqGetCenterApplyEvent(*this); }

  bool Apply = false;  // out
};

// The crop circle panel asks for the crop view's current photo; the stitch view answers.
class vqGetCropPanelSelectEvent;
wxDECLARE_EVENT(vqEVT_GET_CROP_PANEL_SELECT, vqGetCropPanelSelectEvent);
class vqGetCropPanelSelectEvent : public wxCommandEvent {
 public:
  explicit vqGetCropPanelSelectEvent(wxEventType type = vqEVT_GET_CROP_PANEL_SELECT, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqGetCropPanelSelectEvent(*this); }

  int32_t Index = -1;  // out: the photo among the enabled photos; -1 none
};
class vqHttpProtoResponseEvent;
wxDECLARE_EVENT(vqEVT_HTTP_PROTO_RESPONSE, vqHttpProtoResponseEvent);
// The reply to an asynchronous form POST, queued to the sender's owner: the text between the
// reply's first "{" and its first "}".
class vqHttpProtoResponseEvent : public wxCommandEvent {
 public:
  explicit vqHttpProtoResponseEvent(wxEventType type = vqEVT_HTTP_PROTO_RESPONSE, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqHttpProtoResponseEvent(*this); }

  int32_t Code = 0;  // 0 with the reply's text; the relay's kNoReply when none came
  wxString Text;
};
// The crop circle panel's page: 0 circle editing ("Crop"), 1 mask painting ("Mask").
class vqCropPanelDragModeEvent;
wxDECLARE_EVENT(vqEVT_CROP_PANEL_DRAG_MODE, vqCropPanelDragModeEvent);
class vqCropPanelDragModeEvent : public wxNotifyEvent {
 public:
  explicit vqCropPanelDragModeEvent(wxEventType type = vqEVT_CROP_PANEL_DRAG_MODE, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqCropPanelDragModeEvent(*this); }

  int32_t Mode = 0;
};

// The mask brush: pencil size 1..100; type 1 hides, 2 shows, 3 erases, -1 none chosen.
class vqCropPanelBrushTypeEvent;
wxDECLARE_EVENT(vqEVT_CROP_PANEL_BRUSH_TYPE, vqCropPanelBrushTypeEvent);
class vqCropPanelBrushTypeEvent : public wxNotifyEvent {
 public:
  explicit vqCropPanelBrushTypeEvent(wxEventType type = vqEVT_CROP_PANEL_BRUSH_TYPE, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqCropPanelBrushTypeEvent(*this); }

  int32_t Size = 0;
  int32_t Type = -1;
};

// A mask command for the crop view: 0 unmask, 1 export, 2 import.
class vqCropPanelMaskEvent;
wxDECLARE_EVENT(vqEVT_CROP_PANEL_MASK, vqCropPanelMaskEvent);
class vqCropPanelMaskEvent : public wxNotifyEvent {
 public:
  explicit vqCropPanelMaskEvent(wxEventType type = vqEVT_CROP_PANEL_MASK, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqCropPanelMaskEvent(*this); }

  int32_t Command = 0;
};
VQ_DECLARE_EVENT_CLASS(vqShowTripodProgEvent, wxNotifyEvent, vqEVT_SHOW_TRIPOD_PROG);
VQ_DECLARE_EVENT_CLASS(vqShowTripodEndEvent, wxNotifyEvent, vqEVT_SHOW_TRIPOD_END);
// A tripod-removal run's new percentage, queued by its thread to the dialog. The run is named
// by its cancel token, which outlives the thread: a late event can still be matched against the
// dialog's current run and never reaches a finished thread.
class vqShowTripodPercEvent;
wxDECLARE_EVENT(vqEVT_SHOW_TRIPOD_PERC, vqShowTripodPercEvent);
class vqShowTripodPercEvent : public wxNotifyEvent {
 public:
  explicit vqShowTripodPercEvent(wxEventType type = vqEVT_SHOW_TRIPOD_PERC, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqShowTripodPercEvent(*this); }

  void SetPercent(int percent) { percent_ = percent; }
  int GetPercent() const { return percent_; }
  void SetCancelToken(std::shared_ptr<velquin::IndieCancelToken> token) {
    token_ = std::move(token);
  }
  const std::shared_ptr<velquin::IndieCancelToken>& GetCancelToken() const { return token_; }
  // Deep copy: the event crosses threads.
  void SetMessage(wxString message) { message_ = message.Clone(); }
  const wxString& GetMessage() const { return message_; }

 private:
  int32_t percent_ = 0;  // as the relay maps it: 1 to 99 for reports of 0 to 100
  std::shared_ptr<velquin::IndieCancelToken> token_;  // the sending run
  wxString message_;  // text for the progress window; the tripod job sends none
};
VQ_DECLARE_EVENT_CLASS(vqTransactionBeginEvent, wxNotifyEvent, vqEVT_TRANSACTION_BEGIN);
// The end of a batch layout conversion, queued by its job after the last task.
class vqTransactionOverEvent;
wxDECLARE_EVENT(vqEVT_TRANSACTION_OVER, vqTransactionOverEvent);
class vqTransactionOverEvent : public wxNotifyEvent {
 public:
  explicit vqTransactionOverEvent(wxEventType type = vqEVT_TRANSACTION_OVER, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqTransactionOverEvent(const vqTransactionOverEvent& other)
      : wxNotifyEvent(other),
        Result(other.Result),
        Reserved(other.Reserved),
        OutputFolder(other.OutputFolder.Clone()),
        Message(other.Message.Clone()) {}
  wxEvent* Clone() const override { return new vqTransactionOverEvent(*this); }

  int32_t Result = 0;     // 0 done, -1 an error outside a task, -2 cancelled by the user
  int32_t Reserved = -1;  // always -1; nothing reads it
  wxString OutputFolder;  // the first group's output folder, ending with "/"
  wxString Message;       // empty on success, else the translated reason
};

// Never sent: nothing posts a batch-task start of its own.
class vqTaskBeginEvent;
wxDECLARE_EVENT(vqEVT_TASK_BEGIN, vqTaskBeginEvent);
class vqTaskBeginEvent : public wxNotifyEvent {
 public:
  explicit vqTaskBeginEvent(wxEventType type = vqEVT_TASK_BEGIN, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqTaskBeginEvent(*this); }

  int32_t Task = 0;
};

// One task of a batch layout conversion is over (done, failed or cancelled).
class vqTaskOverEvent;
wxDECLARE_EVENT(vqEVT_TASK_OVER, vqTaskOverEvent);
class vqTaskOverEvent : public wxNotifyEvent {
 public:
  explicit vqTaskOverEvent(wxEventType type = vqEVT_TASK_OVER, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqTaskOverEvent(const vqTaskOverEvent& other)
      : wxNotifyEvent(other),
        ConversionType(other.ConversionType),
        TaskIndex(other.TaskIndex),
        TaskCount(other.TaskCount),
        Status(other.Status),
        Reason(other.Reason.Clone()),
        OutputFolder(other.OutputFolder.Clone()),
        LogFileName(other.LogFileName.Clone()) {
    for (const wxString& f : other.Files) Files.push_back(f.Clone());
  }
  wxEvent* Clone() const override { return new vqTaskOverEvent(*this); }

  int32_t ConversionType = 0;  // 0 to 4
  int32_t TaskIndex = 0;       // zero-based
  int32_t TaskCount = 0;
  int32_t Status = 0;          // 0 done, -1 failed, -2 cancelled
  wxString Reason;             // empty on success
  wxString OutputFolder;       // ends with "/"
  wxString LogFileName;        // bare file name of the run's log
  std::vector<wxString> Files;  // the input path(s), then the output path(s)
};

// Progress of the current task of a batch layout conversion. The run is named by its cancel
// token, which outlives the job, so a late event never reaches a deleted job.
class vqTaskProgressEvent;
wxDECLARE_EVENT(vqEVT_TASK_PROGRESS, vqTaskProgressEvent);
class vqTaskProgressEvent : public wxNotifyEvent {
 public:
  explicit vqTaskProgressEvent(wxEventType type = vqEVT_TASK_PROGRESS, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqTaskProgressEvent(const vqTaskProgressEvent& other)
      : wxNotifyEvent(other),
        percent_(other.percent_),
        message_(other.message_.Clone()),
        token_(other.token_),
        task_index_(other.task_index_),
        task_count_(other.task_count_) {}
  wxEvent* Clone() const override { return new vqTaskProgressEvent(*this); }

  void SetPercent(int percent) { percent_ = percent; }
  int GetPercent() const { return percent_; }
  void SetMessage(const wxString& message) { message_ = message.Clone(); }
  const wxString& GetMessage() const { return message_; }
  void SetCancelToken(std::shared_ptr<std::atomic<bool>> token) { token_ = std::move(token); }
  const std::shared_ptr<std::atomic<bool>>& GetCancelToken() const { return token_; }
  void SetTaskIndex(int index) { task_index_ = index; }
  int GetTaskIndex() const { return task_index_; }
  void SetTaskCount(int count) { task_count_ = count; }
  int GetTaskCount() const { return task_count_; }

 private:
  int32_t percent_ = 0;  // 0 to 99
  wxString message_;
  std::shared_ptr<std::atomic<bool>> token_;  // set to cancel the sending run
  int32_t task_index_ = 0;
  int32_t task_count_ = 0;
};
VQ_DECLARE_EVENT_CLASS(vqCurrentCenterRadiusEvent, wxNotifyEvent, vqEVT_CURRENT_CENTER_RADIUS);
// The crop view's zoom, for the source images panel's zoom box.
class vqCropPanelZoomEvent;
wxDECLARE_EVENT(vqEVT_CROP_PANEL_ZOOM, vqCropPanelZoomEvent);
class vqCropPanelZoomEvent : public wxNotifyEvent {
 public:
  explicit vqCropPanelZoomEvent(wxEventType type = vqEVT_CROP_PANEL_ZOOM, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqCropPanelZoomEvent(*this); }

  int32_t Zoom = -1;  // percent, -1 in fit mode
};
class vqEventLoginDone;
wxDECLARE_EVENT(vqEVT_LOGIN_DONE, vqEventLoginDone);
// A sharing login has succeeded; queued to the main frame.
class vqEventLoginDone : public wxNotifyEvent {
 public:
  explicit vqEventLoginDone(wxEventType type = vqEVT_LOGIN_DONE, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqEventLoginDone(*this); }

  wxString Nickname;  // the name the service knows the user by
  int32_t Kind = 0;   // 0 the partner hosting service, 1 the maker's own service
};

// The progress dialog of an upload asks its owner to stop (a plain command event, id wxID_CANCEL).
wxDECLARE_EVENT(vqEVT_UPLOAD_CANCEL, wxCommandEvent);

// An upload's percent sent, queued by its progress control to the uploader.
class vqPostProgressEvent;
wxDECLARE_EVENT(vqEVT_POST_PROGRESS, vqPostProgressEvent);
class vqPostProgressEvent : public wxCommandEvent {
 public:
  explicit vqPostProgressEvent(wxEventType type = vqEVT_POST_PROGRESS, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqPostProgressEvent(*this); }

  int32_t Percent = 0;  // -1 failed
};

// How an upload thread ended, queued to the uploader: -1 cancelled or failed.
class vqPostStateEvent;
wxDECLARE_EVENT(vqEVT_POST_STATE, vqPostStateEvent);
class vqPostStateEvent : public wxCommandEvent {
 public:
  explicit vqPostStateEvent(wxEventType type = vqEVT_POST_STATE, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqPostStateEvent(*this); }

  int32_t State = 0;
};

// The share image is written (a plain command event: int 0, or -1 with the message as its
// string), queued by the image thread to the uploader.
wxDECLARE_EVENT(vqEVT_TMPFILE_READY, wxCommandEvent);

class taskQueueEvent;
wxDECLARE_EVENT(vqEVT_TASK_QUEUE, taskQueueEvent);
// Never sent; can be created by class name.
class taskQueueEvent : public wxNotifyEvent {
 public:
  explicit taskQueueEvent(wxEventType type = vqEVT_TASK_QUEUE, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new taskQueueEvent(*this); }

  wxString Text;  // message text

 private:
  wxDECLARE_DYNAMIC_CLASS(taskQueueEvent);
};
