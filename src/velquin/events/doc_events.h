#pragma once
// Queries and changes of the stitch document. A panel builds the event on the stack, sets
// itself as the event object and sends it synchronously to itself (ProcessEvent): it climbs
// through the main frame and the document manager to the active view, which offers it to its
// document first. The document answers a query and the event ends there; it applies a change,
// marks itself modified and skips the event, so that the view's handler of the same type
// refreshes the panels afterwards. When the call returns the sender reads the reply fields; a
// query nobody answered leaves the event as constructed.
//
// Fields are public and named as the protocol names them; "in" fields are the sender's, "out"
// fields the handler's. Every class copies all its fields in Clone. GUI thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include "datamodel/match_points.h"
#include "datamodel/records.h"
#include "velquin/events/event_base.h"

// Position 1: close the preview panel's open edit tool. Position 2: mark the document modified.
wxDECLARE_EVENT(vqEVT_REFRESH_PREVIEW, wxCommandEvent);
wxDECLARE_EVENT(vqEVT_DOCUMENT_MODIFIED, wxCommandEvent);

class vqGetImageInfoEvent;
wxDECLARE_EVENT(vqEVT_GET_IMAGE_INFO, vqGetImageInfoEvent);
// The photo with a given path.
class vqGetImageInfoEvent : public wxCommandEvent {
 public:
  explicit vqGetImageInfoEvent(const wxString& file_name = wxString());
  wxEvent* Clone() const override { return new vqGetImageInfoEvent(*this); }

  SourceImage Image;          // out: copy of the photo; the empty record when unknown
  wxString FileName;          // in
  int32_t Index = -1;         // out: list index, -1 when unknown
  int32_t EnabledIndex = -1;  // out: index among enabled photos, -1 when unknown or disabled
};

class vqGetPanoImageEvent;
wxDECLARE_EVENT(vqEVT_GET_PANO_IMAGE, vqGetPanoImageEvent);
class vqGetPanoImageEvent : public wxCommandEvent {
 public:
  explicit vqGetPanoImageEvent(bool info_only = false);
  vqGetPanoImageEvent(const vqGetPanoImageEvent& other);
  wxEvent* Clone() const override { return new vqGetPanoImageEvent(*this); }

  wxImage Image;         // out: the panorama preview
  int32_t Type = 0;      // out: 0 sphere, 1 cube, 2 cylinder, 3 little planet
  double HFov = 0;       // out: degrees
  wxRect ClipRect;       // out: crop rectangle in preview pixels
  bool PanoReady = false;  // out
  bool WithCeiling = false;  // in: paste the ceiling patch into the image
  bool WithFloor = false;    // in: paste the floor patch
  bool InfoOnly;             // in: answer without the image
};

class vqSetPanoRectEvent;
wxDECLARE_EVENT(vqEVT_SET_PANO_RECT, vqSetPanoRectEvent);
class vqSetPanoRectEvent : public wxCommandEvent {
 public:
  explicit vqSetPanoRectEvent(wxEventType type = vqEVT_SET_PANO_RECT, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetPanoRectEvent(*this); }

  wxRect Rect;  // in: new crop rectangle in preview pixels
};

class vqGetCeilFloorEvent;
wxDECLARE_EVENT(vqEVT_GET_CEIL_FLOOR, vqGetCeilFloorEvent);
class vqGetCeilFloorEvent : public wxCommandEvent {
 public:
  explicit vqGetCeilFloorEvent(wxEventType type = vqEVT_GET_CEIL_FLOOR, int id = 0)
      : wxCommandEvent(type, id) {}
  vqGetCeilFloorEvent(const vqGetCeilFloorEvent& other);
  wxEvent* Clone() const override { return new vqGetCeilFloorEvent(*this); }

  bool Projected = false;  // in: false the stored patches, true as they appear in the panorama
  wxImage CeilingImage;    // out: zenith patch
  wxImage FloorImage;      // out: nadir patch
  int32_t CeilDegree = 0;  // out: angular sizes, degrees
  int32_t FloorDegree = 0;
  wxPoint CeilingPos{0, 0};  // out: where the projected bands start in the panorama
  wxPoint FloorPos{0, 0};
};

class vqSetCeilFloorEvent;
wxDECLARE_EVENT(vqEVT_SET_CEIL_FLOOR, vqSetCeilFloorEvent);
class vqSetCeilFloorEvent : public wxCommandEvent {
 public:
  explicit vqSetCeilFloorEvent(wxEventType type = vqEVT_SET_CEIL_FLOOR, int id = 0)
      : wxCommandEvent(type, id) {}
  vqSetCeilFloorEvent(const vqSetCeilFloorEvent& other);
  wxEvent* Clone() const override { return new vqSetCeilFloorEvent(*this); }

  bool IsCeiling = true;  // in: true ceiling, false floor
  wxImage Image;          // in: the new patch
  int32_t Degree = 0;     // in: its angular size, degrees
};

class vqSetCeilFloorDegreeEvent;
wxDECLARE_EVENT(vqEVT_SET_CEIL_FLOOR_DEGREE, vqSetCeilFloorDegreeEvent);
class vqSetCeilFloorDegreeEvent : public wxCommandEvent {
 public:
  explicit vqSetCeilFloorDegreeEvent(wxEventType type = vqEVT_SET_CEIL_FLOOR_DEGREE, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetCeilFloorDegreeEvent(*this); }

  bool IsCeiling = true;  // in
  int32_t Degree = 0;     // in
};

// The panorama as square little planets, looking up (north) and down (south), for the
// ceiling and floor patches. The document renders the sides asked for.
class vqGetLTImageEvent;
wxDECLARE_EVENT(vqEVT_GET_LT_IMAGE, vqGetLTImageEvent);
class vqGetLTImageEvent : public wxCommandEvent {
 public:
  explicit vqGetLTImageEvent(wxEventType type = vqEVT_GET_LT_IMAGE, int id = 0)
      : wxCommandEvent(type, id) {}
  vqGetLTImageEvent(const vqGetLTImageEvent& other);
  wxEvent* Clone() const override { return new vqGetLTImageEvent(*this); }

  bool WantNorth = false;  // in
  bool WantSouth = false;  // in
  int32_t NorthSize = 0;   // in: side of the square, pixels
  int32_t SouthSize = 0;   // in
  wxImage NorthImage;      // out
  wxImage SouthImage;      // out
};

class vqGetGPSInfoEvent;
wxDECLARE_EVENT(vqEVT_GET_GPS_INFO, vqGetGPSInfoEvent);
class vqGetGPSInfoEvent : public wxCommandEvent {
 public:
  explicit vqGetGPSInfoEvent(wxEventType type = vqEVT_GET_GPS_INFO, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqGetGPSInfoEvent(*this); }

  double Longitude = 0;  // out
  double Latitude = 0;
  double NorthPan = 0;   // out: the pan angle that faces north
  bool Skew = false;     // out: the flag stored beside them
};

class vqSetGPSInfoEvent;
wxDECLARE_EVENT(vqEVT_SET_GPS_INFO, vqSetGPSInfoEvent);
class vqSetGPSInfoEvent : public wxCommandEvent {
 public:
  explicit vqSetGPSInfoEvent(wxEventType type = vqEVT_SET_GPS_INFO, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetGPSInfoEvent(*this); }

  double Longitude = 0;  // in
  double Latitude = 0;
  double NorthPan = 0;
  bool Skew = false;
};

class vqGetCountEvent;
wxDECLARE_EVENT(vqEVT_GET_COUNT, vqGetCountEvent);
class vqGetCountEvent : public wxCommandEvent {
 public:
  explicit vqGetCountEvent(wxEventType type = vqEVT_GET_COUNT, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqGetCountEvent(*this); }

  int32_t Count = 0;  // out: photos in the project (senders set their own default)
};

class vqGetImageEvent;
wxDECLARE_EVENT(vqEVT_GET_IMAGE, vqGetImageEvent);
class vqGetImageEvent : public wxCommandEvent {
 public:
  explicit vqGetImageEvent(int32_t index = 0);
  wxEvent* Clone() const override { return new vqGetImageEvent(*this); }

  SourceImage Image;  // out: copy of the photo record
  int32_t Index;      // in: list index
};

class vqGetEnableCountEvent;
wxDECLARE_EVENT(vqEVT_GET_ENABLE_COUNT, vqGetEnableCountEvent);
class vqGetEnableCountEvent : public wxCommandEvent {
 public:
  explicit vqGetEnableCountEvent(wxEventType type = vqEVT_GET_ENABLE_COUNT, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqGetEnableCountEvent(*this); }

  int32_t Count = 0;  // out: enabled photos
};

class vqGetEnableImageEvent;
wxDECLARE_EVENT(vqEVT_GET_ENABLE_IMAGE, vqGetEnableImageEvent);
class vqGetEnableImageEvent : public wxCommandEvent {
 public:
  explicit vqGetEnableImageEvent(int32_t enabled_index = 0);
  wxEvent* Clone() const override { return new vqGetEnableImageEvent(*this); }

  SourceImage Image;     // out: copy of the n-th enabled photo; the empty record when none
  int32_t EnabledIndex;  // in: n, counted among enabled photos from 0
  int32_t Index = -1;    // out: its list index, -1 when none
};

class vqGetMatchPointEvent;
wxDECLARE_EVENT(vqEVT_GET_MATCH_POINT, vqGetMatchPointEvent);
class vqGetMatchPointEvent : public wxCommandEvent {
 public:
  vqGetMatchPointEvent(const wxString& left = wxString(), const wxString& right = wxString());
  wxEvent* Clone() const override { return new vqGetMatchPointEvent(*this); }

  wxString LeftFileName;  // in: the photo pair
  wxString RightFileName;
  std::vector<MatchPoint> Points;  // out: left and right as asked
  std::vector<int32_t> Marks;      // out: one 0 per point
};

class vqGetConnectInfoEvent;
wxDECLARE_EVENT(vqEVT_GET_CONNECT_INFO, vqGetConnectInfoEvent);
// The connectivity report of the enabled photos (numbers are indices among enabled photos).
class vqGetConnectInfoEvent : public wxCommandEvent {
 public:
  explicit vqGetConnectInfoEvent(wxEventType type = vqEVT_GET_CONNECT_INFO, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqGetConnectInfoEvent(*this); }

  std::vector<std::vector<int32_t>> Groups;        // out: photos joined by match points
  std::vector<std::pair<int, int>> WeakPairs;      // out: pairs with too few usable points
  std::vector<int32_t> Orphans;                    // out: photos in no linked pair
  std::vector<std::pair<int, int>> BigErrorPairs;  // out: always empty
};

class vqGetAdjacencyEvent;
wxDECLARE_EVENT(vqEVT_GET_ADJACENCY, vqGetAdjacencyEvent);
class vqGetAdjacencyEvent : public wxCommandEvent {
 public:
  explicit vqGetAdjacencyEvent(int32_t index = 0);
  wxEvent* Clone() const override { return new vqGetAdjacencyEvent(*this); }

  std::vector<int32_t> Images;  // out: photos linked to it by match points
  int32_t Index;                // in
};

// Base of the match-point edits: the photo pair by list index.
class vqMatchPairEvent : public wxCommandEvent {
 public:
  vqMatchPairEvent(wxEventType type, int32_t left, int32_t right)
      : wxCommandEvent(type, 0), Left(left), Right(right) {}

  int32_t Left;   // in
  int32_t Right;  // in
};

class vqDelMatchPointEvent;
wxDECLARE_EVENT(vqEVT_DEL_MATCH_POINT, vqDelMatchPointEvent);
class vqDelMatchPointEvent : public vqMatchPairEvent {
 public:
  explicit vqDelMatchPointEvent(int32_t left = 0, int32_t right = 0)
      : vqMatchPairEvent(vqEVT_DEL_MATCH_POINT, left, right) {}
  wxEvent* Clone() const override { return new vqDelMatchPointEvent(*this); }

  std::vector<int32_t> Points;  // in: indices of the points to delete
};

class vqEstimatePointEvent;
wxDECLARE_EVENT(vqEVT_ESTIMATE_POINT, vqEstimatePointEvent);
class vqEstimatePointEvent : public vqMatchPairEvent {
 public:
  explicit vqEstimatePointEvent(int32_t left = 0, int32_t right = 0)
      : vqMatchPairEvent(vqEVT_ESTIMATE_POINT, left, right) {}
  wxEvent* Clone() const override { return new vqEstimatePointEvent(*this); }

  double X = 0, Y = 0;        // in: a point on the left photo (shown coordinates)
  double EstX = 0, EstY = 0;  // out: its estimated match on the right photo
};

class vqAddMatchPointEvent;
wxDECLARE_EVENT(vqEVT_ADD_MATCH_POINT, vqAddMatchPointEvent);
class vqAddMatchPointEvent : public vqMatchPairEvent {
 public:
  explicit vqAddMatchPointEvent(int32_t left = 0, int32_t right = 0)
      : vqMatchPairEvent(vqEVT_ADD_MATCH_POINT, left, right) {}
  wxEvent* Clone() const override { return new vqAddMatchPointEvent(*this); }

  double Left_X = 0, Left_Y = 0, Right_X = 0, Right_Y = 0;  // in
};

class vqModMatchPointEvent;
wxDECLARE_EVENT(vqEVT_MOD_MATCH_POINT, vqModMatchPointEvent);
class vqModMatchPointEvent : public vqMatchPairEvent {
 public:
  explicit vqModMatchPointEvent(int32_t left = 0, int32_t right = 0)
      : vqMatchPairEvent(vqEVT_MOD_MATCH_POINT, left, right) {}
  wxEvent* Clone() const override { return new vqModMatchPointEvent(*this); }

  int32_t PointIndex = 0;                                   // in
  bool SetLeft = false, SetRight = false;                   // in: which sides change
  double Left_X = 0, Left_Y = 0, Right_X = 0, Right_Y = 0;  // in
};

class vqModCenterRadiusEvent;
wxDECLARE_EVENT(vqEVT_MOD_CENTER_RADIUS, vqModCenterRadiusEvent);
class vqModCenterRadiusEvent : public wxCommandEvent {
 public:
  explicit vqModCenterRadiusEvent(wxEventType type = vqEVT_MOD_CENTER_RADIUS, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqModCenterRadiusEvent(*this); }

  bool ApplyToAll = false;   // in: the centre applies to every photo
  int32_t EnabledIndex = 0;  // in: the photo, among enabled photos
  int32_t Center_X = 0, Center_Y = 0;  // in: shown pixels
  int32_t Radius = 0;                  // in
  bool Changed = false;  // in: false passes the event on without a change
};

VQ_DECLARE_EVENT_CLASS(vqMaskChangedEvent, wxCommandEvent, vqEVT_MASK_CHANGED);

class vqSortImageEvent;
wxDECLARE_EVENT(vqEVT_SORT_IMAGE, vqSortImageEvent);
class vqSortImageEvent : public wxCommandEvent {
 public:
  explicit vqSortImageEvent(wxEventType type = vqEVT_SORT_IMAGE, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSortImageEvent(*this); }

  std::vector<wxString> FileNames;  // in: the photos in their new order
};

// Base of the changes that name photos by list index.
class vqImageIndicesEvent : public wxCommandEvent {
 public:
  explicit vqImageIndicesEvent(wxEventType type, int id = 0) : wxCommandEvent(type, id) {}

  std::vector<int32_t> Indices;  // in
};

class vqEnableImageEvent;
wxDECLARE_EVENT(vqEVT_ENABLE_IMAGE, vqEnableImageEvent);
class vqEnableImageEvent : public vqImageIndicesEvent {
 public:
  explicit vqEnableImageEvent(wxEventType type = vqEVT_ENABLE_IMAGE, int id = 0)
      : vqImageIndicesEvent(type, id) {}
  wxEvent* Clone() const override { return new vqEnableImageEvent(*this); }

  bool Enable = true;  // in
};

class vqSetShiftImageEvent;
wxDECLARE_EVENT(vqEVT_SET_SHIFT_IMAGE, vqSetShiftImageEvent);
class vqSetShiftImageEvent : public vqImageIndicesEvent {
 public:
  explicit vqSetShiftImageEvent(wxEventType type = vqEVT_SET_SHIFT_IMAGE, int id = 0)
      : vqImageIndicesEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetShiftImageEvent(*this); }

  bool Shift = false;  // in
};

#define VQ_DECLARE_INDICES_EVENT(Class, Type)                                      \
  class Class;                                                                     \
  wxDECLARE_EVENT(Type, Class);                                                    \
  class Class : public vqImageIndicesEvent {                                       \
   public:                                                                         \
    explicit Class(wxEventType type = Type, int id = 0) : vqImageIndicesEvent(type, id) {} \
    wxEvent* Clone() const override { return new Class(*this); }                   \
  }
VQ_DECLARE_INDICES_EVENT(vqDelImageEvent, vqEVT_DEL_IMAGE);
VQ_DECLARE_INDICES_EVENT(vqCCWImageEvent, vqEVT_CCW_IMAGE);
VQ_DECLARE_INDICES_EVENT(vqCWImageEvent, vqEVT_CW_IMAGE);
#undef VQ_DECLARE_INDICES_EVENT

// Base of the field-of-view changes, applied to every photo.
class vqFovEvent : public wxCommandEvent {
 public:
  explicit vqFovEvent(wxEventType type, int id = 0) : wxCommandEvent(type, id) {}

  double Degrees = 0;     // in
  bool Accepted = false;  // out: in range and applied
};

class vqSetImageHFovEvent;
wxDECLARE_EVENT(vqEVT_SET_IMAGE_H_FOV, vqSetImageHFovEvent);
class vqSetImageHFovEvent : public vqFovEvent {
 public:
  explicit vqSetImageHFovEvent(wxEventType type = vqEVT_SET_IMAGE_H_FOV, int id = 0)
      : vqFovEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetImageHFovEvent(*this); }
};

class vqSetImageVFovEvent;
wxDECLARE_EVENT(vqEVT_SET_IMAGE_V_FOV, vqSetImageVFovEvent);
class vqSetImageVFovEvent : public vqFovEvent {
 public:
  explicit vqSetImageVFovEvent(wxEventType type = vqEVT_SET_IMAGE_V_FOV, int id = 0)
      : vqFovEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetImageVFovEvent(*this); }
};

VQ_DECLARE_EVENT_CLASS(vqCalImageInfoEvent, wxCommandEvent, vqEVT_CAL_IMAGE_INFO);

class vqSetImageInfoEvent;
wxDECLARE_EVENT(vqEVT_SET_IMAGE_INFO, vqSetImageInfoEvent);
class vqSetImageInfoEvent : public wxCommandEvent {
 public:
  explicit vqSetImageInfoEvent(wxEventType type = vqEVT_SET_IMAGE_INFO, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetImageInfoEvent(*this); }

  ImageInfo Info;  // in: the lens description for every photo
};

class vqSetPanoTypeEvent;
wxDECLARE_EVENT(vqEVT_SET_PANO_TYPE, vqSetPanoTypeEvent);
class vqSetPanoTypeEvent : public wxCommandEvent {
 public:
  explicit vqSetPanoTypeEvent(wxEventType type = vqEVT_SET_PANO_TYPE, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqSetPanoTypeEvent(*this); }

  int32_t Type = 0;      // in: 0 sphere, 1 cube, 2 cylinder, 3 little planet
  int32_t PlanetUp = 0;  // in, type 3 only: the little-planet orientation choice
};

class vqCustomPanoHeightEvent;
wxDECLARE_EVENT(vqEVT_CUSTOM_PANO_HEIGHT, vqCustomPanoHeightEvent);
class vqCustomPanoHeightEvent : public wxCommandEvent {
 public:
  explicit vqCustomPanoHeightEvent(wxEventType type = vqEVT_CUSTOM_PANO_HEIGHT, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqCustomPanoHeightEvent(*this); }

  int32_t Kind = 4;    // in: 0, 1, 2 preset sizes, 3 best size, 4 the given height
  int32_t Height = 0;  // in, kind 4
};

class vqGetPanoInfoEvent;
wxDECLARE_EVENT(vqEVT_GET_PANO_INFO, vqGetPanoInfoEvent);
class vqGetPanoInfoEvent : public wxCommandEvent {
 public:
  explicit vqGetPanoInfoEvent(wxEventType type = vqEVT_GET_PANO_INFO, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqGetPanoInfoEvent(*this); }

  bool PanoReady = false;     // out: a panorama is present
  bool StitchedHere = false;  // out: stitched in this document since it was opened
  int32_t Type = 0;           // out
  bool IsMinus90 = false;     // out: the setting "LittlePlanet/IsMinus90"
  int32_t Width = 0, Height = 0;        // out: output size at the current height
  int32_t MaxWidth = 0, MaxHeight = 0;  // out: default output size for the type
  int32_t BestHeight = 0;  // out: the height of the recommended size, 0 without one
};

class vqIsCubicPanoEvent;
wxDECLARE_EVENT(vqEVT_IS_CUBIC_PANO, vqIsCubicPanoEvent);
// Answered by both documents, sent by nobody.
class vqIsCubicPanoEvent : public wxCommandEvent {
 public:
  explicit vqIsCubicPanoEvent(wxEventType type = vqEVT_IS_CUBIC_PANO, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqIsCubicPanoEvent(*this); }

  bool Answered = false;   // out: set true by the handler
  bool IsCubic = false;    // out: the panorama type is cube
  bool IsPanoDoc = false;  // out: false from the stitch document, true from the panorama's
};
