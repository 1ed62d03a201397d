// The one registration of the document layer's custom event types, in their fixed order
// (static initialisation, before the application object exists), and the event classes'
// constructors.
#include <wx/event.h>

#include "velquin/events/vq_events.h"

// Gives the custom event types their run-time numbers, then supplies the constructors that need
// more than the headers' inline forms. Each wxDEFINE_EVENT takes the next free number from
// wxNewEventType when static initialisation reaches it, top to bottom, so inserting or moving a
// line renumbers the types after it. The class named beside a type ties it to the handler argument
// that Bind checks at compile time. The copy constructors below serve Clone, which wxWidgets calls
// when an event has to outlive the sender's object.
wxDEFINE_EVENT(vqEVT_REFRESH_PREVIEW, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_DOCUMENT_MODIFIED, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_NULL_FILENAME, vqNullFilenameEvent);
wxDEFINE_EVENT(vqEVT_GET_IMAGE_INFO, vqGetImageInfoEvent);
wxDEFINE_EVENT(vqEVT_SHOW_PROGRESS, vqShowProgressEvent);
wxDEFINE_EVENT(vqEVT_GET_PANO_IMAGE, vqGetPanoImageEvent);
wxDEFINE_EVENT(vqEVT_SET_PANO_RECT, vqSetPanoRectEvent);
wxDEFINE_EVENT(vqEVT_GET_CEIL_FLOOR, vqGetCeilFloorEvent);
wxDEFINE_EVENT(vqEVT_SET_CEIL_FLOOR, vqSetCeilFloorEvent);
wxDEFINE_EVENT(vqEVT_SET_CEIL_FLOOR_DEGREE, vqSetCeilFloorDegreeEvent);
wxDEFINE_EVENT(vqEVT_GET_LT_IMAGE, vqGetLTImageEvent);
wxDEFINE_EVENT(vqEVT_GET_GPS_INFO, vqGetGPSInfoEvent);
wxDEFINE_EVENT(vqEVT_SET_GPS_INFO, vqSetGPSInfoEvent);
wxDEFINE_EVENT(vqEVT_GET_COUNT, vqGetCountEvent);
wxDEFINE_EVENT(vqEVT_GET_IMAGE, vqGetImageEvent);
wxDEFINE_EVENT(vqEVT_GET_ENABLE_COUNT, vqGetEnableCountEvent);
wxDEFINE_EVENT(vqEVT_GET_ENABLE_IMAGE, vqGetEnableImageEvent);
wxDEFINE_EVENT(vqEVT_GET_MATCH_POINT, vqGetMatchPointEvent);
wxDEFINE_EVENT(vqEVT_GET_CONNECT_INFO, vqGetConnectInfoEvent);
wxDEFINE_EVENT(vqEVT_GET_ADJACENCY, vqGetAdjacencyEvent);
wxDEFINE_EVENT(vqEVT_DEL_MATCH_POINT, vqDelMatchPointEvent);
wxDEFINE_EVENT(vqEVT_ESTIMATE_POINT, vqEstimatePointEvent);
wxDEFINE_EVENT(vqEVT_ADD_MATCH_POINT, vqAddMatchPointEvent);
wxDEFINE_EVENT(vqEVT_MOD_MATCH_POINT, vqModMatchPointEvent);
wxDEFINE_EVENT(vqEVT_MOD_CENTER_RADIUS, vqModCenterRadiusEvent);
// VQ_DECLARE_EVENT_CLASS writes the class but only declares its type. Without a definition here,
// code using the type compiles and then fails to link.
wxDEFINE_EVENT(vqEVT_MASK_CHANGED, vqMaskChangedEvent);
wxDEFINE_EVENT(vqEVT_GET_CENTER_APPLY, vqGetCenterApplyEvent);
wxDEFINE_EVENT(vqEVT_GET_CROP_PANEL_SELECT, vqGetCropPanelSelectEvent);
wxDEFINE_EVENT(vqEVT_SORT_IMAGE, vqSortImageEvent);
wxDEFINE_EVENT(vqEVT_ENABLE_IMAGE, vqEnableImageEvent);
wxDEFINE_EVENT(vqEVT_SET_SHIFT_IMAGE, vqSetShiftImageEvent);
wxDEFINE_EVENT(vqEVT_DEL_IMAGE, vqDelImageEvent);
wxDEFINE_EVENT(vqEVT_CCW_IMAGE, vqCCWImageEvent);
wxDEFINE_EVENT(vqEVT_CW_IMAGE, vqCWImageEvent);
wxDEFINE_EVENT(vqEVT_SET_IMAGE_H_FOV, vqSetImageHFovEvent);
wxDEFINE_EVENT(vqEVT_SET_IMAGE_V_FOV, vqSetImageVFovEvent);
wxDEFINE_EVENT(vqEVT_CAL_IMAGE_INFO, vqCalImageInfoEvent);
wxDEFINE_EVENT(vqEVT_SET_IMAGE_INFO, vqSetImageInfoEvent);
wxDEFINE_EVENT(vqEVT_SET_PANO_TYPE, vqSetPanoTypeEvent);
wxDEFINE_EVENT(vqEVT_CUSTOM_PANO_HEIGHT, vqCustomPanoHeightEvent);
wxDEFINE_EVENT(vqEVT_GET_PANO_INFO, vqGetPanoInfoEvent);
wxDEFINE_EVENT(vqEVT_IS_CUBIC_PANO, vqIsCubicPanoEvent);
wxDEFINE_EVENT(vqEVT_HTTP_PROTO_RESPONSE, vqHttpProtoResponseEvent);
wxDEFINE_EVENT(vqEVT_CROP_PANEL_DRAG_MODE, vqCropPanelDragModeEvent);
wxDEFINE_EVENT(vqEVT_CROP_PANEL_BRUSH_TYPE, vqCropPanelBrushTypeEvent);
wxDEFINE_EVENT(vqEVT_CROP_PANEL_MASK, vqCropPanelMaskEvent);
wxDEFINE_EVENT(vqEVT_SHOW_TRIPOD_PROG, vqShowTripodProgEvent);
wxDEFINE_EVENT(vqEVT_SHOW_TRIPOD_END, vqShowTripodEndEvent);
wxDEFINE_EVENT(vqEVT_SHOW_TRIPOD_PERC, vqShowTripodPercEvent);
wxDEFINE_EVENT(vqEVT_TRANSACTION_BEGIN, vqTransactionBeginEvent);
wxDEFINE_EVENT(vqEVT_TRANSACTION_OVER, vqTransactionOverEvent);
wxDEFINE_EVENT(vqEVT_TASK_BEGIN, vqTaskBeginEvent);
wxDEFINE_EVENT(vqEVT_TASK_OVER, vqTaskOverEvent);
wxDEFINE_EVENT(vqEVT_TASK_PROGRESS, vqTaskProgressEvent);
wxDEFINE_EVENT(vqEVT_CURRENT_CENTER_RADIUS, vqCurrentCenterRadiusEvent);
wxDEFINE_EVENT(vqEVT_CROP_PANEL_ZOOM, vqCropPanelZoomEvent);
wxDEFINE_EVENT(vqEVT_WORK_SPACE_CHANGE, vqWorkSpaceChangeEvent);
wxDEFINE_EVENT(vqEVT_IMAGE_LOADED, vqImageLoadedEvent);
wxDEFINE_EVENT(vqEVT_ADD_IMAGE_OVER, vqAddImageOverEvent);
wxDEFINE_EVENT(vqEVT_OPTIMIZE_OVER, vqOptimizeOverEvent);
wxDEFINE_EVENT(vqEVT_STITCH_OVER, vqStitchOverEvent);
wxDEFINE_EVENT(vqEVT_SAVE_STITCH_PANO_OVER, vqSaveStitchPanoOverEvent);
wxDEFINE_EVENT(vqEVT_PUBLISH_STITCH_PANO_OVER, vqPublishStitchPanoOverEvent);
wxDEFINE_EVENT(vqEVT_PANO_REMOVE, vqPanoRemoveEvent);
wxDEFINE_EVENT(vqEVT_LOAD_PANO_OVER, vqLoadPanoOverEvent);
wxDEFINE_EVENT(vqEVT_CONV_SC_OVER, vqConvSCOverEvent);
wxDEFINE_EVENT(vqEVT_CONV_SL_OVER, vqConvSLOverEvent);
// The position here sets numbers, not delivery order. The decode job sets that: three decoded
// files give three vqSingleRawDecodedEvents, then one vqRawDecodedOverEvent.
wxDEFINE_EVENT(vqEVT_SINGLE_RAW_DECODED, vqSingleRawDecodedEvent);
wxDEFINE_EVENT(vqEVT_RAW_DECODED_OVER, vqRawDecodedOverEvent);
wxDEFINE_EVENT(vqEVT_SET_STATUS_BAR_TEXT, vqSetStatusBarTextEvent);
wxDEFINE_EVENT(vqEVT_UPDATE_IMAGE_STATUS_BAR, vqUpdateImageStatusBarEvent);
wxDEFINE_EVENT(vqEVT_SMART_BLEND, vqSmartBlendEvent);
wxDEFINE_EVENT(vqEVT_SMART_BLEND_OVER, vqSmartBlendOverEvent);
wxDEFINE_EVENT(vqEVT_OPEN_DOCUMENT, vqOpenDocumentEvent);
wxDEFINE_EVENT(vqEVT_OPEN_DOCUMENT_OVER, vqOpenDocumentOverEvent);
wxDEFINE_EVENT(vqEVT_DO_SEAM_ADJUST, vqDoSeamAdjustEvent);
wxDEFINE_EVENT(vqEVT_SEAM_ADJUST_OVER, vqSeamAdjustOverEvent);
wxDEFINE_EVENT(vqEVT_TASK_QUEUE, taskQueueEvent);
wxDEFINE_EVENT(vqEVT_LOGIN_DONE, vqEventLoginDone);
// A plain wxCommandEvent type with no class of its own: the sender must name the type when
// building the event, and a handler gets only the standard command fields.
wxDEFINE_EVENT(vqEVT_UPLOAD_CANCEL, wxCommandEvent);
wxDEFINE_EVENT(vqEVT_POST_PROGRESS, vqPostProgressEvent);
wxDEFINE_EVENT(vqEVT_POST_STATE, vqPostStateEvent);
wxDEFINE_EVENT(vqEVT_TMPFILE_READY, wxCommandEvent);

// Adds wxWidgets class information, which allows creation by class name and so needs a default
// constructor. The second argument must be the direct base, or wxDynamicCast and IsKindOf would
// follow a wrong chain.
wxIMPLEMENT_DYNAMIC_CLASS(vqNullFilenameEvent, wxNotifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(taskQueueEvent, wxNotifyEvent);

// ---- Constructors with arguments, and copies that must not share a picture ----

vqGetImageInfoEvent::vqGetImageInfoEvent(const wxString& file_name)
    : wxCommandEvent(vqEVT_GET_IMAGE_INFO, 0), FileName(file_name) {}

// InfoOnly has no initialiser in the class, so it must be set here. The default, false, asks for
// the picture as well.
vqGetPanoImageEvent::vqGetPanoImageEvent(bool info_only)
    : wxCommandEvent(vqEVT_GET_PANO_IMAGE, 0), InfoOnly(info_only) {}

// The picture's reference count is not thread-safe: a copy gets pixels of its own.
vqGetPanoImageEvent::vqGetPanoImageEvent(const vqGetPanoImageEvent& other)
    : wxCommandEvent(other),
      Image(other.Image.IsOk() ? other.Image.Copy() : wxImage()),
      Type(other.Type),
      HFov(other.HFov),
      ClipRect(other.ClipRect),
      PanoReady(other.PanoReady),
      WithCeiling(other.WithCeiling),
      WithFloor(other.WithFloor),
      InfoOnly(other.InfoOnly) {}

// Copying a wxImage only shares its pixels, hence Copy(). The IsOk tests come first because Copy()
// asserts on an empty image, and each patch is tested separately since one may exist without the
// other. A field added to the class must be added here too: left out, it would silently take its
// default in a clone, so a CeilDegree of 60 would arrive as 0.
vqGetCeilFloorEvent::vqGetCeilFloorEvent(const vqGetCeilFloorEvent& other)
    : wxCommandEvent(other),
      Projected(other.Projected),
      CeilingImage(other.CeilingImage.IsOk() ? other.CeilingImage.Copy() : wxImage()),
      FloorImage(other.FloorImage.IsOk() ? other.FloorImage.Copy() : wxImage()),
      CeilDegree(other.CeilDegree),
      FloorDegree(other.FloorDegree),
      CeilingPos(other.CeilingPos),
      FloorPos(other.FloorPos) {}

// Copying the base carries the event type, id and sender. The patch is duplicated at three bytes
// per pixel plus any alpha, so a 1000 x 1000 patch costs at least 3 MB per clone.
vqSetCeilFloorEvent::vqSetCeilFloorEvent(const vqSetCeilFloorEvent& other)
    : wxCommandEvent(other),
      IsCeiling(other.IsCeiling),
      Image(other.Image.IsOk() ? other.Image.Copy() : wxImage()),
      Degree(other.Degree) {}

// A side without a picture, such as the south when only WantNorth is set, stays an empty image in
// the copy.
vqGetLTImageEvent::vqGetLTImageEvent(const vqGetLTImageEvent& other)
    : wxCommandEvent(other),
      WantNorth(other.WantNorth),
      WantSouth(other.WantSouth),
      NorthSize(other.NorthSize),
      SouthSize(other.SouthSize),
      NorthImage(other.NorthImage.IsOk() ? other.NorthImage.Copy() : wxImage()),
      SouthImage(other.SouthImage.IsOk() ? other.SouthImage.Copy() : wxImage()) {}

// The first argument is the list index, not an event type as in vqGetCountEvent:
// vqGetImageEvent(5) asks for index 5.
vqGetImageEvent::vqGetImageEvent(int32_t index)
    : wxCommandEvent(vqEVT_GET_IMAGE, 0), Index(index) {}

// Index keeps its -1 until a handler answers. With photos 0 and 2 enabled and 1 disabled,
// EnabledIndex 1 means list index 2.
vqGetEnableImageEvent::vqGetEnableImageEvent(int32_t enabled_index)
    : wxCommandEvent(vqEVT_GET_ENABLE_IMAGE, 0), EnabledIndex(enabled_index) {}

// Names the pair by file name, whereas the match-point edits use list indices. Points starts
// empty, so an unanswered query looks like a pair without points.
vqGetMatchPointEvent::vqGetMatchPointEvent(const wxString& left, const wxString& right)
    : wxCommandEvent(vqEVT_GET_MATCH_POINT, 0), LeftFileName(left), RightFileName(right) {}

// Images starts empty, so the sender cannot tell an unanswered query from a photo without links.
vqGetAdjacencyEvent::vqGetAdjacencyEvent(int32_t index)
    : wxCommandEvent(vqEVT_GET_ADJACENCY, 0), Index(index) {}

vqShowProgressEvent::vqShowProgressEvent(const wxString& title, const wxString& message,
                                         bool can_cancel, bool follows_progress)
    : wxCommandEvent(vqEVT_SHOW_PROGRESS, 0),
      Title(title),
      Message(message),
      CanCancel(can_cancel),
      FollowsProgress(follows_progress) {}

// Strings of events that cross threads get their own buffers.
vqImageLoadedEvent::vqImageLoadedEvent(const vqImageLoadedEvent& other)
    : wxNotifyEvent(other),
      Job(other.Job),
      Path(other.Path.Clone()),
      Result(other.Result),
      LensEstimated(other.LensEstimated) {}

// Clone() forces a separate buffer where a plain wxString copy might share one. A text field added
// later needs the same treatment.
vqAddImageOverEvent::vqAddImageOverEvent(const vqAddImageOverEvent& other)
    : wxNotifyEvent(other),
      Result(other.Result),
      Message(other.Message.Clone()),
      FirstPath(other.FirstPath.Clone()),
      UserValue(other.UserValue) {}

// A copy stands for the same announced file, so original and copy together call for one Unblock,
// not two.
vqSingleRawDecodedEvent::vqSingleRawDecodedEvent(const vqSingleRawDecodedEvent& other)
    : wxNotifyEvent(other), Job(other.Job), Result(other.Result), Name(other.Name.Clone()) {}

// Outputs is left out of the initialiser list because the body fills it in order. Initialising it
// from other.Outputs as well would list two paths as four.
vqRawDecodedOverEvent::vqRawDecodedOverEvent(const vqRawDecodedOverEvent& other)
    : wxNotifyEvent(other),
      Result(other.Result),
      Message(other.Message.Clone()),
      UserValue(other.UserValue) {
  // Each text copied on its own: the event crosses from the executer to the GUI thread.
  for (const wxString& path : other.Outputs) Outputs.Add(path.Clone());
}

vqSaveStitchPanoOverEvent::vqSaveStitchPanoOverEvent(const vqSaveStitchPanoOverEvent& other)
    : wxNotifyEvent(other),
      Result(other.Result),
      Message(other.Message.Clone()),
      OutputFolder(other.OutputFolder.Clone()),
      OutputPath(other.OutputPath.Clone()),
      SaveTag(other.SaveTag) {}

vqPublishStitchPanoOverEvent::vqPublishStitchPanoOverEvent(
    const vqPublishStitchPanoOverEvent& other)
    : wxNotifyEvent(other),
      Result(other.Result),
      Message(other.Message.Clone()),
      OpenPath(other.OpenPath.Clone()),
      PublishTag(other.PublishTag) {}

// Members are initialised in the order the class declares them, whatever the order here. That does
// no harm, as each value is read from other and none from a sibling member.
vqLoadPanoOverEvent::vqLoadPanoOverEvent(const vqLoadPanoOverEvent& other)
    : wxNotifyEvent(other),
      BitDepth(other.BitDepth),
      SourcePath(other.SourcePath.Clone()),
      Width(other.Width),
      Height(other.Height),
      CachePath(other.CachePath.Clone()),
      PreviewPath(other.PreviewPath.Clone()),
      Exif(other.Exif),
      Result(other.Result),
      Message(other.Message.Clone()),
      UserValue(other.UserValue) {}

// Names no event type: the copy keeps the one the original was sent with, through the base.
vqConversionOverEvent::vqConversionOverEvent(const vqConversionOverEvent& other)
    : wxNotifyEvent(other),
      previewPath(other.previewPath.Clone()),
      width(other.width),
      height(other.height),
      result(other.result),
      message(other.message.Clone()),
      userValue(other.userValue) {}

// The type parameter is unnamed and ignored: whatever a caller passes, the event becomes
// vqEVT_OPTIMIZE_OVER.
vqOptimizeOverEvent::vqOptimizeOverEvent(wxEventType, int id) : wxNotifyEvent(wxEVT_NULL, id) {
  // Replaces the wxEVT_NULL given to the base, with which the event would not reach the handlers
  // of this type.
  SetEventType(vqEVT_OPTIMIZE_OVER);
  // IsAllowed() reports true from here until a handler calls Veto().
  Allow();
}

// Fixes type and id, so the caller supplies just the file name.
vqOpenDocumentEvent::vqOpenDocumentEvent(const wxString& file_name)
    : wxCommandEvent(vqEVT_OPEN_DOCUMENT, 0), FileName(file_name) {}
