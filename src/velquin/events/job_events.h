#pragma once
// Progress, job completion, document opening and status notifications. Jobs queue them from
// their executer threads to the handler they were given (the project's first view, which
// offers them to its document first); the queue keeps the Clone, so every field is copied by
// value except the explicit pointers, whose owners outlive the event.
//
// Classes without fields here get theirs with the job or window that sends them.
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include <wx/image.h>

#include <exiv2/exif.hpp>

#include "datamodel/data_model.h"
#include "datamodel/records.h"
#include "velquin/events/event_base.h"
#include "velquin/optimize/optimizer_params.h"

namespace velquin {
class DecodeRawJob;
class LoadImageJob;
}
namespace AlgWrapper {
class StitchJob;
}
namespace VQ::ThreadPool {
class Job;
}
class SmartBlenderProcess;
namespace bn_panostitch::common_gui {
struct GLTextureImage;
}
namespace zedadudazev::PanoStructDeform {
struct StructDeformData;
}

class vqShowProgressEvent;
wxDECLARE_EVENT(vqEVT_SHOW_PROGRESS, vqShowProgressEvent);
// Asks the view, synchronously, to open the project's modal progress dialog.
class vqShowProgressEvent : public wxCommandEvent {
 public:
  vqShowProgressEvent(const wxString& title = wxString(), const wxString& message = wxString(),
                      bool can_cancel = false, bool follows_progress = false);
  wxEvent* Clone() const override { return new vqShowProgressEvent(*this); }

  wxString Title;
  wxString Message;
  bool CanCancel;        // the dialog offers cancel
  bool FollowsProgress;  // the job reports percentages; otherwise the view animates the gauge
};

class vqWorkSpaceChangeEvent;
wxDECLARE_EVENT(vqEVT_WORK_SPACE_CHANGE, vqWorkSpaceChangeEvent);
class vqWorkSpaceChangeEvent : public wxNotifyEvent {
 public:
  explicit vqWorkSpaceChangeEvent(wxEventType type = vqEVT_WORK_SPACE_CHANGE, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqWorkSpaceChangeEvent(*this); }

  int32_t Workspace = 0;  // the workspace now shown
  int32_t Panel = 0;      // 0 the source-images panel, 1 the preview panel or a view
  bool Refresh = false;   // the views refresh their side panels only when set
};

class vqImageLoadedEvent;
wxDECLARE_EVENT(vqEVT_IMAGE_LOADED, vqImageLoadedEvent);
// One photo of the photo import. Its executer waits until exactly one handler of the event
// releases it (LoadImageJob::Unblock), also when the photo is refused.
class vqImageLoadedEvent : public wxNotifyEvent {
 public:
  explicit vqImageLoadedEvent(wxEventType type = vqEVT_IMAGE_LOADED, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqImageLoadedEvent(const vqImageLoadedEvent& other);
  wxEvent* Clone() const override { return new vqImageLoadedEvent(*this); }

  velquin::LoadImageJob* Job = nullptr;  // the posting job, waiting for the GUI
  wxString Path;                         // the photo, as the job's list gives it
  // +1 the job has just registered the photo in the image pool, -1 the pool held it already,
  // 0 the photo failed to load.
  int32_t Result = 0;
  bool LensEstimated = false;  // set by the document when it took the lens from the Exif data
};

class vqAddImageOverEvent;
wxDECLARE_EVENT(vqEVT_ADD_IMAGE_OVER, vqAddImageOverEvent);
// The end of a photo import.
class vqAddImageOverEvent : public wxNotifyEvent {
 public:
  explicit vqAddImageOverEvent(wxEventType type = vqEVT_ADD_IMAGE_OVER, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqAddImageOverEvent(const vqAddImageOverEvent& other);
  wxEvent* Clone() const override { return new vqAddImageOverEvent(*this); }

  int32_t Result = 0;   // 0 every photo handled, or cancelled; -1 broken off by an error
  wxString Message;     // the error on -1
  wxString FirstPath;   // the list's first photo once it was handled
  int32_t UserValue = -1;
};

class vqOptimizeOverEvent;
wxDECLARE_EVENT(vqEVT_OPTIMIZE_OVER, vqOptimizeOverEvent);
// The end of the alignment job.
class vqOptimizeOverEvent : public wxNotifyEvent {
 public:
  // The type is always vqEVT_OPTIMIZE_OVER, whatever is passed; the event starts allowed.
  explicit vqOptimizeOverEvent(wxEventType type = wxEVT_NULL, int id = 0);
  vqOptimizeOverEvent(const vqOptimizeOverEvent& other) = default;

  wxEvent* Clone() const override { return new vqOptimizeOverEvent(*this); }

  int GetResult() const { return result_; }
  void SetResult(int result) { result_ = result; }
  const wxString& GetMessage() const { return message_; }
  void SetMessage(const wxString& message) { message_ = message.Clone(); }
  int GetRequestValue() const { return request_value_; }
  void SetRequestValue(int value) { request_value_ = value; }

 private:
  int result_ = 0;
  wxString message_;
  int request_value_ = -1;
};

typedef void (wxEvtHandler::*vqOptimizeOverEventFunction)(vqOptimizeOverEvent&);
#define vqOptimizeOverEventHandler(func) \
  wxEVENT_HANDLER_CAST(vqOptimizeOverEventFunction, func)
#define EVT_VQ_OPTIMIZE_OVER(id, func) \
  wx__DECLARE_EVT1(vqEVT_OPTIMIZE_OVER, id, vqOptimizeOverEventHandler(func))

class vqStitchOverEvent;
wxDECLARE_EVENT(vqEVT_STITCH_OVER, vqStitchOverEvent);
// The end of the stitch job, with copies of what it stitched.
class vqStitchOverEvent : public wxNotifyEvent {
 public:
  explicit vqStitchOverEvent(wxEventType type = vqEVT_STITCH_OVER, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqStitchOverEvent(*this); }

  int32_t Result = 0;  // 0 success; -2 a standard exception ended the job; -1 any other
  wxString Message;    // empty on success
  std::vector<ImageParam> Params;
  std::vector<SourceImage> Images;
  std::vector<ShiftParam> Shifts;
  CommParam Comm;  // after the render (which may store blend masks), mask recording off
  OptimizerParams Optimizer;
  double Hfov = 0;  // degrees; 0 from the layered road
  wxString OutputPath;
  int32_t ViewTag = 0;
};
class vqSaveStitchPanoOverEvent;
wxDECLARE_EVENT(vqEVT_SAVE_STITCH_PANO_OVER, vqSaveStitchPanoOverEvent);
// The end of a panorama save (velquin::SaveStitchPanoJob).
class vqSaveStitchPanoOverEvent : public wxNotifyEvent {
 public:
  explicit vqSaveStitchPanoOverEvent(wxEventType type = vqEVT_SAVE_STITCH_PANO_OVER, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqSaveStitchPanoOverEvent(const vqSaveStitchPanoOverEvent& other);
  wxEvent* Clone() const override { return new vqSaveStitchPanoOverEvent(*this); }

  int32_t Result = 0;    // 0 success, -1 failure (also a cancel)
  wxString Message;      // empty on success, else the error text
  wxString OutputFolder; // the output's folder (no trailing '/') when asked for, else empty
  wxString OutputPath;   // the job's output path
  int32_t SaveTag = 0;   // the job's save tag, unchanged
};
class vqPublishStitchPanoOverEvent;
wxDECLARE_EVENT(vqEVT_PUBLISH_STITCH_PANO_OVER, vqPublishStitchPanoOverEvent);
// The end of a publish (velquin::PublishStitchPanoJob).
class vqPublishStitchPanoOverEvent : public wxNotifyEvent {
 public:
  explicit vqPublishStitchPanoOverEvent(wxEventType type = vqEVT_PUBLISH_STITCH_PANO_OVER,
                                        int id = 0)
      : wxNotifyEvent(type, id) {}
  vqPublishStitchPanoOverEvent(const vqPublishStitchPanoOverEvent& other);
  wxEvent* Clone() const override { return new vqPublishStitchPanoOverEvent(*this); }

  int32_t Result = 0;   // 0 success, -1 failure (also a cancel)
  wxString Message;     // empty on success, else the error text
  wxString OpenPath;    // the tour's base folder when the settings ask to open it, else empty
  int32_t PublishTag = -1;
};
// Drops the stitched result of the stitch project.
VQ_DECLARE_EVENT_CLASS(vqPanoRemoveEvent, wxNotifyEvent, vqEVT_PANO_REMOVE);
class vqLoadPanoOverEvent;
wxDECLARE_EVENT(vqEVT_LOAD_PANO_OVER, vqLoadPanoOverEvent);
// The end of a finished panorama's import: its raw cache file, preview and Exif data.
class vqLoadPanoOverEvent : public wxNotifyEvent {
 public:
  explicit vqLoadPanoOverEvent(wxEventType type = vqEVT_LOAD_PANO_OVER, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqLoadPanoOverEvent(const vqLoadPanoOverEvent& other);
  wxEvent* Clone() const override { return new vqLoadPanoOverEvent(*this); }

  int32_t BitDepth = 0;  // 8, 16 or 32; set before decoding, so a failure still carries it
  wxString SourcePath;   // the panorama the job was given
  int32_t Width = 0;     // 0 when decoding failed
  int32_t Height = 0;
  wxString CachePath;    // the raw cache file
  wxString PreviewPath;  // the plain-row 8-bit preview
  Exiv2::ExifData Exif;  // empty when the file has none or it cannot be read
  int32_t Result = 0;    // 0 success, -1 failure
  wxString Message;      // the failure's text (untranslated), empty on success
  int32_t UserValue = -1;
};

// What the two conversion jobs report at their end (sphere/cube, little planet).
class vqConversionOverEvent : public wxNotifyEvent {
 public:
  vqConversionOverEvent(wxEventType type, int id) : wxNotifyEvent(type, id) {}
  vqConversionOverEvent(const vqConversionOverEvent& other);

  wxString previewPath;  // the preview "pano.tif" the job wrote (scrambled)
  int32_t width = 0;     // the converted panorama's size; 0 unless it replaced the old one
  int32_t height = 0;
  int32_t result = 0;    // 0 success, -1 failure
  wxString message;      // the failure, empty on success
  int32_t userValue = -1;
};

class vqConvSCOverEvent;
wxDECLARE_EVENT(vqEVT_CONV_SC_OVER, vqConvSCOverEvent);
// The end of a sphere/cube conversion of a panorama project's full-size picture.
class vqConvSCOverEvent : public vqConversionOverEvent {
 public:
  explicit vqConvSCOverEvent(wxEventType type = vqEVT_CONV_SC_OVER, int id = 0)
      : vqConversionOverEvent(type, id) {}
  wxEvent* Clone() const override { return new vqConvSCOverEvent(*this); }
};

class vqConvSLOverEvent;
wxDECLARE_EVENT(vqEVT_CONV_SL_OVER, vqConvSLOverEvent);
// The end of a little-planet conversion.
class vqConvSLOverEvent : public vqConversionOverEvent {
 public:
  explicit vqConvSLOverEvent(wxEventType type = vqEVT_CONV_SL_OVER, int id = 0)
      : vqConversionOverEvent(type, id) {}
  wxEvent* Clone() const override { return new vqConvSLOverEvent(*this); }
};
class vqSingleRawDecodedEvent;
wxDECLARE_EVENT(vqEVT_SINGLE_RAW_DECODED, vqSingleRawDecodedEvent);
// One file of the RAW decoding. Its executer waits until exactly one handler of the event
// releases it (DecodeRawJob::Unblock), whatever the result.
class vqSingleRawDecodedEvent : public wxNotifyEvent {
 public:
  explicit vqSingleRawDecodedEvent(wxEventType type = vqEVT_SINGLE_RAW_DECODED, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqSingleRawDecodedEvent(const vqSingleRawDecodedEvent& other);
  wxEvent* Clone() const override { return new vqSingleRawDecodedEvent(*this); }

  velquin::DecodeRawJob* Job = nullptr;  // the posting job, waiting for the GUI
  int32_t Result = 0;  // 0 the file was decoded; any other value: it was not
  wxString Name;       // the input's file name with extension, without its folder
};

class vqRawDecodedOverEvent;
wxDECLARE_EVENT(vqEVT_RAW_DECODED_OVER, vqRawDecodedOverEvent);
// The end of a RAW decoding.
class vqRawDecodedOverEvent : public wxNotifyEvent {
 public:
  explicit vqRawDecodedOverEvent(wxEventType type = vqEVT_RAW_DECODED_OVER, int id = 0)
      : wxNotifyEvent(type, id) {}
  vqRawDecodedOverEvent(const vqRawDecodedOverEvent& other);
  wxEvent* Clone() const override { return new vqRawDecodedOverEvent(*this); }

  int32_t Result = 0;     // 0 every file decoded; 1 cancelled; -1 a file failed
  wxString Message;       // "Decoding image failed" on -1 (untranslated), else empty
  wxArrayString Outputs;  // every TIFF written, in input order, also when the job stopped early
  int32_t UserValue = -1;
};
class vqSetStatusBarTextEvent;
wxDECLARE_EVENT(vqEVT_SET_STATUS_BAR_TEXT, vqSetStatusBarTextEvent);
// The texts of the main frame's five status-bar fields. A text equal to KeepMarker leaves its
// field as it is; an empty text empties the field.
class vqSetStatusBarTextEvent : public wxNotifyEvent {
 public:
  static constexpr int kFieldCount = 5;

  explicit vqSetStatusBarTextEvent(wxEventType type = vqEVT_SET_STATUS_BAR_TEXT, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetStatusBarTextEvent(*this); }

  // Every field left as it is.
  void KeepAll() {
    for (wxString& t : Texts) t = KeepMarker;
  }
  bool Keeps(int field) const { return Texts[field] == KeepMarker; }

  wxString Texts[kFieldCount];
  wxString KeepMarker = "__NO_VALUE__";
};
class vqUpdateImageStatusBarEvent;
wxDECLARE_EVENT(vqEVT_UPDATE_IMAGE_STATUS_BAR, vqUpdateImageStatusBarEvent);
// A panel asks for the status-bar description of the image it shows: queued to its own handler,
// it climbs through the parents to the view, whose document fills fields 1 to 4 of Status; the
// view (stitch project) or the document (panorama project) then forwards Status to the main
// frame. Fields left empty clear theirs.
class vqUpdateImageStatusBarEvent : public wxNotifyEvent {
 public:
  // Senders.
  static constexpr int32_t kSourceImage = 0;  // a photo of the stitch project
  static constexpr int32_t kPanorama = 1;     // the panorama

  explicit vqUpdateImageStatusBarEvent(int32_t sender = kSourceImage,
                                       wxEventType type = vqEVT_UPDATE_IMAGE_STATUS_BAR,
                                       int id = 0)
      : wxNotifyEvent(type, id), Sender(sender) {}
  wxEvent* Clone() const override { return new vqUpdateImageStatusBarEvent(*this); }

  int32_t Index = -1;  // the photo's index in the project; -1 for the panorama
  int32_t Sender;
  vqSetStatusBarTextEvent Status;  // empty texts and the keep marker until the document fills it
};
class vqSmartBlendEvent;
wxDECLARE_EVENT(vqEVT_SMART_BLEND, vqSmartBlendEvent);
// The stitch job asks for the external smart blend of its layers and waits until the handler
// resumes its executer (after cancelling the job when the blend cannot run or fails).
class vqSmartBlendEvent : public wxNotifyEvent {
 public:
  explicit vqSmartBlendEvent(wxEventType type = vqEVT_SMART_BLEND, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSmartBlendEvent(*this); }

  VQ::ThreadPool::Job* Job = nullptr;  // the waiting job, not owned
  wxArrayString LayerFiles;            // full paths, in photo order
  wxString OutputPath;                 // where the blender writes the panorama
};

class vqSmartBlendOverEvent;
wxDECLARE_EVENT(vqEVT_SMART_BLEND_OVER, vqSmartBlendOverEvent);
// The external blender has ended.
class vqSmartBlendOverEvent : public wxNotifyEvent {
 public:
  explicit vqSmartBlendOverEvent(wxEventType type = vqEVT_SMART_BLEND_OVER, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSmartBlendOverEvent(*this); }

  AlgWrapper::StitchJob* Job = nullptr;    // the stitch job waiting for the blend
  SmartBlenderProcess* Process = nullptr;  // the process object that ran
  bool Success = false;                    // the blender ended with exit status 0
};

class vqOpenDocumentEvent;
wxDECLARE_EVENT(vqEVT_OPEN_DOCUMENT, vqOpenDocumentEvent);
class vqOpenDocumentEvent : public wxCommandEvent {
 public:
  explicit vqOpenDocumentEvent(const wxString& file_name = wxString());
  wxEvent* Clone() const override { return new vqOpenDocumentEvent(*this); }

  wxString FileName;  // the stitch project to read
};

// What a stitch project holds: the project file's content and the images of its data folder
// (the preview unscrambled). A plain value; copies share image pixels and blend masks.
struct StitchProjectData {
  DataModel Model;
  double HFov = 0;  // PanoInfo
  int32_t Type = 0;
  int32_t CustomHeight = 0;
  int32_t ClipX = 0, ClipY = 0, ClipWidth = 0, ClipHeight = 0;
  std::vector<SourceImage> CurrentImages;  // CurrentStitchParam
  std::vector<ImageParam> CurrentParams;
  std::vector<ShiftParam> CurrentShifts;
  CommParam CurrentComm;
  int32_t CeilDegree = 0, FloorDegree = 0;  // CeilFloorInfo
  double Longitude = 0, Latitude = 0, NorthPan = 0;  // GPSInfo
  bool Skew = false;
  wxImage Preview;  // the unedited panorama
  wxImage Ceiling, Floor;
};

class vqOpenDocumentOverEvent;
wxDECLARE_EVENT(vqEVT_OPEN_DOCUMENT_OVER, vqOpenDocumentOverEvent);
// The end of reading a project: the payload is meaningful only with result 0.
class vqOpenDocumentOverEvent : public wxCommandEvent {
 public:
  explicit vqOpenDocumentOverEvent(wxEventType type = vqEVT_OPEN_DOCUMENT_OVER, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqOpenDocumentOverEvent(*this); }

  int32_t Result = 0;  // 0 success, -1 failure
  wxString Message;    // the failure; empty on success
  wxString Path;       // the project file
  StitchProjectData Project;
};
class vqDoSeamAdjustEvent;
wxDECLARE_EVENT(vqEVT_DO_SEAM_ADJUST, vqDoSeamAdjustEvent);
// The preview panel's request to run the seam adjustment with the affect range GetInt(),
// queued to the panel itself; it climbs to the stitch document, which runs the job on
// SeamState and, on success, calls Completion on the GUI thread with the adjusted preview (the
// callee takes its buffer). A panorama project has no handler. SeamState is a copy of the
// panel's state that the completion holds: it stays valid while a copy of Completion lives,
// and the panel adopts it when Completion runs. Cloning copies the range, the pointer and the
// callable.
class vqDoSeamAdjustEvent : public wxNotifyEvent {
 public:
  using CompletionFunction = std::function<void(bn_panostitch::common_gui::GLTextureImage&)>;

  explicit vqDoSeamAdjustEvent(wxEventType type = vqEVT_DO_SEAM_ADJUST, int id = 0)
      : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new vqDoSeamAdjustEvent(*this); }

  zedadudazev::PanoStructDeform::StructDeformData* SeamState = nullptr;
  CompletionFunction Completion;
};
class vqSeamAdjustOverEvent;
wxDECLARE_EVENT(vqEVT_SEAM_ADJUST_OVER, vqSeamAdjustOverEvent);
// The end of a seam adjustment, queued to the stitch view: a non-zero Result shows Message;
// Result 0 invokes Completion, which hands the adjusted preview to the request's completion.
// Cloning copies the callable (copies share the image it holds).
class vqSeamAdjustOverEvent : public wxCommandEvent {
 public:
  explicit vqSeamAdjustOverEvent(wxEventType type = vqEVT_SEAM_ADJUST_OVER, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSeamAdjustOverEvent(*this); }

  int32_t Result = -1;  // 0 success, -1 failure
  wxString Message;     // untranslated further; the job's text
  std::function<void()> Completion;
};
